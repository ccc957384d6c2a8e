#include "nesting/collision/geometry/primitives/Edge.h"

#include "../../CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>

using quorrin::geometry::primitives::Edge;
using quorrin::geometry::primitives::Point;
using quorrin::geometry::primitives::Rect;

TEST(EdgeTest, DegenerateEdgeMessageAndNanAccepted)
{
    auto bad = Edge::try_new({ 1, 1 }, { 1, 1 });
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().text(), "degenerate edge, Point(1.0, 1.0) == Point(1.0, 1.0)");
    EXPECT_TRUE(Edge::try_new({ std::nanf(""), 0 }, { std::nanf(""), 0 }).ok());
}

TEST(EdgeTest, IntersectionPoints)
{
    struct Case {
        const char *name;
        Edge a, b;
        std::optional<Point> at;
    };
    const Case cases[] = {
        { "crossing", { { 0, 0 }, { 2, 2 } }, { { 0, 2 }, { 2, 0 } }, Point { 1, 1 } },
        { "shared endpoint", { { 0, 0 }, { 1, 0 } }, { { 1, 0 }, { 2, 5 } }, Point { 1, 0 } },
        { "overlapping collinear", { { 0, 0 }, { 2, 0 } }, { { 1, 0 }, { 3, 0 } }, std::nullopt },
        { "parallel", { { 0, 0 }, { 2, 0 } }, { { 0, 1 }, { 2, 1 } }, std::nullopt },
        { "apart", { { 0, 0 }, { 1, 1 } }, { { 2, 0 }, { 3, -1 } }, std::nullopt },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.collides_at(c.b), c.at);
        EXPECT_EQ(c.a.collides_with(c.b), c.at.has_value());
        ++ran;
    }
    EXPECT_EQ(ran, 5);
}

TEST(EdgeTest, IntersectionAgreesWithBoostOnRandomSegments)
{
    namespace bg = boost::geometry;
    using Segment = bg::model::segment<CollisionTest::BPoint>;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coord(-10, 10);
    int compared = 0;
    for (int i = 0; i < 5000; ++i) {
        const Edge a { { coord(rng), coord(rng) }, { coord(rng), coord(rng) } };
        const Edge b { { coord(rng), coord(rng) }, { coord(rng), coord(rng) } };
        // Skip near-touching pairs, where float and double may disagree.
        const float gap = std::min({ a.distance_to(b.start), a.distance_to(b.end),
                                     b.distance_to(a.start), b.distance_to(a.end) });
        if (gap < 1e-3f)
            continue;
        const bool expected
            = bg::intersects(Segment({ a.start.x, a.start.y }, { a.end.x, a.end.y }),
                             Segment({ b.start.x, b.start.y }, { b.end.x, b.end.y }));
        ASSERT_EQ(a.collides_with(b), expected) << i;
        ++compared;
    }
    EXPECT_GT(compared, 4500);
}

TEST(EdgeTest, ClosestPoint)
{
    const Edge e { { 0, 0 }, { 2, 0 } };
    EXPECT_EQ(e.closest_point({ 1, 5 }), (Point { 1, 0 }));
    EXPECT_EQ(e.closest_point({ -1, 1 }), (Point { 0, 0 }));
    EXPECT_EQ(e.closest_point({ 3, 1 }), (Point { 2, 0 }));
    EXPECT_EQ((Edge { { 1, 1 }, { 1, 1 } }).closest_point({ 5, 5 }), (Point { 1, 1 }));
    EXPECT_FLOAT_EQ(e.sq_distance_to({ 1, 3 }), 9.0f);
}

TEST(EdgeTest, QuadrantFlags)
{
    const Rect box { 0, 0, 2, 2 };
    const auto quadrants = box.quadrants();
    struct Case {
        const char *name;
        Edge edge;
        std::array<bool, 4> flags;
    };
    const Case cases[] = {
        { "inside child 2", { { 0.2f, 0.2f }, { 0.8f, 0.6f } }, { false, false, true, false } },
        { "along the horizontal middle line", { { 0, 1 }, { 2, 1 } }, { true, true, true, true } },
        { "through the upper half, ends outside",
          { { -1, 1.5f }, { 3, 1.5f } },
          { true, true, false, false } },
        { "diagonal through the centre touches all",
          { { -1, -1 }, { 3, 3 } },
          { true, true, true, true } },
        { "diagonal off centre", { { -1, -0.5f }, { 2.5f, 3 } }, { true, true, true, false } },
        { "outside", { { 3, 3 }, { 4, 5 } }, { false, false, false, false } },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.edge.collides_with_quadrants(box, quadrants), c.flags);
        ++ran;
    }
    EXPECT_EQ(ran, 6);
}

// The quadrant flags agree with the box test of each child on random edges
// that do not graze a child's border.
TEST(EdgeTest, QuadrantFlagsAgreeWithBoxTests)
{
    const Rect box { -4, -4, 4, 4 };
    const auto quadrants = box.quadrants();
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coord(-7, 7);
    for (int i = 0; i < 3000; ++i) {
        const Edge e { { coord(rng), coord(rng) }, { coord(rng), coord(rng) } };
        const auto flags = e.collides_with_quadrants(box, quadrants);
        for (int q = 0; q < 4; ++q) {
            // The flags only need to be right where the edge meets the node's box.
            if (!box.collides_with(e))
                continue;
            ASSERT_EQ(flags[q], quadrants[q].collides_with(e)) << i << " child " << q;
        }
    }
}
