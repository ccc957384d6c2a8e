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

class EllipseShapeTest : public testing::Test {
protected:
    void SetUp() override { Globs::Operations()->Reset(); }
    void TearDown() override { Globs::Operations()->Reset(); }
};

namespace {

void expectEllipsePoint(const Point2 &actual, const Point2 &expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

} // namespace

TEST_F(EllipseShapeTest, OutlineIsFourQuarterArcsClockwise)
{
    EllipseShape ellipse;
    ellipse.Rx = 10.0f;
    ellipse.Ry = 5.0f;
    const PathShape *outline = ellipse.GetPath();
    ASSERT_EQ(outline->verts.size(), 4);
    ASSERT_EQ(outline->prims.size(), 4);
    expectEllipsePoint(outline->verts[0].Pos(), Point2(10, 0));
    expectEllipsePoint(outline->verts[1].Pos(), Point2(0, -5));
    expectEllipsePoint(outline->verts[2].Pos(), Point2(-10, 0));
    expectEllipsePoint(outline->verts[3].Pos(), Point2(0, 5));
    expectEllipsePoint(outline->verts[0].Out(), Point2(10.0f, -2.7614236f));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(outline->prims[i], PRIM(PRIM_BEZIER, i, (i + 1) % 4));
        EXPECT_EQ(outline->verts[i].sm, 1);
    }
    // Clockwise with y up: negative signed area close to πab.
    std::unique_ptr<PathShape> flat(ellipse.FlattenToPath(0.001f));
    EXPECT_NEAR(flat->ComputeArea(&Matrix2::ident), -PI * 50.0, 0.1);

    // A new ellipse collapses onto its origin.
    EllipseShape empty;
    empty.SetXForm(Matrix2(Point2(3.0f, 4.0f)));
    const PathShape *point = empty.GetPath();
    ASSERT_EQ(point->verts.size(), 4);
    ASSERT_EQ(point->prims.size(), 4);
    for (const VERT &v : point->verts)
        EXPECT_EQ(v.Pos(), Point2(0, 0));
    EXPECT_EQ(*empty.GetBounds(), Rect2(Point2(3, 4)));
}

TEST_F(EllipseShapeTest, BoundsSampleTheCurveAndControlBoundsTheHandles)
{
    EllipseShape ellipse;
    ellipse.Rx = 10.0f;
    ellipse.Ry = 5.0f;
    Matrix2 m;
    m.Rotate(float(PI / 4));
    m.Translate(Point2(50.0f, 0.0f));
    ellipse.SetXForm(m);
    // A rotated ellipse's box: half extents √((a² + b²) / 2) at 45°.
    const float half = std::sqrt((100.0f + 25.0f) / 2.0f);
    const Rect2 box = *ellipse.GetBounds();
    EXPECT_NEAR(box.x, 50.0f - half, 1e-3f);
    EXPECT_NEAR(box.w, 2.0f * half, 2e-3f);
    EXPECT_NEAR(box.h, 2.0f * half, 2e-3f);
    const Rect2 control = *ellipse.GetControlBounds();
    EXPECT_LT(control.x, box.x);
    EXPECT_GT(control.w, box.w);

    // Frame bounds take the same samples under the extra matrix.
    auto *cut = new CutSetting;
    Globs::Operations()->Link(&ellipse, cut);
    Rect2 frame;
    bool initialised = false;
    Matrix2 shift(Point2(0.0f, 10.0f));
    ellipse.UpdateTransformedFrameBounds(shift, frame, initialised, false, false);
    ASSERT_TRUE(initialised);
    EXPECT_NEAR(frame.x, box.x, 1e-3f);
    EXPECT_NEAR(frame.y, box.y + 10.0f, 1e-3f);
    cut->toolOutput = false;
    Rect2 untouched(Point2(1, 1));
    bool notStarted = false;
    ellipse.UpdateTransformedFrameBounds(shift, untouched, notStarted, false, false);
    EXPECT_FALSE(notStarted);
    Globs::Operations()->RemoveShape(&ellipse);
}

TEST_F(EllipseShapeTest, ControlsStoreHalfSizes)
{
    EllipseShape ellipse;
    EXPECT_EQ(ellipse.GetControlsCount(), 4);
    ASSERT_TRUE(ellipse.SetControlValue(2, 30.0f));
    EXPECT_EQ(ellipse.Rx, 15.0f);
    float width = 0.0f;
    ASSERT_TRUE(ellipse.GetControlValue(2, width));
    EXPECT_EQ(width, 30.0f);
    EXPECT_TRUE(ellipse.HasFlag(ShapeFlag::pathDirty));
    EXPECT_FALSE(ellipse.SetControlValue(4, 1.0f));
    EXPECT_FALSE(ellipse.SetControlValue(4, 1));
    ShapeControlInfo info;
    ASSERT_TRUE(ellipse.GetControlInfo(3, info));
    EXPECT_EQ(info.name, QStringLiteral("Height"));
    EXPECT_EQ(info.kind, ShapeControlKind::Distance);
    EXPECT_FALSE(ellipse.GetControlInfo(4, info));

    // The snapshot holds the radii only.
    ellipse.Ry = 2.0f;
    const std::vector<float> saved = ellipse.SnapshotParameters();
    ellipse.SetParametersSize(Point2(1.0f, 1.0f));
    ellipse.RestoreParameters(saved);
    EXPECT_EQ(ellipse.GetParametersSize(), Point2(15.0f, 2.0f));
}

TEST_F(EllipseShapeTest, CircleTestUsesThePageTransform)
{
    struct Case {
        const char *name;
        float rx;
        float ry;
        Matrix2 own;
        Matrix2 group;
        bool circle;
    };
    Matrix2 turned;
    turned.Rotate(0.7f);
    Matrix2 uniform;
    uniform.Scale(3.0f);
    Matrix2 stretched;
    stretched.Scale(1.0f, 3.0f);
    const Case cases[] = {
        { "plain", 5, 5, Matrix2(), Matrix2(), true },
        { "turned", 5, 5, turned, Matrix2(), true },
        { "uniform scale", 5, 5, uniform, Matrix2(), true },
        { "stretched", 5, 5, stretched, Matrix2(), false },
        { "radii differ", 5, 5.001f, Matrix2(), Matrix2(), false },
        { "stretched by its group", 5, 5, Matrix2(), stretched, false },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GroupShape group;
        group.XForm = c.group;
        auto *ellipse = new EllipseShape;
        ellipse->Rx = c.rx;
        ellipse->Ry = c.ry;
        ellipse->XForm = c.own;
        group.AddShape(ellipse, true);
        EXPECT_EQ(ellipse->IsCircle(), c.circle);
        ++ran;
    }
    EXPECT_EQ(ran, 6);
}

TEST_F(EllipseShapeTest, SnapsPreferPointsOverTheCurve)
{
    EllipseShape ellipse;
    ellipse.Rx = 10.0f;
    ellipse.Ry = 5.0f;
    ellipse.GetPath();

    // The centre alone does not stop the curve search; a quadrant point does.
    QList<UISnap> snaps;
    ellipse.GetSnapsNear(Point2(0.0f, 0.0f), 1.0f, snaps, 0);
    ASSERT_EQ(snaps.size(), 1);
    EXPECT_EQ(snaps[0].type, SNAP_CENTER);

    snaps.clear();
    ellipse.GetSnapsNear(Point2(10.2f, 0.0f), 0.5f, snaps, 0);
    ASSERT_EQ(snaps.size(), 1);
    EXPECT_EQ(snaps[0].type, SNAP_NODE);
    EXPECT_EQ(snaps[0].pos, Point2(10, 0));

    snaps.clear();
    const Point2 diagonal(10.0f * 0.707106769f, 5.0f * 0.707106769f);
    ellipse.GetSnapsNear(diagonal, 0.1f, snaps, 0);
    ASSERT_EQ(snaps.size(), 1);
    EXPECT_EQ(snaps[0].type, SNAP_MIDPOINT);

    // Elsewhere on the curve: a point on the one arc it is near.
    const float t = 0.3f;
    const Point2 onCurve(10.0f * std::cos(t), -5.0f * std::sin(t));
    snaps.clear();
    ellipse.GetSnapsNear(onCurve, 0.1f, snaps, 0);
    ASSERT_EQ(snaps.size(), 1);
    EXPECT_EQ(snaps[0].type, SNAP_ON_PATH);
    EXPECT_EQ(snaps[0].index, 0);
    EXPECT_EQ(snaps[0].shape, &ellipse);
    expectEllipsePoint(snaps[0].pos, onCurve, 5e-3f);

    snaps.clear();
    ellipse.GetSnapsNear(onCurve, 0.1f, snaps, SnapMask::NoPointsOnPath);
    EXPECT_TRUE(snaps.isEmpty());
}

TEST_F(EllipseShapeTest, CopyAndTransformKeepTheOutlineInStep)
{
    EllipseShape ellipse;
    ellipse.Rx = 4.0f;
    ellipse.Ry = 3.0f;
    ellipse.PowerScale = 0.5f;
    ellipse.GetPath();
    const Matrix2 moved(Point2(7.0f, 8.0f));
    ellipse.SetXForm(moved);
    // A transform change reaches the outline without a rebuild.
    EXPECT_FALSE(ellipse.HasFlag(ShapeFlag::pathDirty));
    EXPECT_EQ(ellipse.cachedPath->XForm, moved);
    EXPECT_EQ(ellipse.cachedPath->PowerScale, 0.5f);

    const Shape *hit = nullptr;
    EXPECT_TRUE(ellipse.PathCrosses(Point2(11.0f, 8.0f), 0.01f, &hit, true));

    std::unique_ptr<EllipseShape> copy(static_cast<EllipseShape *>(ellipse.Copy(nullptr)));
    EXPECT_EQ(copy->Rx, 4.0f);
    EXPECT_EQ(copy->XForm, moved);
    ASSERT_NE(copy->cachedPath, nullptr);
    EXPECT_NE(copy->cachedPath.get(), ellipse.cachedPath.get());
}
