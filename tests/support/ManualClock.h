#pragma once

// Takes over Core_Clock for a test: monotonic time and wall time start at
// fixed values and move only when the test advances them. Restores the
// system clock when destroyed. Safe to read from worker threads.

#include <QDateTime>

#include <atomic>

namespace OstraneTest {

class ManualClock {
public:
    explicit ManualClock(qint64 startMs = 1000000,
                         const QDateTime &wallStart = QDateTime(QDate(2024, 3, 1), QTime(12, 0)));
    ~ManualClock();

    ManualClock(const ManualClock &) = delete;
    ManualClock &operator=(const ManualClock &) = delete;

    // Moves both clocks forward.
    void Advance(qint64 ms);
    qint64 NowMs() const { return m_nowMs.load(); }
    QDateTime Wall() const;

private:
    std::atomic<qint64> m_nowMs;
    qint64 m_startMs;
    QDateTime m_wallStart;
};

} // namespace OstraneTest
