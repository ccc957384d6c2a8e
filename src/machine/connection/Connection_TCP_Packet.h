#pragma once

#include "Connection.h"

#include <QAbstractSocket>
#include <QByteArrayList>

#include <memory>

class QTcpSocket;

// TCP for controllers whose messages are not text lines: each batch of
// arriving bytes is kept as one chunk. No I/O thread; the socket lives on
// the owning thread and its notifications fill the chunk list.
class Connection_TCP_Packet : public Connection {
    Q_OBJECT

public:
    Connection_TCP_Packet();
    ~Connection_TCP_Packet() override;

    ConnectionType GetType() override { return ConnectionTypes::TCPPacket; }
    void Release() override;
    int GetMaxPacketSize() override;
    bool IsConnected() override;
    void Connect() override { Connect(2000); }
    bool Connect(int timeoutMs) override;
    void Disconnect() override;
    void FlushReceiver() override { m_receivedChunks.clear(); }
    void WaitForSend(int timeoutMs) override;
    qint64 Send(const char *data, int length) override;
    bool Receive(QByteArray &out) override;
    bool ReadLine(QByteArray &) override { return false; }

    // Takes the next received byte; empty chunks are skipped.
    bool ReadByte(char &out);

    void SetTargetPorts(quint16 localPort, quint16 remotePort);
    void SetTargetAddress(const QString &address);

    // The smallest MTU of the valid, up Ethernet or Wi-Fi interfaces, less
    // 12; 0 when below 13 or when there is none.
    static int LocalNetworkPacketSize();

private:
    void onReadyRead();
    bool waitForChunk();

    QString m_targetAddress;
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArrayList m_receivedChunks;
    quint16 m_remotePort = 0;
    quint16 m_localPort = 0;
};
