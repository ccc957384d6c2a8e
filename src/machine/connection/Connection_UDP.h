#pragma once

#include "Connection.h"

#include <QHostAddress>

#include <memory>

class QUdpSocket;

// Datagrams with one device: each Send is one datagram to the device's
// address and port, each Receive one datagram from it. Datagrams from any
// other sender are dropped. No thread; every call works in the caller's thread.
class Connection_UDP : public Connection {
    Q_OBJECT

public:
    Connection_UDP();
    ~Connection_UDP() override;

    ConnectionType GetType() override { return ConnectionTypes::UDP; }
    void Release() override;
    int GetMaxPacketSize() override;
    bool IsConnected() override { return bool(m_socket); }
    void Connect() override;
    bool Connect(int timeoutMs) override;
    void Disconnect() override { Release(); }
    void FlushReceiver() override;
    qint64 Send(const char *data, int length) override;
    bool Receive(QByteArray &out) override;
    bool ReadLine(QByteArray &) override { return false; }

    void SetTargetPorts(quint16 localPort, quint16 remotePort);
    // Leading zeros of dotted parts are dropped, so "192.168.001.010" is
    // 192.168.1.10; there is no name lookup.
    void SetTargetAddress(const QString &address);
    QHostAddress targetAddress() const { return m_targetAddress; }
    quint16 localPort() const;

    static QString NormaliseAddressText(const QString &text);

private:
    QHostAddress m_targetAddress;
    std::unique_ptr<QUdpSocket> m_socket;
    quint16 m_remotePort = 0;
    quint16 m_localPort = 0;
};
