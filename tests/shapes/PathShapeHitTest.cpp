#include "PathShapeTestUtil.h"

#include "shapes/PathShape.h"
#include "core/Layer.h"
#include "shapes/UISnap.h"

#include "core/BezierGeometry.h"

#include <gtest/gtest.h>

#include <QStringList>

using PathTestUtil::Curve;
using PathTestUtil::Polyline;
using PathTestUtil::Square;

namespace {

// "type:index" for every candidate, in order.
QStringList hitTestDescribe(const QList<UISnap> &snaps)
{
    QStringList out;
    for (const UISnap &snap : snaps)
        out << QStringLiteral("%1:%2").arg(snap.type).arg(snap.index);
    return out;
}

} // namespace

TEST(PathShapeHitTest, PointHitsAreStrictWithinTolerance)
{
    // A square from (0, 0) to (10, 10) moved by (100, 0), and an arch curve.
    auto square = Square(0, 0, 10);
    square->SetXForm(Matrix2(Point2(100, 0)));
    auto arch = Curve(Point2(0, 0), Point2(0, 20), Point2(10, 20), Point2(10, 0));

    struct Case {
        const char *name;
        PathShape *path;
        Point2 point;
        float tolerance;
        bool hit;
    };
    const Case cases[] = {
        { "on an edge", square.get(), Point2(105, 0), 0.1f, true },
        { "just inside the tolerance", square.get(), Point2(105, 0.099f), 0.1f, true },
        { "exactly the tolerance away", square.get(), Point2(105, -0.5f), 0.5f, false },
        { "inside the bounds, far from the edges", square.get(), Point2(105, 5), 1.0f, false },
        { "outside the bounds margin", square.get(), Point2(5, 0), 1.0f, false },
        { "on the curve's top", arch.get(), Point2(5, 15), 0.05f, true },
        { "under the curve's top", arch.get(), Point2(5, 14), 0.5f, false },
        { "on the curve's control polygon only", arch.get(), Point2(0, 18), 0.5f, false },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Shape *hit = nullptr;
        EXPECT_EQ(c.path->PathCrosses(c.point, c.tolerance, &hit, false), c.hit);
        EXPECT_EQ(hit, c.hit ? c.path : nullptr);
        // The hit pointer is optional.
        EXPECT_EQ(c.path->PathCrosses(c.point, c.tolerance, nullptr, false), c.hit);
        ++ran;
    }
    EXPECT_EQ(ran, 8);
}

TEST(PathShapeHitTest, HiddenShapesAreHitOnlyWhenAsked)
{
    auto square = Square(0, 0, 10);
    Layer layer(3);
    layer.hidden = true;
    square->SetLayer(&layer);
    EXPECT_FALSE(square->PathCrosses(Point2(5, 0), 0.1f, nullptr, false));
    EXPECT_TRUE(square->PathCrosses(Point2(5, 0), 0.1f, nullptr, true));
    EXPECT_FALSE(square->PathCrosses(Rect2(Point2(-1, -1), Point2(1, 1)), false));
    EXPECT_TRUE(square->PathCrosses(Rect2(Point2(-1, -1), Point2(1, 1)), true));
    square->SetLayer(nullptr);
}

TEST(PathShapeHitTest, RectangleHits)
{
    auto square = Square(0, 0, 10);
    // An unused vertex far away still counts.
    square->verts.append(VERT(50, 50));
    auto arch = Curve(Point2(0, 0), Point2(0, 20), Point2(10, 20), Point2(10, 0));

    struct Case {
        const char *name;
        PathShape *path;
        Rect2 rect;
        bool hit;
    };
    const Case cases[] = {
        { "encloses the unused vertex", square.get(), Rect2(Point2(49, 49), Point2(51, 51)), true },
        { "crosses an edge only", square.get(), Rect2(Point2(4, -1), Point2(6, 1)), true },
        { "inside, touching nothing", square.get(), Rect2(Point2(2, 2), Point2(8, 8)), false },
        { "outside", square.get(), Rect2(Point2(20, 20), Point2(30, 30)), false },
        { "crosses the curve's top", arch.get(), Rect2(Point2(4, 14.5f), Point2(6, 16)), true },
        { "between the curve and its controls", arch.get(), Rect2(Point2(1, 17), Point2(9, 19)),
          false },
        { "under the curve", arch.get(), Rect2(Point2(3, 2), Point2(7, 10)), false },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.path->PathCrosses(c.rect, false), c.hit);
        ++ran;
    }
    EXPECT_EQ(ran, 7);
}

TEST(PathShapeHitTest, SnapsHonourMasksAndTolerance)
{
    // The arch's middle B(0.5) is (5, 15).
    auto arch = Curve(Point2(0, 0), Point2(0, 20), Point2(10, 20), Point2(10, 0));
    // A horizontal line from (0, 0) to (10, 0).
    auto line = Polyline({ Point2(0, 0), Point2(10, 0) }, false);

    const QString mid = QStringLiteral("%1:0").arg(SNAP_MIDPOINT);
    const QString onPath = QStringLiteral("%1:0").arg(SNAP_ON_PATH);
    struct Case {
        const char *name;
        PathShape *path;
        Point2 point;
        float tolerance;
        int mask;
        QStringList expected;
    };
    const Case cases[] = {
        { "curve middle, mask 0", arch.get(), Point2(5, 15.1f), 0.5f, 0, { mid, onPath } },
        { "curve middle, no midpoints",
          arch.get(),
          Point2(5, 15.1f),
          0.5f,
          SnapMask::NoMidpoints,
          { onPath } },
        { "curve middle, no points on path",
          arch.get(),
          Point2(5, 15.1f),
          0.5f,
          SnapMask::NoPointsOnPath,
          { mid } },
        { "curve start: node and on-path point",
          arch.get(),
          Point2(0, 0.1f),
          0.5f,
          0,
          { QStringLiteral("%1:0").arg(SNAP_NODE), onPath } },
        { "control point out",
          arch.get(),
          Point2(0, 19.9f),
          0.5f,
          0,
          { QStringLiteral("%1:0").arg(SNAP_CTRL_OUT) } },
        { "control point in",
          arch.get(),
          Point2(10, 19.9f),
          0.5f,
          0,
          { QStringLiteral("%1:1").arg(SNAP_CTRL_IN) } },
        { "control points off",
          arch.get(),
          Point2(10, 19.9f),
          0.5f,
          SnapMask::NoControlPoints,
          {} },
        { "outside the control bounds", arch.get(), Point2(5, 21), 0.5f, 0, {} },
        { "line middle", line.get(), Point2(5, 0.2f), 0.5f, SnapMask::NoCenter, { mid, onPath } },
        { "line, foot only", line.get(), Point2(3, 0.2f), 0.5f, 0, { onPath } },
        { "line, foot exactly the tolerance away", line.get(), Point2(3, 0.5f), 0.5f, 0, {} },
        { "line, midpoints off kills both",
          line.get(),
          Point2(5, 0.2f),
          0.5f,
          SnapMask::NoCenter | SnapMask::NoMidpoints,
          {} },
        { "line, on-path off kills both",
          line.get(),
          Point2(5, 0.2f),
          0.5f,
          SnapMask::NoCenter | SnapMask::NoPointsOnPath,
          {} },
        { "line end, nodes",
          line.get(),
          Point2(10.1f, 0),
          0.5f,
          SnapMask::NoMidpoints,
          { QStringLiteral("%1:1").arg(SNAP_NODE) } },
        { "line end, nodes off",
          line.get(),
          Point2(10.1f, 0),
          0.5f,
          SnapMask::NoMidpoints | SnapMask::NoNodes,
          {} },
        { "centre of the bounds",
          line.get(),
          Point2(5, 0),
          0.5f,
          SnapMask::NoMidpoints,
          { QStringLiteral("%1:-1").arg(SNAP_CENTER) } },
        { "centre off",
          line.get(),
          Point2(5, 0),
          0.5f,
          SnapMask::NoMidpoints | SnapMask::NoCenter,
          {} },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<UISnap> snaps;
        c.path->GetSnapsNear(c.point, c.tolerance, snaps, c.mask);
        EXPECT_EQ(hitTestDescribe(snaps), c.expected);
        for (const UISnap &snap : std::as_const(snaps)) {
            EXPECT_LT((snap.pos - c.point).LengthSquared(), c.tolerance * c.tolerance);
            EXPECT_EQ(snap.distance, 1e26f);
            EXPECT_EQ(snap.shape, snap.type == SNAP_CENTER ? nullptr : c.path);
        }
        ++ran;
    }
    EXPECT_EQ(ran, 17);
}

TEST(PathShapeHitTest, SnapsAreInWorldCoordinatesAndSkipLockedShapes)
{
    auto square = Square(0, 0, 10);
    square->SetXForm(Matrix2(Point2(100, 50)));
    QList<UISnap> snaps;
    square->GetSnapsNear(Point2(110, 60), 0.5f, snaps, SnapMask::NoMidpoints);
    ASSERT_EQ(snaps.size(), 1);
    EXPECT_EQ(snaps[0].type, int(SNAP_NODE));
    EXPECT_EQ(snaps[0].index, 2);
    EXPECT_EQ(snaps[0].pos, Point2(110, 60));

    square->SetFlags(ShapeFlag::locked);
    snaps.clear();
    square->GetSnapsNear(Point2(110, 60), 0.5f, snaps, SnapMask::SkipLocked);
    EXPECT_TRUE(snaps.isEmpty());
    square->GetSnapsNear(Point2(110, 60), 0.5f, snaps, SnapMask::NoMidpoints);
    EXPECT_EQ(snaps.size(), 1);
}

TEST(PathShapeHitTest, ClosestPrimitiveByStartVertex)
{
    auto square = Square(0, 0, 10);
    EXPECT_EQ(square->GetClosestPrimIndex(Point2(9, 1)), 1);
    EXPECT_EQ(square->GetClosestPrimIndex(Point2(-3, 11)), 3);
    // Equally far from the starts of primitives 0 and 1: the lower index wins.
    EXPECT_EQ(square->GetClosestPrimIndex(Point2(5, -1)), 0);
    EXPECT_EQ(PathShape().GetClosestPrimIndex(Point2(0, 0)), 0);
}
