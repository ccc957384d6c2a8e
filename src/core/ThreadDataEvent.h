#pragma once

#include <QMutex>

#include <atomic>

// One-shot "data ready" flag: one thread raises it, another waits for it
// with a time limit. The waiter polls, so it may notice the flag one poll
// interval late.
class ThreadDataEvent {
public:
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
    // Read without the mutex by the waiter, hence atomic.
    std::atomic<bool> m_ready { false };
};
