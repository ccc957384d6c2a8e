#include "core/Cuboid3.h"
#include "core/DRect2.h"
#include "core/Rect2.h"

#include "TestSupport.h"

// Rect2 and DRect2 follow the same rules; every rectangle test runs on both.
template<typename R> class RectRulesTest : public testing::Test {
public:
    using Point = std::conditional_t<std::is_same_v<R, Rect2>, Point2, DPoint2>;

    static R make(double x, double y, double w, double h)
    {
        R r;
        r.x = x;
        r.y = y;
        r.w = w;
        r.h = h;
        return r;
    }
    static void expectRect(const R &r, double x, double y, double w, double h)
    {
        EXPECT_DOUBLE_EQ(double(r.x), x);
        EXPECT_DOUBLE_EQ(double(r.y), y);
        EXPECT_DOUBLE_EQ(double(r.w), w);
        EXPECT_DOUBLE_EQ(double(r.h), h);
    }
};

using RectTypes = testing::Types<Rect2, DRect2>;
TYPED_TEST_SUITE(RectRulesTest, RectTypes);

TYPED_TEST(RectRulesTest, ConstructionFromCornersSortsThem)
{
    using P = typename TestFixture::Point;
    TestFixture::expectRect(TypeParam(P(3, 5), P(1, 2)), 1, 2, 2, 3);
    TypeParam r;
    r.SetCoords(3, 5, 1, 2);
    TestFixture::expectRect(r, 1, 2, 2, 3);
    TestFixture::expectRect(TypeParam(P(4, -1)), 4, -1, 0, 0);
}

TYPED_TEST(RectRulesTest, IncludeStartsFromTheFirstItem)
{
    using P = typename TestFixture::Point;
    // A zero-size rectangle is a point, so the origin stays part of the union.
    TypeParam r(P(0, 0));
    r.Include(P(5, 5));
    TestFixture::expectRect(r, 0, 0, 5, 5);

    TypeParam other = TestFixture::make(2, 2, 1, 1);
    other.Include(TypeParam(P(0, 0)));
    TestFixture::expectRect(other, 0, 0, 3, 3);

    // A point on the edge changes nothing.
    TypeParam edge = TestFixture::make(0, 0, 4, 2);
    edge.Include(P(4, 1));
    TestFixture::expectRect(edge, 0, 0, 4, 2);

    TypeParam grow = TestFixture::make(0, 0, 1, 1);
    grow.Include(P(-2, 3));
    TestFixture::expectRect(grow, -2, 0, 3, 3);
}

TYPED_TEST(RectRulesTest, ContainsIsClosed)
{
    using P = typename TestFixture::Point;
    const TypeParam r = TestFixture::make(0, 0, 4, 2);
    struct Case {
        const char *name;
        P p;
        bool inside;
        bool insideWithTolerance;
    };
    const Case cases[] = {
        { "centre", P(2, 1), true, true },           { "corner", P(0, 0), true, true },
        { "far corner", P(4, 2), true, true },       { "edge", P(4, 1), true, true },
        { "just outside", P(4.25, 1), false, true }, { "outside", P(5, 1), false, false },
        { "below", P(2, -0.5), false, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.Contains(c.p), c.inside);
        EXPECT_EQ(r.Contains(c.p, 0.5), c.insideWithTolerance);
    }
    EXPECT_TRUE(r.Contains(TestFixture::make(0, 0, 4, 2)));
    EXPECT_FALSE(r.Contains(TestFixture::make(1, 1, 4, 1)));
    EXPECT_TRUE(r.Contains(TestFixture::make(1, 1, 3.5, 1), 0.5));
    // A negative tolerance shrinks the rectangle.
    EXPECT_FALSE(r.Contains(P(0, 0), -0.1));
}

TYPED_TEST(RectRulesTest, TouchingRectanglesIntersect)
{
    const TypeParam a = TestFixture::make(0, 0, 2, 2);
    struct Case {
        const char *name;
        TypeParam b;
        bool intersects;
    };
    const Case cases[] = {
        { "overlap", TestFixture::make(1, 1, 2, 2), true },
        { "shared edge", TestFixture::make(2, 0, 1, 2), true },
        { "shared corner", TestFixture::make(2, 2, 1, 1), true },
        { "zero size on edge", TestFixture::make(2, 1, 0, 0), true },
        { "inside", TestFixture::make(0.5, 0.5, 0.1, 0.1), true },
        { "gap right", TestFixture::make(2.1, 0, 1, 2), false },
        { "gap above", TestFixture::make(0, 2.1, 2, 1), false },
        { "gap left", TestFixture::make(-1.5, 0, 1, 1), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(a.Intersects(c.b), c.intersects);
        EXPECT_EQ(c.b.Intersects(a), c.intersects);
    }
    // Overlapping by 0.1: a tolerance of −0.2 separates them, −0.05 does not.
    const TypeParam overlap = TestFixture::make(1.9, 0, 1, 2);
    EXPECT_TRUE(a.Intersects(overlap, -0.05));
    EXPECT_FALSE(a.Intersects(overlap, -0.2));
    EXPECT_TRUE(a.Intersects(TestFixture::make(2.5, 0, 1, 1), 0.5));
}

TYPED_TEST(RectRulesTest, CornersAndClosestPoint)
{
    using P = typename TestFixture::Point;
    const TypeParam r = TestFixture::make(1, 2, 4, 6);
    EXPECT_EQ(r.GetCorner(ALIGN_LEFT, ALIGN_TOP), P(1, 8));
    EXPECT_EQ(r.GetCorner(ALIGN_HCENTER, ALIGN_VCENTER), P(3, 5));
    EXPECT_EQ(r.GetCorner(ALIGN_RIGHT, ALIGN_BOTTOM), P(5, 2));
    EXPECT_EQ(r.GetCorner(ALIGN_RIGHT, ALIGN_TOP), P(5, 8));

    P corners[4];
    r.GetCorners(corners);
    EXPECT_EQ(corners[0], P(1, 2));
    EXPECT_EQ(corners[1], P(5, 2));
    EXPECT_EQ(corners[2], P(5, 8));
    EXPECT_EQ(corners[3], P(1, 8));
    QPointF qCorners[4];
    r.GetCorners(qCorners);
    EXPECT_EQ(qCorners[2], QPointF(5, 8));

    EXPECT_EQ(r.GetClosestPoint(P(3, 3)), P(3, 3));
    EXPECT_EQ(r.GetClosestPoint(P(-1, 3)), P(1, 3));
    EXPECT_EQ(r.GetClosestPoint(P(9, 9)), P(5, 8));
}

TYPED_TEST(RectRulesTest, NegativeExpandIsNotClamped)
{
    using P = typename TestFixture::Point;
    TypeParam r = TestFixture::make(0, 0, 1, 1);
    r.Expand(-1);
    TestFixture::expectRect(r, 1, 1, -1, -1);
    EXPECT_FALSE(r.Contains(P(0.5, 0.5)));
    TypeParam grown = TestFixture::make(0, 0, 1, 1);
    grown.Expand(2);
    TestFixture::expectRect(grown, -2, -2, 5, 5);
}

TEST(Cuboid3Test, FollowsTheRectangleRules)
{
    Cuboid3 box(Point3(3, 5, 7), Point3(1, 2, 3));
    EXPECT_EQ(box, ([] {
                  Cuboid3 c;
                  c.SetCoords(1, 2, 3, 3, 5, 7);
                  return c;
              }()));
    EXPECT_FLOAT_EQ(box.w, 2.0f);
    EXPECT_FLOAT_EQ(box.h, 3.0f);
    EXPECT_FLOAT_EQ(box.d, 4.0f);

    Cuboid3 point(Point3(0, 0, 0));
    point.Include(Point3(1, 2, 3));
    EXPECT_EQ(point.GetMax(), Point3(1, 2, 3));
    EXPECT_EQ(point.GetMin(), Point3(0, 0, 0));

    Cuboid3 grown(Point3(2, 2, 2));
    grown.Include(Cuboid3(Point3(0, 0, 0)));
    EXPECT_EQ(grown.GetMin(), Point3(0, 0, 0));
    EXPECT_EQ(grown.GetMax(), Point3(2, 2, 2));

    const Cuboid3 unit(Point3(0, 0, 0), Point3(1, 1, 1));
    EXPECT_TRUE(unit.Contains(Point3(1, 1, 1)));
    EXPECT_FALSE(unit.Contains(Point3(1, 1, 1.5f)));
    EXPECT_TRUE(unit.Contains(Point3(1, 1, 1.5f), 0.5f));
    EXPECT_TRUE(unit.Intersects(Cuboid3(Point3(1, 0, 0), Point3(2, 1, 1))));
    EXPECT_FALSE(unit.Intersects(Cuboid3(Point3(0, 0, 1.5f), Point3(1, 1, 2))));
    EXPECT_TRUE(unit.Intersects(Cuboid3(Point3(0, 0, 1.5f), Point3(1, 1, 2)), 0.5f));
    EXPECT_EQ(unit.GetClosestPoint(Point3(2, 0.5f, -3)), Point3(1, 0.5f, 0));

    Point3 corners[8];
    Cuboid3(Point3(0, 0, 0), Point3(1, 2, 3)).GetCorners(corners);
    const Point3 expected[8] = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 2, 0 }, { 0, 2, 0 },
                                 { 0, 2, 3 }, { 1, 2, 3 }, { 1, 0, 3 }, { 0, 0, 3 } };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corners[i], expected[i]) << "corner " << i;
}

TEST(Cuboid3Test, IsOnBoundsNeedsOnlyOnePlane)
{
    const Cuboid3 box(Point3(1, 2, 3), Point3(4, 6, 8));
    EXPECT_TRUE(box.IsOnBounds(Point3(1, 2 + 1000, 3 + 1000)));
    EXPECT_TRUE(box.IsOnBounds(Point3(-50, 50, 8)));
    EXPECT_FALSE(box.IsOnBounds(Point3(2, 3, 4)));
    EXPECT_FALSE(box.IsOnBounds(Point3(1.0001f, 3, 4)));
}
