#pragma once

#include "Protocol_GCode.h"

// Smoothieware boards: hardware flow control on their own USB ids, "fire"
// test pulses, and a pierce that wiggles Z with the laser at pierce power.
class Protocol_Smoothie : public Protocol_GCode {
    Q_OBJECT

public:
    Protocol_Smoothie();
    static Protocol *CreateSmoothie();

    Protocol_GCode_Thread *CreateThreadObject() override;
    void SetConnection(Connection *connection) override;
    void CacheSettings() override;
    bool SendConsoleCommand(QByteArray &line, bool wait) override;
    QString GetName() override { return QStringLiteral("Smoothieware"); }
    bool SupportsDTR() override { return false; }
    bool SkipsPortAutoSelect() override { return true; }
    bool SupportsGCodeClustering() override { return true; }
    bool IgnoresFastPausing() override { return false; }
    bool SupportsFire() override { return true; }
    bool DwellInMilliseconds() override { return false; }
    bool IsReportUnitInches() override { return false; }

    QByteArray GetHomeXYCommand() override { return "$X\nG28.2 XY\n"; }
    QByteArray GetAbortCommand() override { return QByteArray(1, char(0x18)); }
    QByteArray GetPositionsCommand() override { return "G21\n?\n"; }
    QByteArray GetStatusCommand() override { return "G21\n?\n"; }
    QByteArray GetLaserOnOffCommand(bool on, bool) override { return on ? "M3\n" : "M5\n"; }
    QByteArray GetFireOnCommand(float power) override;
    QByteArray GetFireOffCommand() override { return "fire 0\n"; }
    QByteArray GetAirAssistOnOffCommand(bool on, const CutSetting *) override
    {
        return on ? "M106\n" : "M107\n";
    }

    void EmitPierce(float power, float milliseconds, QByteArray &out) override;

    float pierceLift = 0.01f; // mm of Z travel of the pierce wiggle
};
