#include "geometry/PlanarArrangement.h"

#include "ArrangementTestKit.h"

// Boost 1.74's rescaling policy trips GCC 12's flow analysis at -O3.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>

namespace {

using namespace ArrangementTestKit;
namespace loopsbg = boost::geometry;
using BgPoint = loopsbg::model::d2::point_xy<double>;
using BgPolygon = loopsbg::model::polygon<BgPoint>;
using BgMulti = loopsbg::model::multi_polygon<BgPolygon>;

int UnboundedLoops(const PlanarArrangement &arrangement)
{
    return int(std::count_if(arrangement.loops.cbegin(), arrangement.loops.cend(),
                             [](const PlanarArrangement::Loop &l) { return l.face == -1; }));
}

// Area of the lens of two circles of radius r whose centres are d apart.
double LensArea(double r, double d)
{
    return 2.0 * r * r * std::acos(d / (2.0 * r)) - 0.5 * d * std::sqrt(4.0 * r * r - d * d);
}

TEST(PlanarArrangementLoopsTest, OneCircleIsOneFaceAndTheOutside)
{
    const PlanarArrangement arrangement = Built(Circle(0, 0, 10, 0, 0));
    ASSERT_EQ(arrangement.loops.size(), 2);
    ASSERT_EQ(arrangement.faces.size(), 1);
    const auto &face = arrangement.faces[0];
    EXPECT_GT(arrangement.loops[face.loops[0]].area, 0.0);
    EXPECT_NEAR(face.area, M_PI * 100.0, 0.5);
    EXPECT_EQ(UnboundedLoops(arrangement), 1);
    EXPECT_EQ(face.loops.size(), 1);
    // Every half-edge is on exactly one loop, and next stays on it.
    for (qsizetype h = 0; h < arrangement.next.size(); ++h)
        EXPECT_EQ(arrangement.loopOf[arrangement.next[h]], arrangement.loopOf[h]);
}

TEST(PlanarArrangementLoopsTest, CrossingCirclesGiveTwoCrescentsAndALens)
{
    QList<Curve> curves = Circle(0, 0, 10, 0, 0);
    curves += Circle(12, 0, 10, 1, 1);
    const PlanarArrangement arrangement = Built(curves);
    ASSERT_EQ(arrangement.faces.size(), 3);
    EXPECT_EQ(UnboundedLoops(arrangement), 1);
    EXPECT_EQ(arrangement.vertices.size(), 10); // 8 quarter ends, 2 crossings
    const double lens = LensArea(10.0, 12.0);
    const double crescent = M_PI * 100.0 - lens;
    QList<double> areas;
    for (const auto &face : arrangement.faces)
        areas.append(face.area);
    std::sort(areas.begin(), areas.end());
    EXPECT_NEAR(areas[0], lens, 0.3);
    EXPECT_NEAR(areas[1], crescent, 0.3);
    EXPECT_NEAR(areas[2], crescent, 0.3);
}

TEST(PlanarArrangementLoopsTest, ContourInsideAnotherBecomesAHole)
{
    QList<Curve> curves = Circle(0, 0, 10, 0, 0);
    curves += Circle(1, 0, 4, 1, 1);
    const PlanarArrangement arrangement = Built(curves);
    ASSERT_EQ(arrangement.faces.size(), 2);
    EXPECT_EQ(arrangement.loops.size(), 4);
    const int outer = FaceContaining(arrangement, -8, 0);
    const int inner = FaceContaining(arrangement, 1, 0);
    ASSERT_NE(outer, -1);
    ASSERT_NE(inner, -1);
    ASSERT_NE(outer, inner);
    ASSERT_EQ(arrangement.faces[outer].loops.size(), 2);
    EXPECT_LT(arrangement.loops[arrangement.faces[outer].loops[1]].area, 0.0);
    EXPECT_FALSE(arrangement.faces[outer].path.contains(QPointF(1, 0)));
    EXPECT_NEAR(NetArea(arrangement, outer), M_PI * (100.0 - 16.0), 0.5);
    EXPECT_NEAR(arrangement.faces[outer].area, M_PI * 100.0, 0.5);
    EXPECT_NE(arrangement.faces[outer].component, arrangement.faces[inner].component);
}

TEST(PlanarArrangementLoopsTest, OpenCurvesInsideOrAcrossAFace)
{
    // Floating inside: its two half-edges form one loop without area, a hole.
    QList<Curve> floating = Rectangle(0, 0, 10, 10, 0, 0);
    floating.append(Segment({ 3, 5 }, { 7, 5 }, 1, 1));
    const PlanarArrangement inside = Built(floating);
    ASSERT_EQ(inside.faces.size(), 1);
    ASSERT_EQ(inside.faces[0].loops.size(), 2);
    EXPECT_EQ(inside.loops[inside.faces[0].loops[1]].area, 0.0);
    EXPECT_NEAR(NetArea(inside, 0), 100.0, 1e-9);
    // A free end turns back along its own edge.
    const int h = 2 * 4; // the floating segment is edge 4
    ASSERT_EQ(inside.edges.size(), 5);
    EXPECT_EQ(inside.next[h], h ^ 1);

    // Touching both sides: the face splits in two.
    QList<Curve> across = Rectangle(0, 0, 10, 10, 0, 0);
    across.append(Segment({ 0, 4 }, { 10, 4 }, 1, 1));
    const PlanarArrangement split = Built(across);
    ASSERT_EQ(split.faces.size(), 2);
    QList<double> areas { split.faces[0].area, split.faces[1].area };
    std::sort(areas.begin(), areas.end());
    EXPECT_NEAR(areas[0], 40.0, 1e-9);
    EXPECT_NEAR(areas[1], 60.0, 1e-9);
}

TEST(PlanarArrangementLoopsTest, TangentCirclesAreOrderedByBend)
{
    // A small circle inside a big one, touching it at (10, 0): both leave the
    // touching vertex straight up, so only the bend orders them.
    QList<Curve> curves = Circle(0, 0, 10, 0, 0);
    curves += Circle(6, 0, 4, 1, 1);
    const PlanarArrangement arrangement = Built(curves);
    ASSERT_EQ(arrangement.faces.size(), 2);
    QList<double> areas { arrangement.faces[0].area, arrangement.faces[1].area };
    std::sort(areas.begin(), areas.end());
    EXPECT_NEAR(areas[0], M_PI * 16.0, 0.3);
    // The face between them is bounded by one loop through the touching
    // vertex, not by the big circle with the small one as a hole.
    const int between = FaceContaining(arrangement, -5, 0);
    ASSERT_NE(between, -1);
    EXPECT_EQ(arrangement.faces[between].loops.size(), 1);
    EXPECT_NEAR(arrangement.faces[between].area, M_PI * (100.0 - 16.0), 0.5);
}

TEST(PlanarArrangementLoopsTest, TinyLoopsAreNotFaces)
{
    // A triangle of 0.04 legs: its corners stay apart, but 0.0008 units² is
    // below the face limit.
    const PlanarArrangement arrangement
        = Built(Polygon({ { 0, 0 }, { 0.04, 0 }, { 0, 0.04 } }, 0, 0));
    EXPECT_EQ(arrangement.vertices.size(), 3);
    EXPECT_TRUE(arrangement.faces.isEmpty());
    EXPECT_EQ(UnboundedLoops(arrangement), 2);
}

// --- Against independent references -------------------------------------------------

BgPolygon ToBoost(const QList<DPoint2> &corners)
{
    BgPolygon polygon;
    for (const DPoint2 &p : corners)
        loopsbg::append(polygon.outer(), BgPoint(p.x, p.y));
    loopsbg::append(polygon.outer(), BgPoint(corners[0].x, corners[0].y));
    loopsbg::correct(polygon);
    return polygon;
}

// A star-shaped polygon around a random centre: simple, often concave.
QList<DPoint2> RandomStar(std::mt19937 &random)
{
    std::uniform_real_distribution<double> centre(20.0, 60.0);
    std::uniform_real_distribution<double> radius(8.0, 25.0);
    std::uniform_int_distribution<int> corners(4, 9);
    const DPoint2 c(centre(random), centre(random));
    const int n = corners(random);
    QList<DPoint2> points;
    for (int k = 0; k < n; ++k) {
        const double a
            = 2.0 * M_PI * (k + 0.5 * std::uniform_real_distribution<double>(0, 1)(random)) / n;
        const double r = radius(random);
        points.append(c + DPoint2(std::cos(a), std::sin(a)) * r);
    }
    return points;
}

TEST(PlanarArrangementLoopsTest, FaceAreasAgreeWithBoostOnRandomPolygons)
{
    // Boost rounds its overlay results onto a grid; ours are exact corners.
    constexpr double OracleTolerance = 1e-4;
    int checked = 0;
    for (const unsigned seed : { 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u }) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const int shapeCount = 2 + int(seed % 3);
        QList<QList<DPoint2>> shapes;
        QList<Curve> curves;
        for (int s = 0; s < shapeCount; ++s) {
            shapes.append(RandomStar(random));
            curves += Polygon(shapes.last(), s, s);
        }
        const PlanarArrangement arrangement = Built(curves);
        // Each shape's faces add up to its area.
        BgMulti all;
        for (int s = 0; s < shapeCount; ++s) {
            const BgPolygon polygon = ToBoost(shapes[s]);
            EXPECT_NEAR(NetArea(arrangement, arrangement.owners[s].faces), loopsbg::area(polygon),
                        OracleTolerance);
            BgMulti joined;
            loopsbg::union_(all, polygon, joined);
            all = joined;
        }
        // The faces some shape covers are the union (an area that shapes
        // only surround is a face of no shape).
        QSet<int> covered;
        for (int s = 0; s < shapeCount; ++s)
            covered.unite(arrangement.owners[s].faces);
        EXPECT_NEAR(NetArea(arrangement, covered), loopsbg::area(all), OracleTolerance);
        // Faces covered by two shapes are their intersection.
        for (int s = 0; s < shapeCount; ++s) {
            for (int t = s + 1; t < shapeCount; ++t) {
                BgMulti common;
                loopsbg::intersection(ToBoost(shapes[s]), ToBoost(shapes[t]), common);
                const QSet<int> both = arrangement.owners[s].faces & arrangement.owners[t].faces;
                EXPECT_NEAR(NetArea(arrangement, both), loopsbg::area(common), OracleTolerance);
            }
        }
        ++checked;
    }
    EXPECT_EQ(checked, 8);
}

struct RandomSegments {
    QList<DPoint2> a, b;
    int crossings = 0;
    int components = 0;
};

// Segments in general position: every crossing and end at least minGap
// from every other vertex and from any segment it is not on, so welding
// never merges two of them.
bool MakeRandomSegments(std::mt19937 &random, int n, RandomSegments &out)
{
    constexpr double minGap = 0.1;
    std::uniform_real_distribution<double> coordinate(0.0, 60.0);
    std::uniform_real_distribution<double> direction(0.0, 2.0 * M_PI);
    std::uniform_real_distribution<double> length(10.0, 40.0);
    out = {};
    for (int i = 0; i < n; ++i) {
        const DPoint2 a(coordinate(random), coordinate(random));
        const double angle = direction(random);
        out.a.append(a);
        out.b.append(a + DPoint2(std::cos(angle), std::sin(angle)) * length(random));
    }
    QList<DPoint2> points = out.a + out.b;
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int x) {
        while (parent[x] != x)
            x = parent[x] = parent[parent[x]];
        return x;
    };
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const DPoint2 d1 = out.b[i] - out.a[i];
            const DPoint2 d2 = out.b[j] - out.a[j];
            const double l = d1.Cross(d2);
            if (std::fabs(l) < 1e-9)
                return false;
            const DPoint2 w = out.a[j] - out.a[i];
            const double s = w.Cross(d2) / l;
            const double u = w.Cross(d1) / l;
            if (s > 0 && s < 1 && u > 0 && u < 1) {
                ++out.crossings;
                points.append(out.a[i] + d1 * s);
                parent[find(i)] = find(j);
            }
        }
    }
    for (qsizetype p = 0; p < points.size(); ++p) {
        for (qsizetype q = p + 1; q < points.size(); ++q) {
            if ((points[p] - points[q]).Length() < minGap)
                return false;
        }
    }
    for (int i = 0; i < n; ++i) {
        for (const DPoint2 &p : points) {
            const double t
                = (p - out.a[i]).Dot(out.b[i] - out.a[i]) / (out.b[i] - out.a[i]).LengthSquared();
            const DPoint2 foot = out.a[i] + (out.b[i] - out.a[i]) * std::clamp(t, 0.0, 1.0);
            const double d = (p - foot).Length();
            if (d > 1e-6 && d < minGap)
                return false;
        }
    }
    for (int i = 0; i < n; ++i)
        out.components += find(i) == i ? 1 : 0;
    return true;
}

TEST(PlanarArrangementLoopsTest, RandomSegmentsHaveTheFacesEulerGives)
{
    int checked = 0;
    int faces = 0;
    std::mt19937 random(42);
    for (const int n : { 5, 10, 20, 40, 60 }) {
        RandomSegments segments;
        int tries = 0;
        while (!MakeRandomSegments(random, n, segments))
            ASSERT_LT(++tries, 10000);
        SCOPED_TRACE(testing::Message()
                     << n << " segments, " << segments.crossings << " crossings");
        QList<Curve> curves;
        for (int i = 0; i < n; ++i)
            curves.append(Segment(segments.a[i], segments.b[i], i, i));
        const PlanarArrangement arrangement = Built(curves);
        const int vertices = 2 * n + segments.crossings;
        const int edges = n + 2 * segments.crossings;
        EXPECT_EQ(arrangement.vertices.size(), vertices);
        EXPECT_EQ(arrangement.edges.size(), edges);
        // V - E + F = 1 + C, counting bounded faces only.
        EXPECT_EQ(arrangement.faces.size(), edges - vertices + segments.components);
        faces += int(arrangement.faces.size());
        ++checked;
    }
    EXPECT_EQ(checked, 5);
    EXPECT_GT(faces, 30); // the table does reach faces
}

} // namespace
