#pragma once

#include "machine/protocol/Protocol.h"

#include <atomic>

namespace OstraneTest {

// A protocol that implements only the operations every protocol must, with
// no effect: everything else answers the defaults of Protocol. The position
// it reports and whether its Z jog succeeds are set by the test.
class PureProtocol : public Protocol {
public:
    using Protocol::GetPositions;

    void SetConnection(Connection *link) override { connection = link; }
    bool Init() override { return true; }
    QString GetName() override { return QStringLiteral("Pure"); }
    bool GetPositions(float &x, float &y, std::optional<float> &z, std::optional<float> &u) override
    {
        ++positionQueries;
        if (!positionKnown)
            return false;
        x = positionX;
        y = positionY;
        z = positionZ;
        u = std::nullopt;
        return true;
    }
    bool JogXY(float, float, float, float, OriginType) override
    {
        ++xyJogs;
        return true;
    }
    bool JogZ(float, float, float, OriginType) override
    {
        ++zJogs;
        return zJogSucceeds;
    }
    QString GetDataFormatName() override { return {}; }
    QStringList GetDataFileExtensions() const override { return {}; }
    bool HomeXY(float) override { return false; }
    int SendCutData(QByteArray &, bool, DataType) override { return 2; }
    bool GenerateCuts(CutBuilder &, const PROTOCOL_CUTSETTINGS &, QByteArray &, bool) override
    {
        return false;
    }

    bool positionKnown = true;
    float positionX = 0;
    float positionY = 0;
    std::optional<float> positionZ;
    bool zJogSucceeds = true;
    std::atomic<int> positionQueries { 0 };
    int xyJogs = 0;
    int zJogs = 0;
};

} // namespace OstraneTest
