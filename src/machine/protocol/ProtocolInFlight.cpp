#include "ProtocolInFlight.h"

#include "core/Core_Clock.h"

#include <QThread>

ProtocolInFlight::ProtocolInFlight(int timeoutMs)
    : m_timeoutMs(timeoutMs)
{
}

void ProtocolInFlight::Increment()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sent[Core_Clock::MonotonicMs()] = true;
}

void ProtocolInFlight::Decrement()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_sent.empty())
        m_sent.erase(m_sent.begin());
}

int ProtocolInFlight::Remaining(qint64 nowMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    while (!m_sent.empty() && m_sent.begin()->first <= nowMs - m_timeoutMs) {
        m_sent.erase(m_sent.begin());
        ++m_expired;
    }
    return int(m_sent.size());
}

int ProtocolInFlight::Remaining() { return Remaining(Core_Clock::MonotonicMs()); }

bool ProtocolInFlight::Wait()
{
    while (Remaining() > 0)
        QThread::msleep(5);
    return true;
}

qint64 ProtocolInFlight::Expired()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_expired;
}
