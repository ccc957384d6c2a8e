#pragma once

#include "Beacon.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

class UserDeviceDef;

// xTool machines: the plain JSON "hello" of the first discovery protocol and
// the AES-encrypted "deviceFind" of the second.
namespace Beacon::xtool {

Profile profileV1();
Profile profileV2();

bool deviceDefinition(const Endpoint &endpoint, UserDeviceDef &device);
// The USB network link's peers for an entry in 172.25.3.0/24 or
// 172.25.4.0/24 (own subnet first); none elsewhere.
QList<QHostAddress> usbPeers(const InterfaceInfo &entry);
// "XTOOL-P2..." names to model codes; empty when unknown.
QString deviceCodeFromName(const QString &name);
// Work area (mm) of a model code, ignoring a "-CLASS..." suffix; (-1, -1)
// when unknown.
std::pair<double, double> workArea(const QString &code);

// The two AES keys of the encrypted discovery protocol. The machines fix
// them, but they are not ours to ship: they come from configuration
// ("DiscoveryKeys.json" in the settings folder, or SetKeys). Without both,
// "deviceFind" sends nothing. This encryption authenticates nobody.
class XToolDeviceFind {
public:
    static QByteArray RequestKey();
    static QByteArray ReplyKey();
    // Keys of exactly 32 bytes; anything else clears them.
    static void SetKeys(const QByteArray &requestKey, const QByteArray &replyKey);
    // Forget set keys, so the next use reads the configuration again.
    static void ResetKeys();
    static bool HasKeys();

    // The encrypted request for a token; empty without keys.
    static QByteArray BuildRequest(quint32 token);
    // The "data" object of a deviceFind response; undefined otherwise.
    static QJsonValue DecodeReply(const QByteArray &datagram);
};

} // namespace Beacon::xtool
