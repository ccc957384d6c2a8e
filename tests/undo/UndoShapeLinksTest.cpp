#include "undo/UndoShapeLinks.h"

#include "UndoTestWorld.h"

#include "shapes/PathShape.h"

#include <gtest/gtest.h>

namespace {

using UndoShapeLinksTest = UndoTestWorld::World;

// Records that put a transform back field by field rely on the shape
// refresh to drop every cache derived from it: a stale inverse would send
// hit tests and node edits to where the shape was.
TEST_F(UndoShapeLinksTest, ShapeRefreshDropsEveryCacheOfTheTransform)
{
    PathShape *shape = addRect(0, 0, 10, 10);
    // Fill the caches.
    EXPECT_EQ(shape->GetInvXForm().Map(Point2(5, 5)), Point2(5, 5));
    shape->GetBounds();

    shape->XForm = Matrix2(Point2(100, 50));
    UndoShapeLinks::ShapeRefresh(shape);

    const Point2 local = shape->GetInvXForm().Map(Point2(105, 55));
    EXPECT_NEAR(local.x, 5.0f, 1e-4f);
    EXPECT_NEAR(local.y, 5.0f, 1e-4f);
    const Rect2 bounds = *shape->GetBounds();
    EXPECT_NEAR(bounds.x, 100.0f, 1e-4f);
    EXPECT_NEAR(bounds.y, 50.0f, 1e-4f);
}

} // namespace
