#pragma once

#include "nesting/collision/util/Error.h"
#include "nesting/collision/util/Log.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pellwick::tool {

// How much the stand-alone tool logs; levels past Info exist only to be
// chosen, nothing below Info is ever written.
enum class LogFilter { Off, Error, Warning, Info, Debug, Trace };

// Names the calling thread in log lines ("main" for the tool's own thread);
// a thread without a name shows "-".
void set_log_thread_name(std::string name);

// "[INFO] [00:01:05] <main> " and so on: level, time since the run's epoch
// and thread, padded to 25 characters, then the message.
std::string format_log_line(quorrin::util::log::Level level, std::chrono::nanoseconds sinceEpoch,
                            std::string_view thread, std::string_view message);

// Deletes the log file, then logs to standard output and (appending) to that
// file; refuses a second call and a file it cannot open.
std::optional<quorrin::util::Error>
init_logger(LogFilter filter, const std::optional<std::filesystem::path> &logFile);

} // namespace pellwick::tool
