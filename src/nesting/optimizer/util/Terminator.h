#pragma once

#include "nesting/collision/util/Clock.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace pellwick::util {

using Flag = std::shared_ptr<std::atomic<bool>>;

// What the phases poll to learn whether to stop: a phase deadline and,
// depending on the kind, flags set from outside.
class Terminator {
public:
    virtual ~Terminator() = default;
    // Starts a phase: the deadline becomes now + duration.
    virtual void new_timeout(std::chrono::nanoseconds duration) = 0;
    // True once the phase must end: strictly after the deadline, or a flag set.
    virtual bool kill() const = 0;

protected:
    static bool pastDeadline(const std::optional<quorrin::util::clock::Instant> &timeout)
    {
        return timeout && quorrin::util::clock::now() > *timeout;
    }
};

// The deadline alone.
class BasicTerminator : public Terminator {
public:
    void new_timeout(std::chrono::nanoseconds duration) override;
    bool kill() const override { return pastDeadline(m_timeout); }

private:
    std::optional<quorrin::util::clock::Instant> m_timeout;
};

// The deadline plus a handle's skip flag (cleared by each new phase) and stop
// flag (never cleared).
class SignalTerminator : public Terminator {
public:
    SignalTerminator(Flag skip, Flag stop);
    void new_timeout(std::chrono::nanoseconds duration) override;
    bool kill() const override;

private:
    Flag m_skip;
    Flag m_stop;
    std::optional<quorrin::util::clock::Instant> m_timeout;
};

} // namespace pellwick::util
