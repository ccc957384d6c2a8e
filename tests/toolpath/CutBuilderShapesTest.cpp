#include "toolpath/CutBuilder.h"

#include "ToolpathTestKit.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace ToolpathTestKit;

PathShape *flatRect(float x, float y, float w, float h)
{
    PathShape *path = Rect(x, y, w, h);
    path->SetFlags(ShapeFlag::flattened);
    return path;
}

TEST(CutBuilderShapesTest, CountIntersectionsChecksOnlyFlattenedPaths)
{
    std::unique_ptr<PathShape> a(flatRect(0, 0, 10, 10));
    std::unique_ptr<PathShape> overlapping(flatRect(5, 5, 10, 10));
    std::unique_ptr<PathShape> apart(flatRect(30, 0, 10, 10));
    // Crosses both squares, but is a user's shape, not a flat copy.
    std::unique_ptr<PathShape> notFlat(Line(Point2(-5, 2), Point2(45, 2)));
    std::unique_ptr<PathShape> bowTie(
        Polygon({ Point2(60, 0), Point2(70, 10), Point2(70, 0), Point2(60, 10) }));
    bowTie->SetFlags(ShapeFlag::flattened);

    EXPECT_EQ(CutBuilder::CountIntersections({}), 0);
    EXPECT_EQ(CutBuilder::CountIntersections({ a.get(), apart.get(), notFlat.get() }), 0);
    EXPECT_EQ(CutBuilder::CountIntersections({ a.get(), overlapping.get() }), 2);
    EXPECT_EQ(CutBuilder::CountIntersections({ a.get(), bowTie.get() }), 1);
    EXPECT_EQ(CutBuilder::CountIntersections({ a.get(), overlapping.get(), bowTie.get() }), 3);
}

} // namespace
