#include "NetworkBeaconEngine.h"

#include "BeaconRegistry.h"
#include "core/Core_Clock.h"
#include "core/Logging.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QTimer>
#include <QUdpSocket>

#include <map>

namespace Beacon {

namespace detail {

namespace {
InterfaceSource &interfaceSourceSlot()
{
    static InterfaceSource s_source;
    return s_source;
}
DelayScheduler &delaySchedulerSlot()
{
    static DelayScheduler s_scheduler;
    return s_scheduler;
}
} // namespace

void setInterfaceSource(InterfaceSource source) { interfaceSourceSlot() = std::move(source); }
void setDelayScheduler(DelayScheduler scheduler) { delaySchedulerSlot() = std::move(scheduler); }

} // namespace detail

namespace {

constexpr int BeaconTickMs = 1000;
constexpr qint64 BeaconSilenceMs = 60000;

std::weak_ptr<NetworkBeacon::Engine> &liveEngine()
{
    static std::weak_ptr<NetworkBeacon::Engine> s_engine;
    return s_engine;
}

bool beaconIsMulticast(const QHostAddress &address)
{
    return address.protocol() == QAbstractSocket::IPv4Protocol && address.isMulticast();
}

// A token as the answer carries it: a number's integer part or a decimal
// text, within 32 bits unsigned.
std::optional<quint32> beaconTokenOf(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = std::trunc(value.toDouble());
        if (number >= 0 && number <= 4294967295.0)
            return quint32(number);
        return std::nullopt;
    }
    if (value.isString()) {
        const QString text = value.toString();
        if (!detail::isDecimalDigits(text))
            return std::nullopt;
        bool ok = false;
        const quint32 token = text.toUInt(&ok, 10);
        if (ok)
            return token;
    }
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------------------
// Session

class NetworkBeacon::Engine::SessionImpl : public Session {
public:
    SessionImpl(Engine *engine, const QString &key)
        : m_engine(engine)
        , m_key(key)
    {
    }

    Endpoint currentEndpoint() const override
    {
        const auto it = m_engine->m_endpoints.constFind(m_key);
        return it == m_engine->m_endpoints.constEnd() ? Endpoint() : Endpoint(it.value());
    }
    int state() const override
    {
        const auto it = m_engine->m_endpoints.constFind(m_key);
        return it == m_engine->m_endpoints.constEnd() ? 0 : it->sessionState;
    }
    void setState(int state) override
    {
        if (auto *record = recordOrNull())
            record->sessionState = state;
    }
    QVariantMap &data() override
    {
        if (auto *record = recordOrNull())
            return record->sessionData;
        // The endpoint went away during the call: hand out scratch storage.
        return m_scratch;
    }
    void startTimer(int timerId, int delayMs) override
    {
        stopTimer(timerId);
        EndpointRecord *record = recordOrNull();
        if (!record)
            return;
        auto *timer = new QTimer(m_engine);
        timer->setSingleShot(true);
        timer->setInterval(delayMs);
        record->sessionTimers.insert(timerId, timer);
        Engine *engine = m_engine;
        const QString key = m_key;
        QObject::connect(timer, &QTimer::timeout, engine, [engine, key, timerId, timer] {
            timer->deleteLater();
            auto it = engine->m_endpoints.find(key);
            if (it == engine->m_endpoints.end() || it->sessionTimers.value(timerId) != timer)
                return;
            it->sessionTimers.remove(timerId);
            engine->deliver(key, PacketEvent { PacketEventTimer, nullptr, timerId });
        });
        timer->start();
    }
    void stopTimer(int timerId) override
    {
        EndpointRecord *record = recordOrNull();
        if (!record)
            return;
        if (QTimer *timer = record->sessionTimers.take(timerId)) {
            timer->stop();
            timer->deleteLater();
        }
    }
    bool send(quint16 port, const QByteArray &bytes, quint16 localPort) override
    {
        const EndpointRecord *record = recordOrNull();
        if (!record)
            return false;
        QUdpSocket *socket = nullptr;
        if (localPort != 0) {
            socket = m_engine->listenSocket(localPort);
        } else {
            for (const InterfaceInfo &entry : std::as_const(m_engine->m_interfaces)) {
                if (entry.index == record->lastInterface) {
                    socket = m_engine->probeSocket(entry);
                    break;
                }
            }
            if (!socket)
                socket = m_engine->anySocket();
        }
        if (!socket)
            return false;
        m_engine->logDatagram("O", record->address, port, bytes);
        return socket->writeDatagram(bytes, record->address, port) == bytes.size();
    }

private:
    EndpointRecord *recordOrNull()
    {
        auto it = m_engine->m_endpoints.find(m_key);
        return it == m_engine->m_endpoints.end() ? nullptr : &it.value();
    }

    Engine *m_engine;
    QString m_key;
    QVariantMap m_scratch;
};

// ---------------------------------------------------------------------------
// Life and clients

NetworkBeacon::Engine::Engine()
    : m_tickTimer(new QTimer(this))
{
    m_tickTimer->setInterval(BeaconTickMs);
    QObject::connect(m_tickTimer, &QTimer::timeout, this, [this] { tick(); });
}

NetworkBeacon::Engine::~Engine() = default;

std::shared_ptr<NetworkBeacon::Engine> NetworkBeacon::Engine::acquire()
{
    if (auto engine = liveEngine().lock())
        return engine;
    std::shared_ptr<Engine> engine(new Engine, [](Engine *e) {
        e->shutdown();
        e->deleteLater();
    });
    liveEngine() = engine;
    return engine;
}

void NetworkBeacon::Engine::attach(NetworkBeacon *client)
{
    HandleInfo handle;
    handle.client = client;
    QStringList patterns = client->patterns();
    if (patterns.isEmpty())
        patterns.append(QStringLiteral("*"));
    bool grew = false;
    const QStringList names = registeredProfiles();
    for (const QString &name : names) {
        const bool wanted = std::any_of(patterns.cbegin(), patterns.cend(), [&](const QString &p) {
            return globMatch(name, p, Qt::CaseInsensitive);
        });
        if (!wanted)
            continue;
        auto it = m_profiles.find(name);
        if (it == m_profiles.end()) {
            std::optional<Profile> created = detail::createProfile(name);
            if (!created)
                continue;
            it = m_profiles.insert(name, *created);
            grew = true;
        }
        handle.profileIds.append(name);
        handle.families.insert(it->family);
    }
    m_handles.append(handle);
    if (grew || m_sockets.isEmpty())
        rebuild();
    const QList<EndpointRecord> records = m_endpoints.values();
    for (const EndpointRecord &record : records) {
        if (!handle.families.contains(record.family) || !client)
            continue;
        const Endpoint copy = record;
        emit client->endpointEvent(copy, EndpointEvent::Found);
    }
}

void NetworkBeacon::Engine::detach(NetworkBeacon *client)
{
    m_handles.removeIf(
        [client](const HandleInfo &h) { return h.client.isNull() || h.client == client; });
    if (m_reconcilePending)
        return;
    m_reconcilePending = true;
    QTimer::singleShot(0, this, [this] { reconcile(); });
}

void NetworkBeacon::Engine::reconcile()
{
    m_reconcilePending = false;
    QSet<QString> wantedIds;
    QSet<QString> wantedFamilies;
    for (const HandleInfo &handle : std::as_const(m_handles)) {
        if (handle.client.isNull())
            continue;
        for (const QString &id : handle.profileIds)
            wantedIds.insert(id);
        wantedFamilies.unite(handle.families);
    }
    bool dropped = false;
    for (auto it = m_profiles.begin(); it != m_profiles.end();) {
        if (wantedIds.contains(it.key())) {
            ++it;
            continue;
        }
        m_tokens.remove(it.key());
        it = m_profiles.erase(it);
        dropped = true;
    }
    const QStringList keys = m_endpoints.keys();
    for (const QString &key : keys) {
        if (!wantedFamilies.contains(m_endpoints.value(key).family))
            removeEndpoint(key);
    }
    if (m_profiles.isEmpty())
        shutdown();
    else if (dropped)
        rebuild();
}

NetworkBeacon::Engine::HandleInfo *NetworkBeacon::Engine::handleInfo(const NetworkBeacon *client)
{
    for (HandleInfo &handle : m_handles) {
        if (handle.client.data() == client)
            return &handle;
    }
    return nullptr;
}

const NetworkBeacon::Engine::HandleInfo *
NetworkBeacon::Engine::handleInfo(const NetworkBeacon *client) const
{
    for (const HandleInfo &handle : m_handles) {
        if (handle.client.data() == client)
            return &handle;
    }
    return nullptr;
}

bool NetworkBeacon::Engine::interested(const HandleInfo &handle, const Endpoint &endpoint)
{
    return handle.families.contains(endpoint.family);
}

QList<Endpoint> NetworkBeacon::Engine::endpoints(const NetworkBeacon *client) const
{
    QList<Endpoint> result;
    const HandleInfo *handle = client ? handleInfo(client) : nullptr;
    if (!handle)
        return result;
    for (const EndpointRecord &record : m_endpoints) {
        if (handle->families.contains(record.family))
            result.append(record);
    }
    return result;
}

std::optional<Endpoint> NetworkBeacon::Engine::endpoint(const NetworkBeacon *client,
                                                        const QString &key) const
{
    const HandleInfo *handle = client ? handleInfo(client) : nullptr;
    if (!handle)
        return std::nullopt;
    const auto it = m_endpoints.constFind(key);
    if (it == m_endpoints.constEnd() || !handle->families.contains(it->family))
        return std::nullopt;
    return Endpoint(it.value());
}

bool NetworkBeacon::Engine::deviceDefinition(const Endpoint &endpoint, UserDeviceDef &device) const
{
    const auto it = m_profiles.constFind(endpoint.profile);
    if (it == m_profiles.constEnd() || !it->definition)
        return false;
    const auto definition = it->definition;
    return definition(endpoint, device);
}

bool NetworkBeacon::Engine::hasLiveToken(const QString &profileId, quint32 token) const
{
    const auto it = m_tokens.constFind(profileId);
    if (it == m_tokens.constEnd())
        return false;
    const auto t = it->constFind(token);
    return t != it->constEnd() && t.value() >= Core_Clock::MonotonicMs();
}

// ---------------------------------------------------------------------------
// Interfaces, sockets and probes

QList<InterfaceInfo> NetworkBeacon::Engine::enumerateInterfaces()
{
    if (const auto &source = detail::interfaceSourceSlot())
        return source();
    QList<InterfaceInfo> entries;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : all) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp)
            || !flags.testFlag(QNetworkInterface::IsRunning))
            continue;
        const QList<QNetworkAddressEntry> addresses = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : addresses) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            InterfaceInfo info;
            info.index = iface.index();
            info.name = iface.name();
            info.humanReadableName = iface.humanReadableName();
            info.hardwareAddress = iface.hardwareAddress();
            info.address = entry.ip();
            info.prefixLength = entry.prefixLength();
            info.broadcast = entry.broadcast();
            info.canMulticast = flags.testFlag(QNetworkInterface::CanMulticast);
            info.pointToPoint = flags.testFlag(QNetworkInterface::IsPointToPoint);
            entries.append(info);
        }
    }
    return entries;
}

QString NetworkBeacon::Engine::interfaceSignature(const QList<InterfaceInfo> &entries)
{
    QStringList parts;
    for (const InterfaceInfo &entry : entries)
        parts.append(QStringLiteral("%1/%2/%3")
                         .arg(entry.index)
                         .arg(entry.address.toString())
                         .arg(entry.prefixLength));
    return parts.join(QLatin1Char(';'));
}

void NetworkBeacon::Engine::closeSockets()
{
    for (const SocketInfo &info : std::as_const(m_sockets)) {
        info.socket->disconnect(this);
        info.socket->close();
        info.socket->deleteLater();
    }
    m_sockets.clear();
    qDeleteAll(m_probeTimers);
    m_probeTimers.clear();
}

QUdpSocket *NetworkBeacon::Engine::addSocket(SocketKind kind, const QHostAddress &address,
                                             quint16 port, int interfacePosition)
{
    auto *socket = new QUdpSocket(this);
    socket->setProxy(QNetworkProxy::NoProxy);
    const auto mode = kind == SocketKind::Listen
        ? (QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)
        : QAbstractSocket::DefaultForPlatform;
    if (!socket->bind(address, port, mode)) {
        if (DoLogging)
            qDebug().noquote() << "[Beacon] bind failed" << address.toString() << port
                               << socket->errorString();
        delete socket;
        return nullptr;
    }
    const SocketInfo info { socket, kind, interfacePosition };
    m_sockets.append(info);
    QObject::connect(socket, &QUdpSocket::readyRead, this, [this, info] { readPending(info); });
    return socket;
}

QUdpSocket *NetworkBeacon::Engine::listenSocket(quint16 port) const
{
    for (const SocketInfo &info : m_sockets) {
        if (info.kind == SocketKind::Listen && info.socket->localPort() == port)
            return info.socket;
    }
    return nullptr;
}

QUdpSocket *NetworkBeacon::Engine::probeSocket(const InterfaceInfo &entry) const
{
    for (const SocketInfo &info : m_sockets) {
        if (info.kind == SocketKind::Probe && info.interfacePosition >= 0
            && info.interfacePosition < m_interfaces.size()
            && m_interfaces.at(info.interfacePosition).address == entry.address)
            return info.socket;
    }
    return nullptr;
}

QUdpSocket *NetworkBeacon::Engine::anySocket() const
{
    for (const SocketInfo &info : m_sockets) {
        if (info.kind == SocketKind::Any)
            return info.socket;
    }
    return nullptr;
}

void NetworkBeacon::Engine::rebuild()
{
    closeSockets();
    ++m_generation;
    m_reportedSendFailures.clear();

    m_interfaces = enumerateInterfaces();
    m_interfaceSignature = interfaceSignature(m_interfaces);
    m_ownAddresses.clear();
    for (const InterfaceInfo &entry : std::as_const(m_interfaces))
        m_ownAddresses.insert(entry.address.toString());
    const bool onlyLoopback
        = std::all_of(m_interfaces.cbegin(), m_interfaces.cend(),
                      [](const InterfaceInfo &e) { return e.address.isLoopback(); });
    if (onlyLoopback)
        emitIssue(QString(), NetworkIssue::NoInterfaces, QString());

    std::map<quint16, QStringList> portUsers;
    for (const Profile &profile : std::as_const(m_profiles)) {
        for (quint16 port : profile.ports)
            portUsers[port].append(profile.id);
        for (const Probe &probe : profile.probes) {
            if (probe.replyPort != 0)
                portUsers[probe.replyPort].append(profile.id);
        }
    }
    for (const auto &[port, ids] : portUsers) {
        QUdpSocket *socket
            = addSocket(SocketKind::Listen, QHostAddress(QHostAddress::AnyIPv4), port, -1);
        if (!socket) {
            for (const QString &id : ids)
                emitIssue(id, NetworkIssue::BindFailed, QString::number(port));
            continue;
        }
        QSet<int> handledIndexes;
        for (const InterfaceInfo &entry : std::as_const(m_interfaces)) {
            if (!entry.canMulticast || handledIndexes.contains(entry.index))
                continue;
            handledIndexes.insert(entry.index);
            const QNetworkInterface iface = QNetworkInterface::interfaceFromIndex(entry.index);
            for (const QString &id : ids) {
                const Profile &profile = m_profiles[id];
                if (!profile.ports.contains(port))
                    continue;
                for (const QHostAddress &group : profile.groups)
                    socket->joinMulticastGroup(group, iface); // a failed join is harmless
            }
        }
    }

    m_probeSocketFailed = false;
    for (int i = 0; i < m_interfaces.size(); ++i) {
        const InterfaceInfo &entry = m_interfaces.at(i);
        QUdpSocket *socket = addSocket(SocketKind::Probe, entry.address, 0, i);
        if (!socket) {
            m_probeSocketFailed = true;
            continue;
        }
        if (entry.canMulticast)
            socket->setMulticastInterface(QNetworkInterface::interfaceFromIndex(entry.index));
    }
    addSocket(SocketKind::Any, QHostAddress(QHostAddress::AnyIPv4), 0, -1);

    m_ownPorts.clear();
    for (const SocketInfo &info : std::as_const(m_sockets))
        m_ownPorts.insert(info.socket->localPort());

    const qint64 now = Core_Clock::MonotonicMs();
    m_lastRebuildMs = now;
    m_lastReceiveMs = now;
    m_silenceReported = false;
    m_tickTimer->start();
    startProbes();
}

void NetworkBeacon::Engine::startProbes()
{
    for (const Profile &profile : std::as_const(m_profiles)) {
        for (int i = 0; i < profile.probes.size(); ++i) {
            scan(profile.id, i);
            const int interval = profile.probes.at(i).intervalMs;
            if (interval <= 0)
                continue;
            auto *timer = new QTimer(this);
            timer->setInterval(interval);
            const QString id = profile.id;
            QObject::connect(timer, &QTimer::timeout, this, [this, id, i] {
                if (m_profiles.contains(id) && i < m_profiles.value(id).probes.size())
                    scan(id, i);
            });
            timer->start();
            m_probeTimers.append(timer);
        }
    }
}

void NetworkBeacon::Engine::rescan()
{
    const QStringList ids = m_profiles.keys();
    for (const QString &id : ids) {
        const int count = m_profiles.value(id).probes.size();
        for (int i = 0; i < count; ++i)
            scan(id, i);
    }
}

void NetworkBeacon::Engine::scan(const QString &profileId, int probePosition)
{
    const auto it = m_profiles.constFind(profileId);
    if (it == m_profiles.constEnd() || probePosition < 0 || probePosition >= it->probes.size())
        return;
    const Probe &probe = it->probes.at(probePosition);
    std::optional<quint32> token;
    if (probe.tokenMode == TokenMode::PerScan)
        token = newToken(profileId, probe.tokenLifetimeMs);
    const int generation = m_generation;
    QPointer<Engine> self(this);
    for (int k = 0; k < probe.delays.size(); ++k) {
        auto work = [self, generation, profileId, probePosition, token, k] {
            if (!self || self->m_generation != generation || !self->m_profiles.contains(profileId))
                return;
            self->sendProbe(profileId, probePosition, token, k);
        };
        const int delay = std::max(0, probe.delays.at(k));
        if (const auto &scheduler = detail::delaySchedulerSlot())
            scheduler(delay, work);
        else
            QTimer::singleShot(delay, this, work);
    }
}

quint32 NetworkBeacon::Engine::newToken(const QString &profileId, int lifetimeMs)
{
    // Tokens are what ties an answer to our own probe: they come from the
    // system's secure source, never from a seeded generator.
    quint32 token = 0;
    while (token == 0)
        token = QRandomGenerator::system()->generate();
    m_tokens[profileId].insert(token, Core_Clock::MonotonicMs() + lifetimeMs);
    return token;
}

void NetworkBeacon::Engine::sendProbe(const QString &profileId, int probePosition,
                                      std::optional<quint32> token, int attempt)
{
    const auto it = m_profiles.constFind(profileId);
    if (it == m_profiles.constEnd() || probePosition < 0 || probePosition >= it->probes.size())
        return;
    const Probe probe = it->probes.at(probePosition);
    if (!probe.payload)
        return;
    if (probe.mode == ProbeMode::Unicast) {
        for (const auto &[address, port] : probe.targets)
            sendDatagram(profileId, probe, address, port, nullptr, token, attempt);
        return;
    }
    const QList<InterfaceInfo> entries = m_interfaces;
    const int generation = m_generation;
    for (const InterfaceInfo &entry : entries) {
        if (m_generation != generation)
            return;
        if (probe.interfaceFilter && !probe.interfaceFilter(entry))
            continue;
        switch (probe.mode) {
        case ProbeMode::SubnetBroadcast:
            if (entry.broadcast.isNull())
                break;
            for (quint16 port : probe.ports)
                sendDatagram(profileId, probe, entry.broadcast, port, &entry, token, attempt);
            break;
        case ProbeMode::Broadcast:
            if (entry.broadcast.isNull())
                break;
            for (quint16 port : probe.ports)
                sendDatagram(profileId, probe, QHostAddress(QHostAddress::Broadcast), port, &entry,
                             token, attempt);
            break;
        case ProbeMode::Multicast:
            if (!entry.canMulticast || entry.address.isLoopback())
                break;
            for (const auto &[group, port] : probe.targets)
                sendDatagram(profileId, probe, group, port, &entry, token, attempt);
            break;
        case ProbeMode::Peers: {
            if (!probe.peers)
                break;
            const QList<QHostAddress> peers = probe.peers(entry);
            for (const QHostAddress &peer : peers) {
                for (quint16 port : probe.ports)
                    sendDatagram(profileId, probe, peer, port, &entry, token, attempt);
            }
            break;
        }
        case ProbeMode::Unicast:
            break;
        default:
            return; // an unknown mode sends nothing
        }
    }
}

void NetworkBeacon::Engine::sendDatagram(const QString &profileId, const Probe &probe,
                                         const QHostAddress &address, quint16 port,
                                         const InterfaceInfo *entry, std::optional<quint32> token,
                                         int attempt)
{
    QUdpSocket *socket = nullptr;
    if (probe.replyPort != 0)
        socket = listenSocket(probe.replyPort);
    else if (entry)
        socket = probeSocket(*entry);
    else
        socket = anySocket();
    if (!socket)
        return;

    ProbeContext context;
    context.address = address;
    context.port = port;
    context.interface = entry;
    context.localPort = socket->localPort();
    context.token = token;
    context.attempt = attempt;
    if (probe.tokenMode == TokenMode::PerDatagram) {
        context.token = newToken(profileId, probe.tokenLifetimeMs);
    } else if (token) {
        // A token stays valid for its lifetime after its last use.
        m_tokens[profileId].insert(*token, Core_Clock::MonotonicMs() + probe.tokenLifetimeMs);
    }
    const QByteArray payload = probe.payload(context);
    if (payload.isEmpty())
        return;

    QNetworkDatagram datagram(payload, address, port);
    const bool multicast = beaconIsMulticast(address);
    if (entry && multicast && probe.replyPort != 0)
        socket->setMulticastInterface(QNetworkInterface::interfaceFromIndex(entry->index));
    if (entry && probe.mode == ProbeMode::Broadcast)
        datagram.setInterfaceIndex(uint(entry->index));
    if (probe.hopLimit >= 0) {
        if (multicast)
            socket->setSocketOption(QAbstractSocket::MulticastTtlOption, probe.hopLimit);
        else
            datagram.setHopLimit(probe.hopLimit);
    }
    logDatagram("O", address, port, payload);
    if (socket->writeDatagram(datagram) >= 0)
        return;
    const QString detail
        = QStringLiteral("%1 %2:%3 via %4: %5")
              .arg(probe.name, address.toString())
              .arg(port)
              .arg(entry ? entry->humanReadableName : QStringLiteral("any"), socket->errorString());
    const QString key = profileId + QLatin1Char('|')
        + (entry ? entry->address.toString() : QString()) + QLatin1Char('|') + probe.name;
    if (m_reportedSendFailures.contains(key))
        return;
    m_reportedSendFailures.insert(key);
    emitIssue(profileId, NetworkIssue::SendFailed, detail);
}

void NetworkBeacon::Engine::logDatagram(const char *direction, const QHostAddress &peer,
                                        quint16 port, const QByteArray &payload) const
{
    if (!DoLogging)
        return;
    qDebug().noquote() << "[Beacon]" << direction
                       << QStringLiteral("%1:%2").arg(peer.toString()).arg(port)
                       << QString::fromLatin1(payload.toHex());
}

// ---------------------------------------------------------------------------
// Receiving

int NetworkBeacon::Engine::attributeInterface(const SocketInfo &info, Packet &packet) const
{
    if (info.kind == SocketKind::Probe && info.interfacePosition >= 0
        && info.interfacePosition < m_interfaces.size()) {
        packet.interfaceSource = 0;
        return info.interfacePosition;
    }
    if (!packet.destination.isNull()) {
        for (int i = 0; i < m_interfaces.size(); ++i) {
            if (m_interfaces.at(i).address == packet.destination) {
                packet.interfaceSource = 1;
                return i;
            }
        }
    }
    if (packet.interfaceIndex > 0) {
        for (int i = 0; i < m_interfaces.size(); ++i) {
            if (m_interfaces.at(i).index == packet.interfaceIndex) {
                packet.interfaceSource = 2;
                return i;
            }
        }
    }
    int best = -1;
    for (int i = 0; i < m_interfaces.size(); ++i) {
        const InterfaceInfo &entry = m_interfaces.at(i);
        if (!packet.sender.isInSubnet(entry.address, entry.prefixLength))
            continue;
        if (best < 0 || entry.prefixLength > m_interfaces.at(best).prefixLength)
            best = i;
    }
    if (best >= 0)
        packet.interfaceSource = 3;
    return best;
}

void NetworkBeacon::Engine::readPending(SocketInfo info)
{
    const int generation = m_generation;
    QUdpSocket *socket = info.socket;
    while (m_generation == generation && socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        if (!datagram.isValid())
            continue;
        const qint64 now = Core_Clock::MonotonicMs();
        m_lastReceiveMs = now;
        QHostAddress sender = datagram.senderAddress();
        // IPv4 peers may arrive as IPv4-mapped IPv6 on a dual-stack socket.
        bool isV4 = false;
        const quint32 v4 = sender.toIPv4Address(&isV4);
        if (isV4)
            sender = QHostAddress(v4);
        const quint16 senderPort = quint16(datagram.senderPort());
        if ((sender.isLoopback() || m_ownAddresses.contains(sender.toString()))
            && m_ownPorts.contains(senderPort))
            continue; // our own probe, looped back
        logDatagram("I", sender, senderPort, datagram.data());

        Packet packet;
        packet.data = datagram.data();
        packet.sender = sender;
        packet.senderPort = senderPort;
        packet.destination = datagram.destinationAddress();
        bool destinationV4 = false;
        const quint32 destination = packet.destination.toIPv4Address(&destinationV4);
        if (destinationV4)
            packet.destination = QHostAddress(destination);
        packet.localPort = socket->localPort();
        packet.receivedAtMs = now;
        packet.viaProbeSocket = info.kind == SocketKind::Probe;
        packet.interfaceIndex = int(datagram.interfaceIndex());
        const int position = attributeInterface(info, packet);
        if (position >= 0) {
            const InterfaceInfo &entry = m_interfaces.at(position);
            packet.interfaceIndex = entry.index;
            packet.interfaceName = entry.name;
            packet.interfaceAddress = entry.address;
            packet.interfacePrefixLength = entry.prefixLength;
        } else {
            packet.interfaceIndex = 0;
        }

        const QStringList ids = m_profiles.keys();
        for (const QString &id : ids) {
            const auto it = m_profiles.constFind(id);
            if (it == m_profiles.constEnd())
                continue;
            const Profile profile = it.value();
            bool offered = false;
            if (info.kind == SocketKind::Listen) {
                offered = profile.ports.contains(packet.localPort)
                    || std::any_of(profile.probes.cbegin(), profile.probes.cend(),
                                   [&](const Probe &p) { return p.replyPort == packet.localPort; });
            } else {
                offered = std::any_of(profile.probes.cbegin(), profile.probes.cend(),
                                      [](const Probe &p) { return p.replyPort == 0; });
            }
            if (!offered || packet.data.size() > profile.maxDatagram)
                continue;
            Packet copy = packet;
            process(profile, copy);
            if (m_generation != generation)
                return; // the sockets were replaced under us
        }
    }
}

void NetworkBeacon::Engine::process(const Profile &profile, Packet &packet)
{
    if (profile.decode) {
        packet.json = profile.decode(packet.data);
    } else {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(packet.data, &error);
        if (error.error == QJsonParseError::NoError && document.isObject())
            packet.json = document.object();
        else if (error.error == QJsonParseError::NoError && document.isArray())
            packet.json = document.array();
        else
            packet.json = QString::fromLatin1(packet.data);
    }
    if (packet.json.isUndefined())
        return;

    if (!profile.match.isEmpty()) {
        const bool recognised = std::any_of(
            profile.match.cbegin(), profile.match.cend(), [&](const QMap<QString, QString> &rule) {
                for (auto it = rule.cbegin(); it != rule.cend(); ++it) {
                    const QJsonValue value = jsonPath(packet.json, it.key());
                    if (value.isUndefined()
                        || !globMatch(detail::jsonText(value), it.value(), Qt::CaseInsensitive))
                        return false;
                }
                return true;
            });
        if (!recognised)
            return;
    }

    const QString tokenPath = profile.fields.value(QStringLiteral("token"));
    if (!tokenPath.isEmpty()) {
        if (const auto token = beaconTokenOf(jsonPath(packet.json, tokenPath))) {
            const auto tokens = m_tokens.constFind(profile.id);
            if (tokens != m_tokens.constEnd()) {
                const auto t = tokens->constFind(*token);
                if (t != tokens->constEnd() && t.value() >= packet.receivedAtMs) {
                    packet.token = *token;
                    packet.tokenValid = true;
                }
            }
        }
    }
    if (profile.requireToken && !packet.tokenValid)
        return;

    Device device;
    device.address = packet.sender;
    for (auto it = profile.fields.cbegin(); it != profile.fields.cend(); ++it) {
        const QJsonValue value = jsonPath(packet.json, it.value());
        if (value.isUndefined())
            continue;
        if (it.key() == QLatin1String("port")) {
            const QString text = detail::jsonText(value);
            bool ok = false;
            const uint port = text.toUInt(&ok, 10);
            device.port = ok && detail::isDecimalDigits(text) && port <= 65535 ? quint16(port) : 0;
        } else if (it.key() == QLatin1String("address")) {
            const QHostAddress named(detail::jsonText(value));
            if (detail::namedAddressAcceptable(named, packet))
                device.address = named;
        } else if (it.key() != QLatin1String("token")) {
            device.properties.insert(it.key(), value.toVariant());
        }
    }
    if (profile.accept) {
        const auto accept = profile.accept;
        if (!accept(packet, device))
            return;
    }
    if (device.address.isNull())
        return;
    // The wizard shows where the answer really came from.
    device.properties.insert(QStringLiteral("sender"), packet.sender.toString());
    sighting(profile, packet, device);
}

void NetworkBeacon::Engine::sighting(const Profile &profile, const Packet &packet, Device &device)
{
    const QString key = profile.family + QLatin1Char('|') + device.address.toString();
    const bool existed = m_endpoints.contains(key);
    EndpointRecord &record = m_endpoints[key];
    // What a client sees of the machine, before this sighting: a repeat
    // that changes none of it is no event (machines announce every second).
    const Endpoint before = record;
    if (!existed) {
        record.key = key;
        record.family = profile.family;
        record.address = device.address;
        record.firstSeenMs = packet.receivedAtMs;
    }
    record.profile = profile.id;
    if (device.port != 0)
        record.port = device.port;
    for (auto it = device.properties.cbegin(); it != device.properties.cend(); ++it)
        record.properties.insert(it.key(), it.value());
    if (packet.interfaceIndex != 0) {
        if (!record.interfaces.contains(packet.interfaceIndex)) {
            record.interfaces.append(packet.interfaceIndex);
            record.interfaceNames.append(packet.interfaceName);
        }
        record.lastInterface = packet.interfaceIndex;
        const QString id = device.properties.value(QStringLiteral("id")).toString();
        if (!id.isEmpty()) {
            record.idsByInterface.insert(packet.interfaceIndex, id);
            const QList<QString> ids = record.idsByInterface.values();
            record.ambiguous = QSet<QString>(ids.cbegin(), ids.cend()).size() > 1;
        }
    }
    record.lastSeenMs = packet.receivedAtMs;
    record.stale = false;
    ++record.seenCount;
    const EndpointEvent event = existed ? EndpointEvent::Updated : EndpointEvent::Found;
    const bool changed = !existed || before.stale || before.profile != record.profile
        || before.port != record.port || before.properties != record.properties
        || before.interfaces != record.interfaces || before.interfaceNames != record.interfaceNames
        || before.ambiguous != record.ambiguous;
    if (changed)
        emitEvent(record, event);
    // The profile's session sees every packet: its conversation needs them.
    deliver(key, PacketEvent { int(event), &packet, -1 });
}

void NetworkBeacon::Engine::deliver(const QString &key, const PacketEvent &event)
{
    const auto record = m_endpoints.constFind(key);
    if (record == m_endpoints.constEnd())
        return;
    const auto profile = m_profiles.constFind(record->profile);
    if (profile == m_profiles.constEnd() || !profile->session)
        return;
    const auto handler = profile->session;
    SessionImpl session(this, key);
    handler(session, event);
}

void NetworkBeacon::Engine::emitEvent(const Endpoint &endpoint, EndpointEvent event)
{
    const Endpoint copy = endpoint;
    const QList<HandleInfo> handles = m_handles;
    for (const HandleInfo &handle : handles) {
        if (handle.client && handle.families.contains(copy.family))
            emit handle.client->endpointEvent(copy, event);
    }
}

void NetworkBeacon::Engine::emitIssue(const QString &profileId, NetworkIssue issue,
                                      const QString &detail)
{
    if (DoLogging)
        qDebug().noquote() << "[Beacon] issue" << profileId << int(issue) << detail;
    const QList<HandleInfo> handles = m_handles;
    for (const HandleInfo &handle : handles) {
        if (!handle.client)
            continue;
        if (profileId.isEmpty() || handle.profileIds.contains(profileId))
            emit handle.client->networkIssue(profileId, issue, detail);
    }
}

void NetworkBeacon::Engine::tick()
{
    const QStringList keys = m_endpoints.keys();
    for (const QString &key : keys) {
        auto it = m_endpoints.find(key);
        if (it == m_endpoints.end())
            continue;
        const auto profile = m_profiles.constFind(it->profile);
        if (profile == m_profiles.constEnd())
            continue;
        const int staleAfter = profile->staleAfterMs;
        const int expireAfter = profile->expireAfterMs;
        const qint64 silence = Core_Clock::MonotonicMs() - it->lastSeenMs;
        if (!it->stale && silence >= staleAfter) {
            it->stale = true;
            emitEvent(it.value(), EndpointEvent::Stale);
            deliver(key, PacketEvent { int(EndpointEvent::Stale), nullptr, -1 });
        }
        it = m_endpoints.find(key);
        if (it != m_endpoints.end() && silence >= expireAfter) {
            emitEvent(it.value(), EndpointEvent::Lost);
            deliver(key, PacketEvent { int(EndpointEvent::Lost), nullptr, -1 });
            removeEndpoint(key);
        }
    }

    const qint64 now = Core_Clock::MonotonicMs();
    for (auto &tokens : m_tokens)
        tokens.removeIf([now](const auto &entry) { return entry.value() < now; });

    ++m_tickCount;
    if (m_tickCount % 3 == 0) {
        const QString signature = interfaceSignature(enumerateInterfaces());
        const bool changed = signature != m_interfaceSignature;
        if (changed || m_probeSocketFailed) {
            rebuild();
            if (changed) {
                const QList<HandleInfo> handles = m_handles;
                for (const HandleInfo &handle : handles) {
                    if (handle.client)
                        emit handle.client->interfacesChanged();
                }
            }
        }
    }

    const qint64 sinceReceive = Core_Clock::MonotonicMs() - m_lastReceiveMs;
    if (!m_silenceReported) {
        if (sinceReceive > BeaconSilenceMs
            && Core_Clock::MonotonicMs() - m_lastRebuildMs > BeaconSilenceMs) {
            m_silenceReported = true;
            emitIssue(QString(), NetworkIssue::NoTraffic, QString());
        }
    } else if (sinceReceive <= BeaconSilenceMs) {
        m_silenceReported = false;
    }
}

void NetworkBeacon::Engine::removeEndpoint(const QString &key)
{
    auto it = m_endpoints.find(key);
    if (it == m_endpoints.end())
        return;
    for (QTimer *timer : std::as_const(it->sessionTimers)) {
        timer->stop();
        timer->deleteLater();
    }
    m_endpoints.erase(it);
}

void NetworkBeacon::Engine::shutdown()
{
    ++m_generation;
    m_tickTimer->stop();
    closeSockets();
    const QStringList keys = m_endpoints.keys();
    for (const QString &key : keys)
        removeEndpoint(key);
    m_tokens.clear();
}

} // namespace Beacon
