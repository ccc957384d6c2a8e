#include "shapes/TabBuilder.h"

#include "shapes/EllipseShape.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "shapes/RectShape.h"

#include "core/Globs.h"
#include "document/OperationsManager.h"
#include "shapes/ShapeWorldTransform.h"
#include "operations/CutSetting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

class TabBuilderTest : public testing::Test {
protected:
    void SetUp() override { Globs::Operations()->Reset(); }
    void TearDown() override { Globs::Operations()->Reset(); }
};

namespace {

// A closed rectangle path from (0, 0) counter-clockwise, so distances along
// it are easy to read back.
std::unique_ptr<PathShape> tabLoop(float w, float h)
{
    auto path = std::make_unique<PathShape>();
    path->verts = QSVector<VERT> { VERT(0, 0), VERT(w, 0), VERT(w, h), VERT(0, h) };
    for (int i = 0; i < 4; ++i)
        path->prims.append(PRIM(PRIM_LINE, i, (i + 1) % 4));
    return path;
}

// The distance along tabLoop(w, h) from its start to a point on it.
float distanceAlongLoop(const Point2 &p, float w, float h)
{
    constexpr float onEdge = 1e-3f;
    if (std::fabs(p.y) < onEdge)
        return p.x;
    if (std::fabs(p.x - w) < onEdge)
        return w + p.y;
    if (std::fabs(p.y - h) < onEdge)
        return w + h + (w - p.x);
    return 2 * w + h + (h - p.y);
}

struct TabCase {
    const char *name;
    float w;
    float h;
    bool useSpacing;
    float spacing;
    int count;
    int maximum;
    bool limit;
    std::vector<float> distances;
};

void PrintTo(const TabCase &c, std::ostream *os) { *os << c.name; }

class TabPlacementTest : public testing::TestWithParam<TabCase> {
protected:
    void SetUp() override { Globs::Operations()->Reset(); }
    void TearDown() override { Globs::Operations()->Reset(); }
};

const TabCase kTabCases[] = {
    { "CountFourOnForty", 10, 10, false, 0, 4, -1, false, { 5, 15, 25, 35 } },
    { "SpacingFiftyOnOneSixty", 50, 30, true, 50, -1, -1, false, { 0, 50, 100 } },
    { "MinimumCountThreeOnOneTwenty", 40, 20, true, 50, 3, -1, false, { 20, 60, 100 } },
    { "MaximumFourOnHundred", 25, 25, true, 10, -1, 4, true, { 12.5f, 37.5f, 62.5f, 87.5f } },
    { "MaximumNotReached", 25, 25, true, 30, -1, 4, true, { 0, 30, 60 } },
    { "MinimumAlreadyMet", 25, 25, true, 30, 2, -1, false, { 0, 30, 60 } },
    { "CountOne", 10, 5, false, 0, 1, -1, false, { 15 } },
    { "SpacingLongerThanLoop", 10, 10, true, 50, -1, -1, false, { 0 } },
};

} // namespace

TEST_P(TabPlacementTest, PlacesTabsAtTheExpectedDistances)
{
    const TabCase &c = GetParam();
    std::unique_ptr<PathShape> loop = tabLoop(c.w, c.h);
    TabBuilder builder;
    builder.SetupCNC({ loop.get() }, c.useSpacing, c.spacing, c.count, c.maximum, c.limit, false);
    builder.Generate();
    ASSERT_EQ(loop->tabs.size(), qsizetype(c.distances.size()));
    for (size_t i = 0; i < c.distances.size(); ++i)
        EXPECT_NEAR(distanceAlongLoop(loop->tabs[qsizetype(i)], c.w, c.h), c.distances[i], 1e-3f)
            << "tab " << i;
    // Generated tabs are automatic and current.
    EXPECT_FALSE(loop->HasFlag(ShapeFlag::customTabs));
    EXPECT_FALSE(loop->HasFlag(ShapeFlag::tabsDirty));
    EXPECT_EQ(builder.Paths().size(), 1);
    EXPECT_EQ(builder.SourceOf(builder.Paths().first()), loop.get());
}

INSTANTIATE_TEST_SUITE_P(All, TabPlacementTest, testing::ValuesIn(kTabCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TabBuilderTest, SettingsThatPlaceNothingEmptyTheLists)
{
    struct Case {
        const char *name;
        bool useSpacing;
        float spacing;
        int count;
    };
    const Case cases[] = {
        { "zero spacing", true, 0.0f, 3 },
        { "negative spacing", true, -5.0f, 3 },
        { "zero count", false, 10.0f, 0 },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PathShape> loop = tabLoop(10, 10);
        loop->tabs = { Point2(1, 0) };
        loop->SetFlags(ShapeFlag::customTabs);
        TabBuilder builder;
        builder.SetupCNC({ loop.get() }, c.useSpacing, c.spacing, c.count, -1, false, false);
        builder.Generate();
        EXPECT_TRUE(loop->tabs.isEmpty());
        EXPECT_TRUE(builder.Paths().isEmpty());
        // Nothing was generated, so the list stays the user's.
        EXPECT_TRUE(loop->HasFlag(ShapeFlag::customTabs));
        ++ran;
    }
    EXPECT_EQ(ran, 3);
}

TEST_F(TabBuilderTest, TabsAreStoredInTheShapesOwnCoordinates)
{
    GroupShape group;
    group.SetXForm(Matrix2(Point2(100.0f, 0.0f)));
    auto *rect = new RectShape;
    rect->W = 10.0f;
    rect->H = 5.0f;
    Matrix2 m;
    m.Rotate(0.5f);
    m.Translate(Point2(0.0f, 30.0f));
    rect->SetXForm(m);
    group.AddShape(rect, true);

    TabBuilder builder;
    builder.SetupCNC({ rect }, false, 0.0f, 6, -1, false, false);
    builder.Generate();
    ASSERT_EQ(rect->tabs.size(), 6);
    // Every tab lies on the rectangle's own outline, which needs no move.
    for (Point2 tab : std::as_const(rect->tabs)) {
        SCOPED_TRACE(testing::Message() << tab.x << ", " << tab.y);
        const bool onVertical = std::fabs(std::fabs(tab.x) - 10.0f) < 1e-3f;
        const bool onHorizontal = std::fabs(std::fabs(tab.y) - 5.0f) < 1e-3f;
        EXPECT_TRUE(onVertical || onHorizontal);
        Point2 moved = tab;
        EXPECT_TRUE(rect->ValidateTabPoint(moved, 0.01f));
        EXPECT_NEAR(moved.x, tab.x, 1e-3f);
        EXPECT_NEAR(moved.y, tab.y, 1e-3f);
    }
}

TEST_F(TabBuilderTest, SkipInnerTabsOnlyTheOutermostOutline)
{
    auto outer = std::make_unique<EllipseShape>();
    outer->Rx = outer->Ry = 30.0f;
    auto inner = std::make_unique<EllipseShape>();
    inner->Rx = inner->Ry = 10.0f;
    inner->tabs = { Point2(10, 0) };
    inner->SetFlags(ShapeFlag::customTabs);

    TabBuilder builder;
    builder.SetupCNC({ inner.get(), outer.get() }, true, 20.0f, -1, -1, false, true);
    builder.Generate();
    EXPECT_EQ(outer->tabs.size(), 9); // 2π·30 / 20 = 9.4
    EXPECT_TRUE(inner->tabs.isEmpty());
    EXPECT_FALSE(inner->HasFlag(ShapeFlag::customTabs));
    EXPECT_FALSE(inner->HasFlag(ShapeFlag::tabsDirty));

    // Without the option both circles get tabs.
    builder.SetupCNC({ inner.get(), outer.get() }, true, 20.0f, -1, -1, false, false);
    builder.Generate();
    EXPECT_EQ(inner->tabs.size(), 3);
    EXPECT_EQ(outer->tabs.size(), 9);
}

TEST_F(TabBuilderTest, PreviewModeLeavesTheCommittedTabsAlone)
{
    std::unique_ptr<PathShape> loop = tabLoop(10, 10);
    loop->tabs = { Point2(3, 0) };
    loop->SetFlags(ShapeFlag::customTabs);
    loop->SetTabsPreview(true, false);

    TabBuilder builder;
    builder.SetupCNC({ loop.get() }, false, 0.0f, 4, -1, false, false);
    builder.Generate();
    EXPECT_EQ(loop->previewTabs.size(), 4);
    EXPECT_FALSE(loop->HasFlag(ShapeFlag::previewCustomTabs));
    ASSERT_EQ(loop->tabs.size(), 1);
    EXPECT_EQ(loop->tabs[0], Point2(3, 0));
    EXPECT_TRUE(loop->HasFlag(ShapeFlag::customTabs));
    EXPECT_EQ(loop->Tabs(false, false).size(), 4);

    // Accepting carries the preview over; rejecting drops it.
    loop->SetTabsPreview(false, false);
    EXPECT_EQ(loop->tabs.size(), 1);
    loop->SetTabsPreview(true, true);
    builder.Generate();
    loop->SetTabsPreview(false, true);
    EXPECT_EQ(loop->tabs.size(), 4);
    EXPECT_FALSE(loop->HasFlag(ShapeFlag::customTabs));
}

TEST_F(TabBuilderTest, TabEditsActOnTheActiveList)
{
    PathShape shape;
    shape.ClearFlags(ShapeFlag::customTabs | ShapeFlag::previewCustomTabs
                     | ShapeFlag::toolpathDirty);
    shape.AddTab(Point2(1, 2), false);
    EXPECT_FALSE(shape.HasFlag(ShapeFlag::customTabs));
    EXPECT_TRUE(shape.HasFlag(ShapeFlag::toolpathDirty));
    shape.AddTab(Point2(1, 2), true);
    shape.AddTab(Point2(1, std::nextafter(2.0f, 3.0f)), true);
    EXPECT_TRUE(shape.HasFlag(ShapeFlag::customTabs));
    ASSERT_EQ(shape.tabs.size(), 3);

    // Every exactly equal tab goes, none that differs in the last bit.
    shape.RemoveTab(Point2(1, 2), false);
    ASSERT_EQ(shape.tabs.size(), 1);
    EXPECT_EQ(shape.tabs[0].y, std::nextafter(2.0f, 3.0f));

    // In preview the edits go to the preview list and its manual bit.
    shape.SetTabsPreview(true, false);
    shape.ClearFlags(ShapeFlag::previewCustomTabs);
    shape.AddTab(Point2(5, 5), true);
    EXPECT_TRUE(shape.HasFlag(ShapeFlag::previewCustomTabs));
    ASSERT_EQ(shape.previewTabs.size(), 1);
    EXPECT_EQ(shape.tabs.size(), 1);
    shape.RemoveTab(Point2(5, 5), false);
    EXPECT_TRUE(shape.previewTabs.isEmpty());

    // Switching a preview to manual starts from the committed tabs;
    // back to automatic keeps the preview list.
    shape.SetAutoTabs(false);
    EXPECT_EQ(shape.previewTabs, shape.tabs);
    EXPECT_TRUE(shape.HasFlag(ShapeFlag::previewCustomTabs));
    shape.previewTabs.append(Point2(9, 9));
    shape.SetAutoTabs(true);
    EXPECT_EQ(shape.previewTabs.size(), 2);
    EXPECT_FALSE(shape.HasFlag(ShapeFlag::previewCustomTabs));
    EXPECT_TRUE(shape.TabsAreDirty());

    shape.SetTabsPreview(false, false);
    shape.SetAutoTabs(true);
    EXPECT_FALSE(shape.HasFlag(ShapeFlag::customTabs));
    // Clearing automatic tabs leaves an empty list of the user's.
    shape.ClearTabs();
    EXPECT_TRUE(shape.tabs.isEmpty());
    EXPECT_TRUE(shape.HasFlag(ShapeFlag::customTabs));
}

TEST_F(TabBuilderTest, TabsAreDirtyFollowsTheOperation)
{
    PathShape shape;
    shape.SetTabsClean();
    EXPECT_FALSE(shape.TabsAreDirty());
    auto *cut = new CutSetting;
    Globs::Operations()->Link(&shape, cut);
    cut->tabsDirty = true;
    EXPECT_TRUE(shape.TabsAreDirty());
    shape.SetTabsClean();
    EXPECT_FALSE(cut->tabsDirty);
    EXPECT_FALSE(shape.TabsAreDirty());
    Globs::Operations()->RemoveShape(&shape);
}

TEST_F(TabBuilderTest, ValidateTabPointAllowsASmallOvershootOfALine)
{
    PathShape segment;
    segment.verts = QSVector<VERT> { VERT(0, 0), VERT(10, 0) };
    segment.prims.append(PRIM(PRIM_LINE, 0, 1));
    segment.SetXForm(Matrix2(Point2(100.0f, 0.0f)));
    struct Case {
        const char *name;
        float x;
        bool accepted;
    };
    const Case cases[] = {
        { "inside", 4.0f, true },
        { "foot at 1.05", 10.5f, true },
        { "foot at 1.1", 11.0f, false },
        { "foot at -0.05", -0.5f, true },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The tab is given in the path's own coordinates, 0.5 off the line.
        Point2 tab(c.x, 0.5f);
        EXPECT_EQ(segment.ValidateTabPoint(tab, 1.0f), c.accepted);
        if (c.accepted) {
            // Moved onto the line, extended where the foot lies beyond its end.
            EXPECT_NEAR(tab.x, c.x, 1e-4f);
            EXPECT_EQ(tab.y, 0.0f);
        } else {
            EXPECT_EQ(tab, Point2(c.x, 0.5f));
        }
        ++ran;
    }
    EXPECT_EQ(ran, 4);

    Point2 far(5.0f, 3.0f);
    EXPECT_FALSE(segment.ValidateTabPoint(far, 1.0f));
}
