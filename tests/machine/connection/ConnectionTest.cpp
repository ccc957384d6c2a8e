#include "machine/connection/Connection.h"

#include "machine/connection/Connection_Serial_Async.h"
#include "machine/connection/Connection_Serial_Sync.h"
#include "machine/connection/Connection_TCP.h"

#include "CapturedLog.h"
#include "TestSupport.h"

#include <QHostAddress>

#include <memory>

namespace {

// Counts the calls a guard makes.
class CountingConnection : public Connection {
public:
    ConnectionType GetType() override { return ConnectionTypes::None; }
    bool IsConnected() override { return connected; }
    void Connect() override { }
    bool Connect(int) override
    {
        ++connects;
        connected = connectSucceeds;
        return connected;
    }
    void Disconnect() override { connected = false; }
    void DisconnectWait() override
    {
        ++disconnectWaits;
        connected = false;
    }
    qint64 Send(const char *, int) override { return 0; }
    bool Receive(QByteArray &) override { return false; }
    bool ReadLine(QByteArray &) override { return false; }

    bool connectSucceeds = true;
    bool connected = false;
    int connects = 0;
    int disconnectWaits = 0;
};

class TimingConnection : public CountingConnection {
public:
    int GetPositionQueryTimeout() override { return 300; }
};

} // namespace

TEST(ConnectionTableTest, LooksUpRowsExactlyAndCreatesTheTransport)
{
    EXPECT_EQ(Connection::GetDesc(QStringLiteral("serial")), nullptr);
    const ConnectionDescriptor *serial = Connection::GetDesc(QStringLiteral("Serial"));
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->type, ConnectionTypes::Serial);

    const std::pair<const char *, ConnectionType> rows[] = {
        { "LibUSB", 6 }, { "TCP", 3 },    { "UDP", 2 },     { "Serial", 0 }, { "HTTP", 9 },
        { "TCP_R", 4 },  { "TCP_PK", 5 }, { "WebApi", 12 }, { "None", 13 },
    };
    for (const auto &[name, type] : rows) {
        SCOPED_TRACE(name);
        const ConnectionDescriptor *row = Connection::GetDesc(type);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->configName, QLatin1String(name));
        std::unique_ptr<Connection> created(Connection::Create(type, true));
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->GetType(), type);
        EXPECT_EQ(created->parent(), nullptr);
    }
    for (const ConnectionType missing : { 1, 7, 8, 10, 11, 14 }) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(Connection::GetDesc(missing), nullptr);
        EXPECT_EQ(Connection::Create(missing, true), nullptr);
    }

    std::unique_ptr<Connection> async(Connection::Create(ConnectionTypes::Serial, true));
    EXPECT_NE(dynamic_cast<Connection_Serial_Async *>(async.get()), nullptr);
    std::unique_ptr<Connection> sync(Connection::Create(ConnectionTypes::Serial, false));
    EXPECT_NE(dynamic_cast<Connection_Serial_Sync *>(sync.get()), nullptr);
}

TEST(ConnectionTableTest, NetworkTypesAreTheSameSetEverywhere)
{
    for (ConnectionType type = 0; type <= 14; ++type) {
        SCOPED_TRACE(type);
        const bool network = type == 2 || type == 3 || type == 4 || type == 5 || type == 7
            || type == 9 || type == 12;
        EXPECT_EQ(Connection::IsNetworkType(type), network);
    }
}

TEST(ConnectionDefaultsTest, NoneIsInertAndTimingsGiveTheQueryAttempts)
{
    Connection_None none;
    EXPECT_FALSE(none.Connect(5000));
    EXPECT_FALSE(none.IsConnected());
    EXPECT_EQ(none.Send("abc", 3), 0);
    QByteArray out("kept");
    EXPECT_FALSE(none.Receive(out));
    EXPECT_FALSE(none.ReadLine(out));
    EXPECT_EQ(out, QByteArray("kept"));
    EXPECT_EQ(none.PositionQueryAttempts(), 5);

    Connection_TCP tcp;
    EXPECT_EQ(tcp.PositionQueryAttempts(), 4);
    TimingConnection slow;
    EXPECT_EQ(slow.PositionQueryAttempts(), 1);

    CountingConnection plain;
    plain.connected = true;
    plain.Connection::DisconnectWait(); // the default is Disconnect
    EXPECT_FALSE(plain.connected);
}

TEST(ScopedConnectionTest, NestedGuardsConnectOnceAndDisconnectOnce)
{
    CountingConnection link;
    {
        ScopedConnection outer(&link, 100, 0);
        {
            ScopedConnection inner(&link, 100, 0);
            EXPECT_EQ(link.useCount, 2);
        }
        EXPECT_EQ(link.disconnectWaits, 0);
    }
    EXPECT_EQ(link.connects, 1);
    EXPECT_EQ(link.disconnectWaits, 1);
    EXPECT_EQ(link.useCount, 0);

    CountingConnection failing;
    failing.connectSucceeds = false;
    {
        ScopedConnection guard(&failing, 100, 5000); // no settling pause after a failure
        EXPECT_EQ(failing.useCount, 1);
    }
    EXPECT_EQ(failing.disconnectWaits, 1);
    ScopedConnection nothing(nullptr, 100, 0);
}

TEST(ResolveHostAddressTest, LiteralsNeedNoLookupAndFailuresAreLogged)
{
    QHostAddress address;
    EXPECT_FALSE(ResolveHostAddress(QString(), address));
    ASSERT_TRUE(ResolveHostAddress(QStringLiteral("192.168.1.10"), address));
    EXPECT_EQ(address, QHostAddress(QStringLiteral("192.168.1.10")));
    ASSERT_TRUE(ResolveHostAddress(QStringLiteral("::1"), address));
    EXPECT_EQ(address, QHostAddress(QStringLiteral("::1")));

    CapturedLog log;
    const QHostAddress before = address;
    EXPECT_FALSE(ResolveHostAddress(QStringLiteral("machine.invalid"), address));
    EXPECT_EQ(address, before);
    EXPECT_EQ(log.countStartingWith(QStringLiteral("Host lookup failed for machine.invalid - ")),
              1);

    // A thread told to stop does not wait for the lookup.
    EXPECT_FALSE(ResolveHostAddress(QStringLiteral("slow.invalid"), address, [] { return true; }));
}
