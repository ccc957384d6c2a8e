#include "machine/connection/Connection_TCP_Relay.h"

#include "ManualClock.h"
#include "TestSupport.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {

// Feeds bytes to a decoder in the given pieces, as a socket reads them:
// never more than the decoder asks for.
QList<RelayPacket> relayDecode(const QList<QByteArray> &segments)
{
    RelayFrameDecoder decoder;
    QList<RelayPacket> packets;
    for (const QByteArray &segment : segments) {
        qsizetype offset = 0;
        while (offset < segment.size()) {
            const int n = int(std::min<qsizetype>(decoder.Needed(), segment.size() - offset));
            RelayPacket packet;
            if (decoder.Feed(segment.constData() + offset, n, packet))
                packets.append(packet);
            offset += n;
        }
    }
    return packets;
}

} // namespace

TEST(RelayFrameTest, FramesDecodeWhateverTheSegmentation)
{
    const QByteArray okFrame("\x41\x00\x02ok", 5);
    EXPECT_EQ(RelayEncodeFrame(0x4C, QByteArray("G0 X1", 5)), QByteArray("\x4C\x00\x05G0 X1", 8));

    struct Case {
        const char *name;
        QList<QByteArray> segments;
        int packets;
    };
    const QByteArray twoFrames = okFrame + RelayEncodeFrame(0x4C, "abc");
    const Case cases[] = {
        { "one segment", { okFrame }, 1 },
        { "header in two, payload in three",
          { okFrame.left(1), okFrame.mid(1, 2), okFrame.mid(3, 1), okFrame.mid(4) },
          1 },
        { "two frames in one segment", { twoFrames }, 2 },
        { "an empty frame yields nothing", { QByteArray("\x10\x00\x00", 3) + okFrame }, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<RelayPacket> packets = relayDecode(c.segments);
        ASSERT_EQ(packets.size(), c.packets);
        EXPECT_EQ(packets.first().type, 0x41);
        EXPECT_EQ(packets.first().payload, QByteArray("ok"));
    }
}

TEST(ConnectionTCPRelayTest, LongSendsGoAsFramesOfAtMost2048Bytes)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    Connection_TCP_Relay relay;
    relay.SetTargetPorts(5005, server.serverPort());
    relay.SetTargetAddress(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(OstraneTest::waitUntil(
        [&] { return relay.Connect(10) && server.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());

    const QByteArray payload(5000, 'p');
    EXPECT_EQ(relay.Send(payload.constData(), int(payload.size())), 5000);
    QByteArray wire;
    ASSERT_TRUE(OstraneTest::waitUntil([&] {
        wire += peer->readAll();
        return wire.size() >= 5000 + 9;
    }));
    QList<int> sizes;
    QByteArray joined;
    for (const RelayPacket &packet : relayDecode({ wire })) {
        EXPECT_EQ(packet.type, Connection_TCP_Relay::PacketType);
        sizes.append(int(packet.payload.size()));
        joined += packet.payload;
    }
    EXPECT_EQ(sizes, (QList<int> { 2048, 2048, 904 }));
    EXPECT_EQ(joined, payload);

    peer->write(QByteArray("\x41\x00\x02ok", 5));
    peer->flush();
    QByteArray out;
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return relay.Receive(out); }));
    EXPECT_EQ(out, QByteArray("ok"));

    // Zero-terminated text when the length is negative.
    relay.Send("M5", -1);
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return peer->bytesAvailable() >= 5; }));
    EXPECT_EQ(peer->readAll(), QByteArray("\x4C\x00\x02M5", 5));
}

TEST(ConnectionTCPRelayTest, RefusedConnectionEndsTheWaitEarly)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();

    OstraneTest::ManualClock clock; // outlives the relay's thread
    Connection_TCP_Relay relay;
    relay.SetTargetPorts(5005, port);
    relay.SetTargetAddress(QStringLiteral("127.0.0.1"));
    bool connected = true;
    EXPECT_TRUE(OstraneTest::ReturnsWhileTheClockStandsStill(clock, [&] {
        connected = relay.Connect(3000);
    })) << "the refusal ends the wait, not its time";
    EXPECT_FALSE(connected);
    EXPECT_TRUE(relay.ConnectionRefused());

    // With the link down and packets queued, closing does not hang: waiting
    // for the send ends at once, and closing by its own bound at the latest.
    relay.Send("queued", 6);
    EXPECT_TRUE(
        OstraneTest::ReturnsWhileTheClockStandsStill(clock, [&] { relay.WaitForSend(100); }));
    const OstraneTest::TimeOutRun closing
        = OstraneTest::RunToTheTimeOut(clock, 2000, [&] { relay.DisconnectWait(); });
    EXPECT_TRUE(closing.returnedBeforeTheLimit || closing.returnedAtTheLimit);
    EXPECT_FALSE(relay.IsConnected());
    EXPECT_FALSE(relay.ConnectionRefused()) << "the thread is gone";
}
