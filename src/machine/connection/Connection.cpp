#include "Connection.h"

#include "Connection_HTTP_Sync.h"
#include "Connection_LibUSB.h"
#include "Connection_Serial_Async.h"
#include "Connection_Serial_Sync.h"
#include "Connection_TCP.h"
#include "Connection_TCP_Packet.h"
#include "Connection_TCP_Relay.h"
#include "Connection_UDP.h"
#include "core/Core_Clock.h"
#include "settings/PlatformHelpers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHostAddress>
#include <QHostInfo>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

ConnectionDescriptor::ConnectionDescriptor(const QString &configName, const QString &displayName,
                                           const QString &iconPath, ConnectionType type,
                                           Factory factory)
    : configName(configName)
    , displayName(displayName)
    , iconPath(iconPath)
    , type(type)
    , factory(std::move(factory))
{
}

namespace {

QList<ConnectionDescriptor> &connectionTable()
{
    static QList<ConnectionDescriptor> s_table;
    return s_table;
}

ConnectionDescriptor::Factory &webApiFactory()
{
    static ConnectionDescriptor::Factory s_factory;
    return s_factory;
}

Connection *CreateWebApiConn(bool async)
{
    const ConnectionDescriptor::Factory &factory = webApiFactory();
    return factory ? factory(async) : nullptr;
}

} // namespace

Connection *CreateLibUSB_Conn(bool) { return new Connection_LibUSB; }
Connection *CreateTCPConn(bool) { return new Connection_TCP; }
Connection *CreateUDPConn(bool) { return new Connection_UDP; }
Connection *CreateSerialConn(bool async)
{
    if (async)
        return new Connection_Serial_Async;
    return new Connection_Serial_Sync;
}
Connection *CreateHTTPConn(bool) { return new Connection_HTTP_Sync; }
Connection *CreateTCPRelayConn(bool) { return new Connection_TCP_Relay; }
Connection *CreateTCPPacketConn(bool) { return new Connection_TCP_Packet; }
Connection *CreateNoneConn(bool) { return new Connection_None; }

void Connection::InstallWebApiFactory(ConnectionDescriptor::Factory factory)
{
    webApiFactory() = std::move(factory);
}

void Connection::RegisterConnections()
{
    auto tr = [](const char *text) { return QCoreApplication::translate("Connection", text); };
    const QString ethernet = QStringLiteral(":/res/icons/ethernet-off-128.png");
    const QString usb = QStringLiteral(":/res/icons/usb-off-128.png");
    // Device records know the types by their configuration names alone.
    const auto add = [](ConnectionDescriptor row) {
        ConnectionTypes::RegisterConfigName(row.configName, row.type);
        connectionTable().append(std::move(row));
    };
    add({ QStringLiteral("LibUSB"), tr("USB"), usb, ConnectionTypes::LibUSB, CreateLibUSB_Conn });
    add({ QStringLiteral("TCP"), tr("Ethernet or Wifi/TCP"), ethernet, ConnectionTypes::TCP,
          CreateTCPConn });
    add({ QStringLiteral("UDP"), tr("Ethernet or Wifi/UDP"), ethernet, ConnectionTypes::UDP,
          CreateUDPConn });
    add({ QStringLiteral("Serial"), tr("Serial/USB"), usb, ConnectionTypes::Serial,
          CreateSerialConn });
    add({ QStringLiteral("HTTP"), tr("Ethernet or Wifi/HTTP"), ethernet, ConnectionTypes::HTTP,
          CreateHTTPConn });
    add({ QStringLiteral("TCP_R"), tr("Corvane Bridge"),
          QStringLiteral(":/res/icons/cz_bridge-128.png"), ConnectionTypes::TCPRelay,
          CreateTCPRelayConn });
    add({ QStringLiteral("TCP_PK"), tr("Ethernet or Wifi/TCP Ruida"), ethernet,
          ConnectionTypes::TCPPacket, CreateTCPPacketConn });
    add({ QStringLiteral("WebApi"), tr("Ethernet or Wifi/WebAPI"), ethernet,
          ConnectionTypes::WebApi, CreateWebApiConn });
    add({ QStringLiteral("None"), tr("None"), QStringLiteral(":/res/icons/audit/unplug.vsv"),
          ConnectionTypes::None, CreateNoneConn });
}

const QList<ConnectionDescriptor> &Connection::GetList() { return connectionTable(); }

const ConnectionDescriptor *Connection::GetDesc(ConnectionType type)
{
    for (const ConnectionDescriptor &row : connectionTable()) {
        if (row.type == type)
            return &row;
    }
    return nullptr;
}

const ConnectionDescriptor *Connection::GetDesc(const QString &configName)
{
    for (const ConnectionDescriptor &row : connectionTable()) {
        if (row.configName == configName)
            return &row;
    }
    return nullptr;
}

Connection *Connection::Create(ConnectionType type, bool async)
{
    const ConnectionDescriptor *row = GetDesc(type);
    if (!row || !row->factory)
        return nullptr;
    return row->factory(async);
}

bool Connection::IsNetworkType(ConnectionType type) { return ConnectionTypes::IsNetwork(type); }

bool Connection::IsNetwork() { return IsNetworkType(GetType()); }

int Connection::PositionQueryAttempts()
{
    const int wait = GetStatusReplyTimeout();
    const int attempts = wait > 0 ? GetPositionQueryTimeout() / wait : 1;
    return std::max(attempts, 1);
}

ScopedConnection::ScopedConnection(Connection *connection, int connectTimeoutMs, int settleMs)
    : m_connection(connection)
{
    if (!m_connection)
        return;
    if (m_connection->useCount == 0) {
        CZ_FastTimeSlice(true);
        m_connection->Connect(connectTimeoutMs);
        if (m_connection->IsConnected() && settleMs > 0)
            QThread::msleep(settleMs);
    }
    ++m_connection->useCount;
}

ScopedConnection::~ScopedConnection()
{
    if (!m_connection)
        return;
    if (--m_connection->useCount == 0) {
        m_connection->WaitForSend(2000);
        QThread::msleep(10);
        m_connection->DisconnectWait();
        CZ_FastTimeSlice(false);
    }
}

namespace {

// The state a lookup thread shares with its waiter; the thread keeps it alive
// when the waiter gave up.
struct HostLookupState {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    QHostInfo info;
};

} // namespace

bool ResolveHostAddress(const QString &host, QHostAddress &address,
                        const std::function<bool()> &stopRequested)
{
    if (host.isEmpty())
        return false;
    QHostAddress literal;
    if (literal.setAddress(host)) {
        address = literal;
        return true;
    }

    // The blocking lookup runs on a thread of its own, so the caller can stop
    // waiting when it is told to stop; a late result is dropped.
    auto state = std::make_shared<HostLookupState>();
    std::thread([state, host] {
        QHostInfo info = QHostInfo::fromName(host);
        std::lock_guard<std::mutex> lock(state->mutex);
        state->info = info;
        state->finished = true;
        state->done.notify_all();
    }).detach();

    QHostInfo info;
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        while (!state->finished) {
            if (stopRequested && stopRequested())
                return false;
            state->done.wait_for(lock, std::chrono::milliseconds(50));
        }
        info = state->info;
    }

    const QList<QHostAddress> addresses = info.addresses();
    if (info.error() != QHostInfo::NoError || addresses.isEmpty()) {
        qDebug().noquote() << "Host lookup failed for" << host << "-" << info.errorString();
        return false;
    }
    for (const QHostAddress &candidate : addresses) {
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
            address = candidate;
            return true;
        }
    }
    address = addresses.first();
    return true;
}

bool Connection::WaitForLine(QByteArray &out, int timeoutMs)
{
    // Transports without a receive ring to block on are polled in short
    // slices.
    const qint64 end = Core_Clock::MonotonicMs() + timeoutMs;
    for (;;) {
        if (ReadLine(out))
            return true;
        if (Core_Clock::MonotonicMs() >= end)
            return false;
        QThread::usleep(200);
    }
}
