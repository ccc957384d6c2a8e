#pragma once

#include <QtGlobal>

#include <map>
#include <mutex>

// Sent commands still unanswered and not yet too old: one entry per send
// time (Core_Clock monotonic milliseconds; sends in one millisecond coincide).
class ProtocolInFlight {
public:
    explicit ProtocolInFlight(int timeoutMs);

    void Increment();
    // Retires the oldest entry; nothing when empty.
    void Decrement();
    // Drops entries sent at or before nowMs - timeout (counting them as
    // expired) and answers how many are left.
    int Remaining(qint64 nowMs);
    int Remaining();
    // Waits in 5 ms steps until nothing is outstanding; at most the time-out
    // after the newest entry.
    bool Wait();
    qint64 Expired();

private:
    std::mutex m_mutex;
    std::map<qint64, bool> m_sent;
    int m_timeoutMs;
    qint64 m_expired = 0;
};
