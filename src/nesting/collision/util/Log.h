#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quorrin::util::log {

// Only these levels exist: nothing below Info is ever written.
enum class Level { Error, Warning, Info };

// Receives every line; the application points it at its own log.
using Sink = std::function<void(Level level, std::string_view target, std::string_view message)>;

// Replaces the sink for all threads; an empty sink restores the default,
// which writes to standard error. Returns the sink that was installed.
Sink set_sink(Sink sink);

void write(Level level, std::string_view target, std::string_view message);

inline void error(std::string_view target, std::string_view message)
{
    write(Level::Error, target, message);
}
inline void warning(std::string_view target, std::string_view message)
{
    write(Level::Warning, target, message);
}
inline void info(std::string_view target, std::string_view message)
{
    write(Level::Info, target, message);
}

const char *level_name(Level level);

} // namespace quorrin::util::log
