#include "ManualClock.h"

#include "core/Core_Clock.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace OstraneTest {

namespace {

// Bounds for what a working call does at once; only a fault waits them out.
constexpr auto kGenerous = std::chrono::seconds(20);
constexpr qint64 kDayMs = 24LL * 3600 * 1000;

// The state a call shares with the thread that moves the clock for it.
class CallWatch {
public:
    void Returned()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_returned = true;
        m_changed.notify_all();
    }
    bool HasReturned()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_returned;
    }
    // Waits, generously bounded, until the call returned or the predicate
    // holds; polled, as the predicate watches the clock's reads.
    bool WaitFor(const std::function<bool()> &predicate)
    {
        const auto end = std::chrono::steady_clock::now() + kGenerous;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_returned && !(predicate && predicate())) {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            m_changed.wait_for(lock, std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_returned = false;
};

} // namespace

ManualClock::ManualClock(qint64 startMs, const QDateTime &wallStart)
    : m_nowMs(startMs)
    , m_startMs(startMs)
    , m_wallStart(wallStart)
{
    Core_Clock::SetMonotonicSource([this]() { return read(); });
    Core_Clock::SetWallSource([this]() { return Wall(); });
}

ManualClock::~ManualClock()
{
    Core_Clock::SetMonotonicSource(nullptr);
    Core_Clock::SetWallSource(nullptr);
}

void ManualClock::Advance(qint64 ms) { m_nowMs += ms; }

QDateTime ManualClock::Wall() const { return m_wallStart.addMSecs(m_nowMs.load() - m_startMs); }

void ManualClock::WatchReadsOnThisThread()
{
    m_watched = std::this_thread::get_id();
    m_watchedReads = 0;
}

qint64 ManualClock::read()
{
    // Counted before the time is taken: a read counted after a move sees it.
    if (std::this_thread::get_id() == m_watched.load())
        ++m_watchedReads;
    return m_nowMs.load();
}

bool ReturnsWhileTheClockStandsStill(ManualClock &clock, const std::function<void()> &call)
{
    CallWatch watch;
    bool freed = false;
    std::thread guard([&] {
        if (!watch.WaitFor(nullptr)) {
            freed = true;
            clock.Advance(kDayMs);
        }
    });
    call();
    watch.Returned();
    guard.join();
    return !freed;
}

TimeOutRun RunToTheTimeOut(ManualClock &clock, qint64 limitMs, const std::function<void()> &call)
{
    CallWatch watch;
    TimeOutRun run;
    clock.WatchReadsOnThisThread();
    std::thread mover([&] {
        // The call has taken its start time.
        watch.WaitFor([&] { return clock.WatchedReads() >= 1; });
        if (watch.HasReturned()) {
            run.returnedBeforeTheLimit = true;
            return;
        }
        clock.Advance(limitMs - 1);
        // Two more reads: it saw the moved clock and came round again.
        const qint64 seen = clock.WatchedReads();
        watch.WaitFor([&] { return clock.WatchedReads() >= seen + 2; });
        if (watch.HasReturned()) {
            run.returnedBeforeTheLimit = true;
            return;
        }
        clock.Advance(1);
        run.returnedAtTheLimit = watch.WaitFor(nullptr);
        if (!run.returnedAtTheLimit)
            clock.Advance(kDayMs);
    });
    call();
    watch.Returned();
    mover.join();
    return run;
}

} // namespace OstraneTest
