#pragma once

// The work-zero buttons of the machine control dock: zero all axes or one
// at the machine's position, and "Edit (W)", a small dialog in which the
// user types the work origin in machine coordinates, bounded by the travel;
// only axes that changed are sent.

#include <QWidget>

class QNumEntry;
class QPushButton;
class UserDeviceDef;

class CNCZeroWidget : public QWidget {
    Q_OBJECT

public:
    explicit CNCZeroWidget(QWidget *parent = nullptr);

    void retranslate();
    void setupControl();
    void setCurrentDevice(UserDeviceDef *device);

    // Limits of the origin of an axis (0 X, 1 Y, 2 Z), millimetres.
    static void AxisLimits(const UserDeviceDef &device, int axis, float &minimum, float &maximum);

    QPushButton *zeroAll() const { return m_zeroAll; }
    QPushButton *zeroX() const { return m_zeroX; }
    QPushButton *zeroY() const { return m_zeroY; }
    QPushButton *zeroZ() const { return m_zeroZ; }
    QPushButton *edit() const { return m_edit; }

public slots:
    void ZeroEdit_clicked();

private:
    QPushButton *m_zeroAll;
    QPushButton *m_zeroX;
    QPushButton *m_zeroY;
    QPushButton *m_zeroZ;
    QPushButton *m_edit;
};
