#include "Core_Clock.h"

#include <QMutex>
#include <QMutexLocker>

#include <chrono>

namespace {

struct ClockSources {
    QMutex mutex;
    Core_Clock::MonotonicSource monotonic;
    Core_Clock::WallSource wall;
};

ClockSources &clockSources()
{
    static ClockSources sources;
    return sources;
}

} // namespace

namespace Core_Clock {

qint64 MonotonicMs()
{
    MonotonicSource source;
    {
        ClockSources &sources = clockSources();
        QMutexLocker lock(&sources.mutex);
        source = sources.monotonic;
    }
    if (source)
        return source();
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64 MonotonicNs()
{
    MonotonicSource source;
    {
        ClockSources &sources = clockSources();
        QMutexLocker lock(&sources.mutex);
        source = sources.monotonic;
    }
    if (source)
        return source() * 1000000;
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

QDateTime Now()
{
    WallSource source;
    {
        ClockSources &sources = clockSources();
        QMutexLocker lock(&sources.mutex);
        source = sources.wall;
    }
    return source ? source() : QDateTime::currentDateTime();
}

qint64 EpochMs() { return Now().toMSecsSinceEpoch(); }

void SetMonotonicSource(MonotonicSource source)
{
    ClockSources &sources = clockSources();
    QMutexLocker lock(&sources.mutex);
    sources.monotonic = std::move(source);
}

void SetWallSource(WallSource source)
{
    ClockSources &sources = clockSources();
    QMutexLocker lock(&sources.mutex);
    sources.wall = std::move(source);
}

} // namespace Core_Clock
