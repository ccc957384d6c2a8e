#include "machine/protocol/RasterCluster.h"

#include "TestSupport.h"

#include <vector>

namespace {

// A cluster of capacity 8 holding `held` one-mm steps along +x, valued 1, 2, ...
RasterCluster heldSteps(int held)
{
    RasterCluster cluster(8);
    float x = 0;
    for (int i = 0; i < held; ++i) {
        EXPECT_TRUE(cluster.update(Point2(x + 1, 0), Point2(x, 0), float(i + 1)));
        x += 1;
    }
    return cluster;
}

std::vector<float> valuesOf(const RasterCluster &cluster)
{
    return std::vector<float>(cluster.values(), cluster.values() + cluster.count());
}

struct RasterCase {
    const char *name;
    int held;
    Point2 d; // the offered segment's first minus second point
    bool taken;
    std::vector<float> values; // after the offer (the value offered is 9)
    Point2 step;
};

class RasterClusterTest : public testing::TestWithParam<RasterCase> { };

TEST_P(RasterClusterTest, OffersASegment)
{
    const RasterCase &c = GetParam();
    RasterCluster cluster = heldSteps(c.held);
    const std::vector<float> before = valuesOf(cluster);
    const Point2 stepBefore = cluster.step();
    const Point2 start(100, 0);
    EXPECT_EQ(cluster.update(Point2(start.x + c.d.x, start.y + c.d.y), start, 9.0f), c.taken);
    if (!c.taken) {
        // A refusal leaves the record as it was.
        EXPECT_EQ(valuesOf(cluster), before);
        EXPECT_EQ(cluster.step().x, stepBefore.x);
        EXPECT_EQ(cluster.step().y, stepBefore.y);
        return;
    }
    EXPECT_EQ(valuesOf(cluster), c.values);
    EXPECT_NEAR(cluster.step().x, c.step.x, 1e-5);
    EXPECT_NEAR(cluster.step().y, c.step.y, 1e-5);
}

const RasterCase RasterCases[] = {
    { "negligible", 2, Point2(0.0001f, 0), true, { 1, 2 }, Point2(1, 0) },
    { "negligibleOnEmpty", 0, Point2(0.0001f, 0), true, {}, Point2(0, 0) },
    { "firstSetsTheStep", 0, Point2(7, 0), true, { 9 }, Point2(7, 0) },
    { "oneStep", 2, Point2(1, 0), true, { 1, 2, 9 }, Point2(1, 0) },
    { "oneStepWithinTolerance", 2, Point2(1.0015f, 0), true, { 1, 2, 9 }, Point2(1, 0) },
    { "twoSteps", 6, Point2(2, 0), true, { 1, 2, 3, 4, 5, 6, 9, 9 }, Point2(1, 0) },
    { "twoStepsOverfull", 7, Point2(2, 0), false, {}, Point2() },
    { "fourSteps", 1, Point2(4, 0), true, { 1, 9, 9, 9, 9 }, Point2(1, 0) },
    { "fiveSteps", 1, Point2(5, 0), false, {}, Point2() },
    { "backwards", 2, Point2(-1, 0), false, {}, Point2() },
    { "atAnAngle", 2, Point2(1, 0.5f), false, {}, Point2() },
    { "oneAndAHalf", 2, Point2(1.5f, 0), false, {}, Point2() },
    { "halfStep", 3, Point2(0.5f, 0), true, { 1, 1, 2, 2, 3, 3, 9 }, Point2(0.5f, 0) },
    { "halfStepOverfull", 4, Point2(0.5f, 0), false, {}, Point2() },
    { "thirdStep", 2, Point2(1.0f / 3, 0), true, { 1, 1, 1, 2, 2, 2, 9 }, Point2(1.0f / 3, 0) },
    { "quarterStep", 1, Point2(0.25f, 0), true, { 1, 1, 1, 1, 9 }, Point2(0.25f, 0) },
    { "fifthStep", 1, Point2(0.2f, 0), false, {}, Point2() },
    { "full", 8, Point2(1, 0), false, {}, Point2() },
};

INSTANTIATE_TEST_SUITE_P(All, RasterClusterTest, testing::ValuesIn(RasterCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(RasterClusterDiagonalTest, DiagonalStepsNeedBothRatiosToAgree)
{
    RasterCluster cluster(8);
    ASSERT_TRUE(cluster.update(Point2(1, 1), Point2(0, 0), 1));
    EXPECT_TRUE(cluster.update(Point2(3, 3), Point2(1, 1), 2)); // two diagonal steps
    EXPECT_EQ(cluster.count(), 3);
    EXPECT_FALSE(cluster.update(Point2(5, 6), Point2(3, 3), 3)); // x says 2, y says 3
    EXPECT_TRUE(cluster.update(Point2(3.5f, 3.5f), Point2(3, 3), 4)); // half a step
    EXPECT_EQ(cluster.count(), 7);
    EXPECT_FLOAT_EQ(cluster.step().x, 0.5f);
}

} // namespace
