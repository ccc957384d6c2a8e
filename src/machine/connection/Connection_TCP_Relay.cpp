#include "Connection_TCP_Relay.h"

#include "core/Core_Clock.h"
#include "core/Logging.h"

#include <QDebug>
#include <QTcpSocket>

QByteArray RelayEncodeFrame(quint8 type, const QByteArray &payload)
{
    QByteArray frame;
    frame.reserve(payload.size() + 3);
    frame.append(char(type));
    frame.append(char((payload.size() >> 8) & 0xFF));
    frame.append(char(payload.size() & 0xFF));
    frame.append(payload);
    return frame;
}

int RelayFrameDecoder::Needed() const
{
    if (m_expectedLength == 0)
        return 3 - int(m_buffer.size());
    return m_expectedLength - int(m_buffer.size());
}

bool RelayFrameDecoder::Feed(const char *data, int length, RelayPacket &packet)
{
    m_buffer.append(data, length);
    if (m_expectedLength == 0) {
        if (m_buffer.size() == 3) {
            m_frameType = quint8(m_buffer.at(0));
            m_expectedLength = (quint8(m_buffer.at(1)) << 8) | quint8(m_buffer.at(2));
            m_buffer.clear();
        }
        return false;
    }
    if (m_buffer.size() == m_expectedLength) {
        packet.type = m_frameType;
        packet.payload = m_buffer;
        m_buffer.clear();
        m_expectedLength = 0;
        return true;
    }
    return false;
}

NetworkThread_R::NetworkThread_R(Connection_TCP_Relay *owner)
    : TcpIoThread(owner->m_targetAddress, owner->m_remotePort, owner->m_resolvedAddress)
    , m_owner(owner)
{
}

NetworkThread_R::~NetworkThread_R() = default;

bool NetworkThread_R::attemptConnect()
{
    if (!connectDue())
        return true;
    QHostAddress address;
    if (!resolveAddress(address)) {
        refused = true;
        return false;
    }
    if (connectSocket(address, m_port)) {
        m_socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4096);
        connected = true;
        return true;
    }
    const QAbstractSocket::SocketError error = m_socket->error();
    qDebug() << "Relay connect failed:" << error;
    if (error == QAbstractSocket::HostNotFoundError
        || error == QAbstractSocket::ConnectionRefusedError
        || error == QAbstractSocket::NetworkError || error == QAbstractSocket::SocketTimeoutError
        || m_socket->state() != QAbstractSocket::UnconnectedState)
        refused = true;
    forgetAddress();
    dropSocket();
    return false;
}

int NetworkThread_R::serviceReads()
{
    if (!m_socket)
        return 0;
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        dropSocket();
        return 0;
    }
    if (m_socket->bytesAvailable() <= 0 && !m_socket->waitForReadyRead(0))
        return 0;
    int total = 0;
    char buffer[1024];
    for (;;) {
        const int need = std::min(m_decoder.Needed(), 1024);
        const qint64 n = m_socket->read(buffer, need);
        if (n < 1)
            break;
        RelayPacket packet;
        if (m_decoder.Feed(buffer, int(n), packet)) {
            QMutexLocker locker(&m_owner->m_receiveLock);
            m_owner->m_receiveQueue.append(packet);
            ++m_owner->m_receiveCount;
        }
        if (DoLogging)
            qDebug().noquote() << "  I:" << QByteArray(buffer, int(n)).toHex();
        total += int(n);
    }
    return total;
}

void NetworkThread_R::run()
{
    qint64 idleSinceNs = Core_Clock::MonotonicNs();
    while (!stopRequested) {
        if (!m_socket) {
            if (!attemptConnect()) {
                QThread::msleep(100);
                continue;
            }
            if (stopRequested)
                break;
        }

        bool idlePass = true;
        if (m_owner->m_sendCount > 0) {
            RelayPacket packet;
            {
                QMutexLocker locker(&m_owner->m_sendLock);
                allSent = false;
                packet = m_owner->m_sendQueue.takeFirst();
                --m_owner->m_sendCount;
            }
            if (m_socket) {
                const QByteArray frame = RelayEncodeFrame(packet.type, packet.payload);
                qint64 done = 0;
                while (done < frame.size()) {
                    const qint64 n = m_socket->write(frame.constData() + done, frame.size() - done);
                    if (n == -1)
                        break;
                    done += n;
                    m_socket->waitForBytesWritten(1);
                    if (m_socket->state() != QAbstractSocket::ConnectedState) {
                        qDebug().noquote() << "Socket write error:" << m_socket->errorString();
                        dropSocket();
                        break;
                    }
                }
                if (DoLogging)
                    qDebug().noquote() << "O:" << frame.toHex();
                idleSinceNs = Core_Clock::MonotonicNs();
                idlePass = frame.isEmpty();
            }
        }
        if (m_socket && !allSent && m_socket->bytesToWrite() == 0)
            allSent = true;
        if (serviceReads() > 0) {
            idleSinceNs = Core_Clock::MonotonicNs();
            continue;
        }
        if (idlePass) {
            if (Core_Clock::MonotonicNs() - idleSinceNs < 500001)
                continue;
            QThread::msleep(1);
            idleSinceNs = Core_Clock::MonotonicNs();
        }
    }
    dropSocket();
}

Connection_TCP_Relay::Connection_TCP_Relay() = default;

Connection_TCP_Relay::~Connection_TCP_Relay() { Release(); }

void Connection_TCP_Relay::SetTargetPorts(quint16 localPort, quint16 remotePort)
{
    m_localPort = localPort;
    m_remotePort = remotePort;
}

void Connection_TCP_Relay::rememberAddress(const QString &host, const QHostAddress &address)
{
    // A late answer about an earlier target is not about this one.
    if (host == m_targetAddress)
        m_resolvedAddress = address;
}

void Connection_TCP_Relay::SetTargetAddress(const QString &address)
{
    Release();
    m_targetAddress = address;
    m_resolvedAddress = QHostAddress();
    if (m_localPort == 0)
        qDebug() << "Connection failed - ports not set";
}

bool Connection_TCP_Relay::IsConnected() { return m_thread && m_thread->connected; }

bool Connection_TCP_Relay::ConnectionRefused() { return m_thread && m_thread->refused; }

void Connection_TCP_Relay::Connect()
{
    if (m_thread)
        return;
    m_thread = std::make_unique<NetworkThread_R>(this);
    connect(m_thread.get(), &TcpIoThread::addressResolved, this,
            &Connection_TCP_Relay::rememberAddress, Qt::QueuedConnection);
    m_thread->start();
    m_thread->setPriority(QThread::HighPriority);
}

bool Connection_TCP_Relay::Connect(int timeoutMs)
{
    Connect();
    const qint64 start = Core_Clock::MonotonicMs();
    while (!IsConnected() && Core_Clock::MonotonicMs() - start < timeoutMs) {
        if (!m_thread || m_thread->refused)
            break;
        QThread::msleep(15);
    }
    return IsConnected();
}

void Connection_TCP_Relay::Release()
{
    if (m_thread) {
        StopIoThread(m_thread.get(), m_thread->stopRequested, "Relay I/O thread");
        m_thread.reset();
    }
    {
        QMutexLocker locker(&m_receiveLock);
        m_receiveQueue.clear();
        m_receiveCount = 0;
    }
    QMutexLocker locker(&m_sendLock);
    m_sendQueue.clear();
    m_sendCount = 0;
}

qint64 Connection_TCP_Relay::Send(const char *data, int length)
{
    QByteArray bytes;
    if (length < 0) {
        if (data)
            bytes = QByteArray(data);
    } else {
        bytes = QByteArray(data, length);
    }
    // One frame carries at most 2048 payload bytes; longer payloads go as
    // consecutive frames.
    qsizetype offset = 0;
    do {
        RelayPacket packet;
        packet.type = PacketType;
        packet.payload = bytes.mid(offset, MaxFramePayload);
        offset += MaxFramePayload;
        while (IsConnected() && m_sendCount >= 2)
            QThread::msleep(10);
        QMutexLocker locker(&m_sendLock);
        m_sendQueue.append(packet);
        ++m_sendCount;
    } while (offset < bytes.size());
    return length;
}

bool Connection_TCP_Relay::Receive(QByteArray &out)
{
    if (m_receiveCount <= 0)
        return false;
    RelayPacket packet;
    {
        QMutexLocker locker(&m_receiveLock);
        if (m_receiveQueue.isEmpty())
            return false;
        packet = m_receiveQueue.takeFirst();
        --m_receiveCount;
    }
    out.append(packet.payload);
    return !packet.payload.isEmpty();
}

void Connection_TCP_Relay::WaitForSend(int timeoutMs)
{
    if (!IsConnected())
        return;
    const qint64 start = Core_Clock::MonotonicMs();
    while (m_sendCount > 0 && !m_thread->allSent && Core_Clock::MonotonicMs() - start < timeoutMs) {
        QThread::msleep(10);
        if (!IsConnected())
            return;
    }
}

void Connection_TCP_Relay::DisconnectWait()
{
    // Bounded: with the link down and packets queued the wait would never end.
    const qint64 start = Core_Clock::MonotonicMs();
    while (m_sendCount > 0 && m_thread && !m_thread->allSent
           && Core_Clock::MonotonicMs() - start < 2000)
        QThread::msleep(10);
    Disconnect();
}
