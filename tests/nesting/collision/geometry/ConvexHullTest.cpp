#include "nesting/collision/geometry/ConvexHull.h"

#include "../CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using quorrin::geometry::convex_hull::convex_hull_from_points;
using quorrin::geometry::convex_hull::convex_hull_from_surrogate;
using quorrin::geometry::convex_hull::convex_hull_indices;
using quorrin::geometry::primitives::Point;

TEST(ConvexHullTest, MonotoneChainCases)
{
    struct Case {
        const char *name;
        std::vector<Point> in;
        std::vector<Point> out;
    };
    const Case cases[] = {
        { "unit square",
          { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } },
          { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 }, { 0, 0 } } },
        { "collinear", { { 0, 0 }, { 1, 0 }, { 2, 0 } }, { { 0, 0 }, { 2, 0 }, { 0, 0 } } },
        { "equal x in order", { { 0, 0 }, { 0, 1 }, { 0, 2 } }, { { 0, 0 }, { 0, 2 }, { 0, 0 } } },
        { "equal x kept in input order",
          { { 0, 1 }, { 0, 0 }, { 0, 2 } },
          { { 0, 1 }, { 0, 2 }, { 0, 1 } } },
        { "interior and repeated points dropped",
          { { 0, 0 }, { 2, 0 }, { 1, 1 }, { 2, 2 }, { 2, 2 }, { 0, 2 } },
          { { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 }, { 0, 0 } } },
        { "one point", { { 3, 4 } }, { { 3, 4 } } },
        { "no points", {}, {} },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convex_hull_from_points(c.in), c.out);
        ++ran;
    }
    EXPECT_EQ(ran, 7);
}

TEST(ConvexHullTest, IndicesOfTheShapeAndSurrogate)
{
    auto square = CollisionTest::makePolygon({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } });
    EXPECT_EQ(convex_hull_indices(square), (std::vector<std::size_t> { 0, 1, 2, 3, 0 }));
    auto none = convex_hull_from_surrogate(square);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().text(), "no surrogate present");
    ASSERT_FALSE(square.generate_surrogate({ { { { 1, 0.0f }, { 1, 0.0f }, { 1, 0.0f } } }, 1, 0 })
                     .has_value());
    auto hull = convex_hull_from_surrogate(square);
    ASSERT_TRUE(hull.ok());
    EXPECT_EQ(hull.value().size(), 5u);
    EXPECT_EQ(square.surrogate().convex_hull_area, 1.0f);
}
