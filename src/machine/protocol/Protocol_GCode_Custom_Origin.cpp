// Work zero, the user origin and finish position, the rotary settings, the
// commands after connecting, the origin corner and the frame trace of the
// configurable G-code protocol.
#include "Protocol_GCode_Custom.h"

#include "GCodeBlockManager.h"
#include "Protocol_GCode_Thread.h"
#include "VarStates.h"
#include "core/Globs.h"
#include "core/Logging.h"
#include "core/ToolModel.h"
#include "core/ToolState.h"
#include "core/UnitConv.h"
#include "machine/device/UserDeviceDef.h"

#include <QDebug>
#include <QMutexLocker>

#include <cmath>

namespace {

QLatin1StringView originKey(const char *key) { return QLatin1StringView(key); }

const char *const kZeroBlocks[3] = { "zero_x", "zero_y", "zero_z" };

} // namespace

// --- Work zero ----------------------------------------------------------------------

bool Protocol_GCode_Custom::CanZeroAxis(int axis) const
{
    switch (GetGcodeFlavor()) {
    case GCodeFlavor_Grbl:
    case GCodeFlavor_GrblM3:
    case GCodeFlavor_GrblHal:
    case GCodeFlavor_FluidNC:
    case GCodeFlavor_GerbilStm:
    case GCodeFlavor_Marlin:
    case GCodeFlavor_RRF:
    case GCodeFlavor_RRFHttp:
        return axis >= -1 && axis <= 2;
    default:
        return false;
    }
}

bool Protocol_GCode_Custom::ZeroAxis(int axis)
{
    qDebug() << "zero" << axis;
    if (IsBusy() || !IsConnected() || axis < -1 || axis > 2)
        return false;
    if (swapXY && (axis == 0 || axis == 1))
        axis = 1 - axis;
    QByteArray text;
    {
        QMutexLocker lock(&blockLock);
        controlVars->Reset();
        blockEngine->Emit(QString::fromLatin1(axis < 0 ? "zero_all" : kZeroBlocks[axis]), text,
                          controlVars, false);
    }
    return handOverCommandText(text);
}

bool Protocol_GCode_Custom::ZeroAllAxes()
{
    qDebug() << "zero all";
    if (IsBusy() || !IsConnected())
        return false;
    QByteArray text;
    {
        QMutexLocker lock(&blockLock);
        controlVars->Reset();
        blockEngine->Emit(QStringLiteral("zero_all"), text, controlVars, false);
    }
    return handOverCommandText(text);
}

bool Protocol_GCode_Custom::OverrideWorkpieceZero(int axis, float value)
{
    qDebug() << "OverrideWorkpieceZero" << axis << value;
    if (IsBusy() || !IsConnected() || axis < 0 || axis > 2)
        return false;
    QByteArray text("G10 L2 P0 ");
    text += "XYZ"[axis];
    // Six decimals and never an exponent: controllers read "1e-05" as junk.
    text += GCodeBlockManager::Number(value, 6);
    text += '\n';
    {
        QMutexLocker lock(&blockLock);
        controlVars->Reset();
    }
    return handOverCommandText(text);
}

// --- User origin and finish -------------------------------------------------------

bool Protocol_GCode_Custom::SetOriginToCurrentPosition(OriginType frame)
{
    if (IsBusy() || !IsConnected() || !GetPositions())
        return false;
    if (frame != OriginMachine && frame != OriginWorkpiece)
        return false;
    const ToolPosition position = Globs::Tool()->state()->getPosition(frame);
    userOrigin = Point2(position.x.value_or(0.0f), position.y.value_or(0.0f));
    if (settings) {
        settings->Set(originKey("UserOriginX"), float(userOrigin.x));
        settings->Set(originKey("UserOriginY"), float(userOrigin.y));
    }
    return true;
}

bool Protocol_GCode_Custom::SetOriginToAbsoluteZero()
{
    userOrigin = Point2(0, 0);
    if (settings) {
        settings->Set(originKey("UserOriginX"), 0.0f);
        settings->Set(originKey("UserOriginY"), 0.0f);
    }
    return true;
}

bool Protocol_GCode_Custom::GetOrigin(Point2 &origin)
{
    origin = userOrigin;
    return true;
}

bool Protocol_GCode_Custom::SetFinishToCurrentPosition()
{
    float x = 0;
    float y = 0;
    if (IsBusy() || !IsConnected() || !GetPositions(x, y))
        return false;
    if (!confirmFinishPosition(x, y))
        return false;
    userFinish = Point2(x, y);
    userFinishEnabled = true;
    if (settings) {
        settings->Set(originKey("EnableUserFinish"), true);
        settings->Set(originKey("UserFinishX"), x);
        settings->Set(originKey("UserFinishY"), y);
    }
    return true;
}

// --- Rotary -----------------------------------------------------------------------------

bool Protocol_GCode_Custom::GetRotarySettings(bool &enabled, int &axis, float &steps,
                                              float &diameter)
{
    return readRotarySettings(enabled, axis, steps, diameter);
}

bool Protocol_GCode_Custom::EnableRotaryMode(bool enabled, int axis, float steps, float diameter)
{
    return storeRotarySettings(enabled, axis, steps, diameter);
}

bool Protocol_GCode_Custom::GetRotaryEnabled(bool &enabled) { return readRotaryEnabled(enabled); }

bool Protocol_GCode_Custom::SetRotaryEnabled(bool enabled) { return storeRotaryEnabled(enabled); }

// --- After connecting, origin corner ------------------------------------------------

void Protocol_GCode_Custom::OnConnected() { SendOnConnectCommand(); }

void Protocol_GCode_Custom::SendOnConnectCommand()
{
    QByteArray text;
    {
        QMutexLocker lock(&blockLock);
        controlVars->Reset();
        blockEngine->Emit(QStringLiteral("on_connect"), text, controlVars, false);
    }
    // Through the console path, so real-time bytes in it go out at once.
    if (!text.isEmpty())
        SendConsoleCommand(text, false);
}

void Protocol_GCode_Custom::UpdateOriginPoint(bool xFlag, bool yFlag)
{
    if (!deviceDef)
        return;
    deviceDef->XYOrigin = xFlag ? (yFlag ? 0 : 2) : (yFlag ? 1 : 3);
    deviceDef->Set(originKey("DeviceOriginDetected"), true);
}

// --- Frame trace ----------------------------------------------------------------------

bool Protocol_GCode_Custom::ShowTightFrame(QList<Point2> &outline,
                                           const PROTOCOL_CUTSETTINGS &settings, float speed,
                                           float power, bool, bool)
{
    if (IsBusy() || !IsConnected() || outline.size() < 2)
        return false;
    // Asked before the block lock is taken: the reply comes from the stream
    // thread, which takes the lock for its own getters.
    float machineX = 0;
    float machineY = 0;
    std::optional<float> machineZ;
    std::optional<float> machineA;
    if (!GetPositions(machineX, machineY, machineZ, machineA))
        machineX = machineY = 0;
    QByteArray text = BuildFrameText(outline, settings, speed, power, Point2(machineX, machineY));
    return handOverCommandText(text);
}

QByteArray Protocol_GCode_Custom::BuildFrameText(const QList<Point2> &outline,
                                                 const PROTOCOL_CUTSETTINGS &settings, float speed,
                                                 float power, const Point2 &machine)
{
    QMutexLocker lock(&blockLock);
    QByteArray out;
    if (outline.size() < 2)
        return out;
    jobVars->Reset();
    controlVars->Reset();
    relativeMode = false;
    lastMotion = -1;
    outputOrigin[0] = outputOrigin[1] = outputOrigin[2] = 0;

    int count = int(outline.size());
    const bool closed
        = outline.first().x == outline.last().x && outline.first().y == outline.last().y;
    if (closed)
        --count;

    setUpRotary(settings);
    blockEngine->swapXY = swapXY && !rotaryEnabled;

    const GCodeFlavor flavor = GetGcodeFlavor();
    out += "G00 G17";
    if (flavor != GCodeFlavor_RRF && flavor != GCodeFlavor_RRFHttp)
        out += " G40";
    out += '\n';
    emitControlUnits(out);
    blockEngine->Emit(QStringLiteral("work_offset"), out, controlVars, false);
    const int mode = settings.originType;
    if (mode == CUT_ORIGIN_ABSOLUTE) {
        blockEngine->EmitModal(GM_G90, out, controlVars);
    } else {
        blockEngine->EmitModal(GM_G91, out, controlVars);
        relativeMode = true;
    }
    out += '\n';
    currentFeed = speed;
    currentPower = power;

    // Every point is written as p - base. The head stands at the written
    // point "reference": the machine position for absolute output, the
    // start of the relative moves (0, 0) otherwise.
    Point2 base;
    Point2 reference(0, 0);
    if (mode == CUT_ORIGIN_ABSOLUTE) {
        base = settings.projectOrigin;
        reference = machine;
    } else if (mode == CUT_ORIGIN_USER) {
        base = Point2(machine.x + settings.origin.x - userOrigin.x,
                      machine.y + settings.origin.y - userOrigin.y);
    } else {
        base = settings.origin;
    }

    int start = 0;
    double best = -1;
    for (int i = 0; i < count; ++i) {
        const double dx = outline[i].x - base.x - reference.x;
        const double dy = outline[i].y - base.y - reference.y;
        const double d = dx * dx + dy * dy;
        if (best < 0 || d < best) {
            best = d;
            start = i;
        }
    }
    auto relativeToBase = [&base](const Point2 &p) { return Point2(p.x - base.x, p.y - base.y); };

    const bool approach = std::sqrt(best) > 0.001;
    if (approach)
        EmitMoveOrCut(MV_Rapid, relativeToBase(outline[start]), out, false, 0, true);
    if (power > 0)
        out += GetFireOnCommand(power);
    for (int k = 1; k <= count; ++k) {
        const Point2 &p = outline[(start + k) % count];
        EmitMoveOrCut(MV_Cut, relativeToBase(p), out, false, 0, k == 1 && !approach);
    }
    if (power > 0)
        out += GetFireOffCommand();
    if (mode != CUT_ORIGIN_ABSOLUTE)
        EmitMoveOrCut(MV_Rapid, Point2(0, 0), out, false, 0, false);
    if (power > 0)
        out += "G0\n";
    blockEngine->EmitModal(GM_G90, out, controlVars);
    blockEngine->Emit(QStringLiteral("end_cmd"), out, controlVars, false);

    rotaryEnabled = false;
    rotaryAxisLetter = 'Y';
    rotaryScale = 1;
    blockEngine->swapXY = swapXY;
    relativeMode = false;
    return out;
}
