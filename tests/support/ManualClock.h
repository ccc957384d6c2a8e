#pragma once

// Takes over Core_Clock for a test: monotonic time and wall time start at
// fixed values and move only when the test advances them. Restores the
// system clock when destroyed. Safe to read from worker threads.

#include <QDateTime>

#include <atomic>
#include <functional>
#include <thread>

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

    // Counts the monotonic reads made on the calling thread from here on:
    // a loop that waits on the clock reads it on every pass, so the count
    // shows that such a loop has seen a move of the clock.
    void WatchReadsOnThisThread();
    qint64 WatchedReads() const { return m_watchedReads.load(); }

private:
    qint64 read();

    std::atomic<qint64> m_nowMs;
    qint64 m_startMs;
    QDateTime m_wallStart;
    std::atomic<std::thread::id> m_watched;
    std::atomic<qint64> m_watchedReads { 0 };
};

// Runs call on this thread while the clock stands still and answers whether
// it came back by itself: a wait that can end only on its time-out does not.
// A call still waiting after a generous real bound is set free by moving the
// clock a day on, so that fault fails the test instead of hanging it.
bool ReturnsWhileTheClockStandsStill(ManualClock &clock, const std::function<void()> &call);

// What a call that waits for something that never comes did with its
// time-out of limitMs: the clock is moved to one millisecond short of the
// limit, and only once the call has looked at it and waited on, onto it.
struct TimeOutRun {
    bool returnedBeforeTheLimit = false;
    bool returnedAtTheLimit = false;
};
TimeOutRun RunToTheTimeOut(ManualClock &clock, qint64 limitMs, const std::function<void()> &call);

} // namespace OstraneTest
