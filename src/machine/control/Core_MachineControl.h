#pragma once

// The one service through which the user interface commands the connected
// machine: jogs, zero, home, go-to, user origin, outputs and overrides. It
// checks what the current protocol can do, takes steps, speeds and power
// from the tool model's jog settings and calls the protocol; it never talks
// to a connection and writes no G-code. Every operation looks the protocol
// and device up when it runs, so with no device selected it does nothing.
//
// Lengths are millimetres, speeds millimetres per second. A command that
// cannot go out (no machine, not connected, busy, beyond the travel) or
// that the controller answers with an error is reported to the user in a
// toast and through commandRefused(); nothing else is sent for it.
//
//   Globs::MachineControl()->JogXY(+1, 0, true); // one XY step to the right

#include "core/Point2.h"
#include "core/ToolPosition.h"

#include <QObject>
#include <QString>
#include <QTimer>

class Protocol;
class Protocol_GCode_Base;
class QWidget;

class Core_MachineControl : public QObject {
    Q_OBJECT

public:
    explicit Core_MachineControl(QObject *parent = nullptr);
    ~Core_MachineControl() override;

    // The alarm or error text the controller last reported; empty when none.
    static QString curAlarmOrErrorString;

    // One relative step of dx, dy (dz, da) times the stored step distance;
    // useModifiers scales it by the held keyboard modifiers.
    // Virtual, with DoContinuousJog and the XY press and release slots, so
    // tests of the keys can record what the keypad asks.
    virtual void JogXY(float dx, float dy, bool useModifiers);
    void JogZ(float dz, bool useModifiers);
    void JogA(float da);
    virtual bool DoContinuousJog();
    // One X or Y (or Z) step of exactly the given length: both zero or both
    // set is refused. A non-zero speed becomes the stored XY jog speed.
    bool JogRelative(float dx, float dy, float speed);
    bool JogRelativeZ(float dz);
    // Moves X and Y to a design-space point (work coordinates), kept on
    // the workpiece.
    void SetLaserPosition(Point2 point);
    bool QueryPosition();
    // As QueryPosition(), then the tool state's position in that frame,
    // also after a failed query (the last known one).
    bool QueryPosition(ToolPosition &out, OriginType origin);

    void TurnOffToolEnabledButton();
    // The work zero of one axis (0 X, 1 Y, 2 Z) becomes the machine
    // coordinate value.
    void OverrideWorkpieceZero(int axis, float value);

    int getSpeedOverridePercent() const { return m_speedOverridePercent; }
    int getPowerOverridePercent() const { return m_powerOverridePercent; }
    // Both back to 100 without a signal (a job starts).
    void resetOverridesPercent();

    // How long the answer to a command is watched for an error reply.
    static constexpr int AnswerWatchMs = 10000;
    static constexpr int HandOverWaitMs = 5000;

signals:
    void speedOverridePercentUpdated(int percent);
    void powerOverridePercentUpdated(int percent);
    // A command was not sent, or the controller refused it; the text says
    // why, as the toast shows it.
    void commandRefused(const QString &reason);
    // The probing button asks for the probing wizard over this panel.
    void probeWizardRequested(QWidget *panel);

public slots:
    virtual void JogXPos_pressed();
    virtual void JogXNeg_pressed();
    virtual void JogYPos_pressed();
    virtual void JogYNeg_pressed();
    void JogXPos_clicked();
    void JogXNeg_clicked();
    void JogYPos_clicked();
    void JogYNeg_clicked();
    virtual void JogXPos_released();
    virtual void JogXNeg_released();
    virtual void JogYPos_released();
    virtual void JogYNeg_released();
    void JogZPos_pressed();
    void JogZNeg_pressed();
    void JogAPos_pressed();
    void JogANeg_pressed();
    void JogZPos_clicked();
    void JogZNeg_clicked();
    void JogAPos_clicked();
    void JogANeg_clicked();
    void JogZPos_released();
    void JogZNeg_released();
    void JogAPos_released();
    void JogANeg_released();
    void JogXNegYPos_clicked();
    void JogXPosYPos_clicked();
    void JogXPosYNeg_clicked();
    void JogXNegYNeg_clicked();
    void ZeroX_clicked();
    void ZeroY_clicked();
    void ZeroZ_clicked();
    void ZeroAll_clicked();
    void HomeX_clicked();
    void HomeY_clicked();
    void HomeZ_clicked();
    void HomeXY_clicked();
    // Moves the known axes of position, clamped to the machine travel; a
    // machine target on a protocol without machine-frame moves becomes a
    // work target (position is rewritten in both cases).
    void GoToPos_clicked(ToolPosition &position, OriginType origin);
    void QueryPos_clicked();
    void SetOrigin_clicked();
    void ClearOrigin_clicked();
    void SetFinishPos_clicked();
    void Fire_clicked();
    void ToolEnable_clicked();
    void ToolDisable_clicked();
    void Coolant_clicked();
    void CoolantStop_clicked();
    void Vacuum_clicked();
    void VacuumStop_clicked();
    void OverrideSpindle_clicked();
    void OverrideCoolant_clicked();
    void OverrideVacuum_clicked();
    void Focus_clicked();
    void GoToUserOrigin();
    void ContinuousJog_clicked(bool toggled);
    void OverridePower_clicked(int code);
    void OverrideSpeed_clicked(int code);
    void LaunchCNCProbeWizard(QWidget *panel);

private:
    enum class Axis { X, Y, Z, A };

    void jogPress(Axis axis, float direction);
    void jogRelease(Axis axis, float direction);
    void jogClickXY(float dx, float dy);
    void jogClickZ(float direction);
    void jogClickA(float direction);
    void jogDiagonal(float dx, float dy);
    bool continuousApplies(Protocol *protocol, Axis axis);
    // One X/Y step of exactly x, y millimetres (mirror flags applied).
    void jogXYDistance(float x, float y);
    void jogZDistance(float z);
    // False (after telling the user) when a step is longer than the travel.
    bool stepFitsTravel(char axis, float distance);
    bool overrideStep(int code, bool speed);
    // Sends an output command; true when the protocol took it.
    bool sendOutputCommand(Protocol *protocol, QByteArray command);
    bool guardOutputs(Protocol *protocol);
    bool _isMachineReady();

    // Tells the user why a command went nowhere.
    void refuse(const QString &reason);
    // The reason the protocol gives no way to send now, or empty.
    QString sendBlocker(Protocol *protocol);
    // After the protocol refused a command: why, as far as can be told.
    void refuseFailed(Protocol *protocol);
    // Watches the command just handed over for an error answer.
    void watchAnswer();
    void checkAnswer();
    // Blocks (bounded) until the command handed over last has been taken
    // and answered, so the next one is not refused as busy.
    void waitForHandOver(Protocol_GCode_Base *protocol);
    void waitForOwnCommand(Protocol *protocol);

    int m_speedOverridePercent = 100;
    int m_powerOverridePercent = 100;
    QTimer m_answerTimer;
    qint64 m_answerDeadline = 0;
};

// Clamps the known X, Y and Z of a position in the given frame into the
// current device's travel, cut toward zero to 3 decimals; the fourth axis
// passes. Without a device the position comes back unchanged.
ToolPosition clampToMachine(const ToolPosition &position, OriginType origin);
// value cut toward zero to that many decimals.
float truncate(float value, int decimals);
// The frame of the design view's coordinates.
OriginType getEditWindowOrigin();
