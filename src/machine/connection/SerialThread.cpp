#include "SerialThread.h"

#include "Connection_Serial_Async.h"
#include "RingBuffer.h"
#include "core/Core_Clock.h"
#include "core/Logging.h"

#include <QDebug>
#include <QFile>
#include <QSerialPort>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

SerialThread::SerialThread(Connection_Serial_Async *connection, RingBuffer *receiveRing,
                           RingBuffer *transmitRing)
    : m_connection(connection)
    , m_receiveRing(receiveRing)
    , m_transmitRing(transmitRing)
    , m_portName(connection->lastPortName)
    , m_writeChunk(std::max(connection->writeChunk, 1))
    , m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

SerialThread::~SerialThread()
{
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void SerialThread::Wake()
{
    if (m_wakeFd < 0)
        return;
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void SerialThread::idleWait(int waitMs)
{
    if (!m_port)
        return;
    if (m_port->bytesAvailable() > 0) {
        // Already buffered by the port object: the descriptor may be quiet.
        serviceReads(0);
        return;
    }
    const int portFd = int(m_port->handle());
    if (m_wakeFd < 0 || portFd < 0) {
        // No descriptors to block on: the old polling pace.
        serviceReads(1);
        QThread::msleep(1);
        return;
    }
    pollfd fds[2] { { portFd, POLLIN, 0 }, { m_wakeFd, POLLIN, 0 } };
    ::poll(fds, 2, waitMs);
    if (fds[1].revents & POLLIN) {
        quint64 count = 0;
        [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
    }
    serviceReads(0);
}

QString SerialThread::dump(const char *data, int length) const
{
    const QByteArray bytes(data, length);
    if (m_connection->textBased())
        return QString::fromLatin1(bytes);
    return QString::fromLatin1(bytes.toHex());
}

bool SerialThread::attemptConnect()
{
    if (m_port || stopRequested)
        return true;
    connected = false;

    m_port = m_connection->OpenPort(
        m_portLocation, m_portName, [this] { return bool(stopRequested); },
        [this] { return stopRequested || drainRequested; });

    if (!m_port) {
        attemptFinished = true;
        return false;
    }
    if (stopRequested) {
        attemptFinished = true;
        return false;
    }
    emit portOpened(m_portName);
    preparePort();
    return true;
}

void SerialThread::preparePort()
{
    // Pseudo-terminals and some adapters refuse the modem lines; that must
    // not leave a sticky error that makes every later read or write fail.
    if (m_connection->enableDTR) {
        if (!m_port->setDataTerminalReady(true))
            m_port->clearError();
    } else {
        const int settleMs = Connection_Serial::OpenSettleMs();
        for (int waited = 0; waited < settleMs && !stopRequested; waited += 50)
            QThread::msleep(ulong(std::min(50, settleMs - waited)));
    }
    if (!m_connection->hardwareFlow && !m_port->setRequestToSend(true))
        m_port->clearError();
    m_port->clearError();
    m_port->waitForReadyRead(1);
    const QByteArray stale = m_port->readAll();
    if (DoLogging && !stale.isEmpty())
        qDebug().noquote() << " II:" << dump(stale.constData(), int(stale.size()));
    m_port->clearError();
    m_lastPresenceCheckMs = Core_Clock::MonotonicMs();
    m_readErrorStreak = 0;
    connected = true;
}

void SerialThread::closePort()
{
    if (DoLogging)
        qDebug() << "Entering serial port disconnect";
    if (m_port) {
        if (DoLogging)
            qDebug() << "Serial non null";
        if (m_port->error() == QSerialPort::TimeoutError)
            m_port->clearError();
        while (m_port->isOpen() && m_port->error() == QSerialPort::NoError
               && m_port->bytesToWrite() > 0 && !stopRequested
               && m_port->waitForBytesWritten(1000)) { }
        m_port.reset();
    }
    connected = false;
    if (DoLogging)
        qDebug() << "Finishing serial port disconnect";
}

void SerialThread::dropLink(const char *reason, const QString &detail)
{
    qDebug().noquote() << reason << detail;
    if (m_port)
        m_port->clearError();
    m_port.reset(); // the device is gone: nothing left to drain
    connected = false;
    const int queued = m_transmitRing->Count();
    m_transmitRing->Clear();
    m_receiveRing->Clear();
    if (queued > 0)
        qDebug() << "Serial link lost;" << queued << "queued bytes discarded";
}

bool SerialThread::portVanished()
{
    // A removed device node is the Linux sign of an unplugged adapter, also
    // for pseudo-terminals whose other side went away. Checked 4 times a second.
    const qint64 now = Core_Clock::MonotonicMs();
    if (now - m_lastPresenceCheckMs < 250)
        return false;
    m_lastPresenceCheckMs = now;
    return !QFile::exists(m_portLocation);
}

bool SerialThread::writeChunk(int amount)
{
    const int n = m_transmitRing->Peek(m_scratch.data(), std::min(amount, m_writeChunk));
    int done = 0;
    while (done < n) {
        const qint64 written = m_port->write(m_scratch.data() + done, n - done);
        if (written <= 0) {
            qDebug() << " Serial port write error - no data sent";
            m_port->clearError();
            break;
        }
        // Only what the port took leaves the ring; the rest stays queued.
        m_transmitRing->Discard(int(written));
        if (DoLogging)
            qDebug().noquote() << "O:" << dump(m_scratch.data() + done, int(written));
        done += int(written);
        m_port->waitForBytesWritten(15);
        const QSerialPort::SerialPortError error = m_port->error();
        if (error == QSerialPort::TimeoutError) {
            m_port->clearError();
        } else if (error != QSerialPort::NoError) {
            dropLink(" Serial write error:", m_port->errorString());
            return done > 0;
        }
    }
    return done > 0;
}

void SerialThread::serviceReads(int waitMs)
{
    if (!m_port)
        return;
    m_port->waitForReadyRead(waitMs);
    const qint64 available = m_port->bytesAvailable();
    const QSerialPort::SerialPortError error = m_port->error();
    if (error == QSerialPort::ResourceError) {
        dropLink(" Serial device became unavailable:", m_port->errorString());
        return;
    }
    if (error == QSerialPort::TimeoutError) {
        m_port->clearError();
    } else if (error != QSerialPort::NoError) {
        // A far end that went away fails every read: say so once and drop
        // the link, rather than once per read until the next presence check.
        if (!QFile::exists(m_portLocation)) {
            dropLink(" Serial device became unavailable:", m_port->errorString());
            return;
        }
        constexpr int kReadErrorsBeforeDrop = 20;
        if (++m_readErrorStreak >= kReadErrorsBeforeDrop) {
            dropLink(" Serial link dropped after repeated read errors:", m_port->errorString());
            return;
        }
        if (m_readErrorStreak == 1)
            qDebug().noquote() << "Serial read error:" << m_port->errorString();
        // Cleared, or the port would stay deaf for good.
        m_port->clearError();
        return;
    }
    m_readErrorStreak = 0;
    if (available <= 0)
        return;
    char buffer[1024];
    const int want = int(std::min<qint64>({ qint64(m_receiveRing->Free()), available, 1024 }));
    if (want <= 0)
        return;
    const qint64 got = m_port->read(buffer, want);
    if (got > 0) {
        m_receiveRing->Write(buffer, int(got));
        if (DoLogging)
            qDebug().noquote() << "  I:" << dump(buffer, int(got));
    }
}

void SerialThread::run()
{
    m_scratch.resize(size_t(std::max(m_receiveRing->Capacity(), m_transmitRing->Capacity())));
    if (DoLogging) {
        if (m_connection->allowedIds.isEmpty())
            qDebug() << "Any ID allowed";
        for (const Connection_Serial::PortID &id : std::as_const(m_connection->allowedIds))
            qDebug() << "Allowed VID:" << id.vendorId << "PID:" << id.productId;
        if (!m_connection->targetPortName.isEmpty())
            qDebug() << "Looking for port:" << m_connection->targetPortName;
    }

    while (!stopRequested) {
        if (!m_port) {
            m_receiveRing->Clear();
            if (!attemptConnect() && !stopRequested && !drainRequested) {
                for (int i = 0; i < 25 && !stopRequested && !drainRequested; ++i)
                    QThread::msleep(10);
                continue;
            }
            if (!m_port) {
                if (drainRequested)
                    stopRequested = true;
                QThread::msleep(1);
                continue;
            }
        }

        if (resetRequested) {
            if (!m_port->setDataTerminalReady(true))
                m_port->clearError();
            QThread::msleep(200);
            if (!m_port->setDataTerminalReady(false))
                m_port->clearError();
            closePort();
            resetRequested = false;
            continue;
        }

        if (flushRequested.exchange(false))
            m_port->flush();

        bool wrote = false;
        const bool pendingAtStart = m_port->bytesToWrite() > 0;
        if (!stopRequested) {
            if (portVanished()) {
                dropLink(" Serial device became unavailable:", m_portLocation);
                continue;
            }
            if (m_port->error() == QSerialPort::ResourceError) {
                dropLink(" Serial device became unavailable:", m_port->errorString());
                continue;
            }
            int amount = 0;
            if (pendingAtStart) {
                if (m_port->waitForBytesWritten(1))
                    amount = m_transmitRing->Count();
                else if (m_port->error() == QSerialPort::TimeoutError)
                    m_port->clearError();
            } else {
                amount = m_transmitRing->Count();
            }
            if (m_transmitRing->Count() == 0)
                sendWaitRequested = false;
            if (amount > 0)
                wrote = writeChunk(amount);
            if (!m_port)
                continue;
        }

        if (drainRequested) {
            if (m_port->bytesToWrite() > 0) {
                if (!m_port->waitForBytesWritten(10)
                    && m_port->error() == QSerialPort::TimeoutError)
                    m_port->clearError();
            } else if (m_transmitRing->Count() == 0) {
                stopRequested = true;
            }
        }

        // While output flows the pass only polls for input; idle, it sleeps
        // until the port has input or output is queued, so a reply or a line
        // to send moves at once. The bound keeps the flags and the presence
        // check looked at.
        if (wrote || pendingAtStart)
            serviceReads(0);
        else
            idleWait(5);
    }

    if (m_port) {
        if (m_port->bytesToWrite() > 0)
            m_port->waitForBytesWritten(500);
        closePort();
    }
    connected = false;
}
