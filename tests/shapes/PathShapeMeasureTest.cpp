#include "PathShapeTestUtil.h"

#include "shapes/GroupShape.h"
#include "shapes/OutputTolerance.h"
#include "shapes/PathShape.h"

#include "core/BezierGeometry.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cmath>

using PathTestUtil::Circle;
using PathTestUtil::Curve;
using PathTestUtil::Polyline;
using PathTestUtil::RegularPolygon;
using PathTestUtil::Square;

TEST(PathShapeMeasureTest, ArcLengthsAndAreasMatchClosedForms)
{
    struct Case {
        const char *name;
        float radius;
        int arcCount;
        float scale; // applied through the transform
    };
    const Case cases[] = {
        { "unit circle, 4 arcs", 1.0f, 4, 1.0f }, { "r 25, 4 arcs", 25.0f, 4, 1.0f },
        { "r 10, 8 arcs", 10.0f, 8, 1.0f },       { "r 300, 8 arcs", 300.0f, 8, 1.0f },
        { "r 10 scaled 3x", 10.0f, 4, 3.0f },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto circle = Circle(Point2(7, -3), c.radius, c.arcCount);
        Matrix2 scale;
        scale.Scale(c.scale);
        circle->SetXForm(scale);
        const double r = double(c.radius) * c.scale;
        const double tolerance = OutputToleranceMm();
        EXPECT_NEAR(circle->Length(), 2.0 * PI * r, tolerance);
        double primSum = 0.0;
        for (int i = 0; i < c.arcCount; ++i)
            primSum += circle->PrimLength(i);
        EXPECT_DOUBLE_EQ(primSum, circle->Length());
        // Within the tolerance band around the outline.
        EXPECT_NEAR(circle->ComputeArea(), PI * r * r, 2.0 * PI * r * tolerance);
        ++ran;
    }
    EXPECT_EQ(ran, 5);
}

TEST(PathShapeMeasureTest, BezierLengthMatchesDenseSampling)
{
    const Point2 p[4] = { Point2(0, 0), Point2(300, 40), Point2(-80, 250), Point2(120, 90) };
    auto curve = Curve(p[0], p[1], p[2], p[3]);
    double sampled = 0.0;
    DPoint2 previous(p[0]);
    const int samples = 200000;
    for (int i = 1; i <= samples; ++i) {
        const DPoint2 current = GetPointOnBezier(DPoint2(p[0]), DPoint2(p[1]), DPoint2(p[2]),
                                                 DPoint2(p[3]), double(i) / samples);
        sampled += (current - previous).Length();
        previous = current;
    }
    EXPECT_NEAR(curve->Length(), sampled, OutputToleranceMm());
}

TEST(PathShapeMeasureTest, LengthUnderAGivenMatrixAndOfLines)
{
    auto square = Square(0, 0, 10);
    EXPECT_DOUBLE_EQ(square->Length(), 40.0);
    Matrix2 stretch;
    stretch.Scale(2.0f, 1.0f);
    EXPECT_DOUBLE_EQ(square->Length(&stretch), 60.0);
    EXPECT_DOUBLE_EQ(square->PrimLength(0, &stretch), 20.0);
    EXPECT_DOUBLE_EQ(PathShape().Length(), 0.0);
}

TEST(PathShapeMeasureTest, LengthOfDegenerateCurvesEnds)
{
    struct Case {
        const char *name;
        Point2 p[4];
        double length;
    };
    const Case cases[] = {
        { "all control points at one place",
          { Point2(1, 1), Point2(1, 1), Point2(1, 1), Point2(1, 1) },
          0.0 },
        { "loop back to its start",
          { Point2(0, 0), Point2(10, 10), Point2(-10, 10), Point2(0, 0) },
          -1.0 },
        { "cusp at the start",
          { Point2(0, 0), Point2(0, 0), Point2(0, 0), Point2(5000, 0) },
          5000.0 },
        { "huge and tight",
          { Point2(0, 0), Point2(1e5f, 0), Point2(1e5f, 1e-3f), Point2(0, 1e-3f) },
          -1.0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto path = Curve(c.p[0], c.p[1], c.p[2], c.p[3]);
        QElapsedTimer timer;
        timer.start();
        const double length = path->Length();
        EXPECT_LT(timer.elapsed(), 2000);
        EXPECT_TRUE(std::isfinite(length));
        if (c.length >= 0.0)
            EXPECT_NEAR(length, c.length, 1e-3);
        else
            EXPECT_GT(length, 0.0);
    }
}

TEST(PathShapeMeasureTest, IsLongerThanComparesChords)
{
    // A semicircle of radius 10 from (10, 0) to (-10, 0) in two arcs: the
    // chords from vertex to vertex add up to 2 × 10√2 ≈ 28.28, the arc is 31.4.
    auto half = std::make_unique<PathShape>();
    half->verts = QList<VERT> { VERT(10, 0), VERT(0, 10), VERT(-10, 0) };
    PathTestUtil::AppendArc(*half, Point2(0, 0), 10.0f, 0.0, PI / 2, 0, 1);
    PathTestUtil::AppendArc(*half, Point2(0, 0), 10.0f, PI / 2, PI, 1, 2);
    EXPECT_GT(half->Length(), 31.0);
    EXPECT_TRUE(half->IsLongerThan(28.0f));
    EXPECT_FALSE(half->IsLongerThan(29.0f));
    EXPECT_FALSE(PathShape().IsLongerThan(0.0f)); // an empty path never reaches any length
    EXPECT_TRUE(Square(0, 0, 1)->IsLongerThan(4.0f));
}

TEST(PathShapeMeasureTest, SignedAreas)
{
    EXPECT_FLOAT_EQ(Square(0, 0, 10, true)->ComputeArea(), 100.0f);
    EXPECT_FLOAT_EQ(Square(0, 0, 10, false)->ComputeArea(), -100.0f);
    auto open = Polyline({ Point2(0, 0), Point2(10, 0), Point2(10, 10), Point2(0, 10) }, false);
    EXPECT_FLOAT_EQ(open->ComputeArea(), 100.0f);
    Matrix2 scale;
    scale.Scale(2.0f, 3.0f);
    EXPECT_FLOAT_EQ(open->ComputeArea(&scale), 600.0f);
    auto single = Polyline({ Point2(0, 0), Point2(10, 0) }, false);
    EXPECT_EQ(single->ComputeArea(), 0.0f);
    // A mirroring world transform turns the sign.
    auto mirrored = Square(0, 0, 10);
    Matrix2 mirror;
    mirror.Scale(-1.0f, 1.0f);
    mirrored->SetXForm(mirror);
    EXPECT_FLOAT_EQ(mirrored->ComputeArea(), -100.0f);
}

TEST(PathShapeMeasureTest, CloseGaps)
{
    struct Case {
        const char *name;
        float gap;
        float tolerance;
        bool moveEnds;
        bool changed;
        int prims;
        int verts;
        Point2 joint; // where the path's start vertex ends up
        float minY; // of the bounds afterwards
    };
    const Case cases[] = {
        { "line inserted", 0.5f, 1.0f, false, true, 4, 4, Point2(0, 0.5f), 0.0f },
        { "tiny gap merged in place", 0.0001f, 1.0f, false, true, 3, 3, Point2(0, 0.0001f),
          0.0001f },
        { "merged at the midpoint", 0.5f, 1.0f, true, true, 3, 3, Point2(0, 0.25f), 0.25f },
        { "too far", 2.0f, 1.0f, true, false, 3, 4, Point2(0, 2.0f), 0.0f },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at (0, gap), ends at (0, 0).
        auto path
            = Polyline({ Point2(0, c.gap), Point2(10, 5), Point2(10, 10), Point2(0, 0) }, false);
        path->GetBounds();
        EXPECT_EQ(path->Close(c.tolerance, c.moveEnds), c.changed);
        EXPECT_EQ(path->prims.size(), c.prims);
        EXPECT_EQ(path->verts.size(), c.verts);
        EXPECT_EQ(path->IsClosed(), c.changed);
        bool found = false;
        for (const VERT &v : std::as_const(path->verts))
            found = found || v.Pos().EpsilonCompare(c.joint, 1e-6f);
        EXPECT_TRUE(found);
        // The bounds follow a moved end on the next query.
        EXPECT_NEAR(path->GetBounds()->y, c.minY, 1e-6f);
        ++ran;
    }
    EXPECT_EQ(ran, 4);
    EXPECT_FALSE(Polyline({ Point2(0, 0), Point2(1, 0) }, false)->Close(5.0f, true));
}

TEST(PathShapeMeasureTest, CloseJoinsEachSubpathToTheNext)
{
    // Two open strokes whose ends meet the other's start: one closed loop.
    PathShape path;
    path.verts = QList<VERT> { VERT(0, 0), VERT(10, 0), VERT(10, 0.001f), VERT(0, 0.001f) };
    path.prims = QList<PRIM> { PRIM(PRIM_LINE, 0, 1), PRIM(PRIM_LINE, 2, 3) };
    ASSERT_TRUE(path.Close(0.01f, true));
    EXPECT_TRUE(path.IsClosed());
    EXPECT_EQ(path.verts.size(), 2);

    // An open stroke far from everything, a closed square, then a stroke
    // starting on the square's first corner: the square stays closed and
    // nothing is joined.
    PathShape mixed;
    mixed.verts = QList<VERT> { VERT(-50, 0), VERT(-40, 0), VERT(0, 0), VERT(10, 0),
                                VERT(10, 10), VERT(0, 10),  VERT(0, 0), VERT(5, -30) };
    mixed.prims
        = QList<PRIM> { PRIM(PRIM_LINE, 0, 1), PRIM(PRIM_LINE, 2, 3), PRIM(PRIM_LINE, 3, 4),
                        PRIM(PRIM_LINE, 4, 5), PRIM(PRIM_LINE, 5, 2), PRIM(PRIM_LINE, 6, 7) };
    const QList<PRIM> before = mixed.prims;
    EXPECT_FALSE(mixed.Close(0.01f, false));
    for (int i = 0; i < before.size(); ++i) {
        EXPECT_EQ(mixed.prims[i].p0, before[i].p0) << i;
        EXPECT_EQ(mixed.prims[i].p1, before[i].p1) << i;
    }
}

TEST(PathShapeMeasureTest, Convexity)
{
    EXPECT_TRUE(PathShape().IsConvex());
    EXPECT_TRUE(Square(0, 0, 1)->IsConvex());
    EXPECT_TRUE(Square(0, 0, 1, false)->IsConvex());
    auto dart = Polyline({ Point2(0, 0), Point2(10, 0), Point2(5, 2), Point2(5, 10) }, true);
    EXPECT_FALSE(dart->IsConvex());
    // Collinear corners count as no turn.
    auto flatCorner = Polyline({ Point2(0, 0), Point2(5, 0), Point2(10, 0), Point2(10, 10) }, true);
    EXPECT_TRUE(flatCorner->IsConvex());
    EXPECT_FALSE(Circle(Point2(0, 0), 1)->IsConvex());
}

TEST(PathShapeMeasureTest, CircleTest)
{
    EXPECT_TRUE(PathShape().IsCircle());
    EXPECT_TRUE(Circle(Point2(5, 5), 20)->IsCircle());
    EXPECT_TRUE(RegularPolygon(Point2(5, 5), 20, 16)->IsCircle());
    EXPECT_FALSE(RegularPolygon(Point2(5, 5), 20, 12)->IsCircle());
    EXPECT_FALSE(Square(0, 0, 10)->IsCircle());
    auto mixed = Circle(Point2(0, 0), 10);
    mixed->prims[0].T = PRIM_LINE;
    EXPECT_FALSE(mixed->IsCircle());

    // Inside a moved and scaled group the world outline counts, not XForm alone.
    GroupShape group;
    Matrix2 form;
    form.Scale(2.0f);
    form.Translate(Point2(300, -40));
    group.SetXForm(form);
    PathShape *polygon = RegularPolygon(Point2(5, 5), 20, 16).release();
    polygon->SetXForm(Matrix2(Point2(7, 0)));
    group.AddShape(polygon, true);
    EXPECT_TRUE(polygon->IsCircle());
    PathShape *arcs = Circle(Point2(-5, 1), 3).release();
    group.AddShape(arcs, true);
    EXPECT_TRUE(arcs->IsCircle());

    // A non-uniform scale makes an ellipse.
    GroupShape squashed;
    Matrix2 squash;
    squash.Scale(2.0f, 1.0f);
    squashed.SetXForm(squash);
    PathShape *ellipse = RegularPolygon(Point2(0, 0), 20, 16).release();
    squashed.AddShape(ellipse, true);
    EXPECT_FALSE(ellipse->IsCircle());
}

TEST(PathShapeMeasureTest, RectangleTests)
{
    struct Case {
        const char *name;
        std::unique_ptr<PathShape> path;
        bool rectangle;
        bool axisAligned;
    };
    std::vector<Case> cases;
    cases.push_back({ "square", Square(1, 2, 10), true, true });
    cases.push_back({ "rotated rectangle",
                      Polyline({ Point2(0, 0), Point2(8, 6), Point2(5, 10), Point2(-3, 4) }, true),
                      true, false });
    cases.push_back({ "parallelogram",
                      Polyline({ Point2(0, 0), Point2(10, 0), Point2(13, 5), Point2(3, 5) }, true),
                      false, false });
    cases.push_back({ "kite",
                      Polyline({ Point2(0, 0), Point2(5, -2), Point2(10, 0), Point2(5, 8) }, true),
                      false, false });
    cases.push_back(
        { "five primitives",
          Polyline({ Point2(0, 0), Point2(5, 0), Point2(10, 0), Point2(10, 10), Point2(0, 10) },
                   true),
          false, false });
    auto curved = Square(0, 0, 10);
    curved->prims[2].T = PRIM_BEZIER;
    cases.push_back({ "with a curve", std::move(curved), false, false });
    // Stored out of order: sorted on the way.
    auto shuffled = Square(0, 0, 10);
    std::swap(shuffled->prims[0], shuffled->prims[2]);
    cases.push_back({ "shuffled square", std::move(shuffled), true, true });
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto corners = c.path->IsRectangle();
        EXPECT_EQ(corners.has_value(), c.rectangle);
        EXPECT_EQ(c.path->IsAxisAlignedRectangle(), c.axisAligned);
        if (corners) {
            // Corners in path order: consecutive ones share an edge.
            for (int i = 0; i < 4; ++i) {
                const PRIM &prim = c.path->prims[i];
                EXPECT_EQ(c.path->verts[prim.p0].Pos(), (*corners)[size_t(i)]);
            }
        }
    }
}

TEST(PathShapeMeasureTest, BezierArcRuns)
{
    auto circle = Circle(Point2(3, 4), 10, 4);
    circle->SetXForm(Matrix2(Point2(100, 0)));
    int first = -1;
    int count = 0;
    Point2 centre;
    float radius = 0.0f;
    ASSERT_TRUE(circle->GetBezierArcInfo(2, first, count, centre, radius));
    EXPECT_EQ(count, 4); // a full ring is counted once
    EXPECT_NEAR(centre.x, 103.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 4.0f, 1e-3f);
    EXPECT_NEAR(radius, 10.0f, 1e-3f);

    // Two arcs of one circle followed by a line and an arc of another circle.
    auto path = std::make_unique<PathShape>();
    path->verts
        = QList<VERT> { VERT(10, 0), VERT(0, 10), VERT(-10, 0), VERT(-20, 0), VERT(-25, -5) };
    PathTestUtil::AppendArc(*path, Point2(0, 0), 10.0f, 0.0, PI / 2, 0, 1);
    PathTestUtil::AppendArc(*path, Point2(0, 0), 10.0f, PI / 2, PI, 1, 2);
    path->prims.append(PRIM(PRIM_LINE, 2, 3));
    PathTestUtil::AppendArc(*path, Point2(-25, 0), 5.0f, 0.0, -PI / 2, 3, 4);
    ASSERT_TRUE(path->GetBezierArcInfo(1, first, count, centre, radius));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(path->GetBezierArcInfo(3, first, count, centre, radius));
    EXPECT_EQ(first, 3);
    EXPECT_EQ(count, 1);
    EXPECT_NEAR(radius, 5.0f, 1e-3f);
    EXPECT_FALSE(path->GetBezierArcInfo(2, first, count, centre, radius));
    EXPECT_FALSE(path->GetBezierArcInfo(4, first, count, centre, radius));
    EXPECT_FALSE(path->GetBezierArcInfo(-1, first, count, centre, radius));
}
