#pragma once

#include "nesting/optimizer/util/Terminator.h"

#include <optional>

namespace pellwick::tool {

// The deadline plus the interrupt signal: each Ctrl-C ends the running phase
// (the next phase clears it). Installs a process-wide handler thread, so a
// process makes at most one; the application never does.
class CtrlCTerminator : public util::Terminator {
public:
    // A second one in the same process stops with "Error setting Ctrl-C handler".
    CtrlCTerminator();
    void new_timeout(std::chrono::nanoseconds duration) override;
    bool kill() const override;

private:
    util::Flag m_interrupted;
    std::optional<quorrin::util::clock::Instant> m_timeout;
};

} // namespace pellwick::tool
