#include "nesting/optimizer/util/Terminator.h"

namespace pellwick::util {

void BasicTerminator::new_timeout(std::chrono::nanoseconds duration)
{
    m_timeout = quorrin::util::clock::now() + duration;
}

SignalTerminator::SignalTerminator(Flag skip, Flag stop)
    : m_skip(std::move(skip))
    , m_stop(std::move(stop))
{
}

void SignalTerminator::new_timeout(std::chrono::nanoseconds duration)
{
    m_skip->store(false, std::memory_order_relaxed);
    m_timeout = quorrin::util::clock::now() + duration;
}

bool SignalTerminator::kill() const
{
    return m_stop->load(std::memory_order_relaxed) || m_skip->load(std::memory_order_relaxed)
        || pastDeadline(m_timeout);
}

} // namespace pellwick::util
