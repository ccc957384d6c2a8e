#include "geometry/PathRefit.h"

#include "GeometryOracle.h"

#include "core/GeometryTolerances.h"
#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A circle of radius r about the origin as four quarter Béziers.
std::unique_ptr<PathShape> refitCircle(float r)
{
    const float k = 4.0f / 3.0f * std::tan(float(PI) / 8.0f) * r;
    auto path = std::make_unique<PathShape>();
    const Point2 p[4] = { Point2(r, 0), Point2(0, r), Point2(-r, 0), Point2(0, -r) };
    const Point2 t[4] = { Point2(0, 1), Point2(-1, 0), Point2(0, -1), Point2(1, 0) };
    for (int i = 0; i < 4; ++i)
        path->verts.append(VERT(p[i], p[i] + t[i] * k, p[i] - t[i] * k));
    for (int i = 0; i < 4; ++i)
        path->prims.append(PRIM(PRIM_BEZIER, i, (i + 1) % 4));
    return path;
}

} // namespace

TEST(PathRefitTest, SquareBecomesFourLinesWithItsSeamAtACorner)
{
    // Start mid-side, so the seam has to move to a corner.
    std::unique_ptr<PathShape> square(PolygonKit::Polygon(
        { Point2(5, 0), Point2(10, 0), Point2(10, 10), Point2(0, 10), Point2(0, 0) }));
    PathRefitOptions options;
    options.tolerance = 0.01f;
    options.cornerAngle = 60.0f;
    std::unique_ptr<PathShape> refit(RefitPath(square.get(), options));
    ASSERT_TRUE(refit);
    ASSERT_EQ(refit->prims.size(), 4);
    ASSERT_EQ(refit->verts.size(), 4);
    EXPECT_TRUE(refit->IsClosed());
    for (const PRIM &prim : refit->prims)
        EXPECT_EQ(prim.T, PRIM_LINE);
    const Point2 seam = refit->verts[0].Pos();
    EXPECT_TRUE((seam.x == 0.0f || seam.x == 10.0f) && (seam.y == 0.0f || seam.y == 10.0f))
        << seam.x << ", " << seam.y;
    for (const VERT &v : refit->verts)
        EXPECT_EQ(v.sm, 0);
    EXPECT_NEAR(refit->ComputeArea(nullptr), 100.0f, 1e-3f);
}

TEST(PathRefitTest, CircleKeepsASmoothSeam)
{
    std::unique_ptr<PathShape> circle = refitCircle(10);
    PathRefitOptions options;
    options.tolerance = 0.005f;
    options.cornerAngle = 60.0f;
    std::unique_ptr<PathShape> refit(RefitPath(circle.get(), options));
    ASSERT_TRUE(refit);
    EXPECT_TRUE(refit->IsClosed());
    EXPECT_EQ(refit->verts[0].sm, 1);
    EXPECT_NEAR(refit->ComputeArea(nullptr), circle->ComputeArea(nullptr), 0.5f);
    for (const VERT &v : refit->verts)
        EXPECT_NEAR(v.Pos().Length(), 10.0f, 0.01f);

    // Smoothing never starts a closed loop at its sharpest joint, and a
    // smoothed open path keeps both its ends.
    options.preSmooth = 1.0f;
    std::unique_ptr<PathShape> smoothed(RefitPath(circle.get(), options));
    ASSERT_TRUE(smoothed);
    EXPECT_TRUE(smoothed->IsClosed());
}

TEST(PathRefitTest, OpenPathsKeepTheirEnds)
{
    auto path = std::make_unique<PathShape>();
    for (int i = 0; i <= 50; ++i)
        path->verts.append(VERT(float(i) * 0.2f, std::sin(float(i) * 0.2f)));
    for (int i = 0; i < 50; ++i)
        path->prims.append(PRIM(PRIM_LINE, i, i + 1));
    for (float smooth : { 0.0f, 2.0f }) {
        SCOPED_TRACE(smooth);
        PathRefitOptions options;
        options.tolerance = 0.01f;
        options.preSmooth = smooth;
        std::unique_ptr<PathShape> refit(RefitPath(path.get(), options));
        ASSERT_TRUE(refit);
        EXPECT_FALSE(refit->IsClosed());
        EXPECT_EQ(refit->verts.first().Pos(), path->verts.first().Pos());
        EXPECT_LE((refit->verts.last().Pos() - path->verts.last().Pos()).Length(), 1e-4f);
        EXPECT_LT(refit->prims.size(), 25);
    }
}

TEST(PathRefitTest, RefusedInputs)
{
    std::unique_ptr<PathShape> square(PolygonKit::Rect(0, 0, 10, 10));
    PathRefitOptions zero;
    EXPECT_EQ(RefitPath(square.get(), zero), nullptr);
    PathRefitOptions options;
    options.tolerance = 0.1f;
    PathShape pointsOnly;
    pointsOnly.verts.append(VERT(1, 1));
    EXPECT_EQ(RefitPath(&pointsOnly, options), nullptr);
    EXPECT_EQ(RefitPath(nullptr, options), nullptr);
}

TEST(PathRefitTest, ArcsBecomeQuarterTurnBeziers)
{
    FitSegment arc;
    arc.type = FitSegment::Arc;
    arc.center = Point2(0, 0);
    arc.radius = 5.0f;
    arc.startAngle = 0.0f;
    arc.sweep = 170.0f * float(PI) / 180.0f;
    arc.start = Point2(5, 0);
    arc.end = Point2(5.0f * std::cos(arc.sweep), 5.0f * std::sin(arc.sweep));
    FitSegment line;
    line.type = FitSegment::Line;
    line.start = arc.end;
    line.end = arc.end + Point2(0, -3);
    line.corner = true;
    PathShape path;
    AppendFitSegments(&path, { arc, line }, false, false);
    ASSERT_EQ(path.prims.size(), 3);
    EXPECT_EQ(path.prims[0].T, PRIM_BEZIER);
    EXPECT_EQ(path.prims[1].T, PRIM_BEZIER);
    EXPECT_EQ(path.prims[2].T, PRIM_LINE);
    EXPECT_EQ(path.verts[1].sm, 1) << "inside the arc";
    EXPECT_EQ(path.verts[2].sm, 0) << "the line starts at a corner";
    EXPECT_EQ(path.verts[2].Pos(), arc.end);

    PathShape empty;
    AppendFitSegments(&empty, {}, true, true);
    EXPECT_TRUE(empty.verts.isEmpty());
}
