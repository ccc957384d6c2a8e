#include "PathShapeTestUtil.h"

#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <QList>

#include <limits>
#include <memory>

using PathTestUtil::Circle;
using PathTestUtil::Polyline;
using PathTestUtil::Square;

namespace {

// A copy of the path with its primitives rotated to start at `first`,
// optionally reversed (vertices keep their numbers; Béziers swap controls).
std::unique_ptr<PathShape> removalRearranged(const PathShape &path, int first, bool reversed)
{
    std::unique_ptr<PathShape> copy(path.CopyPath());
    QList<PRIM> prims;
    const int n = int(path.prims.size());
    for (int i = 0; i < n; ++i)
        prims.append(path.prims[(first + i) % n]);
    if (reversed) {
        QList<PRIM> back;
        for (int i = n - 1; i >= 0; --i)
            back.append(PRIM(prims[i].T, prims[i].p1, prims[i].p0));
        prims = back;
        for (VERT &v : copy->verts) {
            const Point2 in = v.In();
            v.SetIn(v.Out());
            v.SetOut(in);
        }
    }
    copy->prims = prims;
    return copy;
}

} // namespace

TEST(PathShapeVertexRemovalTest, RemoveAndRestoreRoundTrip)
{
    struct Case {
        const char *name;
        std::unique_ptr<PathShape> path;
        int vertex;
        int startV;
        int primsAfter;
        int savedCount;
        int startVAfter;
    };
    Case cases[] = {
        { "middle of an open polyline",
          Polyline({ Point2(0, 0), Point2(5, 5), Point2(10, 0) }, false), 1, -1, 1, 2, -1 },
        { "last vertex of an open polyline",
          Polyline({ Point2(0, 0), Point2(5, 5), Point2(10, 0) }, false), 2, 1, 1, 1, 1 },
        { "first vertex of an open polyline",
          Polyline({ Point2(0, 0), Point2(5, 5), Point2(10, 0) }, false), 0, 2, 1, 1, 1 },
        { "corner of a closed square", Square(0, 0, 10), 0, 0, 3, 2, -1 },
        { "corner of a circle", Circle(Point2(0, 0), 10), 2, 3, 3, 2, 2 },
        { "vertex of no primitive", Polyline({ Point2(0, 0), Point2(5, 5) }, false), 1, -1, 0, 1,
          -1 },
    };
    cases[5].path->verts.append(VERT(9, 9));
    cases[5].vertex = 2;
    cases[5].primsAfter = 1;
    cases[5].savedCount = 0;
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathShape &path = *c.path;
        path.StartV = c.startV;
        const QList<VERT> verts = path.verts;
        const QList<PRIM> prims = path.prims;
        int inPrim = -2;
        int outPrim = -2;
        VERT saved;
        QList<PRIM> savedPrims;
        ASSERT_TRUE(path.RemoveVertex(c.vertex, inPrim, outPrim, saved, savedPrims));
        EXPECT_EQ(path.verts.size(), verts.size() - 1);
        EXPECT_EQ(path.prims.size(), c.primsAfter);
        EXPECT_EQ(savedPrims.size(), c.savedCount);
        EXPECT_EQ(path.StartV, c.startVAfter);
        EXPECT_TRUE(path.HasFlag(ShapeFlag::boundsDirty));
        for (const PRIM &prim : std::as_const(path.prims)) {
            EXPECT_LT(prim.p0, path.verts.size());
            EXPECT_LT(prim.p1, path.verts.size());
        }

        path.RestoreVertex(c.vertex, inPrim, outPrim, saved, savedPrims, c.startV);
        EXPECT_EQ(path.verts, verts);
        // Exact, direction included: PRIM's own == ignores direction.
        ASSERT_EQ(path.prims.size(), prims.size());
        for (qsizetype i = 0; i < prims.size(); ++i) {
            EXPECT_EQ(path.prims[i].T, prims[i].T);
            EXPECT_EQ(path.prims[i].p0, prims[i].p0);
            EXPECT_EQ(path.prims[i].p1, prims[i].p1);
        }
        EXPECT_EQ(path.StartV, c.startV);
    }
}

TEST(PathShapeVertexRemovalTest, JoiningALineAndACurveMakesALine)
{
    auto path = Polyline({ Point2(0, 0), Point2(5, 0) }, false);
    path->verts.append(VERT(Point2(10, 5), Point2(1, 0), Point2(8, 0)));
    path->verts[1].SetOut(Point2(7, 0));
    path->prims.append(PRIM(PRIM_BEZIER, 1, 2));
    int inPrim = 0;
    int outPrim = 0;
    VERT saved;
    QList<PRIM> savedPrims;
    path->RemoveVertex(1, inPrim, outPrim, saved, savedPrims);
    ASSERT_EQ(path->prims.size(), 1);
    EXPECT_EQ(path->prims[0].T, PRIM_LINE);
    EXPECT_EQ(path->verts[path->prims[0].p1].Pos(), Point2(10, 5));
    EXPECT_EQ(saved.Pos(), Point2(5, 0));
    EXPECT_EQ(inPrim, 0);
    EXPECT_EQ(outPrim, 1);
}

TEST(PathShapeVertexRemovalTest, WithinToleranceFindsTheSameOutline)
{
    auto square = Square(0, 0, 10);
    auto circle = Circle(Point2(20, 0), 5, 4);
    for (PathShape *path : { square.get(), circle.get() }) {
        for (const int first : { 0, 1, 3 }) {
            for (const bool reversed : { false, true }) {
                SCOPED_TRACE(testing::Message() << "first " << first << " reversed " << reversed);
                auto other = removalRearranged(*path, first, reversed);
                EXPECT_TRUE(path->WithinTolerance(other.get(), 1e-4f));
                EXPECT_TRUE(other->WithinTolerance(path, 1e-4f));
            }
        }
    }

    auto moved = Square(0, 0, 10);
    moved->SetXForm(Matrix2(Point2(0.05f, 0)));
    EXPECT_TRUE(square->WithinTolerance(moved.get(), 0.1f));
    EXPECT_FALSE(square->WithinTolerance(moved.get(), 0.01f));

    auto five = Polyline(
        { Point2(0, 0), Point2(5, 0), Point2(10, 0), Point2(10, 10), Point2(0, 10) }, true);
    EXPECT_FALSE(square->WithinTolerance(five.get(), 0.1f));

    // Same ends, other bulge.
    auto flatter = Circle(Point2(20, 0), 5, 4);
    flatter->verts[0].SetOut(flatter->verts[0].Out() + Point2(0.5f, 0));
    EXPECT_FALSE(circle->WithinTolerance(flatter.get(), 0.1f));
}

TEST(PathShapeVertexRemovalTest, GapsBetweenFacingEdges)
{
    auto left = Square(0, 0, 10);
    auto right = Square(13, 2, 10);
    float distance = 0.0f;
    EXPECT_TRUE(right->SmallestHorizontalDistanceTo(left.get(), distance, true));
    EXPECT_FLOAT_EQ(distance, 3.0f);
    EXPECT_FALSE(right->SmallestHorizontalDistanceTo(left.get(), distance, false));
    EXPECT_EQ(distance, std::numeric_limits<float>::max());
    EXPECT_TRUE(left->SmallestHorizontalDistanceTo(right.get(), distance, false));
    EXPECT_FLOAT_EQ(distance, 3.0f);

    auto below = Square(0, 0, 10);
    auto above = Square(5, 14, 10);
    EXPECT_TRUE(above->SmallestVerticalDistanceTo(below.get(), distance, true));
    EXPECT_FLOAT_EQ(distance, 4.0f);
    EXPECT_TRUE(below->SmallestVerticalDistanceTo(above.get(), distance, false));
    EXPECT_FLOAT_EQ(distance, 4.0f);
    EXPECT_FALSE(below->SmallestVerticalDistanceTo(above.get(), distance, true));

    // An open path faces both ways.
    auto shelf = Polyline({ Point2(-5, 20), Point2(30, 20) }, false);
    EXPECT_TRUE(shelf->SmallestVerticalDistanceTo(below.get(), distance, true));
    EXPECT_FLOAT_EQ(distance, 10.0f);
}
