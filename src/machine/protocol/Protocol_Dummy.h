#pragma once

#include "Protocol.h"

// The design-only protocol ("No Machine"): talks to no machine, writes no
// G-code and refuses every machine operation, so the application can run
// without a device. No registry entry names it; CreateDesign makes one.
class Protocol_Dummy : public Protocol {
    Q_OBJECT

public:
    using Protocol::GetPositions;

    static Protocol *CreateDesign();

    void SetConnection(Connection *) override { }
    bool SupportsComms() override { return false; }
    bool Init() override { return true; }
    QString GetName() override { return QStringLiteral("No Machine"); }
    bool SupportsGoToOrigin() override { return false; }
    bool GetPositions(float &, float &, std::optional<float> &, std::optional<float> &) override
    {
        return false;
    }
    bool JogXY(float, float, float, float, OriginType) override { return false; }
    bool JogZ(float, float, float, OriginType) override { return false; }
    bool HomeXY(float) override { return false; }
    bool FocusZ(float) override { return false; }
    bool SupportsSaveFile() override { return false; }
    QString GetDataFormatName() override { return QString(); }
    QStringList GetDataFileExtensions() const override { return QStringList(); }
    int SendCutData(QByteArray &, bool, DataType) override { return 2; }
    bool GenerateCuts(CutBuilder &, const PROTOCOL_CUTSETTINGS &, QByteArray &, bool) override
    {
        return false;
    }
    bool SupportsFileUpload() override { return false; }
};
