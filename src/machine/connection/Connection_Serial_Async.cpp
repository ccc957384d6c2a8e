#include "Connection_Serial_Async.h"

#include "SerialThread.h"
#include "core/Core_Clock.h"

#include <QDebug>
#include <QThread>

Connection_Serial_Async::Connection_Serial_Async() = default;

Connection_Serial_Async::~Connection_Serial_Async() { Release(); }

bool Connection_Serial_Async::IsConnected() { return m_thread && m_thread->connected; }

void Connection_Serial_Async::Connect()
{
    if (m_thread)
        return;
    m_thread = std::make_unique<SerialThread>(this, &m_receiveRing, &m_transmitRing);
    connect(
        m_thread.get(), &SerialThread::portOpened, this,
        [this](const QString &portName) { lastPortName = portName; }, Qt::QueuedConnection);
    m_thread->start(QThread::HighPriority);
}

bool Connection_Serial_Async::Connect(int timeoutMs)
{
    Connect();
    const qint64 start = Core_Clock::MonotonicMs();
    while (!IsConnected() && !m_thread->attemptFinished
           && Core_Clock::MonotonicMs() - start < timeoutMs)
        QThread::msleep(15);
    return IsConnected();
}

void Connection_Serial_Async::stopThread(bool drain)
{
    if (!m_thread)
        return;
    if (drain)
        m_thread->drainRequested = true;
    else
        m_thread->stopRequested = true;
    m_thread->Wake();
    // Every wait inside the thread is bounded and checks the requests, so it
    // ends; a thread is never terminated, which could leave a ring locked.
    if (!m_thread->wait(2000)) {
        m_thread->stopRequested = true;
        m_thread->Wake();
        qWarning() << "Serial I/O thread did not stop within 2 s; still waiting";
        m_thread->wait();
    }
    m_thread.reset();
}

void Connection_Serial_Async::Release()
{
    stopThread(false);
    m_receiveRing.Clear();
    m_transmitRing.Clear();
}

void Connection_Serial_Async::Disconnect() { Release(); }

void Connection_Serial_Async::DisconnectWait()
{
    stopThread(true);
    m_receiveRing.Clear();
    m_transmitRing.Clear();
}

void Connection_Serial_Async::Reset()
{
    if (m_thread) {
        m_thread->resetRequested = true;
        m_thread->Wake();
    }
}

void Connection_Serial_Async::Flush(int bytes)
{
    const qint64 start = Core_Clock::MonotonicMs();
    while (m_transmitRing.Free() < bytes && IsConnected()
           && Core_Clock::MonotonicMs() - start <= 999)
        QThread::msleep(3);
}

void Connection_Serial_Async::FlushReceiver()
{
    if (m_thread && m_thread->connected) {
        m_thread->flushRequested = true;
        m_thread->Wake();
    }
    m_receiveRing.Clear();
}

void Connection_Serial_Async::WaitForSend(int timeoutMs)
{
    if (!m_thread)
        return;
    m_thread->sendWaitRequested = true;
    m_thread->Wake();
    const qint64 start = Core_Clock::MonotonicMs();
    const qint64 limit = std::abs(qint64(timeoutMs));
    while (m_thread->sendWaitRequested && IsConnected()
           && Core_Clock::MonotonicMs() - start < limit)
        QThread::msleep(2);
    QThread::msleep(3);
}

qint64 Connection_Serial_Async::Send(const char *data, int length)
{
    const qint64 stored = RingSendAll(m_transmitRing, data, length);
    if (stored > 0 && m_thread)
        m_thread->Wake();
    return stored;
}

bool Connection_Serial_Async::Receive(QByteArray &out)
{
    return RingReceiveAll(m_receiveRing, out);
}

bool Connection_Serial_Async::ReadLine(QByteArray &out) { return TakeRingLine(m_receiveRing, out); }

bool Connection_Serial_Async::ReadLine(QByteArray &out, int timeoutMs)
{
    if (WaitRingLine(m_receiveRing, out, timeoutMs, false))
        return true;
    out.clear();
    return false;
}

bool Connection_Serial_Async::WaitForLine(QByteArray &out, int timeoutMs)
{
    return WaitRingLine(m_receiveRing, out, timeoutMs, true);
}

void Connection_Serial_Async::InterruptWait() { m_receiveRing.Wake(); }
