#pragma once

// The "Jog" page of the machine control dock: a 3 x 3 pad of X/Y buttons
// around Stop, Z+ and Z-, the XY and Z step fields, "Continuous" and home.
// It moves nothing itself: the buttons call the machine control service
// and the fields write the tool model's jog settings. It decides which
// buttons the machine and the jog mode allow.

#include <QList>
#include <QSize>
#include <QWidget>

#include <functional>

class EasyDistanceWidget;
class QCheckBox;
class QLabel;
class QPushButton;
class ToolSettings;
class UserDeviceDef;

class CNCJogWidget : public QWidget {
    Q_OBJECT

public:
    explicit CNCJogWidget(QWidget *parent = nullptr);

    void retranslate();
    void setupControl();
    void updateFrom(const ToolSettings &settings, void *sender);
    void setCurrentDevice(UserDeviceDef *device);
    void configureUnits();
    void refreshSizing(QSize iconSize);

    // Stop hands the click to the job panel first; the main window installs
    // this. It answers whether the job panel took it.
    using ExternalStop = std::function<bool()>;
    static void SetExternalStopHandler(ExternalStop handler);

    EasyDistanceWidget *xyDistance() const { return m_xyDistance; }
    EasyDistanceWidget *zDistance() const { return m_zDistance; }
    QPushButton *yPos() const { return m_yPos; }
    QPushButton *yNeg() const { return m_yNeg; }
    QPushButton *xPos() const { return m_xPos; }
    QPushButton *xNeg() const { return m_xNeg; }
    QPushButton *zPos() const { return m_zPos; }
    QPushButton *zNeg() const { return m_zNeg; }
    QPushButton *xNegYPos() const { return m_xNegYPos; }
    QPushButton *xPosYPos() const { return m_xPosYPos; }
    QPushButton *xNegYNeg() const { return m_xNegYNeg; }
    QPushButton *xPosYNeg() const { return m_xPosYNeg; }
    QPushButton *stop() const { return m_stop; }
    QPushButton *home() const { return m_home; }
    QCheckBox *continuous() const { return m_continuous; }
    QCheckBox *fast() const { return m_fast; }
    bool continuousAvailable() const { return m_continuousAvailable; }

public slots:
    void _onXYDistanceChanged(float value);
    void _onZDistanceChanged(float value);
    void _updateButtonStates(bool continuous);
    void _onCbContinuousToggled(bool on);
    void _onCbFastToggled(bool on);
    void _onPbStopClicked();

private:
    EasyDistanceWidget *m_xyDistance;
    EasyDistanceWidget *m_zDistance;
    QLabel *m_distanceLabel;
    QPushButton *m_yPos;
    QPushButton *m_yNeg;
    QPushButton *m_xPos;
    QPushButton *m_xNeg;
    QPushButton *m_zPos;
    QPushButton *m_zNeg;
    QPushButton *m_xNegYPos;
    QPushButton *m_xPosYPos;
    QPushButton *m_xNegYNeg;
    QPushButton *m_xPosYNeg;
    QPushButton *m_stop;
    QPushButton *m_home;
    QCheckBox *m_continuous;
    QCheckBox *m_fast;
    QList<QPushButton *> m_pad;
    QSize m_lastIconSize { 32, 32 };
    bool m_continuousAvailable = false;
};
