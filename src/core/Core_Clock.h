#pragma once

#include <QDateTime>

#include <functional>

// The one clock of the application: monotonic milliseconds for intervals and
// timeouts, and the wall time for stamps. Both read through a source that
// tests replace (tests/support ManualClock), so nothing waits for real time.
// Safe from any thread.
namespace Core_Clock {

// Milliseconds since an arbitrary start; never goes back.
qint64 MonotonicMs();
// The same in nanoseconds (whole milliseconds while a test source is set).
qint64 MonotonicNs();
// The local wall time now.
QDateTime Now();
// Milliseconds since the Unix epoch, from Now().
qint64 EpochMs();

using MonotonicSource = std::function<qint64()>;
using WallSource = std::function<QDateTime()>;
// Null restores the system's clock.
void SetMonotonicSource(MonotonicSource source);
void SetWallSource(WallSource source);

} // namespace Core_Clock
