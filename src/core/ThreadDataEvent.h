#pragma once

#include <QMutex>
#include <QWaitCondition>

#include <atomic>

// One-shot "data ready" flag: one thread raises it, another waits for it
// with a time limit measured on Core_Clock. A raise wakes the waiter at once.
class ThreadDataEvent {
public:
    // How often a waiter looks at the clock for its deadline.
    static constexpr int PollIntervalMs = 20;

    ThreadDataEvent() = default;
    ThreadDataEvent(const ThreadDataEvent &) = delete;
    ThreadDataEvent &operator=(const ThreadDataEvent &) = delete;

    void reset();
    void dataReady();
    // True when the flag is or becomes set within timeoutMs; the flag stays
    // set until reset().
    bool wait(long timeoutMs);

private:
    QMutex m_mutex;
    QWaitCondition m_raised;
    std::atomic<bool> m_ready { false };
};
