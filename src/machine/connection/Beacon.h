#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

class UserDeviceDef;

// The records of LAN discovery: how a family of network machines is found
// (profiles and their probes), what arrives (packets, devices) and what the
// engine keeps of each machine (endpoints). All are plain values; behaviour
// of a profile lives in the callables stored in it.
namespace Beacon {

// One IPv4 address of one network interface.
struct InterfaceInfo {
    int index = 0;
    QString name;
    QString humanReadableName;
    QString hardwareAddress;
    QHostAddress address;
    int prefixLength = 0;
    QHostAddress broadcast; // null when the entry has none
    bool canMulticast = false;
    bool pointToPoint = false;
};

// Where the datagrams of a probe go.
enum class ProbeMode : qint32 {
    SubnetBroadcast = 0, // the entry's broadcast address, on each of `ports`
    Broadcast = 1, // 255.255.255.255 pinned to the entry's interface
    Multicast = 2, // each of `targets`, on entries that can multicast (not loopback)
    Unicast = 3, // each of `targets`, once per send, without interface
    Peers = 4, // each address `peers` gives for the entry, on each of `ports`
};

enum class TokenMode : qint32 {
    None = 0,
    PerScan = 1, // one token shared by every datagram of a scan
    PerDatagram = 2,
};

// What a probe's payload builder is given for one datagram.
struct ProbeContext {
    QHostAddress address;
    quint16 port = 0;
    const InterfaceInfo *interface = nullptr; // null for Unicast probes
    quint16 localPort = 0;
    std::optional<quint32> token;
    int attempt = 0; // position in the probe's delays
};

// One kind of probe datagram a profile sends.
struct Probe {
    QString name;
    ProbeMode mode = ProbeMode::Multicast;
    QList<std::pair<QHostAddress, quint16>> targets;
    QList<quint16> ports;
    // Nonzero: sent from (and answered on) the shared listening socket of
    // this port; 0: the per-interface or any-address socket.
    quint16 replyPort = 0;
    int hopLimit = -1; // negative keeps the platform default
    TokenMode tokenMode = TokenMode::None;
    QList<int> delays { 0 }; // ms after the start of a scan, one send each
    int intervalMs = 0; // automatic scans; 0 or less only on rebuild and rescan
    int tokenLifetimeMs = 15000;
    std::function<bool(const InterfaceInfo &)> interfaceFilter;
    std::function<QList<QHostAddress>(const InterfaceInfo &)> peers;
    std::function<QByteArray(const ProbeContext &)> payload; // empty result: nothing sent
};

// One received datagram on its way through a profile.
struct Packet {
    QByteArray data;
    QJsonValue json { QJsonValue::Undefined };
    QHostAddress sender;
    quint16 senderPort = 0;
    QHostAddress destination; // null when the platform does not report it
    quint16 localPort = 0;
    int interfaceIndex = 0; // 0 when none was attributed
    QString interfaceName;
    // 0 the receiving socket's entry, 1 the destination address, 2 the
    // reported interface index, 3 the sender's subnet, 4 not found.
    int interfaceSource = 4;
    // The attributed entry's address and prefix, so a datagram can only name
    // an address on the network it arrived from (null / -1 when none).
    QHostAddress interfaceAddress;
    int interfacePrefixLength = -1;
    bool viaProbeSocket = false;
    quint32 token = 0;
    bool tokenValid = false;
    qint64 receivedAtMs = 0;
};

// What one recognised datagram says about a machine.
struct Device {
    QHostAddress address;
    quint16 port = 0;
    QVariantMap properties;
};

// One machine found on the network.
struct Endpoint {
    QHostAddress address;
    quint16 port = 0;
    QVariantMap properties;
    QString key; // family "|" address text
    QString profile;
    QString family;
    QList<int> interfaces;
    QStringList interfaceNames;
    qint64 firstSeenMs = 0;
    qint64 lastSeenMs = 0;
    int seenCount = 0;
    bool stale = false;
    bool ambiguous = false;
};

enum class EndpointEvent : qint32 { Found = 0, Updated = 1, Stale = 2, Lost = 3 };

enum class NetworkIssue : qint32 {
    BindFailed = 0,
    NoInterfaces = 1,
    NoTraffic = 2,
    SendFailed = 3
};

// What a profile's session handler receives.
struct PacketEvent {
    int kind = 0; // EndpointEvent values, 4 for a session timer
    const Packet *packet = nullptr; // Found and Updated only
    int timerId = -1;
};
constexpr int PacketEventTimer = 4;

// The conversation with one endpoint, handed to a session handler for the
// duration of one call.
class Session {
public:
    virtual ~Session() = default;
    virtual Endpoint currentEndpoint() const = 0;
    virtual int state() const = 0;
    virtual void setState(int state) = 0;
    virtual QVariantMap &data() = 0;
    virtual void startTimer(int timerId, int delayMs) = 0;
    virtual void stopTimer(int timerId) = 0;
    // To the endpoint's address; localPort nonzero picks that listening socket.
    virtual bool send(quint16 port, const QByteArray &bytes, quint16 localPort) = 0;
};

// One family of machines: how it is found and how a found machine becomes a
// device definition.
struct Profile {
    QString id; // the registered name, set by the engine
    QString family; // endpoint namespace
    QString displayName;
    QList<quint16> ports; // listened on
    QList<QHostAddress> groups; // joined on each of `ports`
    QList<Probe> probes;
    std::function<QJsonValue(const QByteArray &)> decode;
    QList<QMap<QString, QString>> match; // JSON path -> glob; any one map must match
    QMap<QString, QString> fields; // property name -> JSON path
    bool requireToken = false;
    std::function<bool(const Packet &, Device &)> accept;
    std::function<void(Session &, const PacketEvent &)> session;
    std::function<bool(const Endpoint &, UserDeviceDef &)> definition;
    int staleAfterMs = 12000;
    int expireAfterMs = 36000;
    int maxDatagram = 2048;
};

// Whole-text wildcard match: "*" any run, "?" one character, backslash
// makes the next character literal.
bool globMatch(const QString &text, const QString &pattern, Qt::CaseSensitivity cs);

// Dotted path into objects and arrays; undefined when it leads nowhere.
QJsonValue jsonPath(const QJsonValue &value, const QString &path);

namespace detail {
// Non-empty and ASCII digits only (no sign, no blanks).
bool isDecimalDigits(const QString &text);

// The text a rule or field sees of a JSON value: integers without a
// fraction, other numbers with 17 significant digits, strings themselves,
// containers as compact JSON, undefined as empty.
QString jsonText(const QJsonValue &value);

// Whether an address a datagram names for its sender may stand in for the
// sender: the sender itself, or a unicast, non-loopback IPv4 address inside
// the subnet of the interface the datagram arrived on. A LAN peer must not
// be able to point a device at an arbitrary host.
bool namedAddressAcceptable(const QHostAddress &named, const Packet &packet);
} // namespace detail

} // namespace Beacon

Q_DECLARE_METATYPE(Beacon::Endpoint)
Q_DECLARE_METATYPE(Beacon::EndpointEvent)
Q_DECLARE_METATYPE(Beacon::NetworkIssue)
