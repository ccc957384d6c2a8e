#include "PocketTestKit.h"

#include <gtest/gtest.h>

namespace {

using namespace ToolpathTestKit;
using namespace PocketTestKit;

class InlayShapesTest : public ToolpathFixture {
protected:
    static Rect2 CutBounds(const OP_INFO &record)
    {
        Rect2 bounds;
        bool first = true;
        for (const CutSegment &s : CuttingSegments(record)) {
            for (const Point2 &p : { s.a, s.b }) {
                if (first)
                    bounds = Rect2(p);
                bounds.Include(p);
                first = false;
            }
        }
        return bounds;
    }
};

TEST_F(InlayShapesTest, FemaleAndMaleHalvesFitWithTheAllowance)
{
    auto *female = addOp<Cut_FemalePocket>({ add(Rect(0, 0, 30, 20)) });
    female->tool.diameterMm = 6.0f;
    female->stepOver = 2.4f;
    female->allowance = 0.5f;
    auto *male = addOp<Cut_MaleInlay>({ add(Rect(100, 0, 30, 20)) });
    male->tool.diameterMm = 6.0f;
    male->allowance = 0.5f;
    generate();
    EXPECT_TRUE(female->warnings.isEmpty()) << female->warnings.join(u'|').toStdString();
    EXPECT_TRUE(male->warnings.isEmpty()) << male->warnings.join(u'|').toStdString();

    // The pocket is the shape grown by the allowance: the tool centre runs
    // 3 - 0.5 inside the drawn edges.
    const Rect2 pocket = CutBounds(*recordOf(female));
    EXPECT_NEAR(pocket.x, 2.5f, 0.02f);
    EXPECT_NEAR(pocket.x + pocket.w, 27.5f, 0.02f);
    // The plug is the shape shrunk by the allowance, cut from outside.
    const Rect2 plug = CutBounds(*recordOf(male));
    EXPECT_NEAR(plug.x, 100.0f + 0.5f - 3.0f, 0.05f);
    EXPECT_NEAR(plug.y + plug.h, 20.0f - 0.5f + 3.0f, 0.05f);
}

TEST_F(InlayShapesTest, FeaturesTheToolCannotMakeDisappear)
{
    // A 30 x 20 block with a 2 mm slot cut into it from above: a 6 mm tool
    // cannot reproduce the slot, so the inlay outline has none.
    PathShape *slotted
        = add(Polygon({ Point2(0, 0), Point2(30, 0), Point2(30, 20), Point2(16, 20), Point2(16, 10),
                        Point2(14, 10), Point2(14, 20), Point2(0, 20) }));
    auto *female = addOp<Cut_FemalePocket>({ slotted });
    female->tool.diameterMm = 6.0f;
    female->stepOver = 2.4f;
    female->allowance = 0.0f;
    auto *tiny = addOp<Cut_FemalePocket>({ add(Rect(100, 0, 4, 4)) });
    tiny->tool.diameterMm = 6.0f;
    generate();
    // The clearing runs through where the slot was drawn.
    bool crossesSlot = false;
    for (const CutSegment &s : CuttingSegments(*recordOf(female))) {
        for (const Point2 &p : { s.a, s.b })
            crossesSlot = crossesSlot || (p.x > 14.5f && p.x < 15.5f && p.y > 12.0f);
    }
    EXPECT_TRUE(crossesSlot);
    EXPECT_EQ(tiny->warnings,
              QStringList { QStringLiteral("is too small to inlay with the selected tool") });
    EXPECT_TRUE(recordOf(tiny)->paths.isEmpty());
}

TEST_F(InlayShapesTest, PlugTabsFollowTheOutlineOrAreReported)
{
    // The plug's outline is the block shrunk by the allowance with corners
    // rounded by the tool: a corner tab moves onto the rounded corner, then
    // out to the cut around it. A crumb too small to inlay, far from the
    // rest, loses its tab with a warning instead of letting the plug free.
    PathShape *block = add(Rect(0, 0, 30, 20));
    block->SetTabs({ Point2(0, 0), Point2(15, 0) }, true);
    block->SetTabsClean();
    PathShape *crumb = add(Rect(200, 0, 4, 4));
    crumb->SetTabs({ Point2(202, 0) }, true);
    crumb->SetTabsClean();
    auto *male = addOp<Cut_MaleInlay>({ block, crumb });
    male->tool.diameterMm = 6.0f;
    male->allowance = 0.5f;
    male->Tabs.enabled = true;
    male->Tabs.tabType = CNCTabs::FullRetract;
    ignoreWarnings();
    generate();
    EXPECT_TRUE(male->warnings.contains(
        QStringLiteral("Unable to generate Tabs, please check the dimensions of the shape")))
        << male->warnings.join(u'|').toStdString();
    EXPECT_TRUE(male->troubleshoot);

    QList<Point2> tabs;
    for (Shape *shape : std::as_const(recordOf(male)->flatShapes))
        tabs.append(shape->Tabs(true, false));
    ASSERT_EQ(tabs.size(), 2);
    // The cut's corner arc has radius 2.5 + 3 round (3,3).
    const Point2 corner = Point2(3, 3) - Point2(1, 1).Normalized() * 5.5f;
    const Point2 expected[] = { corner, Point2(15, -2.5f) };
    for (const Point2 &want : expected) {
        SCOPED_TRACE(want.x);
        const bool found = std::any_of(tabs.cbegin(), tabs.cend(), [&](const Point2 &tab) {
            return (tab - want).Length() < 0.05f;
        });
        EXPECT_TRUE(found);
    }
}

TEST_F(InlayShapesTest, ATabOnAShapeTooSmallToInlayNeverLandsOnItsNeighbour)
{
    // The crumb vanishes under a 6 mm tool; its tab faces the block 4 mm
    // away, well inside the tab search. Pinned on the block's plug, it would
    // hold a part where the user asked for none.
    PathShape *block = add(Rect(0, 0, 30, 20));
    PathShape *crumb = add(Rect(34, 8, 4, 4));
    crumb->SetTabs({ Point2(34, 10) }, true);
    crumb->SetTabsClean();
    auto *male = addOp<Cut_MaleInlay>({ block, crumb });
    male->tool.diameterMm = 6.0f;
    male->allowance = 0.5f;
    male->Tabs.enabled = true;
    male->Tabs.tabType = CNCTabs::FullRetract;
    ignoreWarnings();
    generate();
    EXPECT_TRUE(male->warnings.contains(
        QStringLiteral("Unable to generate Tabs, please check the dimensions of the shape")))
        << male->warnings.join(u'|').toStdString();
    ASSERT_EQ(recordOf(male)->flatShapes.size(), 1);
    EXPECT_TRUE(recordOf(male)->flatShapes.first()->Tabs(true, false).isEmpty());
}

} // namespace
