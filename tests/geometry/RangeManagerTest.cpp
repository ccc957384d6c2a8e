#include "geometry/RangeManager.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

using Spans = std::initializer_list<std::pair<float, float>>;

void expectRanges(const QList<RangeManager::RANGE> &actual, Spans expected)
{
    ASSERT_EQ(actual.size(), qsizetype(expected.size()));
    qsizetype i = 0;
    for (const auto &[start, end] : expected) {
        EXPECT_EQ(actual[i].start, start) << "range " << i;
        EXPECT_EQ(actual[i].end, end) << "range " << i;
        ++i;
    }
}

} // namespace

// Each fill builds on the ranges the steps before left.
TEST(RangeManagerTest, FillsMergeInOrder)
{
    struct Step {
        float start, end;
        Spans after;
    };
    const Step steps[] = {
        { 15, 20, { { 15, 20 } } },
        { 25, 30, { { 15, 20 }, { 25, 30 } } },
        { 5, 10, { { 5, 10 }, { 15, 20 }, { 25, 30 } } },
        { 17, 20, { { 5, 10 }, { 15, 20 }, { 25, 30 } } },
        { 17, 23, { { 5, 10 }, { 15, 23 }, { 25, 30 } } },
        { 12, 22, { { 5, 10 }, { 12, 23 }, { 25, 30 } } },
        { 11, 24, { { 5, 10 }, { 11, 24 }, { 25, 30 } } },
        { 24, 25, { { 5, 10 }, { 11, 30 } } }, // touching merges on both sides
        { 0, 35, { { 0, 35 } } },
    };
    RangeManager ranges;
    int ran = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(testing::Message() << "fill " << step.start << ".." << step.end);
        ranges.FillRange(step.start, step.end);
        expectRanges(ranges.Ranges(), step.after);
        ++ran;
    }
    EXPECT_EQ(ran, 9);

    ranges.Reset();
    ranges.FillRange(0, 100);
    ranges.FillRange(10, 20);
    expectRanges(ranges.Ranges(), { { 0, 100 } });
    ranges.Reset();
    ranges.FillRange(20, 30);
    ranges.FillRange(10, 20);
    expectRanges(ranges.Ranges(), { { 10, 30 } });
}

TEST(RangeManagerTest, ClipReturnsTheUncoveredParts)
{
    RangeManager ranges;
    RangeManager::RANGE whole { 0, 40 };
    QList<RangeManager::RANGE> out;
    ranges.Clip(whole, out);
    expectRanges(out, { { 0, 40 } });

    ranges.FillRange(5, 10);
    ranges.FillRange(15, 20);
    struct Case {
        float start, end;
        Spans expected;
    };
    const Case cases[] = {
        { 0, 40, { { 0, 5 }, { 10, 15 }, { 20, 40 } } },
        { 6, 9, {} },
        { 7, 17, { { 10, 15 } } },
        { 12, 14, { { 12, 14 } } },
        { 21, 30, { { 21, 30 } } },
        { 0, 3, { { 0, 3 } } },
        { 5, 20, { { 10, 15 } } },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "clip " << c.start << ".." << c.end);
        out.clear();
        ranges.Clip({ c.start, c.end }, out);
        expectRanges(out, c.expected);
        ++ran;
    }
    EXPECT_EQ(ran, 7);
    expectRanges(ranges.Ranges(), { { 5, 10 }, { 15, 20 } });
}
