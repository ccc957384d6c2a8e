#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace quorrin::util {

// A broken invariant or caller contract inside the engine. It abandons the
// whole run and is caught only at the optimizer's flat interface, which
// reports the run as failed with this text; nothing ends the process.
class FatalError : public std::runtime_error {
public:
    explicit FatalError(const std::string &message)
        : std::runtime_error(message)
    {
    }
};

[[noreturn]] void fatal(const std::string &message);

// Stops the run with an "index out of bounds" text naming the index and the size.
inline void check_index(std::size_t index, std::size_t size)
{
    if (index >= size) [[unlikely]] {
        fatal("index out of bounds: the len is " + std::to_string(size) + " but the index is "
              + std::to_string(index));
    }
}

} // namespace quorrin::util
