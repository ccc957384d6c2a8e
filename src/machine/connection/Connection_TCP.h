#pragma once

#include "Connection.h"
#include "RingBuffer.h"

#include <QHostAddress>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

class QTcpSocket;

// What the I/O threads of the TCP links share: the socket they own, and
// the steps of an attempt to connect it. The target comes in as values when
// the thread is made; what a lookup found goes back as a value, queued.
class TcpIoThread : public QThread {
    Q_OBJECT

public:
    TcpIoThread(const QString &host, quint16 port, const QHostAddress &address);
    ~TcpIoThread() override;

    std::atomic<bool> stopRequested { false };
    std::atomic<bool> connected { false };

signals:
    // The address host now stands for; null when it stopped answering there.
    void addressResolved(const QString &host, const QHostAddress &address);

protected:
    // False when no attempt is due: a stop was asked, or the socket is
    // still connected. Otherwise the link counts as down and a socket exists.
    bool connectDue();
    // Connects the socket (see ConnectSocketSliced), with small writes sent
    // at once; true when connected.
    bool connectSocket(const QHostAddress &address, quint16 port);
    void dropSocket();
    // The address to connect to, looked up when none is known yet; false
    // when the lookup failed or a stop came.
    bool resolveAddress(QHostAddress &address);
    // Forgets the address after a failed attempt, so the next one looks up.
    void forgetAddress();

    std::unique_ptr<QTcpSocket> m_socket;
    const QString m_host;
    const quint16 m_port;
    QHostAddress m_address;
};

// The I/O thread of a TCP connection: owns the socket, reconnects while the
// link is down and moves bytes between the rings and the socket.
class NetworkThread : public TcpIoThread {
    Q_OBJECT

public:
    NetworkThread(const QString &host, quint16 port, const QHostAddress &address,
                  RingBuffer *receiveRing, RingBuffer *transmitRing);
    ~NetworkThread() override;

    // Ends the thread's idle wait at once: output was queued.
    void Wake();

protected:
    void run() override;

private:
    bool attemptConnect();
    int serviceReads(int waitMs);
    // Blocks until the socket has input, Wake is called or waitMs pass.
    int idleWait(int waitMs);
    // The established link broke: what is still queued belonged to it.
    void discardQueued();

    RingBuffer *m_receiveRing;
    RingBuffer *m_transmitRing;
    std::vector<char> m_work;
    int m_wakeFd = -1; // an eventfd; -1 when the system gave none
};

// The byte-stream transport over one TCP connection. Callers only fill the
// transmit ring and drain the receive ring; NetworkThread does the rest.
class Connection_TCP : public Connection {
    Q_OBJECT

public:
    static constexpr int ReceiveCapacity = 16384;
    static constexpr int TransmitCapacity = 32768;
    static constexpr int WriteChunk = 256;

    Connection_TCP();
    ~Connection_TCP() override;

    ConnectionType GetType() override { return ConnectionTypes::TCP; }
    void Release() override;
    int GetSendBufferSize() override { return TransmitCapacity; }
    int GetReceiveBufferSize() override { return ReceiveCapacity; }
    bool IsConnected() override;
    void Connect() override;
    bool Connect(int timeoutMs) override;
    void Disconnect() override;
    void Flush(int bytes) override;
    qint64 Send(const char *data, int length) override;
    bool Receive(QByteArray &out) override;
    bool ReadLine(QByteArray &out) override;
    bool WaitForLine(QByteArray &out, int timeoutMs) override;
    void InterruptWait() override;
    int GetPositionQueryTimeout() override { return 2000; }
    int GetLongTimeout() override { return 5000; }
    int GetStatusReplyTimeout() override { return 500; }

    void SetTargetPorts(quint16 localPort, quint16 remotePort);
    void SetTargetAddress(const QString &address);

    // What the last lookup of the target found; kept for the next connect.
    QHostAddress ResolvedAddress() const { return m_resolvedAddress; }

private:
    void rememberAddress(const QString &host, const QHostAddress &address);

    std::unique_ptr<NetworkThread> m_thread;
    QString m_targetAddress;
    QHostAddress m_resolvedAddress;
    quint16 m_remotePort = 0;
    quint16 m_localPort = 0;
    RingBuffer m_receiveRing { ReceiveCapacity };
    RingBuffer m_transmitRing { TransmitCapacity };
};

// Connects a socket of an I/O thread, waiting up to 1.5 s in 50 ms slices
// so a stop request is seen at once; true when connected.
bool ConnectSocketSliced(QTcpSocket &socket, const QHostAddress &address, quint16 port,
                         const std::atomic<bool> &stopRequested);

// Stops an I/O thread: it was asked to stop and all its waits are short, so
// it ends; it is never terminated, which could leave a lock held.
void StopIoThread(QThread *thread, std::atomic<bool> &stopRequested, const char *name);
