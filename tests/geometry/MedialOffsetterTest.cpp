#include "geometry/MedialOffsetter.h"

#include "MedialTestShapes.h"

#include "core/ProgressReporter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace medialtest;

namespace {

// Owns the pass paths the offsetter hands over.
struct OffsetterResults {
    QList<Shape *> shapes;
    ~OffsetterResults() { qDeleteAll(shapes); }
};

double offsetterWidth(Shape *shape) { return double(shape->GetBounds()->w); }

// The largest distance of an island point from c, and whether all lie on
// the square's diagonals through c.
double spokeLength(const MedialWalker::ISLAND &island, const DPoint2 &c, bool &onDiagonals)
{
    double longest = 0;
    onDiagonals = true;
    for (const DPoint2 &p : island.points) {
        const DPoint2 d = p - c;
        longest = std::max(longest, d.Length());
        onDiagonals = onDiagonals && std::fabs(std::fabs(d.x) - std::fabs(d.y)) < 1e-6;
    }
    return longest;
}

// Cancels once it has been shown a value above its threshold.
class OffsetterCancelAbove : public ProgressReporter {
public:
    explicit OffsetterCancelAbove(int threshold)
        : m_threshold(threshold)
    {
    }
    void SetRange(int, int) override { }
    void SetValue(int value) override { m_cancelled = m_cancelled || value > m_threshold; }
    void SetText(const QString &) override { }
    bool IsCancelled() const override { return m_cancelled; }

private:
    int m_threshold;
    bool m_cancelled = false;
};

} // namespace

TEST(MedialOffsetterTest, CancelDuringThePassesKeepsThePassesMade)
{
    // The axis takes the first half of the range (0..500); the pass at 2 of
    // a largest radius 5 reports 700 and stops the run after that pass.
    const auto square = Rectangle(0, 0, 10, 10);
    OffsetterCancelAbove reporter(500);
    MedialOffsetter offsetter;
    offsetter.progress.dialog = &reporter;
    offsetter.progress.range = 1000;
    EXPECT_EQ(offsetter.BuildFill({ square.get() }, 2.0, 1.0), MedialFillStatus::Cancelled);
    OffsetterResults owned;
    owned.shapes = offsetter.results;
    EXPECT_EQ(offsetter.results.size(), 2);
    EXPECT_EQ(offsetter.progress.base, 0);
    EXPECT_EQ(offsetter.progress.range, 1000);
}

TEST(MedialOffsetterTest, FillOfASquareMakesNestedPasses)
{
    const auto square = Rectangle(0, 0, 10, 10);
    MedialOffsetter offsetter;
    const MedialFillStatus status = offsetter.BuildFill({ square.get() }, 2.0, 1.0);
    OffsetterResults owned;
    owned.shapes = offsetter.results;
    EXPECT_EQ(status, MedialFillStatus::Filled);
    // Passes at 0, 2 and 4; at 6 nothing is left, and the final pass adds
    // nothing because the centre's radius 5 does not exceed its level 5.
    ASSERT_EQ(offsetter.results.size(), 3);
    // The passes at 2 and 4 each send the tool out along the diagonals into
    // the corners the pass before left (radius 1 to 2 from the walls): a move
    // of sqrt(2) - 0.99 rt, so each side reaches that / sqrt(2) further.
    const double reach = (std::sqrt(2.0) - 0.99) / std::sqrt(2.0);
    EXPECT_NEAR(offsetterWidth(offsetter.results[0]), 10.0, 1e-4);
    EXPECT_NEAR(offsetterWidth(offsetter.results[1]), 6.0 + 2 * reach, 1e-4);
    EXPECT_NEAR(offsetterWidth(offsetter.results[2]), 2.0 + 2 * reach, 1e-4);
    for (Shape *shape : offsetter.results) {
        PathShape *path = shape->GetPath();
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->prims.last().p1, 0); // closed
        EXPECT_EQ(shape->GetLayer(), square->GetLayer());
    }
    offsetter.FinalizePass();
    QList<Shape *> innerFirst;
    offsetter.CopyResultsTo(innerFirst, true);
    EXPECT_EQ(innerFirst,
              QList<Shape *>({ offsetter.results[2], offsetter.results[1], offsetter.results[0] }));
    QList<Shape *> outerFirst;
    offsetter.CopyResultsTo(outerFirst, false);
    EXPECT_EQ(outerFirst, offsetter.results);
    offsetter.Reset();
    EXPECT_TRUE(offsetter.results.isEmpty());
    EXPECT_EQ(offsetter.tree, nullptr);
}

TEST(MedialOffsetterTest, FillStatusTellsSourcePathsCancelAndPlainRuns)
{
    const auto square = Rectangle(0, 0, 10, 10);
    {
        // No stepover: no pass, the outline itself is the result.
        MedialOffsetter offsetter;
        EXPECT_EQ(offsetter.BuildFill({ square.get() }, 0.0, 1.0), MedialFillStatus::SourcePaths);
        OffsetterResults owned;
        owned.shapes = offsetter.results;
        ASSERT_EQ(offsetter.results.size(), 1);
        EXPECT_NE(offsetter.results.first(), square.get());
    }
    {
        // A cancel never hands back the outline as if it were a fill.
        ProgressState state;
        state.Cancel();
        MedialOffsetter offsetter;
        offsetter.progress.dialog = &state;
        offsetter.progress.range = 100;
        EXPECT_EQ(offsetter.BuildFill({ square.get() }, 2.0, 1.0), MedialFillStatus::Cancelled);
        EXPECT_TRUE(offsetter.results.isEmpty());
        EXPECT_EQ(offsetter.progress.range, 100);
    }
    {
        // Tool radius 0: plain passes, no final pass.
        MedialOffsetter offsetter;
        EXPECT_EQ(offsetter.BuildFill({ square.get() }, 3.0, 0.0), MedialFillStatus::Filled);
        OffsetterResults owned;
        owned.shapes = offsetter.results;
        EXPECT_EQ(offsetter.results.size(), 2); // 0 and 3; 6 exceeds the radius 5
    }
}

TEST(MedialOffsetterTest, ProgressReachesTheReporterInItsRange)
{
    const auto circle = Circle(0, 0, 10);
    ProgressState state;
    MedialOffsetter offsetter;
    offsetter.progress.dialog = &state;
    offsetter.progress.base = 100;
    offsetter.progress.range = 200;
    QList<PathShape *> paths { circle.get() };
    EXPECT_EQ(offsetter.Init(paths), 4);
    EXPECT_EQ(state.Value(), 100 + int(0.99f * 200.0f));
    EXPECT_FALSE(offsetter.progress.cancelled);
    EXPECT_FALSE(offsetter.axis.steps.isEmpty());

    QList<PathShape *> none;
    EXPECT_EQ(offsetter.Init(none), 0);
}

TEST(MedialOffsetterTest, APassOutsideTheBoundsIsRejected)
{
    const auto shape = Dumbbell();
    MedialOffsetter offsetter;
    QList<PathShape *> paths { shape.get() };
    ASSERT_GT(offsetter.Init(paths), 0);
    // Pretend the region's bounds end between the two rooms.
    offsetter.bounds.w = 12.0f;
    EXPECT_FALSE(offsetter.DoStep(1.5, 0, 0));
    OffsetterResults owned;
    owned.shapes = offsetter.results;
    ASSERT_EQ(offsetter.results.size(), 1);
    EXPECT_LT(offsetter.results.first()->GetBounds()->x + offsetter.results.first()->GetBounds()->w,
              10.0f);
    // Nothing at all is false too.
    EXPECT_FALSE(offsetter.DoStep(50.0, 0, 0));
}

TEST(MedialOffsetterTest, ToShapeClosesAnIslandThatEndsAtItsStart)
{
    MedialOffsetter offsetter;
    std::unique_ptr<PathShape> closed(
        offsetter.ToShape({ DPoint2(0, 0), DPoint2(1, 0), DPoint2(1, 1), DPoint2(0.0001, 0) }));
    EXPECT_EQ(closed->verts.size(), 3);
    EXPECT_EQ(closed->prims.size(), 3);
    EXPECT_EQ(closed->prims.last().p1, 0);
    std::unique_ptr<PathShape> open(
        offsetter.ToShape({ DPoint2(0, 0), DPoint2(1, 0), DPoint2(1, 1) }));
    EXPECT_EQ(open->verts.size(), 3);
    EXPECT_EQ(open->prims.size(), 2);
}

struct FinalPassCase {
    const char *name;
    double side;
    double s;
    double rt;
    double R;
    double spoke; // 0: no island
};

class MedialFinalPassTest : public testing::TestWithParam<FinalPassCase> { };

TEST_P(MedialFinalPassTest, TracesTheAxisRoundThePeakDownToItsLevel)
{
    const FinalPassCase &c = GetParam();
    const auto square = Rectangle(0, 0, c.side, c.side);
    MedialOffsetter offsetter;
    QList<PathShape *> paths { square.get() };
    ASSERT_GT(offsetter.Init(paths), 0);
    QList<MedialWalker::ISLAND> islands;
    offsetter.walker.BuildOffset_LargeStepover_FinalPass(c.R, 0.02, c.s, c.rt, islands);
    if (c.spoke == 0) {
        EXPECT_TRUE(islands.isEmpty());
        return;
    }
    ASSERT_EQ(islands.size(), 1);
    bool onDiagonals = false;
    const double half = c.side / 2;
    EXPECT_NEAR(spokeLength(islands.first(), DPoint2(half, half), onDiagonals), c.spoke, 1e-4);
    EXPECT_TRUE(onDiagonals);
    // Out and back along four spokes, through the centre between them.
    int atCentre = 0;
    for (const DPoint2 &p : islands.first().points)
        atCentre += (p - DPoint2(half, half)).Length() < 1e-6 ? 1 : 0;
    EXPECT_GE(atCentre, 3);
    EXPECT_TRUE(offsetter.walker.doneEdges.isEmpty());
}

const FinalPassCase kFinalPassCases[] = {
    { "LevelAboveThePeak", 18, 4, 1.5, 0, 0 },
    { "PeakAboveItsLevel", 20, 4, 1, 0, std::sqrt(2.0) },
    { "CountedFromTheEmptyPass", 20, 4, 1, 12, std::sqrt(2.0) },
    { "ExactMultipleCountsOneLevelLower", 24, 4, 1, 0, 3 * std::sqrt(2.0) },
    { "StepoverEqualToTool", 20, 4, 4, 0, 0 },
};

INSTANTIATE_TEST_SUITE_P(All, MedialFinalPassTest, testing::ValuesIn(kFinalPassCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MedialOffsetterTest, LargeStepoverPassRunsOutAlongAnUncutSpur)
{
    // A 20 x 20 room with a corridor 3 wide and 10 long leaving its right side.
    const auto shape
        = Polygon({ DPoint2(0, 0), DPoint2(20, 0), DPoint2(20, 8.5), DPoint2(30, 8.5),
                    DPoint2(30, 11.5), DPoint2(20, 11.5), DPoint2(20, 20), DPoint2(0, 20) });
    MedialOffsetter offsetter;
    QList<PathShape *> paths { shape.get() };
    ASSERT_GT(offsetter.Init(paths), 0);
    // The pass at 3 after one at 0 with a tool of radius 1 has cut up to 1
    // from the walls; the corridor's axis (radius 1.5) lies in between.
    QList<MedialWalker::ISLAND> plain;
    offsetter.walker.BuildOffset(3.0, 0.02, plain);
    QList<MedialWalker::ISLAND> large;
    offsetter.walker.BuildOffset_LargeStepover(3.0, 0.02, 3.0, 1.0, large);
    ASSERT_EQ(plain.size(), 1);
    ASSERT_EQ(large.size(), 1);
    double plainReach = 0;
    for (const DPoint2 &p : plain.first().points)
        plainReach = std::max(plainReach, p.x);
    EXPECT_LT(plainReach, 20.0);
    double reach = 0;
    for (const DPoint2 &p : large.first().points) {
        reach = std::max(reach, p.x);
        if (p.x > 20.5)
            EXPECT_NEAR(p.y, 10.0, 1e-6); // along the corridor's axis
    }
    // The band ends where the radius falls to 1, at x = 29; the move stops
    // 0.99 short of the deepest point of the branch.
    EXPECT_GT(reach, 26.0);
    EXPECT_LT(reach, 29.0);
    EXPECT_FALSE(offsetter.walker.doneEdges.isEmpty());
}
