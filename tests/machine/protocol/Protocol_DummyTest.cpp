#include "machine/protocol/Protocol_Dummy.h"

#include "machine/connection/Connection.h"

#include "TestSupport.h"

#include <memory>

namespace {

// Counts what a protocol asks of its connection.
class WatchedConnection : public Connection_None {
public:
    int connects = 0;
    int sends = 0;
    void Connect() override { ++connects; }
    bool Connect(int) override { return ++connects, false; }
    qint64 Send(const char *, int) override { return ++sends, 0; }
};

TEST(ProtocolDummyTest, RefusesEveryMachineOperationAndTouchesNoConnection)
{
    std::unique_ptr<Protocol> protocol(Protocol_Dummy::CreateDesign());
    WatchedConnection connection;
    protocol->SetConnection(&connection);
    protocol->SetConnection(nullptr);
    EXPECT_TRUE(protocol->Init());
    EXPECT_EQ(protocol->GetName(), QStringLiteral("No Machine"));
    EXPECT_FALSE(protocol->SupportsComms());
    EXPECT_FALSE(protocol->SupportsGoToOrigin());
    EXPECT_FALSE(protocol->SupportsSaveFile());
    EXPECT_FALSE(protocol->SupportsFileUpload());
    float x = 1;
    float y = 2;
    EXPECT_FALSE(protocol->GetPositions(x, y));
    EXPECT_FALSE(protocol->JogXY(1, 1, 10, 0, OriginType {}));
    EXPECT_FALSE(protocol->JogZ(1, 10, 0, OriginType {}));
    EXPECT_FALSE(protocol->HomeXY(10));
    EXPECT_FALSE(protocol->FocusZ(1));
    EXPECT_TRUE(protocol->GetDataFormatName().isEmpty());
    EXPECT_TRUE(protocol->GetDataFileExtensions().isEmpty());
    QByteArray job("G0 X1\n");
    EXPECT_EQ(protocol->SendCutData(job, false, Protocol::DataType {}), 2);
    EXPECT_EQ(connection.connects, 0);
    EXPECT_EQ(connection.sends, 0);
}

} // namespace
