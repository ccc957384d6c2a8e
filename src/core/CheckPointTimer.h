#pragma once

// Phase timings of a long computation: AddTime after each phase, one debug
// line per phase when the timer ends. Inert (one flag test per call) unless
// CheckPointTimer::globalEnabled is set.

#include <QList>
#include <QString>

#include <atomic>

class CheckPointTimer {
public:
    CheckPointTimer();
    explicit CheckPointTimer(bool enabled);
    explicit CheckPointTimer(int reserve);
    ~CheckPointTimer();

    CheckPointTimer(const CheckPointTimer &) = delete;
    CheckPointTimer &operator=(const CheckPointTimer &) = delete;

    bool isActive() const { return globalEnabled && enabled; }

    void Reserve(int count);
    // Restarts the clock, for a timer created before the work begins.
    void Init();
    // Adds the time since the previous check point to `name` (exact match).
    void AddTime(const QString &name);
    // Logs the totals in order of first use, then starts over.
    void Done();

    // Process-wide switch; timers on worker threads read it too.
    static std::atomic<bool> globalEnabled;

    bool enabled = true;

private:
    void start(int reserve);

    qint64 m_startNs = 0; // Core_Clock::MonotonicNs at the last check point
    QList<qint64> m_totalsNs;
    QList<QString> m_names;
};
