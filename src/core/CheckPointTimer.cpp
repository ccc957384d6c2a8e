#include "CheckPointTimer.h"

#include "Core_Clock.h"

#include <QDebug>

namespace {
constexpr int CheckPointTimerDefaultReserve = 8;
}

std::atomic<bool> CheckPointTimer::globalEnabled { false };

CheckPointTimer::CheckPointTimer() { start(CheckPointTimerDefaultReserve); }

CheckPointTimer::CheckPointTimer(bool enabled)
    : enabled(enabled)
{
    start(CheckPointTimerDefaultReserve);
}

CheckPointTimer::CheckPointTimer(int reserve) { start(reserve); }

CheckPointTimer::~CheckPointTimer() { Done(); }

void CheckPointTimer::start(int reserve)
{
    if (!isActive())
        return;
    Reserve(reserve);
    m_startNs = Core_Clock::MonotonicNs();
}

void CheckPointTimer::Reserve(int count)
{
    if (!isActive())
        return;
    m_totalsNs.reserve(count);
    m_names.reserve(count);
}

void CheckPointTimer::Init()
{
    if (isActive())
        m_startNs = Core_Clock::MonotonicNs();
}

void CheckPointTimer::AddTime(const QString &name)
{
    if (!isActive())
        return;
    const qint64 elapsedNs = Core_Clock::MonotonicNs() - m_startNs;
    const qsizetype at = m_names.indexOf(name);
    if (at >= 0) {
        m_totalsNs[at] += elapsedNs;
    } else {
        m_names.append(name);
        m_totalsNs.append(elapsedNs);
    }
    m_startNs = Core_Clock::MonotonicNs();
}

void CheckPointTimer::Done()
{
    if (!isActive())
        return;
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        qDebug().noquote().nospace()
            << "   " << m_names.at(i) << " : " << m_totalsNs.at(i) / 1000 << " uSec";
    }
    m_names.clear();
    m_totalsNs.clear();
    m_startNs = Core_Clock::MonotonicNs();
}
