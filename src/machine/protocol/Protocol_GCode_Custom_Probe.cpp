// Touch probing and the tool length offset of the configurable G-code
// protocol: the edge, surface and tool-length cycles written through the
// flavour's blocks, the waits for probe reports and the offset itself.
//
// Moves in machine coordinates carry "G53 " where the flavour has it; on
// the others they are converted through the work offset the controller
// reported, and refused while none is known or when the cycle itself resets
// the offset of that axis before the move (its target is then unknown).
#include "Protocol_GCode_Custom.h"

#include "GCodeBlockManager.h"
#include "Protocol_GCode_Thread.h"
#include "VarStates.h"
#include "cnc/tools/CNCProbeDefinition.h"
#include "cnc/tools/CNCProjectSetup.h"
#include "core/Core_Clock.h"
#include "core/Globs.h"
#include "core/ToolModel.h"
#include "core/ToolSettings.h"
#include "core/ToolState.h"
#include "core/UnitConv.h"
#include "document/Project.h"
#include "machine/device/UserDeviceDef.h"

#include <QDebug>
#include <QMutexLocker>

namespace {

// Optional lengths of the cycles when the definition leaves them out.
constexpr float kEdgeBackoffMm = 1.5f;
constexpr float kEdgePreciseMm = 3.5f;
constexpr float kToolBackoffMm = 5.0f;
constexpr float kToolPreciseMm = 7.0f;
constexpr int kProbePollMs = 100;

bool probeIsGrblFamily(GCodeFlavor flavor)
{
    return flavor >= GCodeFlavor_Grbl && flavor <= GCodeFlavor_GerbilStm;
}

CNCProjectSetup probeProjectSetup()
{
    const Project *project = Globs::Proj();
    return project ? project->cncSetup : CNCProjectSetup();
}

// Writes one cycle step by step into the text. Every step starts from an
// empty variable table, so a block sees only what that step set.
class ProbeCycleWriter {
public:
    ProbeCycleWriter(Protocol_GCode_Custom &protocol, QByteArray &out)
        : m_protocol(protocol)
        , m_engine(*protocol.blockEngine)
        , m_vars(*protocol.controlVars)
        , m_out(out)
        , m_machineFrame(protocol.CanWriteMachineFrame())
    {
    }

    void relative() { m_engine.EmitModal(GM_G91, m_out, &m_vars); }
    void absolute() { m_engine.EmitModal(GM_G90, m_out, &m_vars); }
    void units()
    {
        m_engine.EmitModal(Globs::DevUnits()->type >= UNITS_IN_SEC ? GM_IMPERIAL : GM_METRIC, m_out,
                           &m_vars);
    }
    void block(const char *key) { m_engine.Emit(QString::fromLatin1(key), m_out, &m_vars, false); }
    void prefix(const char *text) { m_out += text; }

    // One move or probe with the given variables (a fresh table each time).
    void step(const char *key, std::initializer_list<std::pair<int, float>> values)
    {
        m_vars.Reset();
        for (const auto &[slot, value] : values)
            m_vars.SetValue(slot, false, value);
        block(key);
    }

    // A move to machine coordinates: "G53 " where the flavour has it, else
    // the target through the reported work offset. False (nothing written)
    // when it cannot be reached.
    bool machineStep(const char *key, ToolPosition target, float speed)
    {
        if (!m_machineFrame && !m_protocol.ConvertMachineToWork(target))
            return false;
        if (m_machineFrame)
            prefix("G53 ");
        m_vars.Reset();
        for (int axis : { 0, 1, 2 })
            if (target[axis])
                m_vars.SetValue(axis == 0 ? GV_X : axis == 1 ? GV_Y : GV_Z, false, *target[axis]);
        m_vars.SetValue(GV_SPEED, false, speed);
        block(key);
        return true;
    }

    // The touch: a fast probe over the search distance toward the surface
    // (sign of toward), a back-off, and a precise probe over the precise
    // distance. Lengths default to the cycle's own when the probe has none.
    void touch(int slot, float toward, float search, const CNCProbeDefinition &probe,
               float defaultBackoff, float backoffSpeed, float defaultPrecise)
    {
        const float fast = probe.GetFastProbeSpeed();
        step("probe", { { slot, toward * search }, { GV_SPEED, fast } });
        step("move_cut",
             { { slot, -toward * probe.GetBackoffDistance().value_or(defaultBackoff) },
               { GV_SPEED, backoffSpeed } });
        step("probe",
             { { slot, toward * probe.GetPreciseProbeDistance().value_or(defaultPrecise) },
               { GV_SPEED, probe.GetPreciseProbeSpeed() } });
    }

private:
    Protocol_GCode_Custom &m_protocol;
    GCodeBlockManager &m_engine;
    VarStates &m_vars;
    QByteArray &m_out;
    bool m_machineFrame;
};

bool probeRefuse(const char *why)
{
    qDebug() << "Probe cycle refused:" << why;
    return false;
}

} // namespace

// --- Cycle texts ----------------------------------------------------------------------

bool Protocol_GCode_Custom::appendEdgeCycle(const CNCProbeDefinition &probe, char axis,
                                            float direction, const ToolPosition &start,
                                            QByteArray &out)
{
    const bool isX = axis == 'x';
    const int slot = isX ? GV_X : GV_Y;
    const int index = isX ? 0 : 1;
    const std::optional<float> search
        = isX ? probe.GetX_SearchDistance() : probe.GetY_SearchDistance();
    const ToolPosition offset = probe.GetProbeOffset();
    if (!search)
        return probeRefuse("no search distance");
    if (!offset[index])
        return probeRefuse("no probe offset along the probed axis");
    if (!start[index])
        return probeRefuse("no start position along the probed axis");
    const bool descend = start.z && probe.GetXY_ProbeDepth();
    if (descend && !offset.z)
        return probeRefuse("no probe offset in Z");
    // Without G53 the way back along the probed axis depends on the offset
    // this cycle is about to set: it cannot be written beforehand.
    if (!CanWriteMachineFrame())
        return probeRefuse("edge probing needs machine coordinates (G53)");

    const float d = direction;
    const float sd = *search;
    const float radius = probe.GetType() != PROBE_3D && probe.GetToolDiameter()
        ? *probe.GetToolDiameter() / 2.0f
        : 0.0f;
    const CNCProjectSetup setup = probeProjectSetup();
    const float stockSize = isX ? setup.stockWidth : setup.stockHeight;
    const float goTo = probe.GetGoToSpeed();
    const float fast = probe.GetFastProbeSpeed();

    QByteArray text;
    ProbeCycleWriter w(*this, text);
    w.relative();
    w.step("tool_off", {});
    StopToolState();
    w.step("move_cut", { { slot, -d * sd }, { GV_SPEED, goTo } });
    if (descend) {
        w.absolute();
        w.prefix("G54 ");
        const float surface = *offset.z + (setup.zZero == 1 ? setup.maxDepth : 0.0f);
        w.step("move_cut", { { GV_Z, surface }, { GV_SPEED, fast } });
        w.relative();
        w.step("move_cut", { { GV_Z, -*probe.GetXY_ProbeDepth() }, { GV_SPEED, fast } });
    }
    w.touch(slot, d, sd, probe, kEdgeBackoffMm, fast, kEdgePreciseMm);
    // The touch point becomes the coordinate that puts the stock's low edge
    // at zero, whichever side was touched.
    float edge = -d * (radius + *offset[index]);
    if (!(d > 0))
        edge += stockSize;
    w.step("offset", { { slot, edge } });
    if (descend) {
        w.step("move_cut", { { slot, -d }, { GV_SPEED, fast } });
        w.absolute();
        w.prefix("G54 ");
        w.step("move_cut", { { GV_Z, *offset.z }, { GV_SPEED, fast } });
        // In absolute mode: G53 is an error in incremental mode on some
        // controllers and absolute anyway on the others.
        ToolPosition up;
        up.z = start.z;
        w.machineStep("move_cut", up, fast);
        w.relative();
    }
    w.absolute();
    ToolPosition back;
    back[index] = start[index];
    w.machineStep("move_cut", back, goTo);
    out += text;
    return true;
}

bool Protocol_GCode_Custom::appendSurfaceCycle(const CNCProbeDefinition &probe,
                                               const ToolPosition &start, QByteArray &out)
{
    if (probe.GetType() == PROBE_TOOL)
        return appendToolLengthCycle(probe, out);
    if (!probe.GetZ_SearchDistance())
        return probeRefuse("no Z search distance");
    if (!probe.GetProbeOffset().z)
        return probeRefuse("no probe offset in Z");
    if (!start.z)
        return probeRefuse("no start height");
    if (!CanWriteMachineFrame())
        return probeRefuse("surface probing needs machine coordinates (G53)");
    const float fast = probe.GetFastProbeSpeed();
    QByteArray text;
    ProbeCycleWriter w(*this, text);
    w.relative();
    w.step("tool_off", {});
    StopToolState();
    w.touch(GV_Z, -1, *probe.GetZ_SearchDistance(), probe, kEdgeBackoffMm, fast, kEdgePreciseMm);
    w.step("offset", { { GV_Z, *probe.GetProbeOffset().z } });
    w.absolute();
    ToolPosition up;
    up.z = start.z;
    w.machineStep("move_rapid", up, Globs::Tool()->settings()->getZSpeed());
    out += text;
    return true;
}

bool Protocol_GCode_Custom::appendToolLengthCycle(const CNCProbeDefinition &probe, QByteArray &out)
{
    if (!probe.IsValid())
        return probeRefuse("tool length probe definition not valid");
    const ToolPosition fixed = probe.GetFixedPosition();
    if (!fixed.x || !fixed.y)
        return probeRefuse("no fixed probe position");
    if (!probe.GetZ_SearchDistance())
        return probeRefuse("no Z search distance");
    const float liftOffset = probe.GetTLOZLiftOffset().value_or(0.0f);
    const float lift = liftOffset != 0 ? -liftOffset : 0.0f;
    const float goTo = probe.GetGoToSpeed();
    const float fast = probe.GetFastProbeSpeed();

    QByteArray text;
    ProbeCycleWriter w(*this, text);
    w.step("tool_off", {});
    StopToolState();
    w.units();
    ToolPosition lifted;
    lifted.z = lift;
    ToolPosition over(*fixed.x, *fixed.y);
    if (!w.machineStep("move_cut", lifted, goTo) || !w.machineStep("move_cut", over, goTo))
        return probeRefuse("no work offset known to reach machine coordinates");
    w.relative();
    w.step("move_cut", { { GV_Z, -0.1f }, { GV_SPEED, fast } });
    // The back-off runs at the go-to speed here.
    w.touch(GV_Z, -1, *probe.GetZ_SearchDistance(), probe, kToolBackoffMm, goTo, kToolPreciseMm);
    w.absolute();
    w.machineStep("move_cut", lifted, goTo);
    w.absolute();
    controlVars->Reset();
    controlVars->SetValue(GV_SPEED, false, goTo);
    controlVars->SetValue(GV_X, false, 0);
    controlVars->SetValue(GV_Y, false, 0);
    w.block("work_offset");
    w.block("move_cut");
    out += text;
    return true;
}

bool Protocol_GCode_Custom::appendProbeCycle(const CNCProbeDefinition &probe, char axis,
                                             float direction, const ToolPosition &start,
                                             QByteArray &out)
{
    QMutexLocker lock(&blockLock);
    switch (axis) {
    case 'x':
    case 'y':
        return appendEdgeCycle(probe, axis, direction, start, out);
    case 'z':
        return appendSurfaceCycle(probe, start, out);
    default:
        return probeRefuse("no such probing axis");
    }
}

QByteArray Protocol_GCode_Custom::GetProbeCommands(const CNCProbeDefinition &probe,
                                                   const char &axis, float direction,
                                                   ToolPosition start)
{
    QByteArray text;
    appendProbeCycle(probe, axis, direction, start, text);
    return text;
}

QByteArray Protocol_GCode_Custom::GetProbeXCommands(const CNCProbeDefinition &probe,
                                                    float direction, ToolPosition start)
{
    return GetProbeCommands(probe, 'x', direction, start);
}

QByteArray Protocol_GCode_Custom::GetProbeYCommands(const CNCProbeDefinition &probe,
                                                    float direction, ToolPosition start)
{
    return GetProbeCommands(probe, 'y', direction, start);
}

QByteArray Protocol_GCode_Custom::GetProbeZCommands(const CNCProbeDefinition &probe,
                                                    ToolPosition start)
{
    return GetProbeCommands(probe, 'z', -1, start);
}

QByteArray Protocol_GCode_Custom::GetToolLengthProbeCommands(const CNCProbeDefinition &probe)
{
    QMutexLocker lock(&blockLock);
    QByteArray text;
    appendToolLengthCycle(probe, text);
    return text;
}

// --- Probing runs ------------------------------------------------------------------------

MachineOpResult Protocol_GCode_Custom::ProbeMove(const CNCProbeDefinition &probe, const char &axis,
                                                 float direction, ToolPosition start)
{
    if (IsBusy() || !IsConnected()) {
        qDebug() << "ProbeMove canceled - protocol unavailable";
        return MachineOp_CommsError;
    }
    QByteArray cycle;
    if (!appendProbeCycle(probe, axis, direction, start, cycle) || cycle.isEmpty())
        return MachineOp_Invalid;
    QByteArray text;
    {
        QMutexLocker lock(&blockLock);
        controlVars->Reset();
        ProbeCycleWriter(*this, text).units();
        controlVars->Reset();
    }
    if (axis == 'z') {
        text += GetTLOCommand(0);
        // The next tool length measurement becomes the reference.
        Globs::Tool()->state()->resetProbe(nullptr);
    }
    text += cycle;
    if (!SendCommandSequence(text))
        return MachineOp_CommsError;
    if (axis == 'z')
        Globs::Tool()->state()->SetHasDoneWCO_Z(true);
    return MachineOp_Done;
}

QByteArray Protocol_GCode_Custom::TLOMoveData()
{
    QMutexLocker lock(&blockLock);
    QByteArray text;
    controlVars->Reset();
    blockEngine->Emit(QStringLiteral("tool_probe"), text, controlVars, false);
    text += '\n';
    ProbeCycleWriter(*this, text).units();
    text += '\n';
    return text;
}

MachineOpResult Protocol_GCode_Custom::TLOMove(const std::function<bool()> &keepGoing)
{
    if (IsBusy() || !IsConnected()) {
        qDebug() << "TLOMove canceled - protocol unavailable";
        return MachineOp_CommsError;
    }
    auto cancelled = [&keepGoing] { return keepGoing && !keepGoing(); };
    QByteArray probeBlock;
    {
        QMutexLocker lock(&blockLock);
        controlVars->Reset();
        blockEngine->Emit(QStringLiteral("tool_probe"), probeBlock, controlVars, false);
    }
    // An empty tool-length block would wait the whole time for reports
    // that never come.
    if (probeBlock.trimmed().isEmpty()) {
        qDebug() << "TLOMove canceled - no tool length probe block";
        return MachineOp_Invalid;
    }
    const QByteArray text = TLOMoveData();
    if (streamThread)
        streamThread->ClearToolPos();
    if (text.isEmpty() || !SendCommandSequence(text))
        return MachineOp_CommsError;
    if (!WaitForProbeParse(2, 120, keepGoing)) {
        if (cancelled())
            return MachineOp_Cancelled;
        return IsConnected() ? MachineOp_TimedOut : MachineOp_CommsError;
    }
    ToolPosition touched;
    const bool popped = streamThread && streamThread->PopToolPos(touched);
    if (streamThread)
        streamThread->ClearToolPos();
    if (!popped || !touched.z)
        return MachineOp_TimedOut;
    Globs::Tool()->state()->updateProbe(touched, this);

    while (streamThread && !streamThread->stopRequested.load() && !streamThread->streamError.load()
           && !streamThread->abortRequested.load() && IsConnected()) {
        if (!IsBusy())
            break;
        if (cancelled())
            return MachineOp_Cancelled;
        pollSleep(kProbePollMs);
    }
    if (!IsConnected())
        return MachineOp_CommsError;
    WaitForIdle(keepGoing);
    if (cancelled())
        return MachineOp_Cancelled;
    if (!IsConnected())
        return MachineOp_CommsError;
    // A probing move may have left the error flag set.
    if (streamThread)
        streamThread->streamError.exchange(false);
    const float tlo = Globs::Tool()->state()->getTLO();
    qDebug() << "TLO: " << tlo;
    return SetTLO(tlo) ? MachineOp_Done : MachineOp_TLORefused;
}

// --- Offset commands --------------------------------------------------------------------

bool Protocol_GCode_Custom::GetTLOProbe(CNCProbeDefinition &out)
{
    if (!deviceDef)
        return false;
    for (const CNCProbeDefinition &probe : std::as_const(deviceDef->Probes)) {
        if (probe.GetType() == PROBE_TOOL) {
            out = probe;
            return true;
        }
    }
    return false;
}

QByteArray Protocol_GCode_Custom::GetTLOCommand(const float &tlo)
{
    QMutexLocker lock(&blockLock);
    QByteArray text;
    controlVars->Reset();
    blockEngine->Emit(QStringLiteral("tool_off"), text, controlVars, false);
    // The text turns the tool off. The stream thread asks for it between the
    // pieces of a job, so the switch is set on this protocol's thread.
    QMetaObject::invokeMethod(this,
                              [this] { Globs::Tool()->settings()->setToolEnabled(false, this); });
    controlVars->Reset();
    controlVars->SetValue(GV_Z, false, tlo);
    blockEngine->Emit(QStringLiteral("tool_offset"), text, controlVars, false);
    return text;
}

bool Protocol_GCode_Custom::SetTLO(const float &tlo)
{
    QByteArray text = GetTLOCommand(tlo);
    qDebug().noquote() << "SetTLO: " << text;
    const QByteArray sent = text;
    if (!SendConsoleCommand(text, false)) {
        qDebug() << "SetTLO Failed";
        return false;
    }
    qDebug() << "SetTLO Success";
    qDebug().noquote() << sent;
    Globs::Tool()->state()->SetHasDoneTLO(true);
    return true;
}

bool Protocol_GCode_Custom::ClearTLO()
{
    QByteArray text;
    {
        QMutexLocker lock(&blockLock);
        controlVars->Reset();
        blockEngine->Emit(QStringLiteral("clear_tool_offset"), text, controlVars, false);
    }
    return SendCommand(text, true);
}

QByteArray Protocol_GCode_Custom::GetClearOverridesCommand()
{
    if (!IsGRBL())
        return {};
    QMutexLocker lock(&blockLock);
    QByteArray text;
    blockEngine->Emit(QStringLiteral("end_cmd"), text, jobVars, false);
    return text;
}

void Protocol_GCode_Custom::StopToolState()
{
    ToolSettings *tool = Globs::Tool()->settings();
    tool->setToolEnabled(false, this);
    if (tool->getCoolantEnabled())
        tool->setCoolantEnabled(false, this);
    if (tool->getVacuumEnabled())
        tool->setVacuumEnabled(false, this);
}

// --- Waits ---------------------------------------------------------------------------------

bool Protocol_GCode_Custom::WaitForProbeParse(int count, int seconds,
                                              const std::function<bool()> &keepGoing)
{
    Protocol_GCode_Thread *thread = streamThread;
    if (!thread) {
        qDebug() << "WaitForProbeParse invalid thread";
        return false;
    }
    auto threadGone = [thread, this] {
        return thread->stopRequested.load() || thread->streamError.load()
            || thread->abortRequested.load() || !IsConnected();
    };
    const GCodeFlavor flavor = GetGcodeFlavor();
    const qint64 deadline = Core_Clock::MonotonicMs() + qint64(seconds) * 1000;
    if (probeIsGrblFamily(flavor)) {
        // The reply parser queues every "[PRB:" report that touched.
        int have = thread->ToolPosCount();
        while (have < count && Core_Clock::MonotonicMs() < deadline) {
            if (threadGone() || (keepGoing && !keepGoing()))
                return false;
            pollSleep(kProbePollMs);
            have = thread->ToolPosCount();
        }
        const qint64 left = deadline - Core_Clock::MonotonicMs();
        qDebug() << "WaitForProbeParse tool pos count: " << have;
        qDebug() << "WaitForProbeParse countdown: " << left / kProbePollMs;
        // A report that comes with the time already up counts as none.
        return left > 0 && thread->ToolPosCount() >= count;
    }
    if (flavor == GCodeFlavor_Marlin || flavor == GCodeFlavor_RRF) {
        // These report no probe coordinates: the position after the next
        // status report stands in for the touch point.
        if (seconds < 0)
            return false;
        do {
            if (threadGone() || (keepGoing && !keepGoing()))
                return false;
            if (thread->statusReply.WaitFor(kProbePollMs)) {
                thread->PushToolPos(thread->LatestStatus().machine);
                return true;
            }
        } while (Core_Clock::MonotonicMs() < deadline);
        return false;
    }
    return false;
}

bool Protocol_GCode_Custom::WaitForIdle(const std::function<bool()> &keepGoing)
{
    Protocol_GCode_Thread *thread = streamThread;
    if (!thread || thread->stopRequested.load())
        return false;
    const QByteArray query = GetStatusCommand().trimmed();
    const int timeout = connection ? std::max(1, connection->GetStatusReplyTimeout()) : 200;
    // A controller that stops answering status queries ends the wait.
    constexpr int kUnansweredLimit = 25;
    int unanswered = 0;
    while (!thread->streamError.load() && !thread->abortRequested.load()
           && !thread->paused.load()) {
        if (thread->stopRequested.load() || (keepGoing && !keepGoing()))
            return false;
        if (!IsConnected() && thread->connectionState.load() > 0)
            return false;
        const std::shared_future<bool> answer = thread->statusReply.Promise();
        // A real-time query ("?") is answered even while the controller
        // works through its buffer; the thread sends it on its next pass.
        if (thread->IsImmediateCommand(query))
            thread->AddImmediateCommand(query[0]);
        else if (!query.isEmpty())
            SendCommand(query + '\n', false);
        if (!ProtocolFuture::WaitFor(answer, timeout)) {
            if (++unanswered >= kUnansweredLimit)
                return false;
            continue;
        }
        unanswered = 0;
        const int state = thread->machineState.load();
        if (state == 1)
            return true;
        if (state != 2)
            return false;
    }
    return false;
}
