#include "core/Debounce.h"

#include "core/Logging.h"

#include "CapturedLog.h"
#include "TestSupport.h"

// Drives a Debounce with a hand-moved clock: each step sets the time in
// milliseconds, feeds one sample and states what must follow.
class DebounceTest : public testing::Test {
protected:
    struct Step {
        qint64 atMs;
        bool input;
        int stage;
        bool triggered;
    };

    void attach(Debounce &debounce)
    {
        debounce.setTimeSource([this] { return m_nowMs; });
    }

    void run(Debounce &debounce, std::initializer_list<Step> steps)
    {
        int ran = 0;
        for (const Step &step : steps) {
            SCOPED_TRACE(testing::Message() << "at " << step.atMs << " ms, input " << step.input);
            m_nowMs = step.atMs;
            debounce.Update(step.input);
            EXPECT_EQ(debounce.stage, step.stage);
            EXPECT_EQ(debounce.triggered, step.triggered);
            ++ran;
        }
        EXPECT_EQ(ran, int(steps.size()));
    }

    qint64 m_nowMs = 1000;
};

TEST_F(DebounceTest, HoldModeFiresOnlyAfterMoreThanThePeriod)
{
    Debounce debounce(100, Debounce::Mode::Hold);
    attach(debounce);
    run(debounce,
        {
            { 1000, false, 0, false },
            { 1000, true, 1, false }, // clock starts
            { 1050, true, 1, false },
            { 1100, true, 1, false }, // exactly the period is not enough
            { 1110, true, 3, true }, // fires
            { 1200, true, 3, true }, // stays raised while held
            { 1210, false, 4, true }, // release being confirmed from here
            { 1260, true, 3, true }, // a bounce restarts the wait
            { 1270, false, 4, true },
            { 1370, false, 4, true }, // 100 ms off is not enough either
            { 1371, false, 0, false }, // dropped
        });

    // A press released early never fires.
    run(debounce,
        {
            { 2000, true, 1, false },
            { 2050, false, 0, false },
            { 2300, false, 0, false },
        });
}

TEST_F(DebounceTest, ReleaseModeFiresOnTheSecondOffSampleAfterALongPress)
{
    Debounce debounce(100, Debounce::Mode::Release);
    attach(debounce);
    run(debounce,
        {
            { 0, true, 1, false },
            { 150, true, 1, false }, // no firing while held
            { 300, true, 1, false },
            { 310, false, 2, false },
            { 320, false, 0, true },
            { 330, false, 0, true }, // only IsTriggered with clear-on-read lowers it
        });
    EXPECT_TRUE(debounce.IsTriggered());
    EXPECT_TRUE(debounce.IsTriggered()) << "kept without clear-on-read";

    // Short press: ignored. A press after stage 2 resets instead of firing.
    debounce.triggered = false;
    run(debounce,
        {
            { 1000, true, 1, false },
            { 1050, false, 0, false },
            { 2000, true, 1, false },
            { 2200, false, 2, false },
            { 2210, true, 0, false },
        });
}

TEST_F(DebounceTest, ClearOnReadReportsOncePerFiring)
{
    Debounce debounce(100, Debounce::Mode::Hold, Debounce::Read::ClearOnRead);
    attach(debounce);
    run(debounce, { { 0, true, 1, false }, { 101, true, 3, true } });
    EXPECT_TRUE(debounce.IsTriggered());
    EXPECT_FALSE(debounce.IsTriggered());
    // With clear-on-read the release does not touch the trigger.
    debounce.triggered = true;
    run(debounce, { { 200, false, 4, true }, { 301, false, 0, true } });
    EXPECT_TRUE(debounce.IsTriggered());
    EXPECT_FALSE(debounce.IsTriggered());
}

TEST_F(DebounceTest, LogsEachStepWhileDebugLoggingIsOn)
{
    Debounce debounce(100, Debounce::Mode::Hold, Debounce::Read::Keep, QStringLiteral("button"));
    attach(debounce);
    CapturedLog log;
    const bool wasLogging = DoLogging;
    DoLogging = true;
    run(debounce, { { 0, true, 1, false }, { 150, true, 3, true }, { 160, false, 4, true } });
    DoLogging = false;
    run(debounce, { { 170, true, 3, true } });
    DoLogging = wasLogging;
    EXPECT_EQ(log.lines(),
              QStringList({ QStringLiteral("\"button\" Stage 0 - Go to Stage 1"),
                            QStringLiteral("\"button\" Stage 1..."), QStringLiteral("  bit on"),
                            QStringLiteral("Trigger - go to Stage 3"),
                            QStringLiteral("\"button\" Stage 3..."), QStringLiteral("  bit off"),
                            QStringLiteral("  bit off - go Stage 4") }));
}
