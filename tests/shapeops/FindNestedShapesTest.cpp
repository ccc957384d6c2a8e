#include "shapeops/FindNestedShapes.h"

#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

PathShape *NestedSquare(float x, float y, float size)
{
    auto *path = new PathShape;
    for (const VERT &v :
         { VERT(x, y), VERT(x + size, y), VERT(x + size, y + size), VERT(x, y + size) })
        path->verts.append(v);
    for (int i = 0; i < 4; ++i)
        path->prims.append(PRIM(PRIM_LINE, i, (i + 1) % 4));
    return path;
}

class FindNestedShapesTest : public testing::Test {
protected:
    Shape *add(float x, float y, float size)
    {
        owned.emplace_back(NestedSquare(x, y, size));
        shapes.append(owned.back().get());
        return owned.back().get();
    }
    std::vector<std::unique_ptr<PathShape>> owned;
    QList<Shape *> shapes;
};

TEST_F(FindNestedShapesTest, OuterPathsTakeTheirDirectHolesAndIslandsBecomeAreas)
{
    // A frame with one hole holding an island, which itself has a hole;
    // and a plain square beside it.
    Shape *outer = add(0, 0, 100);
    Shape *hole = add(10, 10, 80);
    Shape *island = add(20, 20, 60);
    Shape *islandHole = add(30, 30, 40);
    Shape *beside = add(200, 0, 10);

    FindNestedShapes finder;
    finder.Execute(shapes, nullptr);
    ASSERT_EQ(finder.results.size(), 3);
    // Fewest nested areas first: the island and the square hold none.
    FindNestedShapes::RESULT *frame = finder.results.last();
    EXPECT_EQ(frame->shapes, QList<Shape *>({ outer, hole }));
    EXPECT_EQ(frame->nestedCount, 1);
    EXPECT_EQ(frame->parent, nullptr);
    EXPECT_FLOAT_EQ(frame->bounds.w, 100.0f);
    for (FindNestedShapes::RESULT *area : finder.results.first(2)) {
        EXPECT_EQ(area->nestedCount, 0);
        if (area->shapes.first() == island) {
            EXPECT_EQ(area->shapes, QList<Shape *>({ island, islandHole }));
            EXPECT_EQ(area->parent, frame);
        } else {
            EXPECT_EQ(area->shapes, QList<Shape *>({ beside }));
            EXPECT_EQ(area->parent, nullptr);
        }
    }
}

TEST_F(FindNestedShapesTest, OrderResultsWalksNearestWithinEqualNesting)
{
    add(100, 0, 10);
    add(0, 0, 10);
    add(50, 0, 10);
    FindNestedShapes finder;
    finder.Execute(shapes, nullptr);
    finder.OrderResults(Point2(-20, 0));
    ASSERT_EQ(finder.results.size(), 3);
    EXPECT_FLOAT_EQ(finder.results.at(0)->bounds.x, 0.0f);
    EXPECT_FLOAT_EQ(finder.results.at(1)->bounds.x, 50.0f);
    EXPECT_FLOAT_EQ(finder.results.at(2)->bounds.x, 100.0f);

    // y distances weigh 1.25 times: (0, 9) is farther than (10, 0) from the origin.
    shapes.clear();
    owned.clear();
    add(-1, 8, 2); // centre (0, 9)
    add(9, -1, 2); // centre (10, 0)
    finder.Execute(shapes, nullptr);
    finder.OrderResults(Point2(0, 0));
    EXPECT_FLOAT_EQ(finder.results.at(0)->bounds.x, 9.0f);
}

} // namespace
