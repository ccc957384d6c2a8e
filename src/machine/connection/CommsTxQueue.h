#pragma once

#include "CommsRequest.h"

#include <QList>
#include <QMutex>

#include <deque>

class Connection;

namespace czmq {

// The send queue of the dispatcher and its state machine: one request in
// flight at a time; a request that awaits a reply keeps the queue waiting
// until its reply, its timeout (retry or failure) or a cancel ends the wait.
// Every public operation takes the queue's mutex except tick, which the
// caller runs under lock() (sendNext does).
class CommsTxQueue {
public:
    enum State : qint32 { Idle = 0, Send = 1, Wait = 2 };

    void pushBack(CommsRequest request);
    void pushFront(CommsRequest request);

    // One step; the caller holds the mutex.
    void tick(Connection &connection);
    // Steps until the state stops changing.
    void sendNext(Connection &connection);
    // The request in flight ran out of time: it goes back to the front while
    // retries remain (0 returned), else its id is returned (failed for good).
    quint64 timeout();
    // The reply code matches the request in flight: its id; else 0.
    quint64 unblock(quint16 code);
    bool cancel(quint64 id);
    QList<quint64> cancelAll();

    bool empty();
    bool canProceed();
    bool isTimedOut();
    State state();

    void startProfiling();
    void stopProfiling();
    void logProfiling();

    QMutex &mutex() { return m_mutex; }

private:
    bool timedOutLocked() const;
    quint64 unblockLocked(quint16 code);

    std::deque<CommsRequest> m_queue;
    CommsRequest m_inFlight;
    qint64 m_sentAtMs = 0; // the reply timer, on the one clock
    State m_state = Idle;
    bool m_waiting = false;
    QMutex m_mutex;

    bool m_profiling = false;
    qint64 m_gapStartNs = 0; // the end of the last send
    bool m_sendEnded = false;
    qint64 m_totalGapNs = 0;
    qint64 m_messageCount = 0;
    qint64 m_totalSendNs = 0;
    qint64 m_minGapNs = 999999999999;
    qint64 m_maxGapNs = 0;

    friend class CommsDispatcher;
};

} // namespace czmq
