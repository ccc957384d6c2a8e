#include "machine/protocol/ProtocolCounter.h"
#include "machine/protocol/ProtocolFuture.h"
#include "machine/protocol/ProtocolInFlight.h"

#include "ManualClock.h"
#include "TestSupport.h"

#include <thread>

TEST(ProtocolFutureTest, WaitArmsAPromiseAndResolveAnswersIt)
{
    ProtocolFuture future;
    EXPECT_FALSE(future.WaitFor(0));
    EXPECT_TRUE(future.IsWaiting());

    ProtocolFuture idle;
    idle.Resolve(true); // nothing pending: no effect
    EXPECT_FALSE(idle.IsWaiting());
    EXPECT_FALSE(idle.WaitFor(10));

    ProtocolFuture answered;
    const std::shared_future<bool> shared = answered.Promise();
    EXPECT_EQ(answered.Promise().valid(), true);
    answered.Resolve(true);
    EXPECT_FALSE(answered.IsWaiting());
    EXPECT_TRUE(ProtocolFuture::WaitFor(shared, 0));
    answered.Resolve(false); // twice: harmless
    EXPECT_FALSE(ProtocolFuture::WaitFor(std::shared_future<bool>(), 0));
}

TEST(ProtocolFutureTest, AnotherThreadResolvesTheWaiter)
{
    for (const bool value : { true, false }) {
        ProtocolFuture future;
        const std::shared_future<bool> shared = future.Promise();
        std::thread resolver([&] { future.Resolve(value); });
        EXPECT_EQ(ProtocolFuture::WaitFor(shared, 5000), value);
        resolver.join();
    }
}

TEST(ProtocolInFlightTest, EntriesExpireAtTheirTimeOut)
{
    {
        OstraneTest::ManualClock clock;
        ProtocolInFlight inFlight(1000);
        const qint64 sent = clock.NowMs();
        inFlight.Increment();
        clock.Advance(400);
        inFlight.Increment(); // a later send, a later expiry
        EXPECT_EQ(inFlight.Remaining(sent + 999), 2);
        clock.Advance(599);
        EXPECT_EQ(inFlight.Remaining(), 2);
        EXPECT_EQ(inFlight.Expired(), 0);
        clock.Advance(1);
        EXPECT_EQ(inFlight.Remaining(), 1) << "the first at its time-out";
        EXPECT_EQ(inFlight.Expired(), 1);
        EXPECT_EQ(inFlight.Remaining(sent + 1400), 0);
        EXPECT_EQ(inFlight.Expired(), 2);
        inFlight.Decrement(); // empty: nothing
        EXPECT_TRUE(OstraneTest::ReturnsWhileTheClockStandsStill(clock, [&] { inFlight.Wait(); }))
            << "nothing outstanding: no wait";
    }

    ProtocolInFlight shared(1000);
    std::thread other([&] {
        for (int i = 0; i < 1000; ++i) {
            shared.Increment();
            shared.Decrement();
        }
    });
    for (int i = 0; i < 1000; ++i)
        shared.Remaining();
    other.join();
    EXPECT_EQ(shared.Remaining(), 0);
}

TEST(ProtocolCounterTest, NeverGoesBelowZeroAndCopiesShareTheValue)
{
    ProtocolCounter counter;
    EXPECT_FALSE(counter.Decrement());
    EXPECT_TRUE(counter.IsZero());
    EXPECT_TRUE(counter.IncrementWasZero());
    EXPECT_TRUE(counter.DecrementIsZero());
    EXPECT_FALSE(counter.DecrementIsZero());

    ProtocolCounter copy = counter;
    std::thread a([&] {
        for (int i = 0; i < 10000; ++i)
            copy.Increment();
    });
    for (int i = 0; i < 10000; ++i)
        counter.Increment();
    a.join();
    int decrements = 0;
    while (counter.Decrement())
        ++decrements;
    EXPECT_EQ(decrements, 20000);
}
