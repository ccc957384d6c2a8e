#include "ThreadDataEvent.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

void ThreadDataEvent::reset()
{
    const QMutexLocker locker(&m_mutex);
    m_ready = false;
}

void ThreadDataEvent::dataReady()
{
    const QMutexLocker locker(&m_mutex);
    m_ready = true;
}

bool ThreadDataEvent::wait(long timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    if (m_ready)
        return true;
    while (clock.elapsed() < timeoutMs) {
        QThread::msleep(PollIntervalMs);
        if (m_ready)
            return true;
    }
    return m_ready;
}
