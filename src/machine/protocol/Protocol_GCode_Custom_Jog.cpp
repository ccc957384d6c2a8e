// Console lines, jogs, go-to moves, homing and focus of the configurable
// G-code protocol. Texts come from the flavour's blocks, expanded with the
// control variable table; the block lock is released before the hand-over,
// which may wait for the stream thread.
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

// The move of a jog or go-to leg with the axes already in the table: the
// speed (and the power, for a leg that takes it) when it has one, "G53 "
// for a machine target, then the cut or rapid block.
void jogMove(GCodeBlockManager *engine, VarStates *vars, QByteArray &out, bool g53, float speed,
             std::optional<float> power)
{
    if (speed != 0) {
        vars->SetValue(GV_SPEED, false, speed);
        if (power)
            vars->SetValue(GV_POWER, false, *power);
    }
    if (g53)
        out += "G53 ";
    engine->Emit(speed != 0 ? QStringLiteral("move_cut") : QStringLiteral("move_rapid"), out, vars,
                 false);
}

// The end of a jog: absolute mode again, the end block, and the fire block
// when a power was asked for.
void jogEnd(GCodeBlockManager *engine, VarStates *vars, QByteArray &out, float power)
{
    engine->EmitModal(GM_G90, out, vars);
    engine->Emit(QStringLiteral("end_cmd"), out, vars, false);
    if (power != 0)
        engine->Emit(QStringLiteral("fire_on"), out, vars, false);
}

} // namespace

bool Protocol_GCode_Custom::resolveJogTarget(OriginType origin, ToolPosition &target, bool &g53,
                                             const char *operation) const
{
    g53 = origin == OriginMachine && CanWriteMachineFrame();
    if (origin != OriginMachine || g53 || ConvertMachineToWork(target))
        return true;
    qDebug() << operation << "canceled: no work offset known to reach machine coordinates";
    return false;
}

bool Protocol_GCode_Custom::JogXY(float x, float y, float speed, float power, OriginType origin)
{
    if (SupportsNewJog() && grblJogCommand)
        return JogXY_New(x, y, speed, origin);
    if (IsBusy() || !IsConnected())
        return false;
    ToolPosition target(x, y);
    bool g53 = false;
    if (!resolveJogTarget(origin, target, g53, "JogXY"))
        return false;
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
        controlVars->SetValue(GV_X, false, *target.x);
        controlVars->SetValue(GV_Y, false, *target.y);
        jogMove(blockEngine, controlVars, text, g53, speed, power);
        jogEnd(blockEngine, controlVars, text, power);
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
    ToolPosition target;
    target.z = negativeZ ? -z : z;
    bool g53 = false;
    if (!resolveJogTarget(origin, target, g53, "JogZ"))
        return false;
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
        controlVars->SetValue(GV_Z, false, *target.z);
        jogMove(blockEngine, controlVars, text, g53, speed, power);
        blockEngine->EmitModal(GM_G90, text, controlVars);
    }
    return handOverCommandText(text);
}

bool Protocol_GCode_Custom::JogA(float a, float speed, float power, OriginType origin)
{
    if (SupportsNewJog() && grblJogCommand) {
        if (origin == OriginRelative)
            return JogZA_New(0, a, speed, origin);
        // The "$J=" form always names Z, in the frame of the target (machine
        // coordinates only when it writes G53): an absolute A jog names the
        // Z the tool is at, never Z0, which would drive the tool onto the work.
        const OriginType zFrame
            = origin == OriginMachine && SupportsG53() ? OriginMachine : OriginWorkpiece;
        const std::optional<float> z = Globs::Tool()->state()->getPosition(zFrame).z;
        if (!z) {
            qDebug() << "JogA canceled: Z position unknown";
            return false;
        }
        return JogZA_New(*z, a, speed, origin);
    }
    if (IsBusy() || !IsConnected())
        return false;
    ToolPosition target;
    target.u = a;
    bool g53 = false;
    if (!resolveJogTarget(origin, target, g53, "JogA"))
        return false;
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
        // The engine writes the feed in the device's units, but it is
        // mm/min under the metric modal written above: undo the inch factor.
        // The A axis itself counts degrees and takes no factor.
        const float unitFactor = Globs::DevUnits()->distFactor;
        const float unscale = unitFactor > 0 ? 1.0f / unitFactor : 1.0f;
        controlVars->SetValue(GV_ROT, false, *target.u);
        jogMove(blockEngine, controlVars, text, g53, speed * unscale, power);
        jogEnd(blockEngine, controlVars, text, power);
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
    bool g53 = false;
    if (!resolveJogTarget(origin, target, g53, "JogXYZ"))
        return false;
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
            jogMove(blockEngine, controlVars, text, g53, speedXY, power);
        }
        if (target.z) {
            controlVars->Reset();
            controlVars->SetValue(GV_Z, false, *target.z);
            jogMove(blockEngine, controlVars, text, g53, speedZ, std::nullopt);
            jogEnd(blockEngine, controlVars, text, power);
        }
    }
    return handOverCommandText(text);
}
