#pragma once

#include <atomic>

// Process-wide: file logging is on ("-d" or the Help menu). Code that
// produces extra diagnostics checks it first; the log handler in app/ sets it.
extern std::atomic<bool> DoLogging;
