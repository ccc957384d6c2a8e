#pragma once

// The "Go To" page of the machine control dock: a target position typed in
// the control units, moved to axis by axis or in XY after clamping it to
// the machine travel, filled from the machine's position, single-axis
// homing, the frame of the target, and the device's saved positions.

#include "core/ToolPosition.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class ToolSettings;
class UserDeviceDef;

class CNCPositionWidget : public QWidget {
    Q_OBJECT

public:
    explicit CNCPositionWidget(QWidget *parent = nullptr);

    void retranslate();
    void setupControl();
    void updateFrom(const ToolSettings &settings, void *sender);
    void configureUnits();
    void setCurrentDevice(UserDeviceDef *device);
    void refreshSizing(QSize iconSize);
    void _setMoveToPosition(const ToolPosition &position);
    ToolPosition _getMoveToPosition() const;
    void _updateStoredUserCoords();

    QPushButton *getAll() const { return m_getAll; }
    QPushButton *getX() const { return m_getX; }
    QPushButton *getY() const { return m_getY; }
    QPushButton *getZ() const { return m_getZ; }
    QPushButton *homeAll() const { return m_homeAll; }
    QPushButton *homeX() const { return m_homeX; }
    QPushButton *homeY() const { return m_homeY; }
    QPushButton *homeZ() const { return m_homeZ; }
    QPushButton *goToX() const { return m_goToX; }
    QPushButton *goToY() const { return m_goToY; }
    QPushButton *goToZ() const { return m_goToZ; }
    QPushButton *goToXY() const { return m_goToXY; }
    QDoubleSpinBox *target(int axis) const { return m_target[axis]; }
    QComboBox *savedPositions() const { return m_saved; }
    QPushButton *manage() const { return m_manage; }
    QCheckBox *workpiece() const { return m_workpiece; }

public slots:
    void _onPbGoToXClicked();
    void _onPbGoToYClicked();
    void _onPbGoToZClicked();
    void _onPbGoToXYClicked();
    void _onPbManagePositionsClicked();
    void _onPbGetAllClicked();
    void _onPbGetXClicked();
    void _onPbGetYClicked();
    void _onPbGetZClicked();
    void _onCbSavedPositionsActivated(int index);
    void _onCbOriginToggled(bool checked);

private:
    OriginType frame() const;
    // Moves to the target's axes given by mask (bits 0 X, 1 Y, 2 Z).
    void goTo(int mask);
    void getAxes(int mask);

    QPushButton *m_getAll;
    QPushButton *m_getX;
    QPushButton *m_getY;
    QPushButton *m_getZ;
    QPushButton *m_homeAll;
    QPushButton *m_homeX;
    QPushButton *m_homeY;
    QPushButton *m_homeZ;
    QPushButton *m_goToX;
    QPushButton *m_goToY;
    QPushButton *m_goToZ;
    QPushButton *m_goToXY;
    QDoubleSpinBox *m_target[3];
    QLabel *m_savedLabel;
    QComboBox *m_saved;
    QPushButton *m_manage;
    QCheckBox *m_workpiece;
};
