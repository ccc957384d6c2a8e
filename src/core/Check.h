#pragma once

#include <QtGlobal>

// A broken invariant or refused input: logs the condition with its file and
// line, then runs the recovery given after it (return, continue, a fallback).
//
//   CORE_CHECK(index >= 0 && index < count, return false);
//   CORE_CHECK(width > 0.0f, qWarning("width %g", double(width)); return false);
//
// The recovery may use break and continue of the enclosing loop.
#define CORE_CHECK(condition, ...)                                                                 \
    if (Q_LIKELY(condition)) {                                                                     \
    } else {                                                                                       \
        ::Core_Check::Failed(#condition, __FILE__, __LINE__);                                      \
        __VA_ARGS__;                                                                               \
    }                                                                                              \
    do {                                                                                           \
    } while (0)

namespace Core_Check {

// Logs "check failed: condition (file:line)" as a warning.
void Failed(const char *condition, const char *file, int line);

} // namespace Core_Check
