#pragma once

// A stand-alone panel for the tool side of a CNC machine: probing, coolant,
// vacuum, the spindle toggle with its speed, and the control units with a
// "Link" box that keeps the design units in the same system.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class ToolSettings;
class UserDeviceDef;

class CNCToolControlWidget : public QWidget {
    Q_OBJECT

public:
    explicit CNCToolControlWidget(QWidget *parent = nullptr);

    void retranslate();
    void setupControl();
    void SetupControlUnits();
    void setCurrentDevice(UserDeviceDef *device);
    void updateFrom(const ToolSettings &settings, void *sender);
    void refreshSizing(QSize iconSize);
    bool eventFilter(QObject *watched, QEvent *event) override;

    static constexpr int MaxSpindleSpeed = 60000;

    QPushButton *probing() const { return m_probing; }
    QPushButton *coolant() const { return m_coolant; }
    QPushButton *vacuum() const { return m_vacuum; }
    QPushButton *spindle() const { return m_spindle; }
    QSpinBox *spindleSpeed() const { return m_spindleSpeed; }
    QComboBox *units() const { return m_units; }
    QCheckBox *link() const { return m_link; }

public slots:
    void _onSbSpindleSpeedValueChanged(int value);
    void _onPbSpindleClicked();
    void _onPbProbingClicked();
    void _onCmbControlUnitsChanged(int index);
    void _onChkLinkUnitsClicked(bool on);

private:
    QPushButton *m_probing;
    QPushButton *m_coolant;
    QPushButton *m_vacuum;
    QPushButton *m_spindle;
    QSpinBox *m_spindleSpeed;
    QComboBox *m_units;
    QCheckBox *m_link;
    bool m_updating = false;
};
