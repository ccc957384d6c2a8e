// The machine operations of the fixed-firmware writer: homing and focus,
// the user origin and finish position, jog programs and the job frame.
#include "Protocol_GCode.h"

#include "core/Globs.h"
#include "core/Logging.h"
#include "core/ToolModel.h"
#include "core/ToolState.h"
#include "core/UnitConv.h"
#include "machine/device/UserDeviceDef.h"

#include <QDebug>
#include <QThread>

#include <cmath>

namespace {

QLatin1StringView machineKey(const char *key) { return QLatin1StringView(key); }

} // namespace

bool Protocol_GCode::refusesMachineOperation()
{
    // The writer's modal state belongs to the job being written.
    return m_generating || IsBusy() || !IsConnected();
}

void Protocol_GCode::appendJogFeedAndPower(const char *feedWord, float speed, float power,
                                           QByteArray &program)
{
    program += feedWord;
    emitFeed(speed, program);
    program += " S";
    emitPowerValue(power, program);
}

void Protocol_GCode::appendJogXYWords(float x, float y, QByteArray &program)
{
    program += ' ';
    program += xLetter;
    emitCoordinate(x, program);
    program += ' ';
    program += yLetter;
    emitCoordinate(y, program);
}

void Protocol_GCode::appendJogDistanceMode(OriginType origin, QByteArray &program)
{
    if (origin == OriginWorkpiece)
        program += "G54\nG90";
    else if (origin == OriginMachine)
        program += "G90";
    else
        program += "G91";
    program += '\n';
}

void Protocol_GCode::appendJogMove(bool g53, float speed, float power,
                                   const std::function<void(QByteArray &)> &axes,
                                   QByteArray &program)
{
    if (g53)
        program += "G53";
    program += speed == 0 ? "G0 " : "G1 ";
    axes(program);
    if (speed != 0) {
        program += " F";
        emitFeed(speed, program);
    }
    if (power != 0) {
        program += " S";
        emitPowerValue(power, program);
    }
    program += '\n';
}

bool Protocol_GCode::sendJogProgram(QByteArray &program, float power)
{
    if (EndsWithM2())
        program += "M2\n";
    if (power != 0)
        program += GetFireOnCommand(power);
    return sendProgram(program) == 0;
}

int Protocol_GCode::sendProgram(QByteArray &program)
{
    if (DoLogging)
        qDebug().noquote() << program;
    return SendCutData(program, false, CommandData);
}

void Protocol_GCode::storeSetting(const char *key, float value)
{
    if (settings)
        settings->Set(machineKey(key), value);
}

bool Protocol_GCode::HomeXY(float)
{
    if (refusesMachineOperation())
        return false;
    return SendCommand(GetHomeXYCommand(), false);
}

bool Protocol_GCode::FocusZ(float)
{
    if (refusesMachineOperation())
        return false;
    BeforeFocusZ();
    const QByteArray command = GetFocusCommand();
    if (command.isEmpty())
        return false;
    return SendCommand(command, false);
}

bool Protocol_GCode::SetOriginToCurrentPosition(OriginType frame)
{
    if (refusesMachineOperation() || !Protocol::GetPositions())
        return false;
    const ToolPosition position = Globs::Tool()->state()->getPosition(frame);
    userOrigin.x = position.x.value_or(0.0f);
    userOrigin.y = position.y.value_or(0.0f);
    storeSetting("UserOriginX", userOrigin.x);
    storeSetting("UserOriginY", userOrigin.y);
    return true;
}

bool Protocol_GCode::SetOriginToAbsoluteZero()
{
    if (refusesMachineOperation())
        return false;
    userOrigin = Point2(0, 0);
    storeSetting("UserOriginX", 0);
    storeSetting("UserOriginY", 0);
    return true;
}

bool Protocol_GCode::GetOrigin(Point2 &origin)
{
    origin = userOrigin;
    return true;
}

bool Protocol_GCode::SetFinishToCurrentPosition()
{
    if (refusesMachineOperation())
        return false;
    float x = 0;
    float y = 0;
    if (!Protocol::GetPositions(x, y))
        return false;
    if (!confirmFinishPosition(x, y))
        return false;
    userFinish = Point2(x, y);
    userFinishEnabled = true;
    if (settings)
        settings->Set(machineKey("EnableUserFinish"), true);
    storeSetting("UserFinishX", x);
    storeSetting("UserFinishY", y);
    return true;
}

// --- Jog programs ---------------------------------------------------------------

bool Protocol_GCode::JogXY(float x, float y, float speed, float power, OriginType origin)
{
    if (refusesMachineOperation())
        return false;
    QByteArray program;
    emitUnitWord(program);
    program += '\n';
    appendJogDistanceMode(origin, program);
    if (origin == OriginMachine && useG53) {
        program += "G53";
        if (GetName() == QLatin1String("Marlin"))
            program += ' ';
    }
    program += speed == 0 ? "G0 " : "G1 ";
    appendJogXYWords(x, y, program);
    if (speed != 0)
        appendJogFeedAndPower(" F", speed, power, program);
    program += '\n';
    if (origin == OriginMachine)
        program += "G90\n";
    return sendJogProgram(program, power);
}

bool Protocol_GCode::JogZ(float z, float speed, float power, OriginType origin)
{
    if (refusesMachineOperation())
        return false;
    if (settings)
        settings->Get(machineKey("NegativeZ"), negativeZ);
    QByteArray program;
    emitUnitWord(program);
    program += '\n';
    program += origin == OriginRelative ? "G91" : "G90";
    program += '\n';
    if (origin == OriginWorkpiece)
        program += "G54";
    else if (origin == OriginMachine && useG53)
        program += "G53";
    program += speed == 0 ? "G0 " : "G1 ";
    program += "Z ";
    emitAxisValue(negativeZ ? -z : z, program);
    if (speed != 0)
        appendJogFeedAndPower("F", speed, power, program);
    program += "\nG90\n";
    return sendJogProgram(program, power);
}

bool Protocol_GCode::JogA(float a, float speed, float power, OriginType origin)
{
    if (refusesMachineOperation())
        return false;
    QByteArray program("G21 ");
    jogPrecision = 3;
    if (origin == OriginRelative) {
        program += "G91 ";
    } else if (origin == OriginMachine) {
        if (useG53)
            program += "G53";
        program += "G90 ";
    } else if (origin == OriginWorkpiece) {
        program += "G54\nG90 ";
    }
    program += speed == 0 ? "G0 " : "G1 ";
    program += " A";
    Number(a * Globs::DevUnits()->distFactor, 3, program);
    if (speed != 0)
        appendJogFeedAndPower("F", speed, power, program);
    program += "\nG90\n";
    return sendJogProgram(program, power);
}

bool Protocol_GCode::JogXYZ(float x, float y, float z, float xySpeed, float zSpeed, float power,
                            OriginType origin)
{
    if (refusesMachineOperation())
        return false;
    QByteArray program;
    emitUnitWord(program);
    appendJogDistanceMode(origin, program);
    safeZ = CalculateSafeZ(origin);
    const bool g53 = origin == OriginMachine && useG53;
    auto zWords = [this](float height) {
        return [this, height](QByteArray &out) {
            out += " Z";
            emitAxisValue(height, out);
        };
    };
    // Up to the safe height, across, then down to the target height.
    appendJogMove(g53, xySpeed, 0, zWords(safeZ), program);
    appendJogMove(
        g53, xySpeed, power, [&](QByteArray &out) { appendJogXYWords(x, y, out); }, program);
    appendJogMove(g53, zSpeed, 0, zWords(z), program);
    program += "G90\n";
    return sendJogProgram(program, power);
}

// --- Frame ------------------------------------------------------------------------

bool Protocol_GCode::ShowTightFrame(QList<Point2> &hull, const PROTOCOL_CUTSETTINGS &job,
                                    float speed, float power, bool keepLaserOn, bool wait)
{
    if (refusesMachineOperation() || hull.size() < 2)
        return false;
    int n = int(hull.size());
    if (hull.last() == hull.first())
        --n;
    if (n < 2)
        return false;
    float machineX = 0;
    float machineY = 0;
    std::optional<float> machineZ;
    std::optional<float> machineA;
    GetPositions(machineX, machineY, machineZ, machineA);
    setUpRotary(job);

    QByteArray program("G00 G17 G40 ");
    lastMotion = 0;
    emitUnitWord(program);
    program += "G54\n";
    if (job.originType == CUT_ORIGIN_ABSOLUTE) {
        program += "G90";
        relativeMode = false;
    } else {
        program += "G91";
        relativeMode = true;
    }
    program += '\n';
    outputOrigin[0] = outputOrigin[1] = outputOrigin[2] = 0;
    currentX = 0;
    currentY = 0;
    lastFeed = -1;
    lastPower = -1;
    cutPower = power;
    cutSpeed = speed;

    Point2 reference;
    switch (job.originType) {
    case CUT_ORIGIN_CURRENT:
        reference = job.origin;
        break;
    case CUT_ORIGIN_USER:
        reference = Point2(machineX + job.origin.x - userOrigin.x,
                           machineY + job.origin.y - userOrigin.y);
        break;
    default:
        reference = Point2(machineX, machineY);
        break;
    }
    int nearest = 0;
    double best = -1;
    for (int i = 0; i < n; ++i) {
        const double ddx = hull[i].x - reference.x;
        const double ddy = hull[i].y - reference.y;
        const double d = ddx * ddx + ddy * ddy;
        if (best < 0 || d < best) {
            best = d;
            nearest = i;
        }
    }
    const Point2 first(hull[nearest].x - reference.x, hull[nearest].y - reference.y);
    const bool movedFirst = std::sqrt(best) > 0.001;
    if (movedFirst)
        EmitMoveOrCut(MV_Rapid, first, program, false, 0, true);
    if (power > 0)
        program += GetLaserOnOffCommand(true, false);
    Point2 last = first;
    for (int i = 1; i <= n; ++i) {
        const Point2 &h = hull[(nearest + i) % n];
        last = Point2(h.x - reference.x, h.y - reference.y);
        EmitMoveOrCut(MV_Cut, last, program, false, 0, i == 1 && !movedFirst);
    }
    if (power != 0 && !keepLaserOn)
        program += GetLaserOnOffCommand(false, true);
    if (job.originType != CUT_ORIGIN_ABSOLUTE)
        EmitMoveOrCut(MV_Rapid, Point2(0, 0), program, false, 0, false);
    if (power != 0 && !keepLaserOn) {
        program += "G0\n";
        lastMotion = 0;
    }
    program += "G90\n";
    const bool endWritten = wait && EndsWithM2();
    if (endWritten)
        program += "M2\n";
    rotaryEnabled = false;
    rotaryAxisLetter = 'Y';
    rotaryScale = 1;
    const int result = sendProgram(program);
    if (wait && result == 0) {
        if (endWritten) {
            pollSleep(500);
            while (IsBusy() && IsConnected())
                pollSleep(100);
        } else {
            if (movedFirst)
                WaitForPosition(first.x, first.y, 0.1f, 30000);
            WaitForPosition(last.x, last.y, 0.1f, 30000);
        }
    }
    return result == 0;
}
