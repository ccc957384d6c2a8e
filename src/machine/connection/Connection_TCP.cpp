#include "Connection_TCP.h"

#include "core/Core_Clock.h"
#include "core/Logging.h"

#include <QDebug>
#include <QTcpSocket>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

bool ConnectSocketSliced(QTcpSocket &socket, const QHostAddress &address, quint16 port,
                         const std::atomic<bool> &stopRequested)
{
    socket.connectToHost(address, port, QIODevice::ReadWrite);
    const qint64 start = Core_Clock::MonotonicMs();
    while (!stopRequested && Core_Clock::MonotonicMs() - start < 1500
           && socket.state() != QAbstractSocket::ConnectedState
           && socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForConnected(50);
    return socket.state() == QAbstractSocket::ConnectedState;
}

void StopIoThread(QThread *thread, std::atomic<bool> &stopRequested, const char *name)
{
    stopRequested = true;
    if (!thread->wait(2000)) {
        qWarning() << name << "did not stop within 2 s; still waiting";
        thread->wait();
    }
}

NetworkThread::NetworkThread(const QString &host, quint16 port, const QHostAddress &address,
                             RingBuffer *receiveRing, RingBuffer *transmitRing)
    : TcpIoThread(host, port, address)
    , m_receiveRing(receiveRing)
    , m_transmitRing(transmitRing)
    , m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

NetworkThread::~NetworkThread()
{
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void NetworkThread::Wake()
{
    if (m_wakeFd < 0)
        return;
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

int NetworkThread::idleWait(int waitMs)
{
    if (!m_socket)
        return 0;
    if (m_socket->bytesAvailable() > 0)
        return serviceReads(0); // already buffered: the descriptor may be quiet
    const int socketFd = int(m_socket->socketDescriptor());
    if (m_wakeFd < 0 || socketFd < 0) {
        const int received = serviceReads(1);
        if (received == 0)
            QThread::msleep(2);
        return received;
    }
    pollfd fds[2] { { socketFd, POLLIN, 0 }, { m_wakeFd, POLLIN, 0 } };
    ::poll(fds, 2, waitMs);
    if (fds[1].revents & POLLIN) {
        quint64 count = 0;
        [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
    }
    return serviceReads(0);
}

TcpIoThread::TcpIoThread(const QString &host, quint16 port, const QHostAddress &address)
    : m_host(host)
    , m_port(port)
    , m_address(address)
{
}

TcpIoThread::~TcpIoThread() = default;

bool TcpIoThread::resolveAddress(QHostAddress &address)
{
    if (m_address.isNull()) {
        QHostAddress found;
        if (!ResolveHostAddress(m_host, found, [this] { return bool(stopRequested); }))
            return false;
        m_address = found;
        emit addressResolved(m_host, found);
    }
    address = m_address;
    return true;
}

void TcpIoThread::forgetAddress()
{
    if (m_address.isNull())
        return;
    m_address = QHostAddress();
    emit addressResolved(m_host, m_address);
}

bool TcpIoThread::connectDue()
{
    if (stopRequested)
        return false;
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        return false;
    connected = false;
    if (!m_socket)
        m_socket = std::make_unique<QTcpSocket>();
    return true;
}

bool TcpIoThread::connectSocket(const QHostAddress &address, quint16 port)
{
    if (!ConnectSocketSliced(*m_socket, address, port, stopRequested))
        return false;
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return true;
}

void TcpIoThread::dropSocket()
{
    if (m_socket) {
        if (m_socket->isOpen())
            m_socket->close();
        m_socket.reset();
    }
    connected = false;
}

void NetworkThread::discardQueued()
{
    const int queued = m_transmitRing->Count();
    m_transmitRing->Clear();
    if (queued > 0)
        qDebug() << "TCP link lost;" << queued << "queued bytes discarded";
}

bool NetworkThread::attemptConnect()
{
    if (!connectDue())
        return true;
    QHostAddress address;
    if (!resolveAddress(address))
        return false;

    const bool ok = connectSocket(address, m_port);
    if (!ok) {
        forgetAddress();
        dropSocket();
    }
    connected = ok;
    return ok;
}

int NetworkThread::serviceReads(int waitMs)
{
    if (!m_socket)
        return 0;
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        dropSocket();
        discardQueued();
        return 0;
    }
    if (m_socket->bytesAvailable() <= 0 && !m_socket->waitForReadyRead(waitMs))
        return 0;
    int total = 0;
    char buffer[1024];
    while (!m_receiveRing->IsFull()) {
        const qint64 n = m_socket->read(buffer, std::min(m_receiveRing->Free(), 1024));
        if (n < 1)
            break;
        m_receiveRing->Write(buffer, int(n));
        if (DoLogging)
            qDebug().noquote() << "  I:" << QByteArray(buffer, int(n)).toHex();
        total += int(n);
    }
    return total;
}

void NetworkThread::run()
{
    m_work.resize(size_t(std::max(m_receiveRing->Capacity(), m_transmitRing->Capacity())));
    while (!stopRequested) {
        if (m_socket && connected && m_socket->state() != QAbstractSocket::ConnectedState) {
            dropSocket();
            discardQueued();
        }
        if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
            if (!attemptConnect()) {
                for (int i = 0; i < 10 && !stopRequested; ++i)
                    QThread::msleep(10);
                continue;
            }
            if (stopRequested)
                break;
        }

        bool busy = false;
        const int n = m_transmitRing->Count();
        if (n > 0 && m_socket) {
            busy = true;
            if (m_socket->bytesToWrite() < 8192) {
                const int chunk
                    = m_transmitRing->Peek(m_work.data(), std::min(n, Connection_TCP::WriteChunk));
                const qint64 written = m_socket->write(m_work.data(), chunk);
                if (written > 0) {
                    // Only what the socket took leaves the ring.
                    m_transmitRing->Discard(int(written));
                    if (DoLogging)
                        qDebug().noquote()
                            << "O:" << QByteArray(m_work.data(), int(written)).toHex();
                }
                m_socket->waitForBytesWritten(1);
                if (written < 0 || m_socket->state() != QAbstractSocket::ConnectedState) {
                    // Backlog and write failures alike: drop the socket and let
                    // the next pass reconnect.
                    qDebug().noquote() << "Socket write error:" << m_socket->errorString();
                    dropSocket();
                    discardQueued();
                    continue;
                }
            } else {
                m_socket->waitForBytesWritten(1);
                if (m_socket->state() != QAbstractSocket::ConnectedState) {
                    qDebug().noquote() << "Socket write error:" << m_socket->errorString();
                    dropSocket();
                    discardQueued();
                    continue;
                }
            }
        }
        // While output flows the pass only polls, so the writes are not paced
        // by the read wait.
        // Idle, the thread sleeps until the socket has input or output is
        // queued; the bound keeps the stop flag looked at.
        if (busy)
            serviceReads(0);
        else
            idleWait(5);
    }
    dropSocket();
}

Connection_TCP::Connection_TCP() = default;

Connection_TCP::~Connection_TCP() { Release(); }

void Connection_TCP::rememberAddress(const QString &host, const QHostAddress &address)
{
    // A late answer about an earlier target is not about this one.
    if (host == m_targetAddress)
        m_resolvedAddress = address;
}

void Connection_TCP::SetTargetPorts(quint16 localPort, quint16 remotePort)
{
    m_localPort = localPort;
    m_remotePort = remotePort;
}

void Connection_TCP::SetTargetAddress(const QString &address)
{
    Release();
    m_targetAddress = address;
    m_resolvedAddress = QHostAddress();
    if (m_localPort == 0)
        qDebug() << "Connection failed - ports not set";
}

bool Connection_TCP::IsConnected() { return m_thread && m_thread->connected; }

void Connection_TCP::Connect()
{
    if (m_thread)
        return;
    m_thread = std::make_unique<NetworkThread>(m_targetAddress, m_remotePort, m_resolvedAddress,
                                               &m_receiveRing, &m_transmitRing);
    connect(m_thread.get(), &TcpIoThread::addressResolved, this, &Connection_TCP::rememberAddress,
            Qt::QueuedConnection);
    m_thread->start();
    m_thread->setPriority(QThread::HighPriority);
}

bool Connection_TCP::Connect(int timeoutMs)
{
    Connect();
    const qint64 start = Core_Clock::MonotonicMs();
    while (!IsConnected() && Core_Clock::MonotonicMs() - start < timeoutMs)
        QThread::msleep(15);
    return IsConnected();
}

void Connection_TCP::Release()
{
    if (!m_thread)
        return;
    StopIoThread(m_thread.get(), m_thread->stopRequested, "TCP I/O thread");
    m_thread.reset();
}

void Connection_TCP::Disconnect()
{
    Release();
    m_receiveRing.Clear();
    m_transmitRing.Clear();
}

void Connection_TCP::Flush(int bytes)
{
    const qint64 start = Core_Clock::MonotonicMs();
    while (m_transmitRing.Free() < bytes) {
        if (Core_Clock::MonotonicMs() - start > 1999 || !IsConnected())
            return;
        QThread::msleep(3);
    }
}

qint64 Connection_TCP::Send(const char *data, int length)
{
    const qint64 stored = RingSendAll(m_transmitRing, data, length);
    if (stored > 0 && m_thread)
        m_thread->Wake();
    return stored;
}

bool Connection_TCP::WaitForLine(QByteArray &out, int timeoutMs)
{
    return WaitRingLine(m_receiveRing, out, timeoutMs, true);
}

void Connection_TCP::InterruptWait() { m_receiveRing.Wake(); }

bool Connection_TCP::Receive(QByteArray &out) { return RingReceiveAll(m_receiveRing, out); }

bool Connection_TCP::ReadLine(QByteArray &out)
{
    if (m_receiveRing.Count() <= 0)
        return false;
    return TakeRingLine(m_receiveRing, out);
}
