#include "Debounce.h"

#include "Core_Clock.h"

#include "core/Logging.h"

#include <QDebug>

#include <chrono>
#include <utility>

namespace {

qint64 debounceSteadyMs()
{
    using namespace std::chrono;
    return Core_Clock::MonotonicMs();
}

} // namespace

Debounce::Debounce(int periodMs, Mode mode, Read read, const QString &name)
    : period(periodMs)
    , triggerOnRelease(mode == Mode::Release)
    , clearOnRead(read == Read::ClearOnRead)
    , name(name)
    , m_now(debounceSteadyMs)
{
}

void Debounce::setTimeSource(TimeSource source)
{
    m_now = source ? std::move(source) : TimeSource(debounceSteadyMs);
}

void Debounce::restartClock() { m_clockStartMs = m_now(); }

bool Debounce::lastedLongEnough() const { return m_now() - m_clockStartMs > period; }

bool Debounce::IsTriggered()
{
    const bool result = triggered;
    if (result && clearOnRead)
        triggered = false;
    return result;
}

void Debounce::Update(bool input)
{
    const bool log = DoLogging;
    const auto stageLine = [&](const char *text) {
        if (log)
            qDebug() << name << text;
    };
    const auto line = [&](const char *text) {
        if (log)
            qDebug() << text;
    };
    const auto sampleLine = [&] { line(input ? "  bit on" : "  bit off"); };

    switch (stage) {
    case 0:
        if (input) {
            stageLine("Stage 0 - Go to Stage 1");
            restartClock();
            stage = 1;
        }
        break;
    case 1:
        stageLine("Stage 1...");
        sampleLine();
        if (triggerOnRelease) {
            if (!input) {
                if (lastedLongEnough()) {
                    line("  Go to Stage 2");
                    stage = 2;
                } else {
                    line("  (reset - back to Stage 0)");
                    stage = 0;
                }
            }
        } else if (!input) {
            line("  Not held - Reset to Stage 0");
            stage = 0;
        } else if (lastedLongEnough()) {
            line("Trigger - go to Stage 3");
            triggered = true;
            stage = 3;
        }
        break;
    case 2:
        stageLine("Stage 2...");
        sampleLine();
        if (input) {
            line("  bit on (reset - back to Stage 0)");
        } else if (triggerOnRelease && lastedLongEnough()) {
            line("Trigger  (back to Stage 0)");
            triggered = true;
        } else {
            line("  weird state - Go to Stage 0");
        }
        stage = 0;
        break;
    case 3:
        stageLine("Stage 3...");
        sampleLine();
        if (!input) {
            line("  bit off - go Stage 4");
            restartClock();
            stage = 4;
        }
        break;
    case 4:
        stageLine("Stage 4...");
        sampleLine();
        if (input) {
            line("  not off long enough - back to Stage 3");
            stage = 3;
        } else if (lastedLongEnough()) {
            line("  Reset to Stage 0");
            if (!clearOnRead)
                triggered = false;
            stage = 0;
        }
        break;
    default:
        break;
    }
}
