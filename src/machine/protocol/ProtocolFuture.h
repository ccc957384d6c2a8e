#pragma once

#include <future>
#include <memory>
#include <mutex>

// A one-shot boolean answer that one thread waits for and another resolves
// (a position reply, say). The wait happens on a copy of the shared future,
// outside the mutex, so Resolve never blocks on a waiter.
class ProtocolFuture {
public:
    // Arms a promise when none is pending and returns its future; a second
    // call before resolution returns the same future.
    std::shared_future<bool> Promise();
    // Arms (when needed) and waits up to ms; false on time-out or exception.
    bool WaitFor(int ms);
    static bool WaitFor(std::shared_future<bool> future, int ms);
    bool IsWaiting();
    // Resolves the pending promise; nothing when none is pending.
    void Resolve(bool value);

private:
    std::mutex m_mutex;
    std::shared_ptr<std::promise<bool>> m_promise;
    std::shared_future<bool> m_future; // kept, so a late waiter gets the last answer
};
