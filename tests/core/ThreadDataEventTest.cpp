#include "core/ThreadDataEvent.h"

#include "TestSupport.h"

#include <QElapsedTimer>

#include <chrono>
#include <thread>

namespace {

TEST(ThreadDataEventTest, RaisedFlagReturnsAtOnceAndStaysUntilReset)
{
    ThreadDataEvent event;
    event.dataReady();
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(event.wait(10000));
    EXPECT_TRUE(event.wait(0));
    EXPECT_TRUE(event.wait(-1));
    EXPECT_LT(clock.elapsed(), 1000);

    event.reset();
    EXPECT_FALSE(event.wait(0));
}

TEST(ThreadDataEventTest, TimesOutWithoutData)
{
    ThreadDataEvent event;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(event.wait(100));
    const qint64 elapsed = clock.elapsed();
    EXPECT_GE(elapsed, 100);
    // One poll interval late at most, plus scheduling slack on a busy machine.
    EXPECT_LT(elapsed, 100 + ThreadDataEvent::PollIntervalMs + 200);
}

TEST(ThreadDataEventTest, NoticesDataFromAnotherThread)
{
    ThreadDataEvent event;
    QElapsedTimer clock;
    clock.start();
    std::thread producer([&event] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        event.dataReady();
    });
    const bool ready = event.wait(5000);
    const qint64 elapsed = clock.elapsed();
    producer.join();
    EXPECT_TRUE(ready);
    EXPECT_GE(elapsed, 40);
    EXPECT_LT(elapsed, 1000); // far below the limit: woken by the flag
}

} // namespace
