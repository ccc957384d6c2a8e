#include "nesting/collision/util/Clock.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace quorrin::util::clock {

namespace {

std::mutex &clockMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const std::function<Instant()>> &installedClock()
{
    static std::shared_ptr<const std::function<Instant()>> clock;
    return clock;
}

// Checked without the lock on every read: the steady clock needs no mutex.
std::atomic<bool> &overridden()
{
    static std::atomic<bool> flag { false };
    return flag;
}

} // namespace

Instant now()
{
    if (!overridden().load(std::memory_order_acquire))
        return std::chrono::steady_clock::now();
    std::shared_ptr<const std::function<Instant()>> clock;
    {
        std::lock_guard<std::mutex> lock(clockMutex());
        clock = installedClock();
    }
    return clock ? (*clock)() : std::chrono::steady_clock::now();
}

std::function<Instant()> set_clock_for_testing(std::function<Instant()> clock)
{
    std::shared_ptr<const std::function<Instant()>> next
        = clock ? std::make_shared<const std::function<Instant()>>(std::move(clock)) : nullptr;
    std::lock_guard<std::mutex> lock(clockMutex());
    overridden().store(next != nullptr, std::memory_order_release);
    std::shared_ptr<const std::function<Instant()>> previous
        = std::exchange(installedClock(), std::move(next));
    return previous ? *previous : std::function<Instant()>();
}

} // namespace quorrin::util::clock
