#include "nesting/collision/geometry/primitives/SPolygon.h"

#include "nesting/collision/geometry/ConvexHull.h"
#include "nesting/collision/geometry/Transformation.h"

#include "../../CollisionTestSupport.h"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_2.h>
#include <CGAL/convex_hull_2.h>
#include <CGAL/point_generators_2.h>
#include <CGAL/random_polygon_2.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>

using quorrin::geometry::primitives::Point;
using quorrin::geometry::primitives::Rect;
using quorrin::geometry::primitives::Side;
using quorrin::geometry::primitives::SPolygon;
using quorrin::geometry::transformation::rot_transl_m;
using quorrin::geometry::transformation::Transformation;

TEST(SPolygonTest, ClockwiseSquareIsStoredCounterClockwise)
{
    const SPolygon square = CollisionTest::makePolygon({ { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } });
    EXPECT_EQ(square.points(), (std::vector<Point> { { 1, 0 }, { 1, 1 }, { 0, 1 }, { 0, 0 } }));
    EXPECT_EQ(square.area(), 1.0f);
    EXPECT_FLOAT_EQ(square.diameter(), std::sqrt(2.0f));
    EXPECT_EQ(square.bbox(), (Rect { 0, 0, 1, 1 }));
    EXPECT_FLOAT_EQ(square.poi().center.x, 0.5f);
    EXPECT_FLOAT_EQ(square.poi().center.y, 0.5f);
    EXPECT_NEAR(square.poi().radius, 0.5f, 1e-3);
}

TEST(SPolygonTest, RefusedVertexLists)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char *name;
        std::vector<Point> points;
        const char *message;
    };
    const Case cases[] = {
        { "two points",
          { { 0, 0 }, { 1, 0 } },
          "Simple polygon must have at least 3 points: [Point(0.0, 0.0), Point(1.0, 0.0)]" },
        { "duplicate",
          { { 0, 0 }, { 1, 0 }, { 0, 0 } },
          "Simple polygon should not contain duplicate points: [Point(0.0, 0.0), Point(1.0, 0.0), "
          "Point(0.0, 0.0)]" },
        { "collinear",
          { { 0, 0 }, { 1, 0 }, { 2, 0 } },
          "Simple polygon has no area: [Point(0.0, 0.0), Point(1.0, 0.0), Point(2.0, 0.0)]" },
        { "nan",
          { { 0, 0 }, { 1, 0 }, { nan, 1 } },
          "Simple polygon has non-finite coordinates: [Point(0.0, 0.0), Point(1.0, 0.0), "
          "Point(NaN, 1.0)]" },
        { "infinite",
          { { 0, 0 }, { inf, 0 }, { 1, 1 } },
          "Simple polygon has non-finite coordinates: " },
        // Rounding leaves a non-zero sum for points on one horizontal line.
        { "horizontal line with rounding",
          { { 0, 0.1f }, { 0.3f, 0.1f }, { 1e7f, 0.1f }, { 7.7f, 0.1f } },
          "Simple polygon has no area: " },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto polygon = SPolygon::make(c.points);
        ASSERT_FALSE(polygon.ok());
        EXPECT_EQ(polygon.error().text().rfind(c.message, 0), 0u) << polygon.error().text();
        ++ran;
    }
    EXPECT_EQ(ran, 6);
}

TEST(SPolygonTest, PointInPolygonOnTheBoundary)
{
    const SPolygon square = CollisionTest::makePolygon({ { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } });
    struct Case {
        const char *name;
        Point p;
        bool inside;
    };
    const Case cases[] = {
        { "centre", { 1, 1 }, true },       { "outside the box", { 3, 1 }, false },
        { "right side", { 2, 1 }, true },   { "left side", { 0, 1 }, false },
        { "bottom side", { 1, 0 }, false }, { "nan", { std::nanf(""), 1 }, false },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(square.collides_with(c.p), c.inside);
        ++ran;
    }
    EXPECT_EQ(ran, 6);

    const SPolygon diamond = CollisionTest::makePolygon({ { 1, 0 }, { 2, 1 }, { 1, 2 }, { 0, 1 } });
    EXPECT_TRUE(diamond.collides_with(Point { 0.5f, 1 }));

    EXPECT_EQ(square.sq_distance_to({ 3, 1 }), 1.0f);
    EXPECT_EQ(square.sq_distance_to({ 1, 1 }), 0.0f);
    EXPECT_EQ(square.separation_distance({ 1, 1 }), std::make_pair(Side::Inside, 1.0f));
    EXPECT_EQ(square.separation_distance({ 3, 1 }), std::make_pair(Side::Outside, 1.0f));
}

TEST(SPolygonTest, EdgesAndMissingSurrogate)
{
    const SPolygon square = CollisionTest::makePolygon({ { 0, 0 }, { 2, 0 }, { 2, 2 }, { 0, 2 } });
    EXPECT_EQ(square.edge(3).start, (Point { 0, 2 }));
    EXPECT_EQ(square.edge(3).end, (Point { 0, 0 }));
    CollisionTest::expectFatal([&] { square.edge(4); }, "index out of bounds");
    CollisionTest::expectFatal([&] { square.surrogate(); }, "surrogate not generated");
}

TEST(SPolygonTest, TransformFromRewritesWithoutAllocating)
{
    std::mt19937 rng(1);
    SPolygon reference = CollisionTest::makePolygon(CollisionTest::star(rng, 40, 3, 10));
    ASSERT_FALSE(
        reference.generate_surrogate({ { { { 4, 0.0f }, { 4, 0.0f }, { 4, 0.0f } } }, 2, 1 })
            .has_value());
    SPolygon moved = reference;

    moved.transform_from(reference, Transformation::empty());
    EXPECT_EQ(moved.points(), reference.points());
    EXPECT_EQ(moved.bbox(), reference.bbox());
    EXPECT_EQ(moved.poi(), reference.poi());

    const Transformation t = rot_transl_m(0.7f, { 100, -20 });
    const long before = CollisionTest::AllocationCount::onThisThread();
    for (int i = 0; i < 100; ++i)
        moved.transform_from(reference, t);
    EXPECT_EQ(CollisionTest::AllocationCount::onThisThread() - before, 0);

    SPolygon copy = reference;
    copy.transform(t);
    EXPECT_EQ(copy.points(), moved.points());
    EXPECT_EQ(copy.bbox(), moved.bbox());
    EXPECT_EQ(copy.surrogate().poles, moved.surrogate().poles);
    EXPECT_EQ(copy.surrogate().piers, moved.surrogate().piers);
    EXPECT_EQ(moved.area(), reference.area());
}

// Random simple polygons on a float-exact grid against CGAL's exact kernel.
TEST(SPolygonTest, AgreesWithExactKernel)
{
    using K = CGAL::Exact_predicates_exact_constructions_kernel;
    using CPoint = K::Point_2;
    CGAL::Random random(17);
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> query(-140, 140);
    int inside = 0;
    int outside = 0;
    for (int round = 0; round < 40; ++round) {
        std::vector<CPoint> cgalPoints;
        std::set<std::pair<int, int>> used;
        std::uniform_int_distribution<int> grid(-1000, 1000);
        const int n = 6 + round % 30;
        while (static_cast<int>(cgalPoints.size()) < n) {
            const int x = grid(rng), y = grid(rng);
            if (used.insert({ x, y }).second)
                cgalPoints.emplace_back(x / 8.0, y / 8.0);
        }
        CGAL::Polygon_2<K> cgal;
        CGAL::random_polygon_2(cgalPoints.size(), std::back_inserter(cgal), cgalPoints.begin());
        if (!cgal.is_simple() || cgal.area() == 0)
            continue;
        std::vector<Point> points;
        for (const auto &p : cgal.vertices())
            points.push_back({ static_cast<float>(CGAL::to_double(p.x())),
                               static_cast<float>(CGAL::to_double(p.y())) });
        const SPolygon shape = CollisionTest::makePolygon(points);
        SCOPED_TRACE(quorrin::geometry::primitives::points_text(points));

        const double exactArea = std::fabs(CGAL::to_double(cgal.area()));
        EXPECT_NEAR(shape.area(), exactArea, exactArea * 1e-5);

        std::vector<CPoint> cgalHull;
        CGAL::convex_hull_2(cgal.vertices_begin(), cgal.vertices_end(),
                            std::back_inserter(cgalHull));
        std::set<std::pair<float, float>> expectedHull;
        for (const auto &p : cgalHull)
            expectedHull.insert({ static_cast<float>(CGAL::to_double(p.x())),
                                  static_cast<float>(CGAL::to_double(p.y())) });
        std::set<std::pair<float, float>> ourHull;
        for (Point p : quorrin::geometry::convex_hull::convex_hull_from_points(points))
            ourHull.insert({ p.x, p.y });
        EXPECT_EQ(ourHull, expectedHull);

        double diameterSq = 0;
        for (const auto &a : cgalHull)
            for (const auto &b : cgalHull)
                diameterSq = std::max(diameterSq, CGAL::to_double(CGAL::squared_distance(a, b)));
        EXPECT_NEAR(shape.diameter(), std::sqrt(diameterSq), std::sqrt(diameterSq) * 1e-6);

        for (int q = 0; q < 200; ++q) {
            const Point p { query(rng), query(rng) };
            const CPoint cp(p.x, p.y);
            double boundaryDistanceSq = 1e30;
            for (auto e = cgal.edges_begin(); e != cgal.edges_end(); ++e)
                boundaryDistanceSq
                    = std::min(boundaryDistanceSq, CGAL::to_double(CGAL::squared_distance(*e, cp)));
            if (boundaryDistanceSq < 1e-6)
                continue;
            const bool expected = cgal.bounded_side(cp) == CGAL::ON_BOUNDED_SIDE;
            ASSERT_EQ(shape.collides_with(p), expected) << p.text();
            (expected ? inside : outside)++;
        }
    }
    EXPECT_GT(inside, 500);
    EXPECT_GT(outside, 500);
}
