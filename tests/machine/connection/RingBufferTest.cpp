#include "machine/connection/RingBuffer.h"

#include "TestSupport.h"

#include <QByteArray>

#include <chrono>
#include <random>
#include <thread>
#include <vector>

namespace {

// One step on a ring: write some bytes, or read (plain or a line) up to a
// length, and what the step must return.
struct RingStep {
    enum Kind { Write, Read, ReadLine, SetSize };
    Kind kind;
    QByteArray data; // written, or the bytes expected back
    int length; // read length, or new capacity
    int result;
};

struct RingCase {
    const char *name;
    int capacity;
    std::vector<RingStep> steps;
};

const RingCase kRingCases[] = {
    { "capacity 0 stores nothing",
      0,
      { { RingStep::Write, "abc", 3, 0 },
        { RingStep::Read, "", 3, 0 },
        { RingStep::ReadLine, "", 3, 0 } } },
    { "write beyond the free space stores what fits",
      8,
      { { RingStep::Write, "12345", 5, 5 },
        { RingStep::Write, "abcdefghij", 10, 3 },
        { RingStep::Read, "12345abc", 8, 8 } } },
    { "a wrapped write reads back in order",
      8,
      { { RingStep::Write, "123456", 6, 6 },
        { RingStep::Read, "1234", 4, 4 },
        { RingStep::Write, "abcdef", 6, 6 },
        { RingStep::Read, "56abcdef", 8, 8 } } },
    { "a line comes with its CR LF; a partial line waits",
      16,
      { { RingStep::Write, "ok\r\n<Idle", 9, 9 },
        { RingStep::ReadLine, "ok\r\n", 9, 4 },
        { RingStep::ReadLine, "", 5, 0 },
        { RingStep::Write, ">\n", 2, 2 },
        { RingStep::ReadLine, "<Idle>\n", 7, 7 } } },
    { "a leading terminator run is a line of its own",
      16,
      { { RingStep::Write, "\r\nok\r\n", 6, 6 },
        { RingStep::ReadLine, "\r\n", 6, 2 },
        { RingStep::ReadLine, "ok\r\n", 4, 4 } } },
    { "a terminator beyond the searched length is not seen",
      16,
      { { RingStep::Write, "ok", 2, 2 },
        { RingStep::ReadLine, "", 2, 0 },
        { RingStep::Write, "\n", 1, 1 },
        { RingStep::ReadLine, "", 2, 0 },
        { RingStep::ReadLine, "ok\n", 3, 3 } } },
    { "a line wrapping the end of the storage",
      8,
      { { RingStep::Write, "xxxxxx", 6, 6 },
        { RingStep::Read, "xxxxxx", 6, 6 },
        { RingStep::Write, "abc\r\n", 5, 5 },
        { RingStep::ReadLine, "abc\r\n", 5, 5 } } },
    { "read of length 0 returns 0",
      8,
      { { RingStep::Write, "abc", 3, 3 },
        { RingStep::Read, "", 0, 0 },
        { RingStep::Read, "abc", 8, 3 } } },
    { "resizing empties the ring",
      8,
      { { RingStep::Write, "abc", 3, 3 },
        { RingStep::SetSize, "", 4, 0 },
        { RingStep::Read, "", 4, 0 },
        { RingStep::Write, "123456", 6, 4 } } },
};

class RingBufferTest : public testing::TestWithParam<RingCase> { };

} // namespace

TEST_P(RingBufferTest, StepsGiveTheirResults)
{
    const RingCase &c = GetParam();
    RingBuffer ring(c.capacity);
    int index = 0;
    for (const RingStep &step : c.steps) {
        SCOPED_TRACE(testing::Message() << "step " << index++);
        switch (step.kind) {
        case RingStep::Write:
            EXPECT_EQ(ring.Write(step.data.constData(), step.length), step.result);
            break;
        case RingStep::SetSize:
            ring.SetSize(step.length);
            EXPECT_EQ(ring.Count(), 0);
            break;
        case RingStep::Read:
        case RingStep::ReadLine: {
            QByteArray out(std::max(step.length, 1), '\0');
            const int n = step.kind == RingStep::Read ? ring.Read(out.data(), step.length)
                                                      : ring.ReadLine(out.data(), step.length);
            EXPECT_EQ(n, step.result);
            EXPECT_EQ(out.left(n), step.data);
            break;
        }
        }
    }
    EXPECT_EQ(index, int(c.steps.size()));
}

INSTANTIATE_TEST_SUITE_P(All, RingBufferTest, testing::ValuesIn(kRingCases), [](const auto &info) {
    std::string name = info.param.name;
    for (char &ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    }
    return name;
});

TEST(RingBufferThreadsTest, TwoThreadsMoveHundredMegabytesInOrder)
{
    constexpr qint64 total = 100LL * 1024 * 1024;
    RingBuffer ring(8192);
    // The byte at stream position i is a function of i, so any loss,
    // repetition or reordering shows.
    auto byteAt = [](qint64 i) { return char((i * 131 + (i >> 13)) & 0xFF); };

    std::thread producer([&] {
        std::mt19937 random(1);
        std::vector<char> chunk(5000);
        qint64 position = 0;
        while (position < total) {
            const int want = int(std::min<qint64>(1 + random() % 5000, total - position));
            for (int k = 0; k < want; ++k)
                chunk[size_t(k)] = byteAt(position + k);
            const int stored = ring.Write(chunk.data(), want);
            position += stored;
            if (stored == 0)
                std::this_thread::yield();
        }
    });

    std::mt19937 random(2);
    std::vector<char> chunk(5000);
    qint64 position = 0;
    qint64 mismatches = 0;
    while (position < total) {
        const int n = ring.Read(chunk.data(), int(1 + random() % 5000));
        for (int k = 0; k < n; ++k)
            mismatches += chunk[size_t(k)] != byteAt(position + k) ? 1 : 0;
        position += n;
        if (n == 0)
            std::this_thread::yield();
    }
    producer.join();
    EXPECT_EQ(position, total);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(ring.Count(), 0);
}

// A consumer waiting for a line sleeps until the producer completes one,
// takes it at once, and leaves a partial line queued when its time is up.
TEST(RingBufferTest, WaitingForALineWakesOnTheLineAndKeepsAPartialOne)
{
    RingBuffer ring(256);
    ring.Write("ok", 2); // no terminator yet
    QByteArray line;
    EXPECT_FALSE(WaitRingLine(ring, line, 30, true));
    EXPECT_EQ(ring.Count(), 2);

    std::thread producer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ring.Write("\r\nnext", 6);
    });
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitRingLine(ring, line, 10000, true));
    const auto waited = std::chrono::steady_clock::now() - start;
    producer.join();
    EXPECT_EQ(line, QByteArray("ok\r\n"));
    // Woken by the write, not by the 10 s bound.
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_EQ(ring.Count(), 4);
}

// Wake ends only a wait that asked for it; the other goes on to its line.
TEST(RingBufferTest, AWakeEndsOnlyTheWaitsThatReturnOnIt)
{
    RingBuffer ring(256);
    QByteArray line;
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ring.Wake();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitRingLine(ring, line, 10000, true));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    waker.join();
    EXPECT_TRUE(line.isEmpty());

    std::thread both([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ring.Wake();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ring.Write("ok\n", 3);
    });
    EXPECT_TRUE(WaitRingLine(ring, line, 10000, false));
    both.join();
    EXPECT_EQ(line, QByteArray("ok\n"));
}
