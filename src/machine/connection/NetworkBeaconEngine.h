#pragma once

#include "Beacon.h"
#include "NetworkBeacon.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QTimer;
class QUdpSocket;

namespace Beacon {

namespace detail {
// Test seams. The interface list (null restores the platform's up-and-running
// IPv4 entries) and the scheduler of delayed probe rounds (null restores a
// single-shot timer); times come from Core_Clock.
using InterfaceSource = std::function<QList<InterfaceInfo>()>;
void setInterfaceSource(InterfaceSource source);
using DelayScheduler = std::function<void(int delayMs, std::function<void()> work)>;
void setDelayScheduler(DelayScheduler scheduler);
} // namespace detail

// The one discovery engine of the process: owns every discovery socket,
// sends the probes of its profiles, recognises answers and keeps the table
// of found machines. Lives on the GUI thread while a client holds it.
class NetworkBeacon::Engine : public QObject {
public:
    enum class SocketKind : qint32 {
        Listen = 0, // shared port of one or more profiles, on the any-address
        Probe = 1, // one per interface entry, ephemeral port
        Any = 2, // one, any-address, ephemeral port
    };
    struct SocketInfo {
        QUdpSocket *socket = nullptr;
        SocketKind kind = SocketKind::Any;
        int interfacePosition = -1;
    };
    struct HandleInfo {
        QPointer<NetworkBeacon> client;
        QStringList profileIds;
        QSet<QString> families;
    };
    // The endpoint with what only the engine and the session see.
    struct EndpointRecord : Endpoint {
        int sessionState = 0;
        QVariantMap sessionData;
        QHash<int, QTimer *> sessionTimers;
        QHash<int, QString> idsByInterface;
        int lastInterface = 0;
    };

    ~Engine() override;

    // The live engine, created when none lives. Releasing the last
    // reference shuts it down and deletes it in a later event-loop pass.
    static std::shared_ptr<Engine> acquire();

    // --- clients ---
    void attach(NetworkBeacon *client);
    void detach(NetworkBeacon *client);
    void reconcile();
    QList<Endpoint> endpoints(const NetworkBeacon *client) const;
    std::optional<Endpoint> endpoint(const NetworkBeacon *client, const QString &key) const;
    bool deviceDefinition(const Endpoint &endpoint, UserDeviceDef &device) const;
    HandleInfo *handleInfo(const NetworkBeacon *client);
    const HandleInfo *handleInfo(const NetworkBeacon *client) const;
    static bool interested(const HandleInfo &handle, const Endpoint &endpoint);

    // --- sockets and probes ---
    void rebuild();
    void closeSockets();
    QUdpSocket *addSocket(SocketKind kind, const QHostAddress &address, quint16 port,
                          int interfacePosition);
    QUdpSocket *listenSocket(quint16 port) const;
    QUdpSocket *probeSocket(const InterfaceInfo &entry) const;
    QUdpSocket *anySocket() const;
    void startProbes();
    void rescan();
    void scan(const QString &profileId, int probePosition);
    quint32 newToken(const QString &profileId, int lifetimeMs);
    void sendProbe(const QString &profileId, int probePosition, std::optional<quint32> token,
                   int attempt);

    // --- receiving, endpoints, sessions ---
    void readPending(SocketInfo info);
    void process(const Profile &profile, Packet &packet);
    void sighting(const Profile &profile, const Packet &packet, Device &device);
    void deliver(const QString &key, const PacketEvent &event);
    void emitEvent(const Endpoint &endpoint, EndpointEvent event);
    void emitIssue(const QString &profileId, NetworkIssue issue, const QString &detail);
    void tick();
    void removeEndpoint(const QString &key);
    void shutdown();

    // Read-only views, for the clients and for tests.
    const QMap<QString, Profile> &profiles() const { return m_profiles; }
    const QList<InterfaceInfo> &interfaces() const { return m_interfaces; }
    const QList<SocketInfo> &sockets() const { return m_sockets; }
    int generation() const { return m_generation; }
    bool hasLiveToken(const QString &profileId, quint32 token) const;

    static QList<InterfaceInfo> enumerateInterfaces();
    static QString interfaceSignature(const QList<InterfaceInfo> &entries);

private:
    class SessionImpl;
    friend class SessionImpl;

    Engine();
    void sendDatagram(const QString &profileId, const Probe &probe, const QHostAddress &address,
                      quint16 port, const InterfaceInfo *entry, std::optional<quint32> token,
                      int attempt);
    void logDatagram(const char *direction, const QHostAddress &peer, quint16 port,
                     const QByteArray &payload) const;
    int attributeInterface(const SocketInfo &info, Packet &packet) const;

    QList<HandleInfo> m_handles;
    QMap<QString, Profile> m_profiles;
    QList<InterfaceInfo> m_interfaces;
    QString m_interfaceSignature;
    QList<SocketInfo> m_sockets;
    QSet<quint16> m_ownPorts;
    QSet<QString> m_ownAddresses;
    QList<QTimer *> m_probeTimers;
    QHash<QString, QMap<quint32, qint64>> m_tokens;
    QMap<QString, EndpointRecord> m_endpoints;
    QSet<QString> m_reportedSendFailures;
    QTimer *m_tickTimer = nullptr;
    int m_tickCount = 0;
    int m_generation = 0;
    qint64 m_lastRebuildMs = 0;
    qint64 m_lastReceiveMs = 0;
    bool m_silenceReported = false;
    bool m_reconcilePending = false;
    bool m_probeSocketFailed = false;
};

} // namespace Beacon
