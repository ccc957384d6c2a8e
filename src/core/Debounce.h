#pragma once

// Turns a sampled on/off input (a polled button bit, say) into a clean
// trigger. Hold mode fires once the input has stayed on longer than the
// period and drops after it has stayed off as long; release mode fires on
// the release that ends a long enough press.

#include <QString>

#include <functional>

class Debounce {
public:
    enum class Mode { Hold, Release };
    enum class Read { Keep, ClearOnRead };
    // Monotonic milliseconds; replaceable so tests need not sleep.
    using TimeSource = std::function<qint64()>;

    explicit Debounce(int periodMs = 100, Mode mode = Mode::Hold, Read read = Read::Keep,
                      const QString &name = QString());

    void Update(bool input);
    // Reports the trigger; with clearOnRead a reported trigger is cleared.
    bool IsTriggered();

    void setTimeSource(TimeSource source);

    int period = 100; // milliseconds
    quint8 stage = 0;
    bool triggerOnRelease = false;
    bool clearOnRead = false;
    bool triggered = false;
    QString name;

private:
    void restartClock();
    bool lastedLongEnough() const;

    TimeSource m_now;
    qint64 m_clockStartMs = 0;
};
