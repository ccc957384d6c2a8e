#include "nesting/collision/geometry/primitives/Rect.h"

#include "nesting/collision/geometry/primitives/Edge.h"

#include "../../CollisionTestSupport.h"

#include <gtest/gtest.h>

using quorrin::geometry::primitives::Edge;
using quorrin::geometry::primitives::Rect;
using quorrin::geometry::primitives::RectRelation;

TEST(RectTest, ConstructionAndItsMessage)
{
    auto bad = Rect::try_new(0, 0, 0, 1);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().text(), "invalid rectangle, x_min: 0, x_max: 0, y_min: 0, y_max: 1");
    auto nan = Rect::try_new(0, 0, std::nanf(""), 1);
    ASSERT_FALSE(nan.ok());
    EXPECT_EQ(nan.error().text(), "invalid rectangle, x_min: 0, x_max: NaN, y_min: 0, y_max: 1");
    auto corners = Rect::from_diagonal_corners({ 2, 3 }, { 0, 1 });
    ASSERT_TRUE(corners.ok());
    EXPECT_EQ(corners.value(), (Rect { 0, 1, 2, 3 }));
}

TEST(RectTest, QuadrantsAndScaling)
{
    const Rect box { 0, 0, 2, 2 };
    const auto q = box.quadrants();
    EXPECT_EQ(q[0], (Rect { 1, 1, 2, 2 }));
    EXPECT_EQ(q[1], (Rect { 0, 1, 1, 2 }));
    EXPECT_EQ(q[2], (Rect { 0, 0, 1, 1 }));
    EXPECT_EQ(q[3], (Rect { 1, 0, 2, 1 }));

    Rect grown = box;
    EXPECT_EQ(grown.scale(2), (Rect { -1, -1, 3, 3 }));
    Rect shrunk = box;
    EXPECT_EQ(shrunk.scale(0.5f), (Rect { 0.5f, 0.5f, 1.5f, 1.5f }));
    Rect same = box;
    EXPECT_EQ(same.scale(1), box);
    CollisionTest::expectFatal(
        [&] {
            Rect r = box;
            r.scale(0);
        },
        "scaling should not lead to invalid rectangle");
    CollisionTest::expectFatal([] { Rect { 0, 0, 1e-45f, 1 }.quadrants(); }, "invalid rectangle");
}

TEST(RectTest, RelationsTouchingCountsAsOverlap)
{
    struct Case {
        const char *name;
        Rect a, b;
        RectRelation relation;
    };
    const Case cases[] = {
        { "identical", { 0, 0, 1, 1 }, { 0, 0, 1, 1 }, RectRelation::Contains },
        { "touching corners", { 0, 0, 1, 1 }, { 1, 1, 2, 2 }, RectRelation::Overlapping },
        { "inside", { 0, 0, 1, 1 }, { 0, 0, 2, 2 }, RectRelation::ContainedBy },
        { "around", { 0, 0, 2, 2 }, { 0.5f, 0.5f, 1, 1 }, RectRelation::Contains },
        { "apart", { 0, 0, 1, 1 }, { 1.5f, 0, 2, 1 }, RectRelation::Disjoint },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.relation_to(c.b), c.relation);
        ++ran;
    }
    EXPECT_EQ(ran, 5);
}

TEST(RectTest, EdgeCollision)
{
    const Rect box { 0, 0, 1, 1 };
    struct Case {
        const char *name;
        Edge edge;
        bool collides;
    };
    const Case cases[] = {
        { "through one corner only", { { -1, 2 }, { 2, -1 } }, true },
        { "parallel just outside", { { -1, 1.001f }, { 2, 1.001f } }, false },
        { "endpoint on the side", { { 1, 0.5f }, { 3, 0.5f } }, true },
        { "crossing without endpoints inside", { { -1, 0.5f }, { 2, 0.6f } }, true },
        { "extents overlap but passes the corner", { { 0.5f, 2 }, { 2, 0.5f } }, false },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(box.collides_with(c.edge), c.collides);
        ++ran;
    }
    EXPECT_EQ(ran, 5);
}
