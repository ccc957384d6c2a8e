#pragma once

#include "Protocol_GCode.h"

// Marlin firmware with a laser or spindle on the fan output (M106/M107) or
// on M3/M5, optionally with the power inline in each cut line (" I S").
// Its own emitters write the header, the end of job, the laser state and
// Z, vector and scan moves. Positions it reports are millimetres unless the
// controller's settings say inches.
class Protocol_Marlin : public Protocol_GCode {
    Q_OBJECT

public:
    Protocol_Marlin();
    static Protocol *CreateMarlin();

    Protocol_GCode_Thread *CreateThreadObject() override;
    void SetConnection(Connection *connection) override;
    void CacheSettings() override;
    QString GetName() override { return QStringLiteral("Marlin"); }
    bool SupportsMachineSettings() override { return true; }
    bool SupportsBaudRate() override { return true; }
    bool SupportsG0Overscan() override { return false; }
    bool SupportsSScale() override { return true; }
    bool SupportsMarlinM3() override { return true; }
    bool SupportsInlinePower() override { return true; }
    bool SupportsFire() override { return true; }
    bool SupportsAirAssistSettings() override { return true; }
    bool EndsWithM2() override { return false; }
    bool IsReportUnitInches() override;
    void GetMachineSettingsInfo(QList<MachineSettings_Type> &rows) override;
    bool GetMachineSettingsValues(QMap<int, QVariant> &values) override;
    bool SetMachineSettingsValues(QMap<int, QVariant> &values) override;

    int GetBaudRate() override { return deviceBaudRate(); }
    void SetBaudRate(int rate) override { setDeviceBaudRate(rate); }
    float GetSScale() override { return deviceSScale(); }
    void SetSScale(float scale) override { setDeviceSScale(scale); }

    QByteArray GetHomeXYCommand() override { return "G28\n"; }
    QByteArray GetPositionsCommand() override { return "M114\n"; }
    QByteArray GetStatusCommand() override { return "M114\n"; }
    QByteArray GetLaserOnOffCommand(bool on, bool) override;
    QByteArray GetFireOnCommand(float power) override { return MarlinOnCommand(power, 1); }
    QByteArray GetFireOffCommand() override { return GetLaserOnOffCommand(false, true); }
    QByteArray GetToolOnCommand(float power) override { return MarlinOnCommand(power, 1); }
    QByteArray GetToolOffCommand() override { return GetLaserOnOffCommand(false, true); }
    QByteArray GetAirAssistOnOffCommand(bool on, const CutSetting *) override;
    QByteArray GetPostJobCommands(CUT_ORIGIN origin) override;

    void OutputHeader(CUT_ORIGIN origin, QByteArray &out) override;
    void EmitLaserOnOffCommand(MV_Type type, QByteArray &out, bool force) override;
    void EmitMoveOrCut(MV_Type type, const Point2 &p, QByteArray &out, bool withZ, float z,
                       bool force) override;
    void EmitScanMove(MV_Type type, Point2 p, QByteArray &out, bool useG0) override;
    using Protocol_GCode::EmitScanMove;

    // The laser-on command for a power in percent, its S value printed with
    // the given decimals.
    QByteArray MarlinOnCommand(float power, int decimals);

    bool useM3 = false; // "MarlinUseM3"
    bool useInlinePower = false; // "MarlinUseInlinePower"
    int toolIndex = 0; // "MarlinToolIndex": 1..9 select a tool, anything else none

protected:
    void emitZMoveLaserOff(QByteArray &out) override;
    // The X and Y words of a travel (mm to device units) and its feed.
    void marlinTravelWords(double x, double y, QByteArray &out);
    // The tool digit, or nothing for an index outside 1..9.
    bool hasToolDigit() const { return toolIndex >= 1 && toolIndex <= 9; }
    char toolDigit() const { return char('0' + toolIndex); }
    // The travel speed of the Marlin family (mm/s).
    float travelSpeed() const { return skipWhiteSpeed; }
};

// LinuxCNC driven as a Marlin-like stream: the laser power goes to analog
// output 0 (M67 E0 Q...), and no serial link is used.
class Protocol_LinuxCNC : public Protocol_Marlin {
    Q_OBJECT

public:
    Protocol_LinuxCNC();
    static Protocol *CreateLinuxCNC();

    QString GetName() override { return QStringLiteral("LinuxCNC"); }
    bool SupportsComms() override { return false; }
    bool SupportsGoToOrigin() override { return false; }
    bool SupportsMarlinM3() override { return false; }
    bool SupportsInlinePower() override { return false; }
    QByteArray GetLaserOnOffCommand(bool on, bool) override;
    QByteArray GetFireOnCommand(float power) override;
    QByteArray GetFireOffCommand() override { return "M67 E0 Q0\n"; }
    QByteArray GetToolOffCommand() override { return "M67 E0 Q0\n"; }
    void EmitLaserOnOffCommand(MV_Type type, QByteArray &out, bool force) override;
};

// SnapMaker machines: Marlin with M3 and the comment header and thumbnail
// their controller shows.
class Protocol_SnapMaker : public Protocol_Marlin {
    Q_OBJECT

public:
    Protocol_SnapMaker();
    static Protocol *CreateSnapMaker();

    QString GetName() override { return QStringLiteral("SnapMaker"); }
};
