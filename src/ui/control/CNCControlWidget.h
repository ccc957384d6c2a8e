#pragma once

// The machine control panel of the "Move" dock: machine and workpiece
// positions, jog speeds, the control units, probing and work zero, and the
// Jog, Go To and Override pages. It sends no command itself: buttons call
// the machine control service and fields write the tool model's jog
// settings, which come back through UpdateToolSettings().

#include "ui/widgets/ControlWidgetBase.h"

#include <QBasicTimer>

class CNCJogWidget;
class CNCPositionWidget;
class CNCZeroWidget;
class EasySpeedWidget;
class PositionDisplayWidget;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class SpeedOverrideWidget;
class ToolSettings;
class UserDeviceDef;

class CNCControlWidget : public ControlWidgetBase {
    Q_OBJECT

public:
    explicit CNCControlWidget(QWidget *parent = nullptr);

    void Retranslate();
    void SetupControl() override;
    void UpdateToolSettings(void *sender) override;
    void SetPositionDisplay(const ToolPosition &position) override;
    void updateFrom(const ToolSettings &settings, void *sender);
    void setCurrentDevice(UserDeviceDef *device);
    void ConfigureUnits();
    void setupControlUnits();
    void setIsJobRunning(bool running);
    void RefreshOverrideDisplay();
    void SetToolButtonSize(const QSize &size);
    void SetToolButtonSize(const QSize &toolbarSize, const QSize &dockSize);
    float xySpeed() const;
    CNCPositionWidget *positionWidget() const { return m_position; }
    CNCZeroWidget *zeroWidget() const { return m_zero; }
    void SetViewProbingWizard();
    // What the timer does: both displays show the tool state's positions.
    void refreshPositionDisplays();

    static constexpr int MaxSpindleSpeed = 60000;
    static constexpr int PositionRefreshMs = 500;

    CNCJogWidget *jogWidget() const { return m_jog; }
    QTabWidget *tabs() const { return m_tabs; }
    int jogTab() const { return m_jogTab; }
    int goToTab() const { return m_goToTab; }
    int overrideTab() const { return m_overrideTab; }
    QWidget *overridePage() const { return m_overridePage; }
    SpeedOverrideWidget *feedOverride() const { return m_feedOverride; }
    SpeedOverrideWidget *spindleOverride() const { return m_spindleOverride; }
    PositionDisplayWidget *machineDisplay() const { return m_machineDisplay; }
    PositionDisplayWidget *workpieceDisplay() const { return m_workpieceDisplay; }
    EasySpeedWidget *xySpeedField() const { return m_xySpeed; }
    EasySpeedWidget *zSpeedField() const { return m_zSpeed; }
    QComboBox *unitsChoice() const { return m_units; }
    QPushButton *probing() const { return m_probing; }
    QSpinBox *spindleSpeed() const { return m_spindleSpeed; }
    QPushButton *spindle() const { return m_spindle; }
    QPushButton *coolant() const { return m_coolant; }
    QPushButton *vacuum() const { return m_vacuum; }
    QPushButton *allOutputsOff() const { return m_allOff; }
    // Display refreshes since construction, for the cost of the timer.
    int positionRefreshes() const { return m_refreshes; }

public slots:
    void _onXYSpeedValueChanged(float value);
    void _onZSpeedValueChanged(float value);
    void _onCboControlUnitsChanged(int index);
    void _onPbProbingClicked();
    void _onPbAuxStopClicked();
    void _onSbSpindleSpeedValueChanged(int value);

protected:
    void timerEvent(QTimerEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTabWidget *m_tabs;
    QWidget *m_overridePage;
    SpeedOverrideWidget *m_feedOverride;
    SpeedOverrideWidget *m_spindleOverride;
    PositionDisplayWidget *m_machineDisplay;
    PositionDisplayWidget *m_workpieceDisplay;
    EasySpeedWidget *m_xySpeed;
    EasySpeedWidget *m_zSpeed;
    CNCPositionWidget *m_position;
    CNCJogWidget *m_jog;
    CNCZeroWidget *m_zero;
    QComboBox *m_units;
    QPushButton *m_probing;
    QSpinBox *m_spindleSpeed;
    QPushButton *m_spindle;
    QPushButton *m_coolant;
    QPushButton *m_vacuum;
    QPushButton *m_allOff;
    QVBoxLayout *m_overrideColumn;
    bool m_updating = false;
    int m_jogTab = -1;
    int m_goToTab = -1;
    int m_overrideTab = -1;
    bool m_jobRunning = false;
    QBasicTimer m_timer;
    int m_refreshes = 0;
};
