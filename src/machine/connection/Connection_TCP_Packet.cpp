#include "Connection_TCP_Packet.h"

#include "core/Logging.h"

#include <QDebug>
#include <QNetworkInterface>
#include <QTcpSocket>

Connection_TCP_Packet::Connection_TCP_Packet()
    : m_socket(std::make_unique<QTcpSocket>())
{
    QTcpSocket *socket = m_socket.get();
    connect(socket, &QTcpSocket::connected, this, [] {
        if (DoLogging)
            qDebug() << "connected";
    });
    connect(socket, &QTcpSocket::disconnected, this, [] {
        if (DoLogging)
            qDebug() << "disconnected";
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [](QAbstractSocket::SocketError error) {
        if (DoLogging)
            qDebug() << "errorOccurred:" << error;
    });
    connect(socket, &QTcpSocket::hostFound, this, [] {
        if (DoLogging)
            qDebug() << "hostFound";
    });
    connect(socket, &QTcpSocket::readyRead, this, &Connection_TCP_Packet::onReadyRead);
    connect(socket, &QTcpSocket::stateChanged, this, [](QAbstractSocket::SocketState state) {
        if (DoLogging)
            qDebug() << "stateChanged:" << state;
    });
    connect(socket, &QTcpSocket::bytesWritten, this, [](qint64 count) {
        if (DoLogging)
            qDebug() << "  bytes written:" << count;
    });
}

Connection_TCP_Packet::~Connection_TCP_Packet() { Release(); }

void Connection_TCP_Packet::onReadyRead()
{
    if (!m_socket)
        return;
    const qint64 available = m_socket->bytesAvailable();
    if (DoLogging)
        qDebug() << "readyRead:" << available;
    m_receivedChunks.append(m_socket->read(available));
}

void Connection_TCP_Packet::Release()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket.reset();
    }
}

void Connection_TCP_Packet::SetTargetPorts(quint16 localPort, quint16 remotePort)
{
    m_localPort = localPort;
    m_remotePort = remotePort;
}

void Connection_TCP_Packet::SetTargetAddress(const QString &address)
{
    Disconnect();
    m_targetAddress = address;
    if (m_localPort == 0)
        qDebug() << "Connection failed - ports not set";
}

bool Connection_TCP_Packet::Connect(int timeoutMs)
{
    if (DoLogging)
        qDebug() << "Connect(" << timeoutMs << ")";
    if (!m_socket)
        return false;
    m_socket->connectToHost(m_targetAddress, m_remotePort, QIODevice::ReadWrite,
                            QAbstractSocket::AnyIPProtocol);
    m_socket->waitForConnected(timeoutMs);
    return IsConnected();
}

bool Connection_TCP_Packet::IsConnected()
{
    if (DoLogging)
        qDebug() << "IsConnected()";
    if (!m_socket)
        return false;
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        m_socket->waitForConnected(1);
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void Connection_TCP_Packet::Disconnect()
{
    if (!m_socket)
        return;
    m_socket->abort();
    m_socket->close();
}

void Connection_TCP_Packet::WaitForSend(int timeoutMs)
{
    if (m_socket)
        m_socket->waitForBytesWritten(timeoutMs);
}

qint64 Connection_TCP_Packet::Send(const char *data, int length)
{
    if (DoLogging) {
        qDebug() << "Send(" << length << ")";
        qDebug().noquote() << "O:" << QByteArray(data, length).toHex();
    }
    if (!m_socket)
        return -1;
    const qint64 written = m_socket->write(data, length);
    m_socket->waitForBytesWritten(500);
    return written;
}

bool Connection_TCP_Packet::waitForChunk()
{
    if (!m_receivedChunks.isEmpty())
        return true;
    if (!m_socket || !m_socket->waitForReadyRead(5))
        return false;
    return !m_receivedChunks.isEmpty();
}

bool Connection_TCP_Packet::Receive(QByteArray &out)
{
    if (!waitForChunk())
        return false;
    out = m_receivedChunks.takeFirst();
    if (DoLogging) {
        qDebug() << "Receive(" << out.size() << ")";
        qDebug().noquote() << "I:" << out.toHex();
    }
    return true;
}

bool Connection_TCP_Packet::ReadByte(char &out)
{
    if (DoLogging)
        qDebug() << "ReadByte()";
    for (;;) {
        if (!waitForChunk())
            return false;
        QByteArray &chunk = m_receivedChunks.first();
        if (chunk.isEmpty()) {
            // A notification with nothing available: skip it, so a true
            // answer always comes with a byte.
            m_receivedChunks.removeFirst();
            continue;
        }
        out = chunk.at(0);
        chunk.remove(0, 1);
        if (chunk.isEmpty())
            m_receivedChunks.removeFirst();
        if (DoLogging)
            qDebug().noquote() << "I:" << QByteArray(1, out).toHex();
        return true;
    }
}

int Connection_TCP_Packet::LocalNetworkPacketSize()
{
    int mtu = 0;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        if (!interface.isValid() || !(interface.flags() & QNetworkInterface::IsUp))
            continue;
        if (interface.type() != QNetworkInterface::Ethernet
            && interface.type() != QNetworkInterface::Wifi)
            continue;
        if (mtu == 0 || interface.maximumTransmissionUnit() < mtu)
            mtu = interface.maximumTransmissionUnit();
    }
    return mtu >= 13 ? mtu - 12 : 0;
}

int Connection_TCP_Packet::GetMaxPacketSize() { return LocalNetworkPacketSize(); }
