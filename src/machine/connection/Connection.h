#pragma once

#include "machine/device/ConnectionType.h"

#include <QObject>
#include <QString>

#include <functional>

class QHostAddress;

class Connection;

// One row of the connection type table.
class ConnectionDescriptor {
public:
    // Takes whether the caller wants the buffered, threaded flavour (only the
    // serial factory looks at it); the caller owns the result.
    using Factory = std::function<Connection *(bool)>;

    ConnectionDescriptor(const QString &configName, const QString &displayName,
                         const QString &iconPath, ConnectionType type, Factory factory);

    QString configName; // stored in device files, matched case-sensitively
    QString displayName; // translated in the "Connection" context
    QString iconPath;
    ConnectionType type;
    Factory factory;
};

// The byte transport every protocol talks to its machine through. Transports
// derive from it and answer the same verbs, so protocols never branch on the
// kind of link. Times are milliseconds, sizes bytes.
class Connection : public QObject {
    Q_OBJECT

public:
    Connection() = default;
    ~Connection() override = default;

    virtual ConnectionType GetType() = 0;
    // Stops the transport's worker and closes the device; the object can be
    // connected again afterwards.
    virtual void Release() { }
    virtual int GetMaxPacketSize() { return 0; }
    virtual int GetSendBufferSize() { return 0; }
    virtual int GetReceiveBufferSize() { return 0; }
    virtual bool ConnectionPossible() { return true; }
    virtual bool IsConnected() = 0;
    // Starts connecting and may return before the link is up.
    virtual void Connect() = 0;
    // Connects and waits up to timeoutMs; answers IsConnected.
    virtual bool Connect(int timeoutMs) = 0;
    virtual void Disconnect() = 0;
    // Closes the device after the queued output has been sent.
    virtual void DisconnectWait() { Disconnect(); }
    virtual QString GetInfoText() { return QString(); }
    virtual void Reset() { }
    // Waits until the transmit buffer can take that many more bytes.
    virtual void Flush(int bytes) { Q_UNUSED(bytes); }
    // Discards received bytes nobody has read yet.
    virtual void FlushReceiver() { }
    // Waits until the queued output has reached the device, at most timeoutMs.
    virtual void WaitForSend(int timeoutMs) { Q_UNUSED(timeoutMs); }
    // Queues or writes the bytes; answers how many were accepted.
    virtual qint64 Send(const char *data, int length) = 0;
    // Appends every byte received so far; true when anything was appended.
    virtual bool Receive(QByteArray &out) = 0;
    // Replaces out with the next complete received line, terminator bytes
    // included; false when no complete line is there.
    virtual bool ReadLine(QByteArray &out) = 0;
    // Like ReadLine, but blocks up to timeoutMs for a line to come; false on
    // timeout or when InterruptWait is called from another thread.
    virtual bool WaitForLine(QByteArray &out, int timeoutMs);
    virtual void InterruptWait() { }
    // Total time one position query may take.
    virtual int GetPositionQueryTimeout() { return 1000; }
    virtual int GetLongTimeout() { return 3000; }
    // Time to wait for the reply to one status or position request.
    virtual int GetStatusReplyTimeout() { return 200; }

    // How often a position query is tried: the query time over the reply
    // wait, at least once.
    int PositionQueryAttempts();

    // True for the network types 2, 3, 4, 5, 7, 9 and 12.
    bool IsNetwork();
    static bool IsNetworkType(ConnectionType type);

    // Fills the type table; called once by the main window before any device
    // is selected. Calling it again appends the rows again.
    static void RegisterConnections();
    static const ConnectionDescriptor *GetDesc(ConnectionType type);
    static const ConnectionDescriptor *GetDesc(const QString &configName);
    static const QList<ConnectionDescriptor> &GetList();
    // A new transport of the type, owned by the caller; null without a row.
    static Connection *Create(ConnectionType type, bool async);
    // The web API link belongs to the network flavours above the transports;
    // they install its factory when the library loads. Until then the
    // "WebApi" row makes nothing.
    static void InstallWebApiFactory(ConnectionDescriptor::Factory factory);

    // Number of live ScopedConnection guards holding this connection open.
    int useCount = 0;
};

// Resolves a host text: a literal address directly, a name through a lookup,
// preferring its first IPv4 address. Blocks for the lookup, so it runs on I/O
// threads only; stopRequested (may be null) is checked while waiting, so a
// thread told to stop is never stuck in it.
bool ResolveHostAddress(const QString &host, QHostAddress &address,
                        const std::function<bool()> &stopRequested = {});

// The inert transport of devices that have no connection.
class Connection_None : public Connection {
    Q_OBJECT

public:
    ConnectionType GetType() override { return ConnectionTypes::None; }
    bool IsConnected() override { return false; }
    void Connect() override { }
    bool Connect(int) override { return false; }
    void Disconnect() override { }
    qint64 Send(const char *, int) override { return 0; }
    bool Receive(QByteArray &) override { return false; }
    bool ReadLine(QByteArray &) override { return false; }
};

// Holds a connection open for a scope: the first guard connects, the last
// one waits for the output, then disconnects. Nested guards on one
// connection connect once and disconnect once.
class ScopedConnection {
public:
    ScopedConnection(Connection *connection, int connectTimeoutMs, int settleMs);
    ~ScopedConnection();
    ScopedConnection(const ScopedConnection &) = delete;
    ScopedConnection &operator=(const ScopedConnection &) = delete;

private:
    Connection *m_connection;
};
