#pragma once

#include "Protocol_GCode.h"

#include <QMap>
#include <QVariant>

// GRBL controllers: "$H" homing, real-time feed hold, resume and reset,
// "$J=" jogs, laser mode M4 while variable power is on, and the GRBL
// controller settings ($100.. steps, $110.. rates, $120.. accelerations,
// $13 report inches). The variants change buffer size, serial set-up and a
// few answers.
class Protocol_GRBL : public Protocol_GCode {
    Q_OBJECT

public:
    Protocol_GRBL();
    static Protocol *CreateGRBL();

    Protocol_GCode_Thread *CreateThreadObject() override;
    void SetConnection(Connection *connection) override;
    QString GetName() override { return QStringLiteral("GRBL"); }
    bool IsGRBL() override { return true; }
    bool SupportsMachineSettings() override { return true; }
    bool SupportsReadSimulationValues() override { return true; }
    bool SupportsBaudRate() override { return true; }
    bool SupportsGCodeClustering() override { return true; }
    bool SupportsFocusZ() override { return false; }
    bool SupportsSScale() override { return true; }
    bool SupportsFire() override { return true; }
    bool SupportsAirAssistSettings() override { return true; }
    bool SupportsContinuousJogXY() override { return true; }
    bool CanZeroAxis(int axis) const override { return axis >= 0 && axis <= 2; }
    bool SupportsCalibration() override { return true; }
    bool SupportsNewJog() const override { return true; }
    bool DwellInMilliseconds() override { return false; }
    bool IsReportUnitInches() override;
    void GetMachineSettingsInfo(QList<MachineSettings_Type> &rows) override;
    bool GetMachineSettingsValues(QMap<int, QVariant> &values) override;
    bool SetMachineSettingsValues(QMap<int, QVariant> &values) override;
    void ParseMachineConfiguration() override;
    bool ReadSimulationValues(MotionPlannerParams &params) override;
    bool ErrorIsOK(QString &line) override { return line.startsWith(QLatin1String("error:15")); }

    int GetBaudRate() override { return deviceBaudRate(); }
    void SetBaudRate(int rate) override { setDeviceBaudRate(rate); }
    float GetSScale() override { return deviceSScale(); }
    void SetSScale(float scale) override { setDeviceSScale(scale); }

    QByteArray GetHomeXYCommand() override { return "$H\n"; }
    QByteArray GetAbortCommand() override { return QByteArray(1, char(0x18)); }
    QByteArray GetPauseCommand() override { return variablePower == 1 ? "!" : QByteArray(); }
    QByteArray GetResumeCommand() override { return variablePower == 1 ? "~" : QByteArray(); }
    QByteArray GetPositionsCommand() override { return "?\n"; }
    QByteArray GetStatusCommand() override { return "?\n"; }
    QByteArray GetLaserOnOffCommand(bool on, bool second) override;
    QByteArray GetFireOnCommand(float power) override;
    QByteArray GetFireOffCommand() override { return "S0\nG0\nM5\n"; }
    QByteArray GetAirAssistOnOffCommand(bool on, const CutSetting *) override;

    QMap<QString, int> CalibrationAxes(QMap<int, QVariant> &values) override;
    bool JogXY(float x, float y, float speed, float power, OriginType origin) override;
    bool JogZ(float z, float speed, float power, OriginType origin) override;
    bool JogA(float a, float speed, float power, OriginType origin) override;
    bool ZeroAxis(int axis) override;

    // allowSettingsFetch ("AllowSettingsFetch") is the base's: the stream
    // thread reads it there.
    bool showG54Warning = false; // "ShowG54Warning"

protected:
    bool usesNewJog() { return SupportsNewJog() && grblJogCommand; }
};

// GRBL on STM32 boards: fixed 230400 baud with DTR, its own USB ids.
class Protocol_Gerbil_STM : public Protocol_GRBL {
    Q_OBJECT

public:
    Protocol_Gerbil_STM();
    static Protocol *CreateGerbil_STM();

    void SetConnection(Connection *connection) override;
    QString GetName() override { return QStringLiteral("Gerbil-STM"); }
    bool SupportsDTR() override { return false; }
    bool SupportsBaudRate() override { return false; }
    bool SkipsPortAutoSelect() override { return true; }
    bool SupportsGCodeClustering() override { return false; }
    bool DwellInMilliseconds() override { return true; }
    int GetBaudRate() override { return 0; }
    void SetBaudRate(int) override { }
};

// GRBL on LPC boards: a large buffer, modal motion, no leading zeros.
class Protocol_GRBL_LPC : public Protocol_GRBL {
    Q_OBJECT

public:
    Protocol_GRBL_LPC();
    static Protocol *CreateGRBL_LPC();

    QString GetName() override { return QStringLiteral("GRBL-LPC"); }
    bool SupportsBaudRate() override { return false; }
    bool SkipsPortAutoSelect() override { return true; }
    bool SupportsGCodeClustering() override { return false; }
    int GetBaudRate() override { return 0; }
    void SetBaudRate(int) override { }
};

// GRBL 1.1e and earlier: no laser mode, so M3/M5 switch the laser and
// there are no "$J=" jogs.
class Protocol_GRBL_M3 : public Protocol_GRBL {
    Q_OBJECT

public:
    Protocol_GRBL_M3();
    static Protocol *CreateGRBL_M3();

    QString GetName() override { return QStringLiteral("GRBL-M3 (1.1e or earlier)"); }
    bool SupportsGCodeClustering() override { return false; }
    bool SupportsContinuousJogXY() override { return false; }
    bool SupportsNewJog() const override { return false; }
};
