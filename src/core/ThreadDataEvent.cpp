#include "ThreadDataEvent.h"

#include "Core_Clock.h"

#include <QMutexLocker>

#include <algorithm>

void ThreadDataEvent::reset()
{
    const QMutexLocker locker(&m_mutex);
    m_ready = false;
}

void ThreadDataEvent::dataReady()
{
    const QMutexLocker locker(&m_mutex);
    m_ready = true;
    m_raised.wakeAll();
}

bool ThreadDataEvent::wait(long timeoutMs)
{
    const qint64 deadlineMs = Core_Clock::MonotonicMs() + std::max<long>(timeoutMs, 0);
    QMutexLocker locker(&m_mutex);
    // The raise wakes the waiter at once; the slices only let it see the
    // deadline pass on the clock, which tests move by hand.
    while (!m_ready && Core_Clock::MonotonicMs() < deadlineMs)
        m_raised.wait(&m_mutex, PollIntervalMs);
    return m_ready;
}
