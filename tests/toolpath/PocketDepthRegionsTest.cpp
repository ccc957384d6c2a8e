#include "ToolpathTestKit.h"

#include "cnc/tools/CNCProjectSetup.h"
#include "operations/cncToolDef.h"
#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using AREA = CutBuilder::AREA;

// Shapes of the tests; every level set refers to them.
class PocketDepthRegionsTest : public testing::Test {
protected:
    void SetUp() override
    {
        setup.pocketLift = 5.0f;
        setup.retractHeightZ = 3.0f;
        builder.projectSetup = &setup;
    }
    Shape *square(float x, float y, float size)
    {
        owned.emplace_back(ToolpathTestKit::Rect(x, y, size, size));
        return owned.back().get();
    }
    // A level of the given shapes at z.
    FindNestedShapes *addLevel(const QList<Shape *> &shapes, float z)
    {
        auto *set = new FindNestedShapes;
        set->Execute(shapes, nullptr);
        regions.AddRegion(set, z);
        return set;
    }
    static AREA *areaAt(FindNestedShapes *set, float x)
    {
        for (AREA *area : set->results) {
            if (area->bounds.x == x)
                return area;
        }
        return nullptr;
    }

    CNCProjectSetup setup;
    CutBuilder builder;
    CutBuilder::DEPTH_REGIONS regions;
    std::vector<std::unique_ptr<PathShape>> owned;
};

TEST_F(PocketDepthRegionsTest, CrossingTests)
{
    Shape *outer = square(0, 0, 40);
    Shape *boss = square(15, 15, 10);
    const QList<Shape *> area { outer, boss };
    struct Case {
        const char *name;
        Point2 a, b;
        QList<Shape *> shapes;
        bool pocket;
        bool raster;
    };
    const Case cases[] = {
        { "same point outside", { 50, 50 }, { 50, 50 }, area, false, false },
        { "no shapes", { 1, 1 }, { 2, 2 }, {}, true, true },
        { "inside clear of the boss", { 5, 5 }, { 35, 5 }, area, false, false },
        { "through the boss", { 5, 20 }, { 35, 20 }, area, true, true },
        { "midpoint in the boss", { 16, 16 }, { 24, 24 }, area, true, true },
        { "leaves the area", { 5, 5 }, { 50, 5 }, area, true, true },
        // Touching the outline is no crossing: raster lines end on it.
        { "along the inside from wall to wall", { 0, 5 }, { 40, 5 }, area, false, false },
        { "along the outline itself", { 0, 0 }, { 40, 0 }, area, false, false },
        { "from a wall out of the area", { 0, 5 }, { -10, 5 }, area, true, true },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CutBuilder::LineCrossesPath_Pocket(c.a, c.b, c.shapes), c.pocket);
        EXPECT_EQ(CutBuilder::LineCrossesPath_Raster(c.a, c.b, c.shapes), c.raster);
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST_F(PocketDepthRegionsTest, CuspHeightFollowsTheToolShape)
{
    cncToolDef endMill;
    endMill.type = cncToolDef::EndMill;
    endMill.diameterMm = 6.0f;
    EXPECT_EQ(CutBuilder::DepthRegionCuspHeight(endMill, 2.4f), 0.0f);

    cncToolDef vbit;
    vbit.type = cncToolDef::VBit;
    vbit.diameterMm = 12.0f;
    vbit.lengthMm = 6.0f;
    vbit.includedAngleDegrees = 90.0f;
    EXPECT_NEAR(CutBuilder::DepthRegionCuspHeight(vbit, 2.0f), 1.0f, 1e-5f);
    // Wider than the cutting length: the whole length.
    EXPECT_FLOAT_EQ(CutBuilder::DepthRegionCuspHeight(vbit, 30.0f), 12.0f);

    cncToolDef ball;
    ball.type = cncToolDef::BallMill;
    ball.diameterMm = 6.0f;
    EXPECT_NEAR(CutBuilder::DepthRegionCuspHeight(ball, 2.0f), 3.0f - std::sqrt(8.0f), 1e-5f);
    EXPECT_EQ(CutBuilder::DepthRegionCuspHeight(ball, 0.0f), 0.0f);
}

TEST_F(PocketDepthRegionsTest, BothDepthOrders)
{
    // Area A near the start, B farther, each over three levels.
    Shape *a = square(0, 0, 10);
    Shape *b = square(50, 0, 10);
    FindNestedShapes *levels[3];
    for (int i = 0; i < 3; ++i)
        levels[i] = addLevel({ b, a }, -2.0f * (i + 1));

    QList<AREA *> ordered;
    builder.OrderDepthRegions(regions, CutBuilder::AreaByArea, Point2(0, 0), ordered);
    const QList<AREA *> areaByArea { areaAt(levels[0], 0),  areaAt(levels[1], 0),
                                     areaAt(levels[2], 0),  areaAt(levels[0], 50),
                                     areaAt(levels[1], 50), areaAt(levels[2], 50) };
    EXPECT_EQ(ordered, areaByArea);

    builder.OrderDepthRegions(regions, CutBuilder::DepthByDepth, Point2(0, 0), ordered);
    const QList<AREA *> depthByDepth { areaAt(levels[0], 0),  areaAt(levels[0], 50),
                                       areaAt(levels[1], 50), areaAt(levels[1], 0),
                                       areaAt(levels[2], 0),  areaAt(levels[2], 50) };
    // Depth by depth goes on from where the last level ended.
    EXPECT_EQ(ordered, depthByDepth);

    Cut_Cnc *none = nullptr;
    EXPECT_EQ(CutBuilder::DepthOrderOf(none), CutBuilder::AreaByArea);
}

TEST_F(PocketDepthRegionsTest, AreaByAreaFollowsAnAreaIntoTheAreasItContains)
{
    // Level 1 holds one wide area; level 2 splits it into two.
    Shape *wide = square(0, 0, 100);
    Shape *left = square(30, 30, 10); // nearer the wide area's centre
    Shape *right = square(80, 5, 15);
    Shape *other = square(300, 0, 10);
    FindNestedShapes *first = addLevel({ other, wide }, -2.0f);
    FindNestedShapes *second = addLevel({ right, left, other }, -4.0f);
    QList<AREA *> ordered;
    builder.OrderDepthRegions(regions, CutBuilder::AreaByArea, Point2(0, 0), ordered);
    ASSERT_EQ(ordered.size(), 5);
    EXPECT_EQ(ordered.at(0), areaAt(first, 0));
    EXPECT_EQ(ordered.at(1), areaAt(second, 30));
    EXPECT_EQ(ordered.at(2), areaAt(second, 80));
    EXPECT_EQ(ordered.at(3), areaAt(first, 300));
    EXPECT_EQ(ordered.at(4), areaAt(second, 300));
}

// Levels 1 to 3 of one 40 mm area, level 4 two small areas inside it.
class RetractHeightTest : public PocketDepthRegionsTest {
protected:
    void SetUp() override
    {
        PocketDepthRegionsTest::SetUp();
        big = square(0, 0, 40);
        for (int i = 1; i <= 3; ++i)
            addLevel({ big }, -2.0f * i);
        deep = addLevel({ square(2, 2, 10), square(28, 2, 10) }, -8.0f);
        from = areaAt(deep, 2);
        to = areaAt(deep, 28);
    }
    Shape *big = nullptr;
    FindNestedShapes *deep = nullptr;
    AREA *from = nullptr;
    AREA *to = nullptr;
};

TEST_F(RetractHeightTest, LinkInsideAClearedAreaStaysLow)
{
    std::optional<Point2> detour;
    EXPECT_FLOAT_EQ(builder.GetDepthRegionRetractHeight(from, Point2(7, 7), to, Point2(33, 7), 0.0f,
                                                        regions, 0.3f, &detour),
                    -6.0f + 5.0f);
    EXPECT_FALSE(detour.has_value());
    // A larger lift than the project's wins.
    EXPECT_FLOAT_EQ(builder.GetDepthRegionRetractHeight(from, Point2(7, 7), to, Point2(33, 7), 0.0f,
                                                        regions, 7.0f, nullptr),
                    1.0f);
    // Short links stay at the level without lift.
    EXPECT_FLOAT_EQ(builder.GetDepthRegionRetractHeight(
                        from, Point2(11.6f, 7), to, Point2(12.4f, 7), 0.5f, regions, 0.3f, nullptr),
                    -6.0f);
    setup.pocketLift = 0.0f;
    EXPECT_FLOAT_EQ(builder.GetDepthRegionRetractHeight(from, Point2(7, 7), to, Point2(33, 7), 0.0f,
                                                        regions, 0.3f, nullptr),
                    3.0f);
}

TEST_F(RetractHeightTest, AreasWithoutACommonContainerGoToTheRetractHeight)
{
    CutBuilder::DEPTH_REGIONS apart;
    auto *set = new FindNestedShapes;
    set->Execute({ square(0, 0, 10), square(50, 0, 10) }, nullptr);
    apart.AddRegion(set, -2.0f);
    EXPECT_FLOAT_EQ(builder.GetDepthRegionRetractHeight(areaAt(set, 0), Point2(5, 5),
                                                        areaAt(set, 50), Point2(55, 5), 0.0f, apart,
                                                        0.3f, nullptr),
                    3.0f);
    EXPECT_FLOAT_EQ(builder.GetDepthRegionRetractHeight(nullptr, Point2(5, 5), to, Point2(55, 5),
                                                        0.0f, regions, 0.3f, nullptr),
                    3.0f);
}

TEST_F(RetractHeightTest, LinkBlockedByABossTakesADetour)
{
    // Level 3 now has a 5 mm boss between the two points.
    CutBuilder::DEPTH_REGIONS withBoss;
    for (int i = 1; i <= 2; ++i) {
        auto *set = new FindNestedShapes;
        set->Execute({ big }, nullptr);
        withBoss.AddRegion(set, -2.0f * i);
    }
    auto *third = new FindNestedShapes;
    third->Execute({ big, square(17.5f, 4.5f, 5) }, nullptr);
    withBoss.AddRegion(third, -6.0f);
    auto *fourth = new FindNestedShapes;
    fourth->Execute({ from->shapes.first(), to->shapes.first() }, nullptr);
    withBoss.AddRegion(fourth, -8.0f);

    const Point2 a(7, 7);
    const Point2 b(33, 7);
    std::optional<Point2> detour;
    const float z = builder.GetDepthRegionRetractHeight(areaAt(fourth, 2), a, areaAt(fourth, 28), b,
                                                        0.0f, withBoss, 0.3f, &detour);
    EXPECT_FLOAT_EQ(z, -1.0f);
    ASSERT_TRUE(detour.has_value());
    const QList<Shape *> &cleared = third->results.first()->shapes;
    EXPECT_FALSE(CutBuilder::LineCrossesPath_Pocket(a, *detour, cleared));
    EXPECT_FALSE(CutBuilder::LineCrossesPath_Pocket(*detour, b, cleared));
    // 45 degrees off the link: |dx| == |dy| from a.
    EXPECT_NEAR(std::fabs(detour->x - a.x), std::fabs(detour->y - a.y), 1e-4f);

    // Without a detour slot the link climbs to the level above, where no boss is.
    EXPECT_FLOAT_EQ(builder.GetDepthRegionRetractHeight(areaAt(fourth, 2), a, areaAt(fourth, 28), b,
                                                        0.0f, withBoss, 0.3f, nullptr),
                    -4.0f + 5.0f);
}

} // namespace
