#pragma once

#include "Connection.h"
#include "Connection_TCP.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <memory>

class Connection_TCP_Relay;
class QTcpSocket;

// One packet of the relay bridge's framing: type byte, big-endian 16-bit
// length, payload.
struct RelayPacket {
    quint8 type = 0;
    QByteArray payload;
};

// Rebuilds relay packets from stream bytes that arrive in any segmentation.
// Reads are sized to finish exactly the current header or payload.
class RelayFrameDecoder {
public:
    // How many bytes to read next to complete the current header or payload.
    int Needed() const;
    // Takes bytes (at most Needed()); answers true and fills packet when a
    // frame completed. A zero-length frame completes nothing.
    bool Feed(const char *data, int length, RelayPacket &packet);

private:
    QByteArray m_buffer;
    int m_expectedLength = 0;
    quint8 m_frameType = 0;
};

// Frames one packet for the wire.
QByteArray RelayEncodeFrame(quint8 type, const QByteArray &payload);

// The I/O thread of a relay connection: owns the socket and moves packets
// between the two queues and the wire.
class NetworkThread_R : public TcpIoThread {
    Q_OBJECT

public:
    explicit NetworkThread_R(Connection_TCP_Relay *owner);
    ~NetworkThread_R() override;

    std::atomic<bool> allSent { true };
    std::atomic<bool> refused { false };

protected:
    void run() override;

private:
    bool attemptConnect();
    int serviceReads();

    Connection_TCP_Relay *m_owner;
    RelayFrameDecoder m_decoder;
};

// The transport of the relay bridge: every Send is one packet (split into
// frames of at most 2048 bytes), every Receive one received packet.
class Connection_TCP_Relay : public Connection {
    Q_OBJECT

public:
    static constexpr int MaxFramePayload = 2048;
    static constexpr quint8 PacketType = 0x4C;

    Connection_TCP_Relay();
    ~Connection_TCP_Relay() override;

    ConnectionType GetType() override { return ConnectionTypes::TCPRelay; }
    void Release() override;
    bool IsConnected() override;
    void Connect() override;
    bool Connect(int timeoutMs) override;
    void Disconnect() override { Release(); }
    void DisconnectWait() override;
    void WaitForSend(int timeoutMs) override;
    qint64 Send(const char *data, int length) override;
    bool Receive(QByteArray &out) override;
    bool ReadLine(QByteArray &out) override { return Receive(out); }

    bool ConnectionRefused();
    void SetTargetPorts(quint16 localPort, quint16 remotePort);
    void SetTargetAddress(const QString &address);
    // What the last lookup of the target found; kept for the next connect.
    QHostAddress ResolvedAddress() const { return m_resolvedAddress; }

private:
    friend class NetworkThread_R;

    void rememberAddress(const QString &host, const QHostAddress &address);

    std::unique_ptr<NetworkThread_R> m_thread;
    QString m_targetAddress;
    QHostAddress m_resolvedAddress;
    quint16 m_remotePort = 0;
    quint16 m_localPort = 0;
    QMutex m_receiveLock;
    QMutex m_sendLock;
    QList<RelayPacket> m_receiveQueue;
    QList<RelayPacket> m_sendQueue;
    std::atomic<int> m_receiveCount { 0 };
    std::atomic<int> m_sendCount { 0 };
};
