// Console lines, jogs, go-to moves, homing and focus of the configurable
// G-code protocol. Texts come from the flavour's blocks, expanded with the
// control variable table; the block lock is released before the hand-over,
// which may wait for the stream thread.
#include "Protocol_GCode_Custom.h"

#include "GCodeBlockManager.h"
#include "Protocol_GCode_Thread.h"
#include "UserDeviceDef.h"
#include "VarStates.h"
#include "core/Globs.h"
#include "core/Logging.h"
#include "core/ToolModel.h"
#include "core/ToolState.h"
#include "core/UnitConv.h"

#include <QDebug>
#include <QMutexLocker>

namespace {

QLatin1StringView jogKey(const char *key) { return QLatin1StringView(key); }

// The flavours whose controllers take "G53" for one block.
bool jogFlavorKnowsG53(GCodeFlavor flavor)
{
    switch (flavor) {
    case GCodeFlavor_Grbl:
    case GCodeFlavor_GrblM3:
    case GCodeFlavor_GrblHal:
    case GCodeFlavor_FluidNC:
    case GCodeFlavor_GerbilStm:
    case GCodeFlavor_Marlin:
    case GCodeFlavor_LinuxCNC:
    case GCodeFlavor_UCCNC:
    case GCodeFlavor_RRF:
        return true;
    default:
        return false;
    }
}

void jogLog(const QByteArray &text)
{
    if (DoLogging)
        qDebug().noquote() << text;
}

} // namespace

bool Protocol_GCode_Custom::CanWriteMachineFrame() const
{
    return supportsG53 && jogFlavorKnowsG53(GetGcodeFlavor());
}

bool Protocol_GCode_Custom::ConvertMachineToWork(ToolPosition &position) const
{
    // The tool state's offset holds zeros until the controller reports one,
    // so only a reported offset may turn a machine target into a work one.
    if (!wcoKnown.load())
        return false;
    const ToolPosition work
        = Globs::Tool()->state()->convert(position, OriginMachine, OriginWorkpiece);
    for (int axis = 0; axis < ToolPosition::AxisCount; ++axis)
        if (position[axis] && !work[axis])
            return false;
    position = work;
    return true;
}

void Protocol_GCode_Custom::emitControlUnits(QByteArray &out)
{
    QMutexLocker lock(&blockLock);
    blockEngine->EmitModal(Globs::DevUnits()->type >= UNITS_IN_SEC ? GM_IMPERIAL : GM_METRIC, out,
                           controlVars);
}

bool Protocol_GCode_Custom::handOverCommandText(QByteArray &text)
{
    jogLog(text);
    return SendCutData(text, false, CommandData) == 0;
}

// --- Console ------------------------------------------------------------------

bool Protocol_GCode_Custom::SendConsoleCommand(QByteArray &text, bool wait)
{
    if (text.isEmpty())
        return false;
    const GCodeFlavor flavor = GetGcodeFlavor();
    if (flavor == GCodeFlavor_Smoothie)
        text.append('\n');
    if ((flavor == GCodeFlavor_Marlin || flavor == GCodeFlavor_RRF) && text == "\n")
        return false;
    return Protocol_GCode_Base::SendConsoleCommand(text, wait);
}

// --- Homing and focus -----------------------------------------------------------

namespace {

const char *const kHomeAxisBlocks[3] = { "home_x", "home_y", "home_z" };

} // namespace

QByteArray Protocol_GCode_Custom::controlBlockWithSpeed(const char *key, float speed)
{
    QMutexLocker lock(&blockLock);
    // Homing and focus add the speed to what the table holds.
    controlVars->SetValue(GV_SPEED, false, speed);
    QByteArray text;
    blockEngine->Emit(QString::fromLatin1(key), text, controlVars, false);
    // A block of blanks (a flavour without the command) sends nothing.
    if (text.trimmed().isEmpty())
        text.clear();
    return text;
}

bool Protocol_GCode_Custom::HomeAxis(int axis, float speed)
{
    if (IsBusy() || !IsConnected() || axis < 0 || axis > 2)
        return false;
    const QByteArray text = controlBlockWithSpeed(kHomeAxisBlocks[axis], speed);
    return !text.isEmpty() && SendCommand(text, false);
}

bool Protocol_GCode_Custom::FocusZ(float speed)
{
    if (IsBusy() || !IsConnected())
        return false;
    const QByteArray text = controlBlockWithSpeed("focus_z", speed);
    return !text.isEmpty() && SendCommand(text, false);
}

bool Protocol_GCode_Custom::HomeXY(float speed)
{
    if (IsBusy() || !IsConnected())
        return false;
    const QByteArray text = controlBlockWithSpeed("home", speed);
    if (text.isEmpty())
        return false;
    const bool sent = SendCommand(text, true);
    if (streamThread) {
        bool detected = false;
        bool detectionDisabled = false;
        if (settings) {
            settings->Get(jogKey("DeviceOriginDetected"), detected);
            settings->Get(jogKey("DisableOriginDetection"), detectionDisabled);
        }
        // The homed position tells the origin corner once the machine rests.
        if (!detected)
            streamThread->sentHomeCommand(detectionDisabled);
    }
    return sent;
}

// --- Jogs -------------------------------------------------------------------------

namespace {

// Step c of every jog: the distance mode of the target frame.
void jogDistanceModal(GCodeBlockManager *engine, OriginType origin, QByteArray &out,
                      VarStates *vars)
{
    if (origin == OriginRelative)
        engine->EmitModal(GM_G91, out, vars);
    else if (origin == OriginMachine || origin == OriginWorkpiece)
        engine->EmitModal(GM_G90, out, vars);
    out += '\n';
}

} // namespace

bool Protocol_GCode_Custom::JogXY(float x, float y, float speed, float power, OriginType origin)
{
    if (SupportsNewJog() && grblJogCommand)
        return JogXY_New(x, y, speed, origin);
    if (IsBusy() || !IsConnected())
        return false;
    const bool g53 = origin == OriginMachine && CanWriteMachineFrame();
    if (origin == OriginMachine && !g53) {
        ToolPosition target(x, y);
        if (!ConvertMachineToWork(target)) {
            qDebug() << "JogXY canceled: no work offset known to reach machine coordinates";
            return false;
        }
        x = *target.x;
        y = *target.y;
    }
    QByteArray text;
    {
        QMutexLocker lock(&blockLock);
        controlVars->Reset();
        emitControlUnits(text);
        text += '\n';
        if (origin == OriginWorkpiece) {
            blockEngine->Emit(QStringLiteral("work_offset"), text, controlVars, false);
            text += '\n';
        }
        jogDistanceModal(blockEngine, origin, text, controlVars);
        controlVars->SetValue(GV_X, false, x);
        controlVars->SetValue(GV_Y, false, y);
        if (speed != 0) {
            controlVars->SetValue(GV_SPEED, false, speed);
            controlVars->SetValue(GV_POWER, false, power);
        }
        if (g53)
            text += "G53 ";
        blockEngine->Emit(speed != 0 ? QStringLiteral("move_cut") : QStringLiteral("move_rapid"),
                          text, controlVars, false);
        blockEngine->EmitModal(GM_G90, text, controlVars);
        blockEngine->Emit(QStringLiteral("end_cmd"), text, controlVars, false);
        if (power != 0)
            blockEngine->Emit(QStringLiteral("fire_on"), text, controlVars, false);
    }
    return handOverCommandText(text);
}

bool Protocol_GCode_Custom::JogZ(float z, float speed, float power, OriginType origin)
{
    if (SupportsNewJog() && grblJogCommand)
        return JogZA_New(z, 0, speed, origin);
    if (IsBusy() || !IsConnected())
        return false;
    if (settings)
        settings->Get(jogKey("NegativeZ"), negativeZ);
    if (negativeZ)
        z = -z;
    const bool g53 = origin == OriginMachine && CanWriteMachineFrame();
    if (origin == OriginMachine && !g53) {
        ToolPosition target;
        target.z = z;
        if (!ConvertMachineToWork(target)) {
            qDebug() << "JogZ canceled: no work offset known to reach machine coordinates";
            return false;
        }
        z = *target.z;
    }
    QByteArray text;
    {
        QMutexLocker lock(&blockLock);
        controlVars->Reset();
        if (origin == OriginWorkpiece) {
            blockEngine->Emit(QStringLiteral("work_offset"), text, controlVars, false);
            text += '\n';
        }
        emitControlUnits(text);
        text += '\n';
        jogDistanceModal(blockEngine, origin, text, controlVars);
        controlVars->SetValue(GV_Z, false, z);
        if (speed != 0) {
            controlVars->SetValue(GV_SPEED, false, speed);
            controlVars->SetValue(GV_POWER, false, power);
        }
        if (g53)
            text += "G53 ";
        blockEngine->Emit(speed != 0 ? QStringLiteral("move_cut") : QStringLiteral("move_rapid"),
                          text, controlVars, false);
        blockEngine->EmitModal(GM_G90, text, controlVars);
    }
    return handOverCommandText(text);
}

bool Protocol_GCode_Custom::JogA(float a, float speed, float power, OriginType origin)
{
    if (SupportsNewJog() && grblJogCommand) {
        if (origin == OriginRelative)
            return JogZA_New(0, a, speed, origin);
        // The "$J=" form always names Z, in machine coordinates when it
        // writes G53: an absolute A jog names the Z the tool is at, never Z0,
        // which would drive the tool onto the work.
        const OriginType zFrame = SupportsG53() ? OriginMachine : OriginWorkpiece;
        const std::optional<float> z = Globs::Tool()->state()->getPosition(zFrame).z;
        if (!z) {
            qDebug() << "JogA canceled: Z position unknown";
            return false;
        }
        return JogZA_New(*z, a, speed, origin);
    }
    if (IsBusy() || !IsConnected())
        return false;
    const bool g53 = origin == OriginMachine && CanWriteMachineFrame();
    if (origin == OriginMachine && !g53) {
        ToolPosition target;
        target.u = a;
        if (!ConvertMachineToWork(target)) {
            qDebug() << "JogA canceled: no work offset known to reach machine coordinates";
            return false;
        }
        a = *target.u;
    }
    QByteArray text;
    {
        QMutexLocker lock(&blockLock);
        controlVars->Reset();
        // The fourth axis counts in degrees or millimetres whatever the units.
        blockEngine->EmitModal(GM_METRIC, text, controlVars);
        text += '\n';
        if (origin == OriginWorkpiece) {
            blockEngine->Emit(QStringLiteral("work_offset"), text, controlVars, false);
            text += '\n';
        }
        jogDistanceModal(blockEngine, origin, text, controlVars);
        text += speed != 0 ? "G1 " : "G0 ";
        controlVars->Reset();
        // The engine scales every axis by the inch factor, but the A axis
        // counts degrees under the metric modal written above: undo it.
        const float unitFactor = Globs::DevUnits()->distFactor;
        const float unscale = unitFactor > 0 ? 1.0f / unitFactor : 1.0f;
        controlVars->SetValue(GV_ROT, false, a * unscale);
        if (speed != 0) {
            controlVars->SetValue(GV_SPEED, false, speed * unscale);
            controlVars->SetValue(GV_POWER, false, power);
        }
        if (g53)
            text += "G53 ";
        blockEngine->Emit(speed != 0 ? QStringLiteral("move_cut") : QStringLiteral("move_rapid"),
                          text, controlVars, false);
        blockEngine->EmitModal(GM_G90, text, controlVars);
        blockEngine->Emit(QStringLiteral("end_cmd"), text, controlVars, false);
        if (power != 0)
            blockEngine->Emit(QStringLiteral("fire_on"), text, controlVars, false);
    }
    return handOverCommandText(text);
}

bool Protocol_GCode_Custom::JogXYZ(ToolPosition target, float speedXY, float speedZ, float power,
                                   OriginType origin)
{
    if (origin != OriginMachine && origin != OriginWorkpiece) {
        qDebug() << "JogXYZ canceled: only available for OT_MACHINE and OT_WORKPIECE";
        return false;
    }
    if (IsBusy() || !IsConnected()) {
        qDebug() << "JogXYZ canceled: resource unavailable.";
        return false;
    }
    target.u.reset(); // the fourth axis does not take part in a go-to
    const bool g53 = origin == OriginMachine && CanWriteMachineFrame();
    if (origin == OriginMachine && !g53 && !ConvertMachineToWork(target)) {
        qDebug() << "JogXYZ canceled: no work offset known to reach machine coordinates";
        return false;
    }
    QByteArray text;
    {
        QMutexLocker lock(&blockLock);
        controlVars->Reset();
        emitControlUnits(text);
        text += '\n';
        if (origin == OriginWorkpiece)
            blockEngine->Emit(QStringLiteral("work_offset"), text, jobVars, false);
        blockEngine->EmitModal(GM_G90, text, controlVars);
        text += '\n';
        // A leg without axes would be a bare motion word ("G53 G0" alone is
        // refused by controllers), so it is left out.
        if (target.x || target.y) {
            if (target.x)
                controlVars->SetValue(GV_X, false, *target.x);
            if (target.y)
                controlVars->SetValue(GV_Y, false, *target.y);
            if (speedXY != 0) {
                controlVars->SetValue(GV_SPEED, false, speedXY);
                controlVars->SetValue(GV_POWER, false, power);
            }
            if (g53)
                text += "G53 ";
            blockEngine->Emit(speedXY != 0 ? QStringLiteral("move_cut")
                                           : QStringLiteral("move_rapid"),
                              text, controlVars, false);
        }
        if (target.z) {
            controlVars->Reset();
            controlVars->SetValue(GV_Z, false, *target.z);
            if (speedZ != 0)
                controlVars->SetValue(GV_SPEED, false, speedZ);
            if (g53)
                text += "G53 ";
            blockEngine->Emit(speedZ != 0 ? QStringLiteral("move_cut")
                                          : QStringLiteral("move_rapid"),
                              text, controlVars, false);
            blockEngine->EmitModal(GM_G90, text, controlVars);
            blockEngine->Emit(QStringLiteral("end_cmd"), text, controlVars, false);
            if (power != 0)
                blockEngine->Emit(QStringLiteral("fire_on"), text, controlVars, false);
        }
    }
    return handOverCommandText(text);
}
