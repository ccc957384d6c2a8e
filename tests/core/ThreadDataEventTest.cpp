#include "core/ThreadDataEvent.h"

#include "ManualClock.h"
#include "TestSupport.h"

#include <chrono>
#include <future>
#include <thread>

namespace {

// The clock never moves in these tests unless a test moves it: a wait can
// only end through the flag or a deadline the test passes by hand.
TEST(ThreadDataEventTest, RaisedFlagReturnsAtOnceAndStaysUntilReset)
{
    OstraneTest::ManualClock clock;
    ThreadDataEvent event;
    event.dataReady();
    EXPECT_TRUE(event.wait(10000));
    EXPECT_TRUE(event.wait(0));
    EXPECT_TRUE(event.wait(-1));

    event.reset();
    EXPECT_FALSE(event.wait(0));
}

TEST(ThreadDataEventTest, TimesOutWhenTheClockPassesTheLimit)
{
    OstraneTest::ManualClock clock;
    ThreadDataEvent event;
    std::future<bool> waited = std::async(std::launch::async, [&event] { return event.wait(100); });
    // The waiter may read the clock late: move it until the wait gives up.
    while (waited.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
        clock.Advance(50);
    EXPECT_FALSE(waited.get());
}

TEST(ThreadDataEventTest, NoticesDataFromAnotherThread)
{
    OstraneTest::ManualClock clock;
    ThreadDataEvent event;
    std::future<bool> waited
        = std::async(std::launch::async, [&event] { return event.wait(5000); });
    std::thread([&event] { event.dataReady(); }).join();
    EXPECT_TRUE(waited.get());
}

} // namespace
