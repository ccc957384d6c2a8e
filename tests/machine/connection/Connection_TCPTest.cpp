#include "machine/connection/Connection_TCP.h"

#include "ManualClock.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {

// A loopback peer that keeps everything it received.
class TcpPeer {
public:
    bool listen(quint16 port = 0)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            m_client.reset(m_server.nextPendingConnection());
            m_client->setParent(nullptr);
        });
        return m_server.listen(QHostAddress::LocalHost, port);
    }
    quint16 port() const { return m_server.serverPort(); }
    bool hasClient() const
    {
        return m_client && m_client->state() == QAbstractSocket::ConnectedState;
    }
    QByteArray received()
    {
        if (m_client)
            m_data += m_client->readAll();
        return m_data;
    }
    void send(const QByteArray &bytes)
    {
        m_client->write(bytes);
        m_client->flush();
    }
    void kill()
    {
        if (m_client)
            m_client->abort();
        m_client.reset();
        m_server.close();
    }

private:
    QTcpServer m_server;
    std::unique_ptr<QTcpSocket> m_client;
    QByteArray m_data;
};

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

// The I/O thread looks the name up and hands what it found to the
// connection as a value, through the connection's event loop; an answer
// about a target the connection no longer has is dropped.
TEST(ConnectionTCPTest, ALookupReachesTheConnectionThroughItsEventLoop)
{
    TcpPeer peer;
    ASSERT_TRUE(peer.listen());
    Connection_TCP tcp;
    tcp.SetTargetPorts(1, peer.port());
    tcp.SetTargetAddress(QStringLiteral("localhost"));
    ASSERT_TRUE(tcp.Connect(3000));
    EXPECT_TRUE(tcp.ResolvedAddress().isNull()) << "the I/O thread wrote the connection's member";
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return !tcp.ResolvedAddress().isNull(); }));
    EXPECT_EQ(tcp.ResolvedAddress(), QHostAddress(QHostAddress::LocalHost));

    tcp.SetTargetAddress(QStringLiteral("localhost"));
    ASSERT_TRUE(tcp.Connect(3000));
    tcp.SetTargetAddress(QStringLiteral("127.0.0.1"));
    QCoreApplication::sendPostedEvents(&tcp, QEvent::MetaCall);
    EXPECT_TRUE(tcp.ResolvedAddress().isNull());
}

TEST(ConnectionTCPTest, ConnectToAClosedPortFailsAfterItsTime)
{
    OstraneTest::ManualClock clock; // outlives the connection's thread
    Connection_TCP tcp;
    tcp.SetTargetPorts(1, closedPort());
    tcp.SetTargetAddress(QStringLiteral("127.0.0.1"));
    bool connected = true;
    const OstraneTest::TimeOutRun run
        = OstraneTest::RunToTheTimeOut(clock, 1000, [&] { connected = tcp.Connect(1000); });
    EXPECT_FALSE(connected);
    EXPECT_FALSE(run.returnedBeforeTheLimit) << "a refusal is retried until the time is up";
    EXPECT_TRUE(run.returnedAtTheLimit);
    // The thread's waits watch the stop request, not their time limits.
    EXPECT_TRUE(OstraneTest::ReturnsWhileTheClockStandsStill(clock, [&] { tcp.Release(); }));
}

TEST(ConnectionTCPTest, BytesArriveInOrderAndAReconnectionReplaysNothing)
{
    TcpPeer peer;
    ASSERT_TRUE(peer.listen());
    const quint16 port = peer.port();
    Connection_TCP tcp;
    tcp.SetTargetPorts(port, port);
    tcp.SetTargetAddress(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return tcp.Connect(10) && peer.hasClient(); }));

    QByteArray expected;
    for (int i = 0; i < 2000; ++i) {
        const QByteArray line = QByteArray::number(i) + " G1 X" + QByteArray::number(i) + "\n";
        tcp.Flush(int(line.size()));
        ASSERT_EQ(tcp.Send(line.constData(), int(line.size())), line.size());
        expected += line;
    }
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return peer.received().size() >= expected.size(); }));
    EXPECT_EQ(peer.received(), expected);

    peer.send("ok\r\n<Run|MPos");
    QByteArray line;
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return tcp.ReadLine(line); }));
    EXPECT_EQ(line, QByteArray("ok\r\n"));
    EXPECT_FALSE(tcp.ReadLine(line));

    // The peer dies and comes back on the same port: the link is made again
    // with no call from us, and nothing sent before is sent again.
    peer.kill();
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return !tcp.IsConnected(); }));
    TcpPeer restarted;
    ASSERT_TRUE(restarted.listen(port));
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return tcp.IsConnected() && restarted.hasClient(); }));
    tcp.Send("fresh\n", 6);
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return restarted.received().endsWith("fresh\n"); }));
    EXPECT_EQ(restarted.received(), QByteArray("fresh\n"));
}

TEST(ConnectionTCPTest, RingsBoundWhatIsQueued)
{
    OstraneTest::ManualClock clock;
    Connection_TCP tcp;
    const QByteArray bytes(40000, 'q');
    EXPECT_EQ(tcp.Send(bytes.constData(), int(bytes.size())), 32768);
    // The ring has no room for 100 bytes, and nothing drains it.
    EXPECT_TRUE(OstraneTest::ReturnsWhileTheClockStandsStill(clock, [&] { tcp.Flush(100); }))
        << "not connected: at once";
    tcp.Disconnect();
    EXPECT_EQ(tcp.Send("x", 1), 1);
}
