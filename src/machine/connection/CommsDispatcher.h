#pragma once

#include "CommsRequest.h"
#include "CommsTxQueue.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <optional>

class Connection;

namespace czmq {

class CommsDelegate;

// Runs a framed request/reply protocol over any connection on a thread of
// its own: sends queued requests one at a time, matches replies by their
// code, retries or times out, and keeps each tracked request's outcome for
// its caller to claim by id. The wire format is the delegate's.
//
//   czmq::CommsDispatcher dispatcher(connection, new MyDelegate);
//   dispatcher.start();
//   czmq::CommsResponse reply;
//   if (dispatcher.pushAndWait({ frame, 500, 2, 0, MyDelegate::Ack }, reply, 0)) ...
//   dispatcher.requestInterruption();
//   dispatcher.wait();
class CommsDispatcher : public QThread {
    Q_OBJECT

public:
    enum Status : qint32 { Pending = 0, Accepted = 1, TimedOut = 2, Cancelled = 3, Unknown = 4 };

    // Takes ownership of the delegate; the connection is only borrowed.
    CommsDispatcher(Connection &connection, CommsDelegate *delegate, QObject *parent = nullptr);
    ~CommsDispatcher() override;

    void push(CommsRequest request);
    quint64 pushAndTrack(CommsRequest request);
    // Queues and waits for the final status (the reply, the last timeout or
    // a cancel). With timeoutMs != 0 a request still queued at that time is
    // cancelled and false returned; once in flight its own end is awaited.
    // True only for an accepted reply. Refuses a request that awaits no reply.
    bool pushAndWait(CommsRequest request, CommsResponse &out, unsigned long long timeoutMs);
    // Status of a tracked request; a final status removes the entry.
    int claim(quint64 id, CommsResponse &out);
    bool discard(quint64 id);
    bool cancel(quint64 id);
    void cancelAll();
    bool busy();

    void startProfiling();
    void stopProfiling();
    void logProfiling();

    // Test seam: where the id counter stands.
    void setNextIdForTest(quint64 next);

protected:
    void run() override;

private:
    struct Entry {
        qint32 status = Pending;
        quint32 value = 0;
        QByteArray payload;
    };

    void loopStep();
    void setStatus(quint64 id, qint32 status, const CommsResponse *response = nullptr);

    CommsDelegate *m_delegate;
    Connection &m_connection;
    CommsTxQueue m_queue;
    QList<CommsResponse> m_responses;

    quint64 m_nextId = 1;
    QMutex m_tableMutex;
    QHash<quint64, Entry> m_table;

    std::atomic<bool> m_profiling { false };
    std::optional<qint64> m_loopStartNs;
    qint64 m_loopTotalNs = 0;
    qint64 m_loopCount = 0;
    qint64 m_loopsSlept = 0;
};

} // namespace czmq
