#include "geometry/SpatialQuery.h"

#include "GeometryOracle.h"

#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

std::unique_ptr<PathShape> queryOpenLine(Point2 a, Point2 b)
{
    auto path = std::make_unique<PathShape>();
    path->verts = QSVector<VERT> { VERT(a), VERT(b) };
    path->prims.append(PRIM(PRIM_LINE, 0, 1));
    return path;
}

} // namespace

TEST(SpatialQueryTest, LargeShapesFloatAndAreTestedByBounds)
{
    std::unique_ptr<PathShape> big(PolygonKit::Rect(0, 0, 100, 100));
    std::unique_ptr<PathShape> small(PolygonKit::Rect(10, 10, 2, 2));
    // 18 x 17 cells by index difference: too many cells.
    std::unique_ptr<PathShape> wide(PolygonKit::Rect(50, 50, 29.0f, 27.5f));
    SpatialQuery query;
    query.SetShapes(QList<Shape *> { big.get(), small.get(), wide.get() }, SpatialQuery::Bounds);
    EXPECT_EQ(query.columns, 64);
    EXPECT_TRUE(query.floaters.contains(big.get()));
    EXPECT_FALSE(query.floaters.contains(small.get()));
    EXPECT_EQ(query.Contains(big.get()), 1);
    EXPECT_GE(query.Contains(small.get()), 1);

    QSet<Shape *> out;
    Point2 inside(60, 20);
    query.ShapesNear(inside, 0.5f, out);
    EXPECT_TRUE(out.contains(big.get()));
    EXPECT_FALSE(out.contains(small.get()));
    Point2 outside(150, 20);
    query.ShapesNear(outside, 0.5f, out);
    EXPECT_FALSE(out.contains(big.get()));

    query.ShapesContaining(Rect2(Point2(10.5f, 10.5f), Point2(11, 11)), out);
    EXPECT_TRUE(out.contains(small.get()));
    EXPECT_TRUE(out.contains(big.get()));

    query.Remove(small.get());
    query.Remove(big.get());
    EXPECT_EQ(query.Contains(small.get()), 0);
    EXPECT_EQ(query.Contains(big.get()), 0);
    query.Release();
    EXPECT_EQ(query.columns, 0);
    EXPECT_TRUE(query.floaters.isEmpty());
}

TEST(SpatialQueryTest, EndPointGridIgnoresClosedPaths)
{
    std::unique_ptr<PathShape> closed(PolygonKit::Rect(0, 0, 10, 10));
    std::unique_ptr<PathShape> open = queryOpenLine(Point2(0, 0), Point2(10, 10));
    SpatialQuery query;
    query.SetShapes(QList<Shape *> { closed.get(), open.get() }, SpatialQuery::OpenEnds);
    QSet<Shape *> out;
    for (Point2 p : { Point2(0, 0), Point2(10, 10), Point2(10, 0) }) {
        query.ShapesNear(p, 0.1f, out);
        EXPECT_FALSE(out.contains(closed.get()));
    }
    Point2 end(10, 10);
    query.ShapesNear(end, 0.1f, out);
    EXPECT_TRUE(out.contains(open.get()));
}

// Whatever the grid answers for a rectangle includes every shape whose
// bounds cross it (candidates may be more).
TEST(SpatialQueryTest, CrossingNeverMissesAShape)
{
    std::mt19937 random(9);
    std::uniform_real_distribution<float> position(0.0f, 500.0f);
    std::uniform_real_distribution<float> size(0.5f, 80.0f);
    std::vector<std::unique_ptr<PathShape>> shapes;
    QList<Shape *> list;
    for (int i = 0; i < 400; ++i) {
        shapes.emplace_back(
            PolygonKit::Rect(position(random), position(random), size(random), size(random)));
        list.append(shapes.back().get());
    }
    SpatialQuery query;
    query.SetShapes(list, SpatialQuery::Bounds);
    int hits = 0;
    for (int q = 0; q < 200; ++q) {
        const Point2 corner(position(random), position(random));
        const Rect2 rect(corner, corner + Point2(size(random), size(random)));
        QSet<Shape *> out;
        query.ShapesCrossing(rect, out);
        for (Shape *shape : std::as_const(list)) {
            if (shape->GetBounds()->Intersects(rect)) {
                ASSERT_TRUE(out.contains(shape)) << "query " << q;
                ++hits;
            }
        }
    }
    EXPECT_GT(hits, 100);
}
