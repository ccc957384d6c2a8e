#pragma once

#include "Protocol_GCode.h"

// A laser controller that switches the laser with M03/M05 and takes plain
// G0/G1 words without S values, over a serial link at a configurable
// speed; it streams like a GRBL controller. Moves closer than 0.01 mm are
// not written.
class Protocol_CanCam : public Protocol_GCode {
    Q_OBJECT

public:
    Protocol_CanCam();
    static Protocol *CreateCanCam();

    Protocol_GCode_Thread *CreateThreadObject() override;
    void SetConnection(Connection *connection) override;
    QString GetName() override { return QStringLiteral("CanCam"); }
    bool SupportsBaudRate() override { return true; }
    bool SupportsSScale() override { return true; }
    bool SupportsFocusZ() override { return false; }
    bool IsReportUnitInches() override { return false; }
    int GetBaudRate() override { return deviceBaudRate(); }
    void SetBaudRate(int rate) override { setDeviceBaudRate(rate); }
    float GetSScale() override { return deviceSScale(); }
    void SetSScale(float scale) override { setDeviceSScale(scale); }

    QByteArray GetHomeXYCommand() override { return {}; }
    QByteArray GetAbortCommand() override { return {}; }
    QByteArray GetLaserOnOffCommand(bool on, bool) override { return on ? "M03\n" : "M05\n"; }

    void EmitMoveOrCut(MV_Type type, const Point2 &p, QByteArray &out, bool withZ, float z,
                       bool force) override;
    void EmitScanMove(MV_Type type, Point2 p, QByteArray &out, bool useG0) override;
    using Protocol_GCode::EmitScanMove;
};
