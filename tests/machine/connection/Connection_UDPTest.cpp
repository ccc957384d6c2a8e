#include "machine/connection/Connection_UDP.h"

#include "CapturedLog.h"
#include "TestSupport.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

TEST(ConnectionUDPTest, AddressTextsLoseTheirLeadingZeros)
{
    const std::pair<const char *, const char *> cases[] = {
        { "192.168.001.010", "192.168.1.10" },
        { "010.0.0.1", "10.0.0.1" },
        { "10.00.0.001", "10.0.0.1" },
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text);
        Connection_UDP udp;
        udp.SetTargetPorts(1, 2);
        udp.SetTargetAddress(QLatin1String(text));
        EXPECT_EQ(udp.targetAddress(), QHostAddress(QLatin1String(expected)));
    }
    CapturedLog log;
    Connection_UDP unset;
    unset.SetTargetAddress(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(log.count(QStringLiteral("Connection failed - ports not set")), 1);
}

TEST(ConnectionUDPTest, TakesDatagramsOnlyFromTheDevice)
{
    QUdpSocket device;
    ASSERT_TRUE(device.bind(QHostAddress::LocalHost, 0));
    QUdpSocket stranger;
    ASSERT_TRUE(stranger.bind(QHostAddress::LocalHost, 0));

    Connection_UDP udp;
    udp.SetTargetPorts(0, device.localPort());
    udp.SetTargetAddress(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(udp.Connect(500));
    const quint16 local = udp.localPort();

    EXPECT_EQ(udp.Send("?", 1), 1);
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return device.hasPendingDatagrams(); }));
    EXPECT_EQ(device.receiveDatagram().data(), QByteArray("?"));

    stranger.writeDatagram("ok\n", QHostAddress::LocalHost, local);
    device.writeDatagram("first", QHostAddress::LocalHost, local);
    device.writeDatagram("second", QHostAddress::LocalHost, local);
    QByteArray out;
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return udp.Receive(out); }));
    EXPECT_EQ(out, QByteArray("first")); // the stranger's datagram was dropped
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return udp.Receive(out); }));
    EXPECT_EQ(out, QByteArray("firstsecond"));
    EXPECT_FALSE(udp.Receive(out));
    EXPECT_FALSE(udp.ReadLine(out));
}
