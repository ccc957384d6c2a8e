#include "shapes/ParametricShape.h"
#include "shapes/PolygonShape.h"
#include "shapes/RectShape.h"
#include "shapes/StarShape.h"

#include "shapes/EllipseShape.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"

#include "core/GeometryTolerances.h"
#include "core/Globs.h"
#include "document/OperationsManager.h"
#include "shapes/ShapeWorldTransform.h"
#include "operations/CutSetting.h"
#include "shapes/UISnap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

class ParametricShapeTest : public testing::Test {
protected:
    void SetUp() override { Globs::Operations()->Reset(); }
    void TearDown() override { Globs::Operations()->Reset(); }
};

namespace {

constexpr float kParamTol = 1e-4f;

void expectNear(const Point2 &actual, const Point2 &expected, float tolerance = kParamTol)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

std::unique_ptr<RectShape> makeRect(float w, float h, float radius)
{
    auto rect = std::make_unique<RectShape>();
    rect->W = w;
    rect->H = h;
    rect->SetCornerRadius(radius);
    return rect;
}

int countSnaps(const QList<UISnap> &snaps, int type)
{
    int n = 0;
    for (const UISnap &snap : snaps)
        n += snap.type == type ? 1 : 0;
    return n;
}

} // namespace

TEST_F(ParametricShapeTest, PolygonOutlineHasAHorizontalTopEdge)
{
    PolygonShape polygon;
    polygon.Rx = polygon.Ry = 10.0f;
    const PathShape *outline = polygon.GetPath();
    ASSERT_NE(outline, nullptr);
    ASSERT_EQ(outline->verts.size(), 6);
    ASSERT_EQ(outline->prims.size(), 6);
    expectNear(outline->verts[0].Pos(), Point2(5.0f, 8.660254f));
    // The last and the first vertex close a horizontal edge at the top.
    expectNear(outline->verts[5].Pos(), Point2(-5.0f, 8.660254f));
    // Corners follow with growing x from the first.
    EXPECT_GT(outline->verts[1].vx, outline->verts[0].vx);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(outline->prims[i], PRIM(PRIM_LINE, i, (i + 1) % 6));
        EXPECT_EQ(outline->verts[i].Out(), Point2(1.0f, 0.0f));
        EXPECT_EQ(outline->verts[i].sm, 0);
    }
    EXPECT_FALSE(polygon.HasFlag(ShapeFlag::pathDirty));

    polygon.SetControlValue(4, 0);
    EXPECT_TRUE(polygon.GetPath()->verts.isEmpty());
    EXPECT_TRUE(polygon.GetPath()->prims.isEmpty());
}

TEST_F(ParametricShapeTest, RectangleOutlineFollowsTheCornerRadius)
{
    auto square = makeRect(10.0f, 5.0f, 0.0f);
    const PathShape *plain = square->GetPath();
    ASSERT_EQ(plain->verts.size(), 4);
    expectNear(plain->verts[0].Pos(), Point2(10, -5));
    expectNear(plain->verts[2].Pos(), Point2(-10, 5));
    EXPECT_TRUE(square->GetPath()->AllPrimsAreLines());

    // Radius 8 on a 20 × 10 rectangle is limited to the half height 5: the
    // two tangent points on the left edge meet at (−10, 0).
    auto rounded = makeRect(10.0f, 5.0f, 8.0f);
    EXPECT_EQ(rounded->Cr, 5.0f);
    const PathShape *outline = rounded->GetPath();
    ASSERT_EQ(outline->verts.size(), 8);
    ASSERT_EQ(outline->prims.size(), 8);
    expectNear(outline->verts[2].Pos(), Point2(-10, 0));
    expectNear(outline->verts[3].Pos(), Point2(-10, 0));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(outline->prims[i].T, i % 2 == 0 ? PRIM_LINE : PRIM_BEZIER) << i;
        EXPECT_EQ(outline->verts[i].sm, 1) << i;
    }
}

TEST_F(ParametricShapeTest, RoundedRectangleAreasMatchTheirCorners)
{
    // Flattened areas against the closed forms: convex corners remove
    // (4 − π)ρ², concave ones πρ².
    struct Case {
        const char *name;
        float radius;
        double expectedArea;
    };
    const float w = 20.0f;
    const float h = 12.0f;
    const double rho = 4.0;
    const Case cases[] = {
        { "square corners", 0.0f, 4.0 * w * h },
        { "convex", 4.0f, 4.0 * w * h - (4.0 - PI) * rho * rho },
        { "concave", -4.0f, 4.0 * w * h - PI * rho * rho },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto rect = makeRect(w, h, c.radius);
        std::unique_ptr<PathShape> flat(rect->FlattenToPath(0.001f));
        EXPECT_NEAR(std::fabs(flat->ComputeArea(&Matrix2::ident)), c.expectedArea, 0.05);
        ++ran;
    }
    EXPECT_EQ(ran, 3);
}

TEST_F(ParametricShapeTest, CornerRadiusIsLimitedByTheHalfExtents)
{
    struct Case {
        const char *name;
        float value;
        float stored;
    };
    const Case cases[] = {
        { "within", 3.0f, 3.0f },
        { "beyond height", 8.0f, 5.0f },
        { "negative within", -2.0f, -2.0f },
        { "negative beyond", -100.0f, -5.0f },
        { "zero", 0.0f, 0.0f },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RectShape rect;
        rect.W = 10.0f;
        rect.H = 5.0f;
        ASSERT_TRUE(rect.SetControlValue(4, c.value));
        float read = -1.0f;
        ASSERT_TRUE(rect.GetControlValue(4, read));
        EXPECT_EQ(read, c.stored);
        EXPECT_TRUE(rect.HasFlag(ShapeFlag::pathDirty));
        ++ran;
    }
    EXPECT_EQ(ran, 5);
}

TEST_F(ParametricShapeTest, RectangleSizeChangeScalesTheRadius)
{
    RectShape rect;
    rect.W = 10.0f;
    rect.H = 5.0f;
    rect.Cr = 2.0f;
    rect.SetParametersSize(Point2(20.0f, 5.0f));
    EXPECT_EQ(rect.Cr, 4.0f);
    EXPECT_EQ(rect.GetParametersSize(), Point2(20.0f, 5.0f));

    rect.Cr = 0.0f;
    rect.SetParametersSize(Point2(40.0f, 5.0f));
    EXPECT_EQ(rect.Cr, 0.0f);

    const std::vector<float> snapshot = makeRect(3, 4, 1)->SnapshotParameters();
    rect.RestoreParameters(snapshot);
    EXPECT_EQ(rect.W, 3.0f);
    EXPECT_EQ(rect.H, 4.0f);
    EXPECT_EQ(rect.Cr, 1.0f);
    // Too short a snapshot changes nothing.
    rect.RestoreParameters({ 7.0f });
    EXPECT_EQ(rect.W, 3.0f);
}

TEST_F(ParametricShapeTest, StarOutlineAlternatesTipsAndInnerCorners)
{
    StarShape star;
    star.Rx = 10.0f;
    star.Ry = 8.0f;
    const PathShape *outline = star.GetPath();
    ASSERT_EQ(outline->verts.size(), 10);
    expectNear(outline->verts[0].Pos(), Point2(0, -8));
    const double a = 36.0 * PI / 180.0;
    expectNear(outline->verts[1].Pos(),
               Point2(float(0.4 * 10 * std::sin(a)), float(-0.4 * 8 * std::cos(a))));
    for (const PRIM &prim : outline->prims)
        EXPECT_EQ(prim.T, PRIM_LINE);

    star.SetControlValue(5, 0.5f);
    outline = star.GetPath();
    ASSERT_EQ(outline->prims.size(), 10);
    for (const PRIM &prim : outline->prims)
        EXPECT_EQ(prim.T, PRIM_BEZIER);
    // A tip's handles lie across its radius, symmetric about the tip.
    for (int k = 0; k < 10; k += 2) {
        SCOPED_TRACE(k);
        const VERT &tip = outline->verts[k];
        const Point2 out = tip.Out() - tip.Pos();
        const Point2 in = tip.In() - tip.Pos();
        EXPECT_NEAR(out.Dot(tip.Pos()), 0.0f, 1e-3f);
        expectNear(out, -in);
        EXPECT_GT(out.Length(), 0.1f);
        EXPECT_EQ(tip.sm, 0);
    }

    star.SetControlValue(4, -1);
    EXPECT_TRUE(star.GetPath()->verts.isEmpty());
}

TEST_F(ParametricShapeTest, BakeScaleMovesTheScaleIntoTheParameters)
{
    // A rounded rectangle accepts only a uniform scale.
    auto rect = makeRect(10.0f, 5.0f, 3.0f);
    Matrix2 uneven;
    uneven.Scale(2.0f, 3.0f);
    Matrix2 m = uneven;
    EXPECT_FALSE(rect->BakeScaleIntoParameters(m));
    EXPECT_EQ(m, uneven);
    EXPECT_EQ(rect->W, 10.0f);

    m = Matrix2();
    m.Scale(2.0f, 2.0f);
    m.Translate(Point2(7.0f, 9.0f));
    ASSERT_TRUE(rect->BakeScaleIntoParameters(m));
    EXPECT_EQ(rect->W, 20.0f);
    EXPECT_EQ(rect->H, 10.0f);
    EXPECT_EQ(rect->Cr, 6.0f);
    EXPECT_EQ(m, Matrix2(1, 0, 0, 1, 7, 9));

    // A quarter turn after scale (2, 3): the shape's own axes get 2 and 3,
    // the matrix's columns are divided by 3 and 2 and a pure turn is left.
    PolygonShape polygon;
    polygon.Rx = 4.0f;
    polygon.Ry = 5.0f;
    m = Matrix2();
    m.Scale(2.0f, 3.0f);
    m.Rotate(float(PI / 2));
    const Matrix2 before = m;
    ASSERT_TRUE(polygon.BakeScaleIntoParameters(m));
    EXPECT_NEAR(polygon.Rx, 8.0f, 1e-5f);
    EXPECT_NEAR(polygon.Ry, 15.0f, 1e-5f);
    EXPECT_NEAR(m.m11, before.m11 / 3.0f, 1e-6f);
    EXPECT_NEAR(m.m21, before.m21 / 3.0f, 1e-6f);
    EXPECT_NEAR(m.m12, before.m12 / 2.0f, 1e-6f);
    EXPECT_NEAR(m.m22, before.m22 / 2.0f, 1e-6f);
    EXPECT_NEAR(m.m11 * m.m22 - m.m12 * m.m21, 1.0f, 1e-5f);
    // The shape looks the same: corner 0 lands where it did.
    const Point2 corner(4.0f * 0.5f, 5.0f * std::cos(float(PI / 6)));
    const Point2 baked(8.0f * 0.5f, 15.0f * std::cos(float(PI / 6)));
    expectNear(m.Map(baked), before.Map(corner), 1e-4f);
}

TEST_F(ParametricShapeTest, BakeScaleRefusesWhatItCannotFold)
{
    struct Case {
        const char *name;
        Matrix2 matrix;
    };
    Matrix2 skewed(1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f);
    Matrix2 collapsed;
    collapsed.Scale(1e-10f, 1.0f);
    Matrix2 unevenTurned;
    unevenTurned.Scale(2.0f, 3.0f);
    unevenTurned.Rotate(0.3f);
    const Case cases[] = {
        { "skew", skewed },
        { "collapsed axis", collapsed },
        { "uneven scale at an angle", unevenTurned },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StarShape star;
        star.Rx = 3.0f;
        star.Ry = 4.0f;
        Matrix2 m = c.matrix;
        EXPECT_FALSE(star.BakeScaleIntoParameters(m));
        EXPECT_EQ(m, c.matrix);
        EXPECT_EQ(star.GetParametersSize(), Point2(3.0f, 4.0f));
        ++ran;
    }
    EXPECT_EQ(ran, 3);

    // A mirror keeps its sign in the matrix; the parameters stay positive.
    EllipseShape ellipse;
    ellipse.Rx = 1.0f;
    ellipse.Ry = 2.0f;
    Matrix2 mirrored;
    mirrored.Scale(-2.0f, 4.0f);
    ASSERT_TRUE(ellipse.BakeScaleIntoParameters(mirrored));
    EXPECT_EQ(ellipse.GetParametersSize(), Point2(2.0f, 8.0f));
    EXPECT_EQ(mirrored, Matrix2(-1, 0, 0, 1, 0, 0));
}

TEST_F(ParametricShapeTest, ControlsReadAndStoreTheirKindsOnly)
{
    PolygonShape polygon;
    EXPECT_EQ(polygon.GetControlsCount(), 5);
    ShapeControlInfo info;
    ASSERT_TRUE(polygon.GetControlInfo(4, info));
    EXPECT_EQ(info.kind, ShapeControlKind::Integer);
    EXPECT_EQ(info.intMinimum, 3);
    EXPECT_EQ(info.intMaximum, 40);
    ASSERT_TRUE(polygon.GetControlInfo(2, info));
    EXPECT_EQ(info.kind, ShapeControlKind::Distance);
    EXPECT_EQ(info.name, QStringLiteral("Width"));
    EXPECT_FALSE(polygon.GetControlInfo(5, info));

    polygon.GetPath();
    ASSERT_TRUE(polygon.SetControlValue(2, 30.0f));
    EXPECT_EQ(polygon.Rx, 15.0f);
    EXPECT_TRUE(polygon.HasFlag(ShapeFlag::pathDirty | ShapeFlag::boundsDirty));
    float width = 0.0f;
    ASSERT_TRUE(polygon.GetControlValue(2, width));
    EXPECT_EQ(width, 30.0f);
    // Sides are integers: the float accessors refuse them, and the other way round.
    EXPECT_FALSE(polygon.SetControlValue(4, 7.0f));
    EXPECT_FALSE(polygon.SetControlValue(2, 7));
    EXPECT_FALSE(polygon.SetControlValue(9, 1.0f));
    ASSERT_TRUE(polygon.SetControlValue(4, 50)); // the editor's limits do not clamp
    int sides = 0;
    ASSERT_TRUE(polygon.GetControlValue(4, sides));
    EXPECT_EQ(sides, 50);
    EXPECT_EQ(polygon.GetPath()->verts.size(), 50);
    ASSERT_TRUE(polygon.SetControlValue(1, 1));
    EXPECT_TRUE(polygon.HasFlag(ShapeFlag::locked));

    StarShape star;
    EXPECT_EQ(star.GetControlsCount(), 7);
    ASSERT_TRUE(star.SetControlValue(6, 0.25f));
    EXPECT_EQ(star.Ra, 0.25f);
    ASSERT_TRUE(star.SetControlValue(5, 2.0f));
    EXPECT_EQ(star.Bu, 2.0f);

    RectShape rect;
    ASSERT_TRUE(rect.GetControlInfo(4, info));
    EXPECT_EQ(info.name, QStringLiteral("Corner Radius"));
    EXPECT_LT(info.minimum, -1e38f);
    EXPECT_FALSE(rect.SetControlValue(4, 3));
}

TEST_F(ParametricShapeTest, BoundsAndOutlineFollowTheTransform)
{
    GroupShape group;
    auto *rect = new RectShape;
    rect->W = 10.0f;
    rect->H = 5.0f;
    rect->Cr = 2.0f;
    group.AddShape(rect, true);
    group.SetXForm(Matrix2(Point2(100.0f, 0.0f)));
    rect->SetXForm(Matrix2(Point2(0.0f, 50.0f)));
    // The corners count whatever the radius.
    EXPECT_EQ(*rect->GetBounds(), Rect2(Point2(90, 45), Point2(110, 55)));
    EXPECT_EQ(rect->GetPath()->XForm, rect->XForm);
    rect->SetXForm(Matrix2(Point2(0.0f, 60.0f)));
    EXPECT_EQ(rect->GetPath()->XForm, rect->XForm);

    PolygonShape polygon;
    polygon.Rx = polygon.Ry = 10.0f;
    polygon.N = 3;
    polygon.SetXForm(Matrix2(Point2(1.0f, 2.0f)));
    const Rect2 box = *polygon.GetBounds();
    EXPECT_NEAR(box.x, 1.0f - 8.660254f, kParamTol);
    EXPECT_NEAR(box.y + box.h, 2.0f + 5.0f, kParamTol);
    EXPECT_NEAR(box.y, 2.0f - 10.0f, kParamTol);

    StarShape star;
    star.Rx = 10.0f;
    star.Ry = 10.0f;
    star.Bu = 1.0f;
    star.SetXForm(Matrix2(Point2(5.0f, 5.0f)));
    const Rect2 starBox = *star.GetBounds();
    // The bottom tip is the lowest point: its handles run across the radius.
    EXPECT_NEAR(starBox.y, 5.0f - 10.0f, kParamTol);
    // The handles reach past the curve.
    const Rect2 control = *star.GetControlBounds();
    EXPECT_TRUE(control.Contains(starBox));
    EXPECT_GT(control.w * control.h, starBox.w * starBox.h);
}

TEST_F(ParametricShapeTest, FrameBoundsNeedAnOutputOperation)
{
    PolygonShape polygon;
    polygon.Rx = polygon.Ry = 10.0f;
    polygon.N = 4;
    Rect2 rect(Point2(-1, -1));
    bool initialised = false;
    polygon.UpdateTransformedFrameBounds(Matrix2::ident, rect, initialised, false, false);
    EXPECT_FALSE(initialised);

    auto *cut = new CutSetting;
    cut->doOutput = false;
    Globs::Operations()->Link(&polygon, cut);
    polygon.UpdateTransformedFrameBounds(Matrix2::ident, rect, initialised, false, false);
    EXPECT_FALSE(initialised);
    Matrix2 doubled;
    doubled.Scale(2.0f);
    polygon.UpdateTransformedFrameBounds(doubled, rect, initialised, true, false);
    ASSERT_TRUE(initialised);
    const float d = 2.0f * 10.0f * std::sin(float(PI / 4));
    EXPECT_NEAR(rect.x, -d, kParamTol);
    EXPECT_NEAR(rect.w, 2 * d, kParamTol);

    RectShape box;
    box.W = 3.0f;
    box.H = 2.0f;
    Globs::Operations()->Link(&box, cut);
    cut->doOutput = true;
    bool started = false;
    box.UpdateTransformedFrameBounds(Matrix2::ident, rect, started, false, false);
    ASSERT_TRUE(started);
    EXPECT_EQ(rect, Rect2(Point2(-3, -2), Point2(3, 2)));

    StarShape star;
    star.Rx = star.Ry = 4.0f;
    Globs::Operations()->Link(&star, cut);
    star.UpdateTransformedFrameBounds(Matrix2::ident, rect, started, false, false);
    EXPECT_NEAR(rect.y, -4.0f, kParamTol);
    Globs::Operations()->RemoveShape(&polygon);
    Globs::Operations()->RemoveShape(&box);
    Globs::Operations()->RemoveShape(&star);
}

TEST_F(ParametricShapeTest, SnapsOfferCentreCornersAndEdges)
{
    PolygonShape polygon;
    polygon.Rx = polygon.Ry = 10.0f;
    polygon.SetXForm(Matrix2(Point2(100.0f, 0.0f)));

    QList<UISnap> snaps;
    polygon.GetSnapsNear(Point2(100.5f, 0.0f), 1.0f, snaps, 0);
    ASSERT_EQ(snaps.size(), 1);
    EXPECT_EQ(snaps[0].type, SNAP_CENTER);
    EXPECT_EQ(snaps[0].shape, nullptr);

    // At corner 1, (10, 0): the corner snaps, so no edge snap is looked for.
    snaps.clear();
    polygon.GetSnapsNear(Point2(109.8f, 0.1f), 1.0f, snaps, 0);
    EXPECT_EQ(countSnaps(snaps, SNAP_NODE), 1);
    EXPECT_EQ(countSnaps(snaps, SNAP_ON_PATH), 0);

    // A quarter along edge 0: an edge snap on primitive 0 only.
    const PathShape *outline = polygon.GetPath();
    const Point2 onEdge = GetShapeWorldTransform(&polygon).Map(outline->verts[0].Pos() * 0.75f
                                                               + outline->verts[1].Pos() * 0.25f);
    snaps.clear();
    polygon.GetSnapsNear(onEdge + Point2(0.1f, 0.1f), 0.5f, snaps, 0);
    ASSERT_EQ(snaps.size(), 1);
    EXPECT_EQ(snaps[0].type, SNAP_ON_PATH);
    EXPECT_EQ(snaps[0].index, 0);
    EXPECT_EQ(snaps[0].shape, &polygon);
    EXPECT_EQ(snaps[0].distance, UISnapUnmeasuredDistance);
    snaps.clear();
    polygon.GetSnapsNear(onEdge, 0.5f, snaps, SnapMask::NoPointsOnPath);
    EXPECT_TRUE(snaps.isEmpty());

    // Locked shapes stay quiet when the caller asks; far points find nothing.
    polygon.SetFlags(ShapeFlag::locked);
    snaps.clear();
    polygon.GetSnapsNear(Point2(100.0f, 0.0f), 1.0f, snaps, SnapMask::SkipLocked);
    EXPECT_TRUE(snaps.isEmpty());
    polygon.GetSnapsNear(Point2(0.0f, 0.0f), 1.0f, snaps, 0);
    EXPECT_TRUE(snaps.isEmpty());
}

TEST_F(ParametricShapeTest, StarVertexSnapsCoverTheFirstHalfOfItsOutline)
{
    StarShape star;
    star.Rx = star.Ry = 10.0f;
    const PathShape *outline = star.GetPath();
    int ran = 0;
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        QList<UISnap> snaps;
        star.GetSnapsNear(outline->verts[i].Pos(), 0.01f, snaps, SnapMask::NoCenter);
        EXPECT_EQ(countSnaps(snaps, SNAP_NODE), i < 5 ? 1 : 0);
        // Without a vertex snap the point is still on two edges.
        EXPECT_EQ(countSnaps(snaps, SNAP_ON_PATH), i < 5 ? 0 : 2);
        ++ran;
    }
    EXPECT_EQ(ran, 10);

    RectShape rect;
    rect.W = 4.0f;
    rect.H = 2.0f;
    rect.SetCornerRadius(1.0f);
    QList<UISnap> snaps;
    rect.GetSnapsNear(Point2(0.0f, 2.05f), 0.2f, snaps, 0);
    ASSERT_EQ(snaps.size(), 1);
    EXPECT_EQ(snaps[0].type, SNAP_MIDPOINT);
    // On a rounded corner the curve itself is measured.
    const Point2 onArc(4.0f - 1.0f + std::cos(float(PI / 4)),
                       2.0f - 1.0f + std::sin(float(PI / 4)));
    snaps.clear();
    rect.GetSnapsNear(onArc, 0.05f, snaps, 0);
    ASSERT_EQ(snaps.size(), 1);
    EXPECT_EQ(snaps[0].type, SNAP_ON_PATH);
    EXPECT_EQ(rect.GetPath()->prims[snaps[0].index].T, PRIM_BEZIER);
    expectNear(snaps[0].pos, onArc, 2e-3f);
}

TEST_F(ParametricShapeTest, CopiesAreIndependent)
{
    StarShape star;
    star.Rx = 3.0f;
    star.Ry = 4.0f;
    star.Ra = 0.3f;
    star.Bu = 0.2f;
    star.N = 7;
    star.CutOrder = 4;
    star.GetPath();
    std::unique_ptr<StarShape> copy(static_cast<StarShape *>(star.Copy(nullptr)));
    EXPECT_EQ(copy->Rx, 3.0f);
    EXPECT_EQ(copy->Ra, 0.3f);
    EXPECT_EQ(copy->Bu, 0.2f);
    EXPECT_EQ(copy->N, 7);
    EXPECT_EQ(copy->CutOrder, 4u);
    ASSERT_NE(copy->cachedPath, nullptr);
    EXPECT_NE(copy->cachedPath.get(), star.cachedPath.get());
    copy->SetControlValue(4, 3);
    EXPECT_EQ(copy->GetPath()->verts.size(), 6);
    EXPECT_EQ(star.GetPath()->verts.size(), 14);
    EXPECT_EQ(star.GetPath()->CutOrder, 4u);

    auto rect = makeRect(2, 1, 0.5f);
    std::unique_ptr<Shape> rectCopy(rect->Copy(nullptr));
    EXPECT_EQ(static_cast<RectShape *>(rectCopy.get())->Cr, 0.5f);
    EXPECT_EQ(rectCopy->GetType(), ShapeType::Rect);
    // Only square corners give an outline of four lines.
    EXPECT_TRUE(rect->IsDegenerate());
    EXPECT_FALSE(makeRect(2, 1, 0.0f)->IsDegenerate());
}
