#include "machine/connection/BeaconXTool.h"

#include "BeaconTestKit.h"
#include "machine/connection/BeaconAes.h"
#include "machine/device/UserDeviceDef.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>

using namespace BeaconTest;

namespace {

// Test keys: the real ones are configuration, never in the tree.
const QByteArray TestRequestKey("0123456789abcdef0123456789ABCDEF");
const QByteArray TestReplyKey("fedcba9876543210FEDCBA9876543210");

// A machine of the encrypted protocol on loopback: decrypts each request
// with the request key and answers with the reply key, as told.
class FakeXTool {
public:
    FakeXTool() { m_socket.bind(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_socket.localPort(); }

    // Answers every request read so far; returns how many.
    int answer(const std::function<QJsonObject(quint32 token)> &reply)
    {
        int n = 0;
        while (m_socket.hasPendingDatagrams()) {
            const QNetworkDatagram request = m_socket.receiveDatagram();
            sizes.append(int(request.data().size()));
            const QJsonObject plain
                = QJsonDocument::fromJson(Beacon::aes::decryptCbc(request.data(), TestRequestKey))
                      .object();
            const QJsonObject data = plain.value(QStringLiteral("data")).toObject();
            keys.append(data.value(QStringLiteral("key")).toString());
            const auto token = quint32(data.value(QStringLiteral("requestId")).toDouble());
            QJsonObject response { { "type", "deviceFind" },
                                   { "method", "response" },
                                   { "data", reply(token) } };
            m_socket.writeDatagram(Beacon::aes::encryptCbc(QJsonDocument(response).toJson(),
                                                           TestReplyKey, QByteArray()),
                                   request.senderAddress(), quint16(request.senderPort()));
            ++n;
        }
        return n;
    }
    bool waitForRequest()
    {
        return OstraneTest::waitUntil([this] { return m_socket.hasPendingDatagrams(); });
    }

    QList<int> sizes;
    QStringList keys;

private:
    QUdpSocket m_socket;
};

class XToolTest : public BeaconFixture {
protected:
    void SetUp() override
    {
        BeaconFixture::SetUp();
        Beacon::xtool::XToolDeviceFind::SetKeys(TestRequestKey, TestReplyKey);
    }
    void TearDown() override
    {
        BeaconFixture::TearDown();
        Beacon::xtool::XToolDeviceFind::ResetKeys();
    }

    // The real profile, its USB probe pointed at the fake machine.
    void addFakeProfile(const QString &name, quint16 fakePort)
    {
        addProfile(name, [fakePort] {
            Beacon::Profile p = Beacon::xtool::profileV2();
            Beacon::Probe &usb = p.probes[1];
            usb.ports = { fakePort };
            usb.delays = { 0 };
            usb.peers = [](const Beacon::InterfaceInfo &) {
                return QList<QHostAddress> { QHostAddress::LocalHost };
            };
            return p;
        });
    }
};

QJsonObject xtoolReply(quint32 token, const QString &deviceIp = QString())
{
    QJsonObject data { { "requestId", double(token) },
                       { "deviceSn", "SN-1" },
                       { "deviceName", "" },
                       { "deviceCode", "GS009" },
                       { "ip", "127.0.0.1" } };
    if (!deviceIp.isEmpty())
        data.insert(QStringLiteral("deviceIp"), deviceIp);
    return data;
}

TEST_F(XToolTest, AFakeMachineAnsweringWithTheLiveTokenIsFound)
{
    FakeXTool machine;
    addFakeProfile(QStringLiteral("test.xtool"), machine.port());
    Recorder seen;
    auto *c = client({ QStringLiteral("test.xtool") }, &seen);
    runDelayed();
    ASSERT_TRUE(machine.waitForRequest());
    // A deviceIp outside the arrival subnet (127/8 here) leaves the sender.
    ASSERT_EQ(machine.answer([](quint32 t) { return xtoolReply(t, QStringLiteral("10.0.0.9")); }),
              1);
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return !seen.events.empty(); }));
    EXPECT_EQ(machine.sizes, QList<int> { 176 });
    EXPECT_EQ(machine.keys, QStringList { QString::fromLatin1(TestReplyKey) });
    const Beacon::Endpoint endpoint = seen.events.front().endpoint;
    EXPECT_EQ(endpoint.key, QStringLiteral("xtool|127.0.0.1"));
    EXPECT_EQ(endpoint.properties.value(QStringLiteral("name")).toString(),
              QStringLiteral("GS009"));
    EXPECT_EQ(endpoint.properties.value(QStringLiteral("id")).toString(), QStringLiteral("SN-1"));

    UserDeviceDef device;
    ASSERT_TRUE(c->deviceDefinition(endpoint, device));
    EXPECT_EQ(device.Name, QStringLiteral("xTool"));
    EXPECT_EQ(device.Info, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(device.MirrorY);
    EXPECT_FLOAT_EQ(device.Width, 200);
    QString reason;
    EXPECT_FALSE(c->addableDefinition(endpoint, device, &reason)); // no "xTool" protocol exists
    EXPECT_TRUE(reason.contains(QStringLiteral("xTool")));
}

TEST_F(XToolTest, WrongOrExpiredTokensAreDropped)
{
    FakeXTool machine;
    addFakeProfile(QStringLiteral("test.xtool.tokens"), machine.port());
    Recorder seen;
    client({ QStringLiteral("test.xtool.tokens") }, &seen);
    runDelayed();
    ASSERT_TRUE(machine.waitForRequest());
    machine.answer([](quint32 t) { return xtoolReply(t + 1); }); // not a token we issued
    engine()->rescan();
    runDelayed();
    ASSERT_TRUE(machine.waitForRequest());
    m_clock.Advance(16000); // past the 15 s lifetime after the token's last use
    machine.answer([](quint32 t) { return xtoolReply(t); });
    engine()->rescan();
    runDelayed();
    ASSERT_TRUE(machine.waitForRequest());
    machine.answer([](quint32 t) { return xtoolReply(t); });
    // The answers arrive in order; only the last one is taken.
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return !seen.events.empty(); }));
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.events.size(), 1u);
    EXPECT_EQ(seen.events.front().endpoint.seenCount, 1);
}

TEST_F(XToolTest, WithoutKeysNothingIsSent)
{
    Beacon::xtool::XToolDeviceFind::SetKeys(QByteArray(), QByteArray());
    EXPECT_FALSE(Beacon::xtool::XToolDeviceFind::HasKeys());
    EXPECT_TRUE(Beacon::xtool::XToolDeviceFind::BuildRequest(5).isEmpty());
    EXPECT_TRUE(Beacon::xtool::XToolDeviceFind::DecodeReply(QByteArray(48, 'x')).isUndefined());
}

TEST_F(XToolTest, EveryRequestIs176BytesAndOnlyResponsesDecode)
{
    for (quint32 token : { 1u, 12345u, 4294967295u }) {
        SCOPED_TRACE(token);
        const QByteArray request = Beacon::xtool::XToolDeviceFind::BuildRequest(token);
        EXPECT_EQ(request.size(), 176);
        const QByteArray plain = Beacon::aes::decryptCbc(request, TestRequestKey);
        EXPECT_TRUE(plain.startsWith(
            R"({"type":"deviceFind","method":"request","data":{"version":"1.0",)"));
        EXPECT_TRUE(plain.endsWith(QByteArray(",\"key\":\"") + TestReplyKey + "\"}}"));
    }
    auto encrypt = [](const QByteArray &json) {
        return Beacon::aes::encryptCbc(json, TestReplyKey, QByteArray());
    };
    using Beacon::xtool::XToolDeviceFind;
    EXPECT_EQ(XToolDeviceFind::DecodeReply(
                  encrypt(R"({"type":"deviceFind","method":"response","data":{"requestId":7}})"))
                  .toObject()
                  .value(QStringLiteral("requestId")),
              QJsonValue(7));
    EXPECT_TRUE(XToolDeviceFind::DecodeReply(
                    encrypt(R"({"type":"deviceFind","method":"request","data":{"a":1}})"))
                    .isUndefined());
    EXPECT_TRUE(XToolDeviceFind::DecodeReply(
                    encrypt(R"({"type":"deviceFind","method":"response","data":{}})"))
                    .isUndefined());
    EXPECT_TRUE(
        XToolDeviceFind::DecodeReply(encrypt(R"({"type":1,"method":"response","data":{"a":1}})"))
            .isUndefined());
    EXPECT_TRUE(XToolDeviceFind::DecodeReply(encrypt("not json")).isUndefined());
}

TEST(XToolTablesTest, UsbPeersModelsAndWorkAreas)
{
    auto entry = [](const char *address) {
        Beacon::InterfaceInfo e;
        e.address = QHostAddress(QLatin1String(address));
        return e;
    };
    using Beacon::xtool::usbPeers;
    const QHostAddress p3(QStringLiteral("172.25.3.1"));
    const QHostAddress p4(QStringLiteral("172.25.4.1"));
    EXPECT_EQ(usbPeers(entry("172.25.3.17")), (QList<QHostAddress> { p3, p4 }));
    EXPECT_EQ(usbPeers(entry("172.25.4.200")), (QList<QHostAddress> { p4, p3 }));
    EXPECT_TRUE(usbPeers(entry("192.168.1.5")).isEmpty());
    EXPECT_TRUE(usbPeers(entry("172.25.5.1")).isEmpty());

    EXPECT_EQ(Beacon::xtool::deviceCodeFromName(QStringLiteral("xtool-p2_1A2B")),
              QStringLiteral("MP2"));
    EXPECT_EQ(Beacon::xtool::deviceCodeFromName(QStringLiteral("xtool-p2")), QStringLiteral("MP2"));
    EXPECT_TRUE(Beacon::xtool::deviceCodeFromName(QStringLiteral("xtool-s1_9")).isEmpty());

    struct Case {
        const char *model;
        const char *name;
        float width; // 0: the definition keeps its own
        float height;
        bool z;
    };
    const Case cases[] = {
        { "MP2-CLASS1", "", 600, 305, true },    { "ZY013", "", 600, 305, true },
        { "MDP2", "", 410.2f, 387.5f, false },   { "mp2", "", 0, 0, false },
        { "", "xtool-p2_1A2B", 600, 305, true }, { "", "unknown", 0, 0, false },
    };
    int ran = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.model) + "/" + k.name);
        Beacon::Endpoint endpoint;
        endpoint.address = QHostAddress(QStringLiteral("10.0.0.9"));
        endpoint.properties.insert(QStringLiteral("model"), QLatin1String(k.model));
        endpoint.properties.insert(QStringLiteral("name"), QLatin1String(k.name));
        UserDeviceDef device;
        const float width = device.Width;
        const float height = device.Height;
        ASSERT_TRUE(Beacon::xtool::deviceDefinition(endpoint, device));
        EXPECT_FLOAT_EQ(device.Width, k.width > 0 ? k.width : width);
        EXPECT_FLOAT_EQ(device.Height, k.height > 0 ? k.height : height);
        EXPECT_GE(device.Width, 0); // never -1 x -1
        bool enableZ = false;
        EXPECT_EQ(device.Get(QLatin1StringView("EnableZ"), enableZ), k.z);
        if (k.z) {
            float support = 0;
            bool relativeOnly = true;
            EXPECT_TRUE(device.Get(QLatin1StringView("SupportHeight"), support));
            EXPECT_TRUE(device.Get(QLatin1StringView("RelativeZOnly"), relativeOnly));
            EXPECT_FLOAT_EQ(support, 17);
            EXPECT_FALSE(relativeOnly);
        }
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
    EXPECT_EQ(Beacon::xtool::workArea(QStringLiteral("nope")), std::make_pair(-1.0, -1.0));
}

} // namespace
