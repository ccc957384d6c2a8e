#include "ManualClock.h"

#include "core/Core_Clock.h"

namespace OstraneTest {

ManualClock::ManualClock(qint64 startMs, const QDateTime &wallStart)
    : m_nowMs(startMs)
    , m_startMs(startMs)
    , m_wallStart(wallStart)
{
    Core_Clock::SetMonotonicSource([this]() { return m_nowMs.load(); });
    Core_Clock::SetWallSource([this]() { return Wall(); });
}

ManualClock::~ManualClock()
{
    Core_Clock::SetMonotonicSource(nullptr);
    Core_Clock::SetWallSource(nullptr);
}

void ManualClock::Advance(qint64 ms) { m_nowMs += ms; }

QDateTime ManualClock::Wall() const { return m_wallStart.addMSecs(m_nowMs.load() - m_startMs); }

} // namespace OstraneTest
