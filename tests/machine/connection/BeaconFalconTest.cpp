#include "machine/connection/BeaconFalcon.h"

#include "BeaconTestKit.h"
#include "machine/device/UserDeviceDef.h"
#include "machine/protocol/Protocol.h"

using namespace BeaconTest;

namespace {

class FalconTest : public BeaconFixture { };

TEST_F(FalconTest, AnAnnouncementBecomesATcpCustomGCodeDevice)
{
    // The real profile on a port of the test's own.
    const quint16 port = freeUdpPort();
    addProfile(QStringLiteral("test.falcon"), [port] {
        Beacon::Profile p = Beacon::falcon::profile();
        p.ports = { port };
        return p;
    });
    Recorder seen;
    auto *c = client({ QStringLiteral("test.falcon") }, &seen);
    QUdpSocket machine;
    machine.writeDatagram(
        R"({"version":"1","devName":"cv_laser_40pro","ip":"127.0.0.1","port":8080})",
        QHostAddress::LocalHost, port);
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return !seen.events.empty(); }));
    const Beacon::Endpoint endpoint = seen.events.front().endpoint;
    EXPECT_EQ(endpoint.key, QStringLiteral("creality.falcon|127.0.0.1"));
    EXPECT_EQ(endpoint.port, 8080);
    EXPECT_EQ(endpoint.properties.value(QStringLiteral("name")).toString(),
              QStringLiteral("Creality Falcon A1 Pro"));

    UserDeviceDef device;
    ASSERT_TRUE(c->deviceDefinition(endpoint, device));
    EXPECT_EQ(device.Name, QStringLiteral("Custom GCode"));
    EXPECT_EQ(device.Type, ConnectionTypes::TCP);
    EXPECT_EQ(device.Info, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(device.DisplayName, QStringLiteral("Creality Falcon A1 Pro"));
    EXPECT_FALSE(device.HomeOnStartup);
    EXPECT_FLOAT_EQ(device.Width, 358);
    EXPECT_FLOAT_EQ(device.Height, 268);
    QString flavour;
    int networkPort = 0;
    EXPECT_TRUE(device.Get(QLatin1StringView("GCodeFlavor"), flavour));
    EXPECT_TRUE(device.Get(QLatin1StringView("NetworkPort"), networkPort));
    EXPECT_EQ(flavour, QStringLiteral("creality_falcon"));
    EXPECT_EQ(networkPort, 8080);
}

TEST_F(FalconTest, ModelsNamesAndTheRecognitionRule)
{
    addProfile(QStringLiteral("test.falcon2"), [] {
        Beacon::Profile p = Beacon::falcon::profile();
        p.ports = { freeUdpPort() };
        return p;
    });
    auto *c = client({ QStringLiteral("test.falcon2") });
    auto e = engine();
    const Beacon::Profile profile = e->profiles().value(QStringLiteral("test.falcon2"));
    struct Case {
        const char *sender;
        QByteArray json;
        const char *name; // null: not recognised
        float width;
        float height;
    };
    const Case cases[] = {
        { "10.1.0.1", R"({"version":1,"devName":"cv_laser_40mini","ip":"x","port":1})",
          "Creality Falcon A1C", 150, 150 },
        { "10.1.0.2", R"({"version":"1","devName":"cv_laser_60","ip":"x","port":1})",
          "Creality Falcon T1", 175, 175 },
        { "10.1.0.3", R"({"version":"1","devName":"cv_laser_90","ip":"x","port":1})",
          "Creality Falcon (cv_laser_90)", 400, 300 },
        { "10.1.0.4", R"({"version":"1","devName":"CV_LASER_60","ip":"x","port":1})",
          "Creality Falcon (CV_LASER_60)", 400, 300 },
        { "10.1.0.5", R"({"version":"1","ip":"x","port":1})", nullptr, 0, 0 },
        { "10.1.0.6", R"({"version":"2","devName":"cv_laser_60","ip":"x","port":1})", nullptr, 0,
          0 },
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.sender);
        Beacon::Packet packet;
        packet.data = k.json;
        packet.sender = QHostAddress(QLatin1String(k.sender));
        packet.receivedAtMs = m_clock.NowMs();
        e->process(profile, packet);
        const auto found
            = c->endpoint(QStringLiteral("creality.falcon|") + QLatin1String(k.sender));
        ASSERT_EQ(found.has_value(), k.name != nullptr);
        if (!found)
            continue;
        EXPECT_EQ(found->properties.value(QStringLiteral("name")).toString(),
                  QLatin1String(k.name));
        UserDeviceDef device;
        ASSERT_TRUE(c->deviceDefinition(*found, device));
        EXPECT_FLOAT_EQ(device.Width, k.width);
        EXPECT_FLOAT_EQ(device.Height, k.height);
        QString reason;
        UserDeviceDef again;
        // Only addable where the configurable protocol is registered.
        EXPECT_EQ(c->addableDefinition(*found, again, &reason),
                  Protocol::GetDesc(QStringLiteral("Custom GCode")) != nullptr);
    }
}

} // namespace
