#include "shapes/DualStarShape.h"

#include "shapes/PathShape.h"
#include "shapes/StarShape.h"

#include "core/GeometryTolerances.h"
#include "core/Globs.h"
#include "document/OperationsManager.h"
#include "operations/CutSetting.h"
#include "shapes/UISnap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

class DualStarShapeTest : public testing::Test {
protected:
    void SetUp() override { Globs::Operations()->Reset(); }
    void TearDown() override { Globs::Operations()->Reset(); }
};

namespace {

void expectDualStarRect(const Rect2 &actual, const Rect2 &expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.w, expected.w, 1e-4f);
    EXPECT_NEAR(actual.h, expected.h, 1e-4f);
}

} // namespace

TEST_F(DualStarShapeTest, OutlineHasFourVerticesPerPoint)
{
    struct Case {
        const char *name;
        int points;
    };
    const Case cases[] = { { "default five", 5 }, { "three", 3 }, { "twelve", 12 } };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DualStarShape star;
        star.Rx = 10.0f;
        star.Ry = 6.0f;
        star.N = c.points;
        const PathShape *outline = star.GetPath();
        const int m = 4 * c.points;
        ASSERT_EQ(outline->verts.size(), m);
        ASSERT_EQ(outline->prims.size(), m);
        EXPECT_NEAR(outline->verts[0].vx, 0.0f, 1e-5f);
        EXPECT_NEAR(outline->verts[0].vy, -6.0f, 1e-5f);
        for (int i = 0; i < m; ++i) {
            EXPECT_EQ(outline->prims[i], PRIM(PRIM_LINE, i, (i + 1) % m));
            // Each vertex lies on the ellipse scaled by its radius factor.
            const float factor = i % 4 == 0 ? 1.0f : i % 4 == 2 ? star.Ra2 : star.Ra;
            const Point2 p = outline->verts[i].Pos();
            const float a = p.x / (factor * 10.0f);
            const float b = p.y / (factor * 6.0f);
            EXPECT_NEAR(a * a + b * b, 1.0f, 1e-4f) << i;
            EXPECT_EQ(outline->verts[i].sm, 0);
        }
        ++ran;
    }
    EXPECT_EQ(ran, 3);

    DualStarShape none;
    none.Rx = none.Ry = 5.0f;
    for (int n : { 0, -3 }) {
        none.SetControlValue(4, n);
        EXPECT_TRUE(none.GetPath()->verts.isEmpty());
        EXPECT_TRUE(none.GetPath()->prims.isEmpty());
    }
}

TEST_F(DualStarShapeTest, BulgeCurvesEveryEdgeAcrossTheTips)
{
    DualStarShape star;
    star.Rx = star.Ry = 10.0f;
    ASSERT_TRUE(star.SetControlValue(5, 0.5f));
    const PathShape *outline = star.GetPath();
    ASSERT_EQ(outline->prims.size(), 20);
    for (const PRIM &prim : outline->prims)
        EXPECT_EQ(prim.T, PRIM_BEZIER);
    for (int k = 0; k < 20; k += 2) {
        SCOPED_TRACE(k);
        const VERT &tip = outline->verts[k];
        const Point2 out = tip.Out() - tip.Pos();
        EXPECT_NEAR(out.Dot(tip.Pos()), 0.0f, 1e-3f);
        const float reach = 0.25f * (outline->verts[(k + 2) % 20].Pos() - tip.Pos()).Length();
        EXPECT_NEAR(out.Length(), reach, 1e-4f);
    }
    // Inner corners aim a third of the way at their neighbours' handles.
    const VERT &inner = outline->verts[1];
    const Point2 expected
        = inner.Pos() + (outline->verts[2].In() - inner.Pos()) * StarInnerHandleShare;
    EXPECT_NEAR(inner.c0x, expected.x, 1e-5f);
    EXPECT_NEAR(inner.c0y, expected.y, 1e-5f);
}

TEST_F(DualStarShapeTest, ControlsCoverSizeTipsAndRatios)
{
    DualStarShape star;
    EXPECT_EQ(star.GetControlsCount(), 8);
    ShapeControlInfo info;
    ASSERT_TRUE(star.GetControlInfo(7, info));
    EXPECT_EQ(info.name, QStringLiteral("Ratio2"));
    EXPECT_EQ(info.kind, ShapeControlKind::Number);
    ASSERT_TRUE(star.GetControlInfo(4, info));
    EXPECT_EQ(info.description, QStringLiteral("Number of points"));
    EXPECT_FALSE(star.GetControlInfo(8, info));

    struct Case {
        int index;
        float value;
        float DualStarShape::*field;
        float stored;
    };
    const Case cases[] = {
        { 2, 8.0f, &DualStarShape::Rx, 4.0f },  { 3, 6.0f, &DualStarShape::Ry, 3.0f },
        { 5, 0.3f, &DualStarShape::Bu, 0.3f },  { 6, 0.2f, &DualStarShape::Ra, 0.2f },
        { 7, 1.5f, &DualStarShape::Ra2, 1.5f },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_TRUE(star.SetControlValue(c.index, c.value));
        EXPECT_EQ(star.*c.field, c.stored);
        float read = 0.0f;
        ASSERT_TRUE(star.GetControlValue(c.index, read));
        EXPECT_EQ(read, c.value);
        ++ran;
    }
    EXPECT_EQ(ran, 5);
    EXPECT_FALSE(star.SetControlValue(4, 2.0f));
    EXPECT_FALSE(star.SetControlValue(5, 2));
    ASSERT_TRUE(star.SetControlValue(4, 7));
    int points = 0;
    ASSERT_TRUE(star.GetControlValue(4, points));
    EXPECT_EQ(points, 7);

    // The snapshot holds the size only.
    const std::vector<float> saved = star.SnapshotParameters();
    ASSERT_EQ(saved.size(), 2u);
    star.SetParametersSize(Point2(1.0f, 1.0f));
    star.RestoreParameters(saved);
    EXPECT_EQ(star.Rx, 4.0f);
    EXPECT_EQ(star.Ry, 3.0f);
    EXPECT_EQ(star.N, 7);
    EXPECT_EQ(star.Ra2, 1.5f);
}

TEST_F(DualStarShapeTest, BoundsAndSnapsUseTheOutline)
{
    DualStarShape star;
    star.Rx = 10.0f;
    star.Ry = 10.0f;
    star.N = 4;
    star.SetXForm(Matrix2(Point2(20.0f, 0.0f)));
    // Four main tips on the axes.
    expectDualStarRect(*star.GetBounds(), Rect2(Point2(10, -10), Point2(30, 10)));

    auto *cut = new CutSetting;
    Globs::Operations()->Link(&star, cut);
    Rect2 frame;
    bool initialised = false;
    star.UpdateTransformedFrameBounds(Matrix2::ident, frame, initialised, false, false);
    ASSERT_TRUE(initialised);
    expectDualStarRect(frame, Rect2(Point2(10, -10), Point2(30, 10)));

    // Every vertex of the outline offers a vertex snap, secondary tips and
    // inner corners of the last arm too.
    const PathShape *outline = star.GetPath();
    int ran = 0;
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        QList<UISnap> snaps;
        const Point2 world = outline->verts[i].Pos() + Point2(20.0f, 0.0f);
        star.GetSnapsNear(world, 0.01f, snaps, SnapMask::NoCenter);
        ASSERT_EQ(snaps.size(), 1);
        EXPECT_EQ(snaps[0].type, SNAP_NODE);
        ++ran;
    }
    EXPECT_EQ(ran, 16);

    // Between vertices the straight chord is measured.
    const Point2 between
        = (outline->verts[13].Pos() * 0.8f + outline->verts[14].Pos() * 0.2f) + Point2(20.0f, 0.0f);
    QList<UISnap> snaps;
    star.GetSnapsNear(between, 0.05f, snaps, SnapMask::NoCenter);
    ASSERT_EQ(snaps.size(), 1);
    EXPECT_EQ(snaps[0].type, SNAP_ON_PATH);
    EXPECT_EQ(snaps[0].index, 13);
    Globs::Operations()->RemoveShape(&star);
}
