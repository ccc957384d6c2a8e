#include "Connection_UDP.h"

#include "Connection_TCP_Packet.h"
#include "core/Core_Clock.h"
#include "core/Logging.h"

#include <QDebug>
#include <QNetworkDatagram>
#include <QThread>
#include <QUdpSocket>

Connection_UDP::Connection_UDP() = default;

Connection_UDP::~Connection_UDP() { Release(); }

void Connection_UDP::Release() { m_socket.reset(); }

int Connection_UDP::GetMaxPacketSize() { return Connection_TCP_Packet::LocalNetworkPacketSize(); }

void Connection_UDP::SetTargetPorts(quint16 localPort, quint16 remotePort)
{
    m_localPort = localPort;
    m_remotePort = remotePort;
}

QString Connection_UDP::NormaliseAddressText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    QString result;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString part = parts.at(i);
        while (part.size() >= 2 && part.startsWith(QLatin1Char('0')))
            part.remove(0, 1);
        result += part;
        if (i < 3 && i + 1 < parts.size())
            result += QLatin1Char('.');
    }
    return result;
}

void Connection_UDP::SetTargetAddress(const QString &address)
{
    Release();
    m_targetAddress = QHostAddress(NormaliseAddressText(address));
    if (m_localPort == 0)
        qDebug() << "Connection failed - ports not set";
}

quint16 Connection_UDP::localPort() const { return m_socket ? m_socket->localPort() : 0; }

void Connection_UDP::Connect()
{
    if (m_socket)
        return;
    m_socket = std::make_unique<QUdpSocket>();
    if (!m_socket->bind(QHostAddress::Any, m_localPort)) {
        qDebug() << "Connection failed";
        m_socket.reset();
    }
}

bool Connection_UDP::Connect(int timeoutMs)
{
    const qint64 start = Core_Clock::MonotonicMs();
    while (Core_Clock::MonotonicMs() - start < timeoutMs) {
        if (IsConnected())
            break;
        Connect();
        if (!IsConnected())
            QThread::msleep(15);
    }
    return IsConnected();
}

void Connection_UDP::FlushReceiver()
{
    while (m_socket && m_socket->hasPendingDatagrams())
        m_socket->receiveDatagram();
}

qint64 Connection_UDP::Send(const char *data, int length)
{
    if (DoLogging)
        qDebug().noquote() << "O:" << QByteArray(data, length).toHex();
    if (!m_socket)
        return 0;
    const qint64 sent = m_socket->writeDatagram(data, length, m_targetAddress, m_remotePort);
    if (sent < 0)
        return 0;
    return m_socket->waitForBytesWritten(3000) || m_socket->bytesToWrite() == 0 ? sent : 0;
}

bool Connection_UDP::Receive(QByteArray &out)
{
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        // Anyone on the network could otherwise inject replies into the
        // machine conversation.
        QHostAddress sender = datagram.senderAddress();
        bool ok = false;
        const quint32 v4 = sender.toIPv4Address(&ok);
        if (ok)
            sender = QHostAddress(v4);
        if (sender != m_targetAddress || datagram.senderPort() != m_remotePort) {
            qDebug().noquote() << "Dropped datagram from" << datagram.senderAddress().toString()
                               << datagram.senderPort();
            continue;
        }
        out.append(datagram.data());
        if (DoLogging)
            qDebug().noquote() << "I:" << out.toHex();
        return true;
    }
    return false;
}
