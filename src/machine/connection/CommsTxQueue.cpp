#include "CommsTxQueue.h"

#include "Connection.h"
#include "core/Core_Clock.h"

#include <QDebug>
#include <QMutexLocker>

namespace czmq {

void CommsTxQueue::pushBack(CommsRequest request)
{
    QMutexLocker lock(&m_mutex);
    m_queue.push_back(std::move(request));
}

void CommsTxQueue::pushFront(CommsRequest request)
{
    QMutexLocker lock(&m_mutex);
    m_queue.push_front(std::move(request));
}

bool CommsTxQueue::timedOutLocked() const
{
    return m_inFlight.timeoutMs != -1
        && Core_Clock::MonotonicMs() - m_sentAtMs >= m_inFlight.timeoutMs;
}

void CommsTxQueue::tick(Connection &connection)
{
    switch (m_state) {
    case Idle:
        if (!m_queue.empty()) {
            m_inFlight = std::move(m_queue.front());
            m_queue.pop_front();
            m_state = Send;
        }
        break;
    case Send: {
        if (connection.GetType() == ConnectionTypes::Serial)
            connection.Flush(int(m_inFlight.data.size()));
        qint64 sendStartNs = 0;
        if (m_profiling) {
            if (m_sendEnded) {
                const qint64 gap = Core_Clock::MonotonicNs() - m_gapStartNs;
                m_totalGapNs += gap;
                if (m_messageCount >= 2) {
                    m_minGapNs = std::min(m_minGapNs, gap);
                    m_maxGapNs = std::max(m_maxGapNs, gap);
                }
            }
            sendStartNs = Core_Clock::MonotonicNs();
        }
        connection.Send(m_inFlight.data.constData(), int(m_inFlight.data.size()));
        if (m_profiling) {
            ++m_messageCount;
            m_gapStartNs = Core_Clock::MonotonicNs();
            m_totalSendNs += m_gapStartNs - sendStartNs;
            m_sendEnded = true;
        }
        m_sentAtMs = Core_Clock::MonotonicMs();
        m_waiting = m_inFlight.expectedCode != 0;
        // A request that awaits a reply stays in flight until its reply, its
        // timeout() or a cancel: leaving early would let the next request
        // replace it while its caller still waits.
        m_state = m_waiting ? Wait : Idle;
        break;
    }
    case Wait:
        if (!m_waiting)
            m_state = Idle;
        break;
    }
}

void CommsTxQueue::sendNext(Connection &connection)
{
    QMutexLocker lock(&m_mutex);
    State before;
    do {
        before = m_state;
        tick(connection);
    } while (m_state != before);
}

quint64 CommsTxQueue::timeout()
{
    QMutexLocker lock(&m_mutex);
    if (!m_waiting || !timedOutLocked())
        return 0;
    m_waiting = false;
    if (m_inFlight.retries > 0) {
        --m_inFlight.retries;
        m_queue.push_front(m_inFlight);
        return 0;
    }
    return m_inFlight.id;
}

quint64 CommsTxQueue::unblockLocked(quint16 code)
{
    if (code == 0 || !m_waiting || code != m_inFlight.expectedCode)
        return 0;
    m_waiting = false;
    return m_inFlight.id;
}

quint64 CommsTxQueue::unblock(quint16 code)
{
    QMutexLocker lock(&m_mutex);
    return unblockLocked(code);
}

bool CommsTxQueue::cancel(quint64 id)
{
    QMutexLocker lock(&m_mutex);
    if (id == 0)
        return false;
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->id == id) {
            m_queue.erase(it);
            return true;
        }
    }
    return false;
}

QList<quint64> CommsTxQueue::cancelAll()
{
    QMutexLocker lock(&m_mutex);
    QList<quint64> ids;
    if (m_waiting && m_inFlight.id != 0)
        ids.append(m_inFlight.id);
    for (const CommsRequest &request : m_queue) {
        if (request.id != 0)
            ids.append(request.id);
    }
    m_waiting = false;
    m_queue.clear();
    return ids;
}

bool CommsTxQueue::empty()
{
    QMutexLocker lock(&m_mutex);
    return m_queue.empty();
}

bool CommsTxQueue::canProceed()
{
    QMutexLocker lock(&m_mutex);
    return !m_waiting || timedOutLocked();
}

bool CommsTxQueue::isTimedOut()
{
    QMutexLocker lock(&m_mutex);
    return timedOutLocked();
}

CommsTxQueue::State CommsTxQueue::state()
{
    QMutexLocker lock(&m_mutex);
    return m_state;
}

void CommsTxQueue::startProfiling()
{
    QMutexLocker lock(&m_mutex);
    m_profiling = true;
    m_sendEnded = false;
    m_totalGapNs = 0;
    m_messageCount = 0;
    m_totalSendNs = 0;
    m_minGapNs = 999999999999;
    m_maxGapNs = 0;
}

void CommsTxQueue::stopProfiling()
{
    QMutexLocker lock(&m_mutex);
    m_profiling = false;
}

void CommsTxQueue::logProfiling()
{
    QMutexLocker lock(&m_mutex);
    qDebug() << "total ns gap:" << m_totalGapNs;
    qDebug() << "min ns gap:" << m_minGapNs;
    qDebug() << "max ns gap:" << m_maxGapNs;
    qDebug() << "total ns send:" << m_totalSendNs;
    qDebug() << "total msgs:" << m_messageCount;
    if (m_messageCount > 0) {
        qDebug() << "avg gap:" << m_totalGapNs / m_messageCount;
        qDebug() << "avg send:" << m_totalSendNs / m_messageCount;
    }
}

} // namespace czmq
