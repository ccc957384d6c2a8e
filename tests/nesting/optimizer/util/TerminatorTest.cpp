#include "nesting/optimizer/util/Terminator.h"

#include "nesting/collision/util/Clock.h"

#include <gtest/gtest.h>

using namespace std::chrono;
using pellwick::util::BasicTerminator;
using pellwick::util::SignalTerminator;

namespace {

// Holds the clock at a chosen instant while it lives.
class ManualClock {
public:
    ManualClock()
    {
        m_previous = quorrin::util::clock::set_clock_for_testing([this] { return m_now; });
    }
    ~ManualClock() { quorrin::util::clock::set_clock_for_testing(m_previous); }
    void advance(nanoseconds d) { m_now += d; }

private:
    steady_clock::time_point m_now { seconds(1000) };
    std::function<steady_clock::time_point()> m_previous;
};

} // namespace

TEST(TerminatorTest, DeadlineIsExclusive)
{
    ManualClock clock;
    BasicTerminator basic;
    EXPECT_FALSE(basic.kill());
    clock.advance(hours(1000));
    EXPECT_FALSE(basic.kill()) << "no deadline, no end";
    basic.new_timeout(seconds(5));
    clock.advance(seconds(5));
    EXPECT_FALSE(basic.kill()) << "at the deadline";
    clock.advance(nanoseconds(1));
    EXPECT_TRUE(basic.kill()) << "just after it";
}

TEST(TerminatorTest, SkipEndsOnePhaseAndStopEndsAll)
{
    ManualClock clock;
    auto skip = std::make_shared<std::atomic<bool>>(true);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    SignalTerminator terminator(skip, stop);
    EXPECT_TRUE(terminator.kill());
    terminator.new_timeout(seconds(10));
    EXPECT_FALSE(skip->load()) << "a new phase clears the skip";
    EXPECT_FALSE(terminator.kill());
    skip->store(true);
    EXPECT_TRUE(terminator.kill());
    stop->store(true);
    terminator.new_timeout(seconds(10));
    EXPECT_TRUE(terminator.kill()) << "nothing clears the stop";
    stop->store(false);
    clock.advance(seconds(10) + nanoseconds(1));
    EXPECT_TRUE(terminator.kill());
}
