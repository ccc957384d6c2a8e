#include "BeaconXTool.h"

#include "BeaconAes.h"
#include "core/Core_Clock.h"
#include "core/Globs.h"
#include "machine/device/UserDeviceDef.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

#include <optional>

namespace Beacon::xtool {

namespace {

constexpr quint16 XToolHelloPort = 20000;
constexpr qsizetype XToolKeyBytes = 32;
const char XToolKeysFile[] = "/DiscoveryKeys.json";

struct XToolKeyStore {
    QMutex mutex;
    std::optional<std::pair<QByteArray, QByteArray>> keys; // request, reply
    bool loaded = false;
    bool missingReported = false;
};

XToolKeyStore &xtoolKeyStore()
{
    static XToolKeyStore s_store;
    return s_store;
}

// Reads {"xtool.v2": {"RequestKey": "...", "ReplyKey": "..."}} once.
void xtoolLoadKeysLocked(XToolKeyStore &store)
{
    if (store.loaded)
        return;
    store.loaded = true;
    QFile file(Globs::GetSettingsFolder() + QLatin1StringView(XToolKeysFile));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject section = QJsonDocument::fromJson(file.read(64 * 1024))
                                    .object()
                                    .value(QStringLiteral("xtool.v2"))
                                    .toObject();
    const QByteArray request = section.value(QStringLiteral("RequestKey")).toString().toLatin1();
    const QByteArray reply = section.value(QStringLiteral("ReplyKey")).toString().toLatin1();
    if (request.size() == XToolKeyBytes && reply.size() == XToolKeyBytes)
        store.keys = std::make_pair(request, reply);
}

std::optional<std::pair<QByteArray, QByteArray>> xtoolKeys()
{
    XToolKeyStore &store = xtoolKeyStore();
    QMutexLocker lock(&store.mutex);
    xtoolLoadKeysLocked(store);
    if (!store.keys && !store.missingReported) {
        store.missingReported = true;
        qWarning().noquote() << "[Beacon] xtool.v2: no discovery keys configured; "
                                "encrypted discovery sends nothing";
    }
    return store.keys;
}

QString xtoolText(const QVariantMap &properties, const char *key)
{
    return properties.value(QLatin1StringView(key)).toString();
}

// The "hello" of the first protocol; needs the entry's own address.
QByteArray xtoolHello(const ProbeContext &context)
{
    if (!context.interface)
        return QByteArray();
    QJsonObject hello;
    hello.insert(QStringLiteral("ip"), context.interface->address.toString());
    hello.insert(QStringLiteral("port"), XToolHelloPort);
    hello.insert(QStringLiteral("requestId"), double(Core_Clock::EpochMs()));
    return QJsonDocument(hello).toJson(QJsonDocument::Compact);
}

QByteArray xtoolDeviceFind(const ProbeContext &context)
{
    if (!context.token)
        return QByteArray();
    return XToolDeviceFind::BuildRequest(*context.token);
}

bool xtoolAccept(const Packet &packet, Device &device)
{
    const QJsonObject answer = packet.json.toObject();
    if (!answer.contains(QStringLiteral("deviceIp"))) {
        const QHostAddress named(detail::jsonText(answer.value(QStringLiteral("ip"))));
        if (named.isNull())
            return false;
        // Only an address on the network the answer came from may replace the sender.
        if (detail::namedAddressAcceptable(named, packet))
            device.address = named;
    }
    if (xtoolText(device.properties, "name").isEmpty())
        device.properties.insert(QStringLiteral("name"),
                                 detail::jsonText(answer.value(QStringLiteral("deviceCode"))));
    return true;
}

} // namespace

QByteArray XToolDeviceFind::RequestKey()
{
    const auto keys = xtoolKeys();
    return keys ? keys->first : QByteArray();
}

QByteArray XToolDeviceFind::ReplyKey()
{
    const auto keys = xtoolKeys();
    return keys ? keys->second : QByteArray();
}

void XToolDeviceFind::SetKeys(const QByteArray &requestKey, const QByteArray &replyKey)
{
    XToolKeyStore &store = xtoolKeyStore();
    QMutexLocker lock(&store.mutex);
    store.loaded = true;
    store.missingReported = false;
    if (requestKey.size() == XToolKeyBytes && replyKey.size() == XToolKeyBytes)
        store.keys = std::make_pair(requestKey, replyKey);
    else
        store.keys.reset();
}

void XToolDeviceFind::ResetKeys()
{
    XToolKeyStore &store = xtoolKeyStore();
    QMutexLocker lock(&store.mutex);
    store.keys.reset();
    store.loaded = false;
    store.missingReported = false;
}

bool XToolDeviceFind::HasKeys() { return xtoolKeys().has_value(); }

QByteArray XToolDeviceFind::BuildRequest(quint32 token)
{
    const auto keys = xtoolKeys();
    if (!keys)
        return QByteArray();
    QByteArray plain("{\"type\":\"deviceFind\",\"method\":\"request\",\"data\":{\"version\":"
                     "\"1.0\",\"clientType\":\"atomnClient\",\"requestId\":");
    plain += QByteArray::number(token);
    plain += ",\"key\":\"";
    plain += keys->second;
    plain += "\"}}";
    return aes::encryptCbc(plain, keys->first, QByteArray());
}

QJsonValue XToolDeviceFind::DecodeReply(const QByteArray &datagram)
{
    const auto keys = xtoolKeys();
    if (!keys)
        return QJsonValue(QJsonValue::Undefined);
    const QByteArray plain = aes::decryptCbc(datagram, keys->second);
    const QJsonObject top = QJsonDocument::fromJson(plain).object();
    QJsonObject data;
    if (top.value(QStringLiteral("type")) == QJsonValue(QStringLiteral("deviceFind"))
        && top.value(QStringLiteral("method")) == QJsonValue(QStringLiteral("response")))
        data = top.value(QStringLiteral("data")).toObject();
    if (data.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    return data;
}

QList<QHostAddress> usbPeers(const InterfaceInfo &entry)
{
    bool isV4 = false;
    const quint32 network = entry.address.toIPv4Address(&isV4) & 0xFFFFFF00u;
    const QHostAddress first(QStringLiteral("172.25.3.1"));
    const QHostAddress second(QStringLiteral("172.25.4.1"));
    if (!isV4)
        return {};
    if (network == QHostAddress(QStringLiteral("172.25.3.0")).toIPv4Address())
        return { first, second };
    if (network == QHostAddress(QStringLiteral("172.25.4.0")).toIPv4Address())
        return { second, first };
    return {};
}

QString deviceCodeFromName(const QString &name)
{
    static const QHash<QString, QString> s_codes {
        { QStringLiteral("XTOOL-P2"), QStringLiteral("MP2") },
    };
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    const QString prefix = (underscore < 0 ? name : name.left(underscore)).toUpper();
    return s_codes.value(prefix);
}

std::pair<double, double> workArea(const QString &code)
{
    static const QHash<QString, std::pair<double, double>> s_areas {
        { QStringLiteral("MD1"), { 424, 400 } },      { QStringLiteral("MDP"), { 424, 400 } },
        { QStringLiteral("MDP2"), { 410.2, 387.5 } }, { QStringLiteral("MF1"), { 115, 115 } },
        { QStringLiteral("GS005"), { 115, 115 } },    { QStringLiteral("GS002"), { 220, 220 } },
        { QStringLiteral("GS003"), { 220, 220 } },    { QStringLiteral("GS006"), { 115, 115 } },
        { QStringLiteral("GS004"), { 220, 220 } },    { QStringLiteral("GS007"), { 220, 220 } },
        { QStringLiteral("GS009"), { 200, 200 } },    { QStringLiteral("MP2"), { 600, 305 } },
        { QStringLiteral("ZY013"), { 600, 305 } },    { QStringLiteral("ZY015"), { 915, 458 } },
        { QStringLiteral("MD2"), { 498, 330 } },
    };
    const qsizetype cls = code.indexOf(QLatin1StringView("-CLASS"));
    const QString base = cls < 0 ? code : code.left(cls);
    return s_areas.value(base, { -1, -1 });
}

bool deviceDefinition(const Endpoint &endpoint, UserDeviceDef &device)
{
    device.Name = QStringLiteral("xTool");
    device.ProfilePath = device.Name;
    device.SplitProfilePath();
    device.Type = ConnectionTypes::TCP;
    device.Info = endpoint.address.toString();
    device.DisplayName = xtoolText(endpoint.properties, "name");
    device.MirrorY = true;
    device.HomeOnStartup = false;
    QString model = xtoolText(endpoint.properties, "model");
    if (model.isEmpty())
        model = deviceCodeFromName(device.DisplayName);
    const auto [width, height] = workArea(model);
    // An unknown model keeps the definition's work area rather than -1 x -1.
    if (width > 0 && height > 0) {
        device.Width = float(width);
        device.Height = float(height);
    }
    const qsizetype cls = model.indexOf(QLatin1StringView("-CLASS"));
    const QString base = cls < 0 ? model : model.left(cls);
    if (base == QLatin1StringView("MP2") || base == QLatin1StringView("ZY013")) {
        device.Set(QLatin1StringView("EnableZ"), true);
        device.Set(QLatin1StringView("RelativeZOnly"), false);
        device.Set(QLatin1StringView("SupportHeight"), 17.0f);
    }
    return true;
}

Profile profileV1()
{
    Profile p;
    p.family = QStringLiteral("xtool");
    p.displayName = QStringLiteral("xTool (V1)");
    Probe hello;
    hello.name = QStringLiteral("hello");
    hello.mode = ProbeMode::Multicast;
    hello.targets = { { QHostAddress(QStringLiteral("224.0.1.77")), XToolHelloPort } };
    hello.replyPort = XToolHelloPort;
    hello.intervalMs = 3000;
    hello.payload = &xtoolHello;
    p.probes = { hello };
    p.match = { {
        { QStringLiteral("ip"), QStringLiteral("*") },
        { QStringLiteral("name"), QStringLiteral("*") },
        { QStringLiteral("version"), QStringLiteral("*") },
    } };
    p.fields = {
        { QStringLiteral("address"), QStringLiteral("ip") },
        { QStringLiteral("id"), QStringLiteral("sncode") },
        { QStringLiteral("name"), QStringLiteral("name") },
        { QStringLiteral("firmware"), QStringLiteral("version") },
    };
    p.definition = &deviceDefinition;
    return p;
}

Profile profileV2()
{
    Profile p;
    p.family = QStringLiteral("xtool");
    p.displayName = QStringLiteral("xTool");
    Probe find;
    find.name = QStringLiteral("deviceFind");
    find.mode = ProbeMode::Multicast;
    find.targets = { { QHostAddress(QStringLiteral("239.0.1.251")), 25353 },
                     { QHostAddress(QStringLiteral("239.0.1.252")), 25354 } };
    find.hopLimit = 4;
    find.tokenMode = TokenMode::PerScan;
    find.delays = { 0, 150, 375 };
    find.intervalMs = 5000;
    find.payload = &xtoolDeviceFind;
    Probe usb = find;
    usb.name = QStringLiteral("deviceFind USB");
    usb.mode = ProbeMode::Peers;
    usb.targets.clear();
    usb.ports = { 25353, 25354 };
    usb.hopLimit = -1;
    usb.peers = &usbPeers;
    p.probes = { find, usb };
    p.decode = &XToolDeviceFind::DecodeReply;
    p.match = { { { QStringLiteral("requestId"), QStringLiteral("*") } } };
    p.fields = {
        { QStringLiteral("token"), QStringLiteral("requestId") },
        { QStringLiteral("address"), QStringLiteral("deviceIp") },
        { QStringLiteral("id"), QStringLiteral("deviceSn") },
        { QStringLiteral("name"), QStringLiteral("deviceName") },
        { QStringLiteral("model"), QStringLiteral("deviceCode") },
        { QStringLiteral("firmware"), QStringLiteral("firmwareVersion") },
        { QStringLiteral("deviceId"), QStringLiteral("deviceId") },
        { QStringLiteral("netType"), QStringLiteral("netType") },
    };
    p.requireToken = true;
    p.accept = &xtoolAccept;
    p.definition = &deviceDefinition;
    p.staleAfterMs = 15000;
    p.expireAfterMs = 45000;
    return p;
}

} // namespace Beacon::xtool
