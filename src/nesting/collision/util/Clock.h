#pragma once

#include <chrono>
#include <functional>

namespace quorrin::util::clock {

using Instant = std::chrono::steady_clock::time_point;

// The monotonic clock every timestamp of the engine and the optimizer reads.
Instant now();

// Replaces the clock for all threads (tests); an empty function restores the
// steady clock. Returns the function that was installed.
std::function<Instant()> set_clock_for_testing(std::function<Instant()> clock);

} // namespace quorrin::util::clock
