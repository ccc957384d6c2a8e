#include "nesting/collision/geometry/primitives/Circle.h"

#include "../../CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using quorrin::geometry::primitives::Circle;
using quorrin::geometry::primitives::Edge;
using quorrin::geometry::primitives::Point;
using quorrin::geometry::primitives::Rect;
using quorrin::geometry::primitives::Side;

TEST(CircleTest, ConstructionMessages)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char *name;
        Point center;
        float radius;
        const char *error; // nullptr when accepted
    };
    const Case cases[] = {
        { "negative radius", { 0, 0 }, -1, "invalid circle radius: -1" },
        { "zero radius", { 0, 0 }, 0, nullptr },
        { "negative zero radius", { 0, 0 }, -0.0f, nullptr },
        { "infinite centre", { inf, 0 }, 1, "invalid circle center: Point(inf, 0.0)" },
        { "radius wins", { inf, 0 }, inf, "invalid circle radius: inf" },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto circle = Circle::try_new(c.center, c.radius);
        EXPECT_EQ(circle.ok(), c.error == nullptr);
        if (c.error && !circle.ok()) {
            EXPECT_EQ(circle.error().text(), c.error);
        }
        ++ran;
    }
    EXPECT_EQ(ran, 5);
}

TEST(CircleTest, SeparationAndDistance)
{
    const Circle unit { { 0, 0 }, 1 };
    EXPECT_EQ(unit.separation_distance(Point { 0.5f, 0 }), std::make_pair(Side::Inside, 0.5f));
    EXPECT_EQ(unit.separation_distance(Point { 2, 0 }), std::make_pair(Side::Outside, 1.0f));
    EXPECT_EQ(unit.separation_distance(Point { 1, 0 }), std::make_pair(Side::Inside, 0.0f));

    const Edge tangent { { 1, -1 }, { 1, 1 } };
    EXPECT_TRUE(unit.collides_with(tangent));
    EXPECT_EQ(unit.distance_to(tangent), 0.0f);
    EXPECT_EQ(unit.separation_distance(tangent), std::make_pair(Side::Outside, 0.0f));
    EXPECT_EQ(unit.distance_to(Edge { { 3, 0 }, { 3, 0 } }), 2.0f);

    EXPECT_EQ(unit.distance_to(Circle { { 3, 0 }, 1 }), 1.0f);
    EXPECT_EQ(unit.sq_distance_to(Circle { { 4, 0 }, 1 }), 4.0f);
    EXPECT_EQ(unit.distance_to(Circle { { 1, 0 }, 1 }), 0.0f);
    EXPECT_EQ(unit.sq_separation_distance(Circle { { 1, 0 }, 1 }),
              std::make_pair(Side::Inside, 1.0f));
    EXPECT_EQ(unit.sq_separation_distance(Circle { { 2, 0 }, 1 }),
              std::make_pair(Side::Outside, 0.0f));
}

TEST(CircleTest, BoxCollisionTouchingCounts)
{
    const Circle c { { 0, 0 }, 1 };
    EXPECT_TRUE(c.collides_with(Rect { 1, -1, 2, 1 }));
    EXPECT_FALSE(c.collides_with(Rect { 0.75f, 0.75f, 2, 2 }));
    EXPECT_TRUE(c.collides_with(Rect { -5, -5, 5, 5 }));
}
