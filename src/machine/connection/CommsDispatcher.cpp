#include "CommsDispatcher.h"

#include "CommsDelegate.h"
#include "Connection.h"
#include "core/Core_Clock.h"

#include <QDebug>
#include <QMutexLocker>

namespace czmq {

CommsDispatcher::CommsDispatcher(Connection &connection, CommsDelegate *delegate, QObject *parent)
    : QThread(parent)
    , m_delegate(delegate)
    , m_connection(connection)
{
    if (m_delegate)
        m_delegate->setParent(this);
}

CommsDispatcher::~CommsDispatcher()
{
    requestInterruption();
    wait();
}

void CommsDispatcher::push(CommsRequest request)
{
    request.id = 0;
    m_queue.pushBack(std::move(request));
}

quint64 CommsDispatcher::pushAndTrack(CommsRequest request)
{
    quint64 id = 0;
    {
        QMutexLocker lock(&m_tableMutex);
        id = m_nextId;
        ++m_nextId;
        if (m_nextId == 0)
            m_nextId = 1;
        m_table.insert(id, Entry());
    }
    request.id = id;
    m_queue.pushBack(std::move(request));
    return id;
}

bool CommsDispatcher::pushAndWait(CommsRequest request, CommsResponse &out,
                                  unsigned long long timeoutMs)
{
    // Without an awaited reply nothing would ever end the wait.
    if (request.expectedCode == 0)
        return false;
    const qint64 start = Core_Clock::MonotonicMs();
    const quint64 id = pushAndTrack(std::move(request));
    bool checkTimeout = timeoutMs != 0;
    for (;;) {
        const int status = claim(id, out);
        if (status != Pending)
            return status == Accepted;
        if (checkTimeout && quint64(Core_Clock::MonotonicMs() - start) >= timeoutMs) {
            if (cancel(id)) {
                claim(id, out);
                return false;
            }
            checkTimeout = false; // in flight: its own end is coming
        }
        QThread::msleep(1);
    }
}

int CommsDispatcher::claim(quint64 id, CommsResponse &out)
{
    QMutexLocker lock(&m_tableMutex);
    const auto it = m_table.find(id);
    if (it == m_table.end())
        return Unknown;
    if (it->status == Pending)
        return Pending;
    out.setHeader(it->value);
    out.payload = it->payload;
    const int status = it->status;
    m_table.erase(it);
    return status;
}

bool CommsDispatcher::discard(quint64 id)
{
    QMutexLocker lock(&m_tableMutex);
    return m_table.remove(id) > 0;
}

bool CommsDispatcher::cancel(quint64 id)
{
    if (!m_queue.cancel(id))
        return false;
    setStatus(id, Cancelled);
    return true;
}

void CommsDispatcher::cancelAll()
{
    const QList<quint64> ids = m_queue.cancelAll();
    for (quint64 id : ids)
        setStatus(id, Cancelled);
}

bool CommsDispatcher::busy() { return !m_queue.empty(); }

void CommsDispatcher::setStatus(quint64 id, qint32 status, const CommsResponse *response)
{
    QMutexLocker lock(&m_tableMutex);
    const auto it = m_table.find(id);
    if (it == m_table.end())
        return;
    it->status = status;
    if (response) {
        it->value = response->header();
        it->payload = response->payload;
    }
}

void CommsDispatcher::setNextIdForTest(quint64 next)
{
    QMutexLocker lock(&m_tableMutex);
    m_nextId = next == 0 ? 1 : next;
}

void CommsDispatcher::run()
{
    qDebug() << "Beginning Dispatcher Loop";
    bool wasConnected = false;
    while (!isInterruptionRequested()) {
        if (m_connection.IsConnected()) {
            wasConnected = true;
            loopStep();
            continue;
        }
        if (wasConnected) {
            qDebug() << "Connection lost; cancelling pending requests.";
            cancelAll();
            wasConnected = false;
        }
        QThread::msleep(100);
    }
    cancelAll();
    qDebug() << "Dispatcher Finished.";
}

void CommsDispatcher::loopStep()
{
    QByteArray bytes;
    if (m_connection.Receive(bytes) && !bytes.isEmpty()) {
        m_delegate->parse(bytes, m_responses);
    } else {
        if (m_profiling)
            ++m_loopsSlept;
        QThread::msleep(1);
    }
    if (m_profiling) {
        ++m_loopCount;
        const qint64 nowNs = Core_Clock::MonotonicNs();
        if (m_loopStartNs)
            m_loopTotalNs += nowNs - *m_loopStartNs;
        m_loopStartNs = nowNs;
    }
    while (!m_responses.isEmpty()) {
        const CommsResponse response = m_responses.takeFirst();
        m_delegate->notify(response);
        const quint8 verdict = m_delegate->verdict(response);
        quint64 id = 0;
        {
            QMutexLocker lock(&m_queue.mutex());
            id = m_queue.unblockLocked(response.code);
        }
        if (id != 0)
            setStatus(id, qint32(verdict) + 1, &response);
    }
    if (const quint64 id = m_queue.timeout())
        setStatus(id, TimedOut);
    m_queue.sendNext(m_connection);
}

void CommsDispatcher::startProfiling()
{
    m_profiling = true;
    m_loopStartNs.reset();
    m_loopTotalNs = 0;
    m_loopCount = 0;
    m_loopsSlept = 0;
    m_queue.startProfiling();
}

void CommsDispatcher::stopProfiling()
{
    m_profiling = false;
    m_queue.stopProfiling();
}

void CommsDispatcher::logProfiling()
{
    qDebug() << "time ticking" << m_loopTotalNs;
    if (m_loopCount > 0) {
        qDebug() << "avg time ticking:" << m_loopTotalNs / m_loopCount;
        qDebug() << "loops slept:" << m_loopsSlept << "/" << m_loopCount;
    }
    m_queue.logProfiling();
}

} // namespace czmq
