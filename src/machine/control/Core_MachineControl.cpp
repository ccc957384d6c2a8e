#include "Core_MachineControl.h"

#include "core/Core_Clock.h"
#include "core/Core_Keys.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "core/ToolModel.h"
#include "machine/device/UserDeviceDef.h"
#include "machine/protocol/Protocol.h"
#include "machine/protocol/Protocol_GCode_Base.h"
#include "machine/protocol/Protocol_GCode_Custom.h"
#include "machine/protocol/Protocol_GCode_Thread.h"
#include "ui/kit/Core_Message.h"
#include "ui/kit/Toasts.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cmath>

QString Core_MachineControl::curAlarmOrErrorString;

namespace {

constexpr float ZeroMoveMm = 0.0001f; // shorter steps are no move at all
constexpr float DefaultZTravelMm = 800; // a device without a Z travel

Protocol *currentProtocol() { return ENG.protocol; }

bool canSend(Protocol *protocol) { return protocol && protocol->CanSendCommands(); }

ToolSettings *jogSettings() { return Globs::Tool()->settings(); }

ToolState *toolState() { return Globs::Tool()->state(); }

float jogPower()
{
    const ToolSettings *settings = jogSettings();
    return settings->getToolEnabled() ? settings->getToolPower() : 0.0f;
}

void showZeroMove()
{
    Core_Message::ShowError(Core_MachineControl::tr("Move distance is zero"),
                            Core_MachineControl::tr("You have entered a zero move distance"));
}

char axisLetter(int axis) { return "XYZA"[axis]; }

} // namespace

Core_MachineControl::Core_MachineControl(QObject *parent)
    : QObject(parent)
{
    m_answerTimer.setInterval(50);
    connect(&m_answerTimer, &QTimer::timeout, this, &Core_MachineControl::checkAnswer);
}

Core_MachineControl::~Core_MachineControl() { qDebug() << "destructing: Core Machine Control"; }

// --- Refusals ---------------------------------------------------------------------

void Core_MachineControl::refuse(const QString &reason)
{
    qDebug().noquote() << "Machine command refused:" << reason;
    Toasts::show(reason, Toasts::Warning);
    emit commandRefused(reason);
}

QString Core_MachineControl::sendBlocker(Protocol *protocol)
{
    if (!protocol)
        return tr("No machine is selected.");
    if (!protocol->IsConnected())
        return tr("The machine is not connected.");
    if (protocol->IsBusy())
        return tr("The machine is busy with a job.");
    if (!protocol->CanSendCommands())
        return tr("The machine cannot take commands now.");
    return {};
}

void Core_MachineControl::refuseFailed(Protocol *protocol)
{
    const QString blocker = sendBlocker(protocol);
    refuse(blocker.isEmpty() ? tr("The machine did not take the command.") : blocker);
}

void Core_MachineControl::watchAnswer()
{
    auto *gcode = dynamic_cast<Protocol_GCode_Base *>(currentProtocol());
    if (!gcode || !gcode->streamThread)
        return;
    m_answerDeadline = Core_Clock::MonotonicMs() + AnswerWatchMs;
    m_answerTimer.start();
}

void Core_MachineControl::checkAnswer()
{
    auto *gcode = dynamic_cast<Protocol_GCode_Base *>(currentProtocol());
    if (!gcode || !gcode->streamThread || Core_Clock::MonotonicMs() > m_answerDeadline) {
        m_answerTimer.stop();
        return;
    }
    if (!gcode->commandDone.load(std::memory_order_acquire))
        return;
    m_answerTimer.stop();
    if (gcode->commandOk.load(std::memory_order_acquire))
        return;
    const QString reply = gcode->streamThread->LastErrorReply();
    refuse(reply.isEmpty() ? tr("The controller refused the command.")
                           : tr("The controller refused the command: %1").arg(reply));
}

void Core_MachineControl::waitForHandOver(Protocol_GCode_Base *protocol)
{
    QElapsedTimer waited;
    waited.start();
    while (protocol->IsConnected() && waited.elapsed() < HandOverWaitMs
           && (!protocol->commandDone.load(std::memory_order_acquire) || protocol->IsBusy()))
        QThread::msleep(5);
}

// --- Step jogs -------------------------------------------------------------------

bool Core_MachineControl::stepFitsTravel(char axis, float distance)
{
    const UserDeviceDef *device = Globs::UserDevice();
    if (!device)
        return true;
    float travel = 0;
    switch (axis) {
    case 'X':
        travel = device->Width;
        break;
    case 'Y':
        travel = device->Height;
        break;
    case 'Z':
        travel = device->Depth > 0 ? device->Depth : DefaultZTravelMm;
        break;
    default:
        return true; // a rotary axis turns without end
    }
    if (travel <= 0 || std::fabs(distance) <= travel)
        return true;
    refuse(tr("A step of %1 mm in %2 is longer than the machine's travel of %3 mm.")
               .arg(double(std::fabs(distance)), 0, 'f', 3)
               .arg(QLatin1Char(axis))
               .arg(double(travel), 0, 'f', 3));
    return false;
}

void Core_MachineControl::JogXY(float dx, float dy, bool useModifiers)
{
    float step = jogSettings()->getXYDistance();
    if (useModifiers)
        step = Core_Keys::KeyAdjustMoveDistance(step);
    Protocol *protocol = currentProtocol();
    if (!canSend(protocol)) {
        qDebug() << "Core_MachineControl::JogXY Aborted: no protocol or protocol not ready";
        refuse(sendBlocker(protocol));
        return;
    }
    jogXYDistance(dx * step, dy * step);
}

void Core_MachineControl::jogXYDistance(float x, float y)
{
    Protocol *protocol = currentProtocol();
    if (Globs::MirrorX())
        x = -x;
    if (Globs::MirrorY())
        y = -y;
    if (std::fabs(x) < ZeroMoveMm && std::fabs(y) < ZeroMoveMm) {
        showZeroMove();
        return;
    }
    if (!stepFitsTravel('X', x) || !stepFitsTravel('Y', y))
        return;
    if (protocol->JogXY(x, y, jogSettings()->getXYSpeed(), jogPower(), OriginRelative)) {
        watchAnswer();
    } else {
        qDebug() << "Core_MachineControl::JogXY failed: Protocol::JogXY failed";
        refuseFailed(protocol);
    }
    protocol->RequestSettlePoll();
}

void Core_MachineControl::JogZ(float dz, bool useModifiers)
{
    Protocol *protocol = currentProtocol();
    if (!protocol) {
        refuse(sendBlocker(protocol));
        return;
    }
    float step = jogSettings()->getZDistance();
    if (useModifiers)
        step = Core_Keys::KeyAdjustMoveDistance(step);
    jogZDistance(dz * step);
}

void Core_MachineControl::jogZDistance(float z)
{
    Protocol *protocol = currentProtocol();
    if (std::fabs(z) < ZeroMoveMm) {
        showZeroMove();
        return;
    }
    if (!stepFitsTravel('Z', z))
        return;
    if (protocol->JogZ(z, jogSettings()->getZSpeed(), jogPower(), OriginRelative)) {
        watchAnswer();
    } else {
        qDebug() << "Core_MachineControl::JogZ failed: Protocol::JogZ failed";
        refuseFailed(protocol);
    }
    protocol->RequestSettlePoll();
}

void Core_MachineControl::JogA(float da)
{
    Protocol *protocol = currentProtocol();
    if (!protocol) {
        refuse(sendBlocker(protocol));
        return;
    }
    const float step = Core_Keys::KeyAdjustMoveDistance(std::fabs(jogSettings()->getXYDistance()));
    const float a = da * step;
    if (std::fabs(a) < ZeroMoveMm) {
        showZeroMove();
        return;
    }
    if (protocol->JogA(a, jogSettings()->getXYSpeed(), jogPower(), OriginRelative))
        watchAnswer();
    else
        refuseFailed(protocol);
    protocol->RequestSettlePoll();
}

// --- Jog buttons ----------------------------------------------------------------------

bool Core_MachineControl::continuousApplies(Protocol *protocol, Axis axis)
{
    if (!protocol || !jogSettings()->getContinuousJog())
        return false;
    switch (axis) {
    case Axis::X:
    case Axis::Y:
        return protocol->SupportsContinuousJogXY();
    case Axis::Z:
        return protocol->SupportsContinuousJogZ();
    case Axis::A:
        return protocol->SupportsContinuousJogA();
    }
    return false;
}

void Core_MachineControl::jogPress(Axis axis, float direction)
{
    Protocol *protocol = currentProtocol();
    if (!continuousApplies(protocol, axis))
        return;
    if (!canSend(protocol)) {
        refuse(sendBlocker(protocol));
        return;
    }
    const char letter = axisLetter(int(axis));
    const float speed = axis == Axis::Z ? jogSettings()->getZSpeed() : jogSettings()->getXYSpeed();
    if (!protocol->JogStart(letter, direction, speed) && axis == Axis::A)
        JogA(direction);
}

void Core_MachineControl::jogRelease(Axis axis, float direction)
{
    Protocol *protocol = currentProtocol();
    if (!continuousApplies(protocol, axis) || !canSend(protocol))
        return;
    protocol->JogStop(axisLetter(int(axis)), direction);
    QueryPosition();
}

void Core_MachineControl::jogClickXY(float dx, float dy)
{
    Protocol *protocol = currentProtocol();
    if (continuousApplies(protocol, Axis::X))
        return; // press and release moved the machine
    JogXY(dx, dy, true);
}

void Core_MachineControl::jogClickZ(float direction)
{
    Protocol *protocol = currentProtocol();
    if (continuousApplies(protocol, Axis::Z))
        return;
    if (!canSend(protocol)) {
        refuse(sendBlocker(protocol));
        return;
    }
    if (protocol->SupportsZJog())
        JogZ(direction, true);
}

void Core_MachineControl::jogClickA(float direction)
{
    Protocol *protocol = currentProtocol();
    if (continuousApplies(protocol, Axis::A))
        return;
    if (!canSend(protocol)) {
        refuse(sendBlocker(protocol));
        return;
    }
    if (protocol->SupportsAJog())
        JogA(direction);
}

void Core_MachineControl::jogDiagonal(float dx, float dy)
{
    if (continuousApplies(currentProtocol(), Axis::X))
        return;
    JogXY(dx, dy, false); // diagonals move exactly one step
}

void Core_MachineControl::JogXPos_pressed() { jogPress(Axis::X, 1); }
void Core_MachineControl::JogXNeg_pressed() { jogPress(Axis::X, -1); }
void Core_MachineControl::JogYPos_pressed() { jogPress(Axis::Y, 1); }
void Core_MachineControl::JogYNeg_pressed() { jogPress(Axis::Y, -1); }
void Core_MachineControl::JogXPos_clicked() { jogClickXY(1, 0); }
void Core_MachineControl::JogXNeg_clicked() { jogClickXY(-1, 0); }
void Core_MachineControl::JogYPos_clicked() { jogClickXY(0, 1); }
void Core_MachineControl::JogYNeg_clicked() { jogClickXY(0, -1); }
void Core_MachineControl::JogXPos_released() { jogRelease(Axis::X, 1); }
void Core_MachineControl::JogXNeg_released() { jogRelease(Axis::X, -1); }
void Core_MachineControl::JogYPos_released() { jogRelease(Axis::Y, 1); }
void Core_MachineControl::JogYNeg_released() { jogRelease(Axis::Y, -1); }
void Core_MachineControl::JogZPos_pressed() { jogPress(Axis::Z, 1); }
void Core_MachineControl::JogZNeg_pressed() { jogPress(Axis::Z, -1); }
void Core_MachineControl::JogAPos_pressed() { jogPress(Axis::A, 1); }
void Core_MachineControl::JogANeg_pressed() { jogPress(Axis::A, -1); }
void Core_MachineControl::JogZPos_clicked() { jogClickZ(1); }
void Core_MachineControl::JogZNeg_clicked() { jogClickZ(-1); }
void Core_MachineControl::JogAPos_clicked() { jogClickA(1); }
void Core_MachineControl::JogANeg_clicked() { jogClickA(-1); }
void Core_MachineControl::JogZPos_released() { jogRelease(Axis::Z, 1); }
void Core_MachineControl::JogZNeg_released() { jogRelease(Axis::Z, -1); }
void Core_MachineControl::JogAPos_released() { jogRelease(Axis::A, 1); }
void Core_MachineControl::JogANeg_released() { jogRelease(Axis::A, -1); }
void Core_MachineControl::JogXNegYPos_clicked() { jogDiagonal(-1, 1); }
void Core_MachineControl::JogXPosYPos_clicked() { jogDiagonal(1, 1); }
void Core_MachineControl::JogXPosYNeg_clicked() { jogDiagonal(1, -1); }
void Core_MachineControl::JogXNegYNeg_clicked() { jogDiagonal(-1, -1); }

void Core_MachineControl::ContinuousJog_clicked(bool toggled)
{
    jogSettings()->setContinuousJog(toggled, this);
}

bool Core_MachineControl::DoContinuousJog()
{
    Protocol *protocol = currentProtocol();
    return protocol && protocol->SupportsContinuousJogXY() && jogSettings()->getContinuousJog();
}

bool Core_MachineControl::JogRelative(float dx, float dy, float speed)
{
    if ((dx == 0) == (dy == 0))
        return false; // no move, or a diagonal one
    if (speed != 0)
        jogSettings()->setXYSpeed(speed, this);
    Protocol *protocol = currentProtocol();
    if (!canSend(protocol)) {
        refuse(sendBlocker(protocol));
        return true;
    }
    // Exactly the length asked: no modifier factor, the stored step kept.
    jogXYDistance(dx, dy);
    return true;
}

bool Core_MachineControl::JogRelativeZ(float dz)
{
    if (dz == 0)
        return false;
    if (!currentProtocol()) {
        refuse(sendBlocker(nullptr));
        return true;
    }
    jogZDistance(dz);
    return true;
}

void Core_MachineControl::SetLaserPosition(Point2 point)
{
    SendLaserEvent(LE_RESET_MODE_TIMER);
    Protocol *protocol = currentProtocol();
    if (!protocol) {
        qDebug() << "Cannot SetLaserPosition: No Protocol";
        refuse(sendBlocker(protocol));
        return;
    }
    if (!Globs::UserDevice()) {
        qDebug() << "Cannot SetLaserPosition: No Device Definition";
        return;
    }
    const QPointF offset = ENG.workspace.WorkspaceOffset();
    const Point2 size = ENG.workspace.WorkpieceSize();
    const double x = std::clamp(double(point.x), offset.x(), offset.x() + double(size.x));
    const double y = std::clamp(double(point.y), offset.y(), offset.y() + double(size.y));
    if (protocol->JogXY(float(x), float(y), jogSettings()->getXYSpeed(), jogPower(),
                        OriginWorkpiece)) {
        watchAnswer();
    } else {
        qDebug() << "Cannot SetLaserPosition: Protocol::JogXY failed.";
        refuseFailed(protocol);
    }
}

// --- Positions -------------------------------------------------------------------

bool Core_MachineControl::QueryPosition()
{
    Protocol *protocol = currentProtocol();
    if (!protocol) {
        qDebug() << "Cannot query positions: No protocol.";
        return false;
    }
    if (!protocol->GetPositions()) {
        qDebug() << "Failed to get positions from protocol.";
        return false;
    }
    return true;
}

bool Core_MachineControl::QueryPosition(ToolPosition &out, OriginType origin)
{
    const bool queried = QueryPosition();
    out = origin == OriginRelative ? ToolPosition(0, 0, 0, 0) : toolState()->getPosition(origin);
    return queried;
}

void Core_MachineControl::QueryPos_clicked() { QueryPosition(); }

ToolPosition clampToMachine(const ToolPosition &position, OriginType origin)
{
    const UserDeviceDef *device = Globs::UserDevice();
    if (!device) {
        qDebug() << "Could not clamp to machine - no device definition.";
        return position;
    }
    const ToolState *state = Globs::Tool()->state();
    ToolPosition machine = origin == OriginRelative
        ? position + state->getPosition(OriginMachine)
        : state->convert(position, origin, OriginMachine);
    machine.u = origin == OriginRelative ? machine.u : position.u;
    if (machine.x)
        machine.x = truncate(device->ClampX(*machine.x), 3);
    if (machine.y)
        machine.y = truncate(device->ClampY(*machine.y), 3);
    if (machine.z)
        machine.z = truncate(device->ClampZ(*machine.z), 3);
    if (origin == OriginRelative) {
        ToolPosition relative = machine - state->getPosition(OriginMachine);
        relative.u = position.u;
        return relative;
    }
    ToolPosition result = state->convert(machine, OriginMachine, origin);
    result.u = position.u;
    return result;
}

float truncate(float value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return float(std::trunc(double(value) * scale) / scale);
}

OriginType getEditWindowOrigin() { return OriginWorkpiece; }

// --- Zero, home, go-to ------------------------------------------------------------------

void Core_MachineControl::TurnOffToolEnabledButton()
{
    Protocol *protocol = currentProtocol();
    if (!protocol || !protocol->SupportsFire() || !jogSettings()->getToolEnabled())
        return;
    jogSettings()->setToolEnabled(false, this);
    QByteArray command = protocol->GetFireOffCommand();
    protocol->SendConsoleCommand(command, true);
}

void Core_MachineControl::ZeroX_clicked()
{
    Protocol *protocol = currentProtocol();
    if (!canSend(protocol))
        return refuse(sendBlocker(protocol));
    TurnOffToolEnabledButton();
    if (protocol->ZeroAxis(0))
        watchAnswer();
    else
        refuseFailed(protocol);
    protocol->RequestSettlePoll();
}

void Core_MachineControl::ZeroY_clicked()
{
    Protocol *protocol = currentProtocol();
    if (!canSend(protocol))
        return refuse(sendBlocker(protocol));
    TurnOffToolEnabledButton();
    if (protocol->ZeroAxis(1))
        watchAnswer();
    else
        refuseFailed(protocol);
    protocol->RequestSettlePoll();
}

void Core_MachineControl::ZeroZ_clicked()
{
    Protocol *protocol = currentProtocol();
    if (!canSend(protocol))
        return refuse(sendBlocker(protocol));
    TurnOffToolEnabledButton();
    if (!protocol->ZeroAxis(2)) {
        refuseFailed(protocol);
        protocol->RequestSettlePoll();
        return;
    }
    // A new Z zero makes the measured tool length meaningless. The offset
    // goes after the zero, so the zero's hand-over must be done first.
    auto *custom = dynamic_cast<Protocol_GCode_Custom *>(protocol);
    if (custom && custom->SupportsToolProbe()) {
        waitForHandOver(custom);
        custom->SetTLO(0);
        toolState()->resetProbe(nullptr);
    }
    toolState()->SetHasDoneWCO_Z(true);
    watchAnswer();
    protocol->RequestSettlePoll();
}

void Core_MachineControl::ZeroAll_clicked()
{
    Protocol *protocol = currentProtocol();
    if (!canSend(protocol))
        return refuse(sendBlocker(protocol));
    TurnOffToolEnabledButton();
    if (protocol->ZeroAllAxes()) {
        toolState()->SetHasDoneWCO_Z(true);
        watchAnswer();
    } else {
        refuseFailed(protocol);
    }
    protocol->RequestSettlePoll();
}

void Core_MachineControl::OverrideWorkpieceZero(int axis, float value)
{
    Protocol *protocol = currentProtocol();
    if (!canSend(protocol))
        return refuse(sendBlocker(protocol));
    TurnOffToolEnabledButton();
    if (protocol->OverrideWorkpieceZero(axis, value)) {
        if (axis == 2)
            toolState()->SetHasDoneWCO_Z(true);
        watchAnswer();
    } else {
        refuseFailed(protocol);
    }
    protocol->RequestSettlePoll();
}

void Core_MachineControl::HomeX_clicked()
{
    Protocol *protocol = currentProtocol();
    if (!canSend(protocol))
        return refuse(sendBlocker(protocol));
    TurnOffToolEnabledButton();
    if (!protocol->HomeAxis(0, jogSettings()->getXYSpeed()))
        refuseFailed(protocol);
}

void Core_MachineControl::HomeY_clicked()
{
    Protocol *protocol = currentProtocol();
    if (!canSend(protocol))
        return refuse(sendBlocker(protocol));
    TurnOffToolEnabledButton();
    if (!protocol->HomeAxis(1, jogSettings()->getXYSpeed()))
        refuseFailed(protocol);
}

void Core_MachineControl::HomeZ_clicked()
{
    Protocol *protocol = currentProtocol();
    if (!canSend(protocol))
        return refuse(sendBlocker(protocol));
    TurnOffToolEnabledButton();
    if (!protocol->HomeAxis(2, jogSettings()->getZSpeed()))
        refuseFailed(protocol);
}

void Core_MachineControl::HomeXY_clicked()
{
    Protocol *protocol = currentProtocol();
    if (!canSend(protocol))
        return refuse(sendBlocker(protocol));
    TurnOffToolEnabledButton();
    if (!protocol->HomeXY(jogSettings()->getXYSpeed()))
        refuseFailed(protocol);
}

void Core_MachineControl::GoToPos_clicked(ToolPosition &position, OriginType origin)
{
    if (origin == OriginRelative) {
        qDebug() << "GoToPos canceled: Relative target provided.";
        return;
    }
    Protocol *protocol = currentProtocol();
    if (!protocol) {
        qDebug() << "GoToPos canceled: Null protocol provided.";
        refuse(sendBlocker(protocol));
        return;
    }
    if (origin == OriginMachine && !protocol->SupportsG53Jog()) {
        position = toolState()->convert(position, OriginMachine, OriginWorkpiece);
        origin = OriginWorkpiece;
    }
    if (!position.x && !position.y && !position.z) {
        qDebug() << "GoToPos canceled: No x, y, or z position provided.";
        return;
    }
    // Every caller (the panels and the REST bridge) stays inside the travel.
    position = clampToMachine(position, origin);
    if (protocol->JogXYZ(position, jogSettings()->getXYSpeed(), jogSettings()->getZSpeed(),
                         jogPower(), origin)) {
        watchAnswer();
    } else {
        qDebug() << "GoToPos failed: Protocol::JogXYZ failed";
        refuseFailed(protocol);
    }
}

void Core_MachineControl::Focus_clicked()
{
    Protocol *protocol = currentProtocol();
    if (!protocol) {
        qDebug() << "Focus Z canceled: Null protocol provided.";
        return;
    }
    if (!protocol->SupportsZJog() || !protocol->SupportsFocusZ()) {
        qDebug() << "Focus Z canceled: unsupported by protocol.";
        return;
    }
    if (!protocol->FocusZ(jogSettings()->getZSpeed()))
        refuseFailed(protocol);
}

// --- User origin and finish position ----------------------------------------------------

namespace {

bool originGuard(Protocol *protocol, bool capability)
{
    return protocol && capability && protocol->CanSendCommands() && !protocol->IsBusy();
}

} // namespace

void Core_MachineControl::SetOrigin_clicked()
{
    Protocol *protocol = currentProtocol();
    if (!originGuard(protocol, protocol && protocol->SupportsSetOrigin()))
        return;
    protocol->SetOriginToCurrentPosition(OriginMachine);
    protocol->RequestSettlePoll();
}

void Core_MachineControl::ClearOrigin_clicked()
{
    Protocol *protocol = currentProtocol();
    if (!originGuard(protocol, protocol && protocol->SupportsSetOrigin()))
        return;
    protocol->SetOriginToAbsoluteZero();
    protocol->RequestSettlePoll();
}

void Core_MachineControl::GoToUserOrigin()
{
    Protocol *protocol = currentProtocol();
    if (!originGuard(protocol, protocol && protocol->SupportsGoToOrigin()))
        return;
    Point2 origin(0, 0);
    if (!protocol->GetOrigin(origin))
        return;
    SendLaserEvent(LE_RESET_MODE_TIMER);
    // The origin holds machine coordinates: go there in the machine frame,
    // whatever the work offset.
    ToolPosition target = clampToMachine(ToolPosition(origin.x, origin.y), OriginMachine);
    if (!target.x || !target.y)
        return;
    if (protocol->JogXY(*target.x, *target.y, jogSettings()->getXYSpeed(), jogPower(),
                        OriginMachine)) {
        watchAnswer();
    } else {
        refuseFailed(protocol);
    }
}

void Core_MachineControl::SetFinishPos_clicked()
{
    Protocol *protocol = currentProtocol();
    if (!originGuard(protocol, protocol && protocol->SupportsFinishPosition()))
        return;
    protocol->SetFinishToCurrentPosition();
}

// --- Outputs ------------------------------------------------------------------------

void Core_MachineControl::waitForOwnCommand(Protocol *protocol)
{
    // A command of ours still on its way (the previous output of "all
    // off", say) is waited for; a running job is not.
    auto *gcode = dynamic_cast<Protocol_GCode_Base *>(protocol);
    if (gcode && gcode->streamThread && !gcode->streamThread->streaming.load())
        waitForHandOver(gcode);
}

bool Core_MachineControl::guardOutputs(Protocol *protocol)
{
    waitForOwnCommand(protocol);
    if (protocol && !protocol->IsBusy() && protocol->CanSendCommands())
        return true;
    refuse(sendBlocker(protocol));
    return false;
}

bool Core_MachineControl::sendOutputCommand(Protocol *protocol, QByteArray command)
{
    // Outputs often go in a row (all off): each waits for the one before.
    if (auto *gcode = dynamic_cast<Protocol_GCode_Base *>(protocol))
        waitForHandOver(gcode);
    if (!protocol->SendConsoleCommand(command, false)) {
        refuseFailed(protocol);
        return false;
    }
    watchAnswer();
    return true;
}

void Core_MachineControl::Fire_clicked()
{
    Protocol *protocol = currentProtocol();
    if (!guardOutputs(protocol))
        return;
    // The tool state changes only once the protocol took the command, so it
    // never shows the tool off while it still fires.
    if (toolState()->getToolEnabled()) {
        const QByteArray command = protocol->GetFireOffCommand();
        if (!command.isEmpty() && sendOutputCommand(protocol, command)) {
            toolState()->setToolEnabled(false, nullptr);
            toolState()->setToolPower(0, nullptr);
        }
        return;
    }
    const UserDeviceDef *device = Globs::UserDevice();
    if (!protocol->SupportsFire() || !device)
        return;
    float power = 0;
    device->Get(QLatin1StringView("LaserFire_Power"), power);
    const QByteArray command = protocol->GetFireOnCommand(power);
    if (!command.isEmpty() && sendOutputCommand(protocol, command)) {
        toolState()->setToolEnabled(true, nullptr);
        toolState()->setToolPower(power, nullptr);
    }
}

void Core_MachineControl::ToolEnable_clicked()
{
    Protocol *protocol = currentProtocol();
    if (!guardOutputs(protocol))
        return;
    QByteArray command;
    if (toolState()->getToolEnabled()) {
        jogSettings()->setToolEnabled(false, this);
        command = protocol->GetToolOffCommand();
    } else {
        jogSettings()->setToolEnabled(true, this);
        command = protocol->GetToolOnCommand(jogSettings()->getToolPower());
    }
    if (sendOutputCommand(protocol, command))
        toolState()->setToolEnabled(jogSettings()->getToolEnabled(), nullptr);
}

void Core_MachineControl::ToolDisable_clicked()
{
    Protocol *protocol = currentProtocol();
    if (!guardOutputs(protocol))
        return;
    jogSettings()->setToolEnabled(false, this);
    const QByteArray command = protocol->GetToolOffCommand();
    if (!command.isEmpty() && sendOutputCommand(protocol, command))
        toolState()->setToolEnabled(false, nullptr);
}

void Core_MachineControl::Coolant_clicked()
{
    Protocol *protocol = currentProtocol();
    if (!guardOutputs(protocol))
        return;
    const bool on = !toolState()->getCoolantEnabled();
    const QByteArray command
        = on ? protocol->GetCoolantOnCommand() : protocol->GetCoolantOffCommand();
    jogSettings()->setCoolantEnabled(on, nullptr);
    if (command.isEmpty()) {
        Core_Message::ShowWarn(
            QStringLiteral("Missing G-code command"),
            QStringLiteral(
                "The command to modify the coolant state is not defined in the device settings."));
        return;
    }
    if (sendOutputCommand(protocol, command))
        toolState()->setCoolantEnabled(on, nullptr);
}

void Core_MachineControl::CoolantStop_clicked()
{
    Protocol *protocol = currentProtocol();
    if (!guardOutputs(protocol))
        return;
    jogSettings()->setCoolantEnabled(false, nullptr);
    const QByteArray command = protocol->GetCoolantOffCommand();
    if (!command.isEmpty() && sendOutputCommand(protocol, command))
        toolState()->setCoolantEnabled(false, nullptr);
}

void Core_MachineControl::Vacuum_clicked()
{
    if (!_isMachineReady())
        return;
    Protocol *protocol = currentProtocol();
    const bool on = !toolState()->getVacuumEnabled();
    const QByteArray command
        = on ? protocol->GetVacuumOnCommand() : protocol->GetVacuumOffCommand();
    jogSettings()->setVacuumEnabled(on, nullptr);
    if (command.isEmpty()) {
        Core_Message::ShowWarn(
            QStringLiteral("Missing G-code command"),
            QStringLiteral(
                "The command to modify the vacuum state is not defined in the device settings."));
        return;
    }
    if (sendOutputCommand(protocol, command))
        toolState()->setVacuumEnabled(on, nullptr);
}

void Core_MachineControl::VacuumStop_clicked()
{
    if (!_isMachineReady())
        return;
    Protocol *protocol = currentProtocol();
    jogSettings()->setVacuumEnabled(false, nullptr);
    const QByteArray command = protocol->GetVacuumOffCommand();
    if (!command.isEmpty() && sendOutputCommand(protocol, command))
        toolState()->setVacuumEnabled(false, nullptr);
}

bool Core_MachineControl::_isMachineReady()
{
    Protocol *protocol = currentProtocol();
    waitForOwnCommand(protocol);
    if (!protocol) {
        qDebug() << "Machine not ready - no protocol.";
    } else if (protocol->IsBusy()) {
        qDebug() << "Machine not ready - serial port busy.";
    } else if (!protocol->CanSendCommands()) {
        qDebug() << "Machine not ready - cannot send command.";
    } else if (!QueryPosition()) {
        qDebug() << "Machine not ready - failed to query position";
        refuse(tr("The machine did not report its position."));
        return false;
    } else {
        return true;
    }
    refuse(sendBlocker(protocol));
    return false;
}

void Core_MachineControl::OverrideSpindle_clicked()
{
    Protocol *protocol = currentProtocol();
    if (!protocol)
        return refuse(sendBlocker(protocol));
    if (!protocol->IsBusy())
        ToolEnable_clicked();
    else if (protocol->SupportsOverrides())
        protocol->OverrideToggleSpindle();
}

void Core_MachineControl::OverrideCoolant_clicked()
{
    Protocol *protocol = currentProtocol();
    if (!protocol)
        return refuse(sendBlocker(protocol));
    if (!protocol->IsBusy())
        Coolant_clicked();
    else if (protocol->SupportsOverrides())
        protocol->OverrideToggleCoolant();
}

void Core_MachineControl::OverrideVacuum_clicked()
{
    Protocol *protocol = currentProtocol();
    if (!protocol)
        return refuse(sendBlocker(protocol));
    if (!protocol->IsBusy())
        Vacuum_clicked();
    else if (protocol->SupportsOverrides())
        protocol->OverrideToggleVacuum();
}

// --- Overrides ------------------------------------------------------------------------

bool Core_MachineControl::overrideStep(int code, bool speed)
{
    Protocol *protocol = currentProtocol();
    if (!protocol || !protocol->SupportsOverrides()) {
        qDebug() << "Device does not support override";
        refuse(protocol ? tr("This machine has no overrides.") : sendBlocker(protocol));
        return false;
    }
    const char *failure = speed ? "failed to set speed override" : "failed to set power override";
    int &stored = speed ? m_speedOverridePercent : m_powerOverridePercent;
    int percent = stored;
    switch (code) {
    case -2:
        percent -= 10;
        break;
    case -1:
        percent -= 1;
        break;
    case 0:
        percent = 100;
        break;
    case 1:
        percent += 1;
        break;
    case 2:
        percent += 10;
        break;
    default:
        break;
    }
    if (code != 0 && (percent < 10 || percent > 200)) {
        qDebug() << failure;
        refuse(tr("The override stays between 10% and 200%."));
        return false;
    }
    const bool sent = speed ? protocol->OverrideSpeed(code) : protocol->OverridePower(code);
    if (!sent) {
        qDebug() << failure;
        refuseFailed(protocol);
        return false;
    }
    stored = percent;
    if (speed)
        emit speedOverridePercentUpdated(percent);
    else
        emit powerOverridePercentUpdated(percent);
    return true;
}

void Core_MachineControl::OverrideSpeed_clicked(int code) { overrideStep(code, true); }

void Core_MachineControl::OverridePower_clicked(int code) { overrideStep(code, false); }

void Core_MachineControl::resetOverridesPercent()
{
    m_speedOverridePercent = 100;
    m_powerOverridePercent = 100;
}

void Core_MachineControl::LaunchCNCProbeWizard(QWidget *panel) { emit probeWizardRequested(panel); }
