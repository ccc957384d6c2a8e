#include "undo/UndoCornerRecords.h"

#include "UndoTestWorld.h"

#include "core/BezierGeometry.h"
#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using UndoTestWorld::World;

struct Lists {
    QList<VERT> verts;
    QList<std::array<int, 3>> prims;
    explicit Lists(const PathShape &path)
        : verts(path.verts)
    {
        for (const PRIM &prim : path.prims)
            prims.append({ int(prim.T), prim.p0, prim.p1 });
    }
    bool operator==(const Lists &o) const { return verts == o.verts && prims == o.prims; }
};

// The 10 × 10 square (0,0) (10,0) (10,10) (0,10) as four lines.
std::unique_ptr<PathShape> square(float x = 0)
{
    auto path = std::make_unique<PathShape>();
    for (const Point2 &p : { Point2(x, 0), Point2(x + 10, 0), Point2(x + 10, 10), Point2(x, 10) })
        path->verts.append(VERT(p));
    for (int i = 0; i < 4; ++i)
        path->prims.append(PRIM(PRIM_LINE, i, (i + 1) % 4));
    return path;
}

// Arc pieces of a relief around corner, from angle a0 to a1 (radians).
QList<Point2> arc(const Point2 &centre, float radius, float a0, float a1)
{
    QList<Point2> points;
    MakeBezierArc(centre, radius, a0, a1, points);
    return points;
}

// Positions along the path's chain of primitives, from the first one on.
QList<Point2> walk(const PathShape &path)
{
    QList<Point2> points;
    for (const PRIM &prim : path.prims)
        points.append(path.verts[prim.p0].Pos());
    return points;
}

class UndoCornerRecordsTest : public World {
protected:
    // Undo gives the exact lists back and redo the exact result.
    void ExpectRoundTrip(PathShape &path, UndoNode &record, const Lists &before)
    {
        const Lists after(path);
        record.Undo();
        EXPECT_TRUE(Lists(path) == before);
        record.Redo();
        EXPECT_TRUE(Lists(path) == after);
    }
};

TEST_F(UndoCornerRecordsTest, ADogboneBetweenConsecutiveLinesAddsItsRelief)
{
    struct Case {
        const char *name;
        int incoming;
        int outgoing;
        Point2 corner;
        int firstInserted; // primitive index of the relief's first line
    };
    const std::vector<Case> cases = {
        { "Middle", 0, 1, Point2(10, 0), 1 },
        { "LastToFirst", 3, 0, Point2(0, 0), 0 },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto path = square();
        const Lists before(*path);
        // Into the corner along the incoming edge, around a two-piece arc and out again.
        const Point2 in = c.corner + (c.corner.x == 10 ? Point2(-1, 0) : Point2(0, 1));
        const Point2 out = c.corner + (c.corner.x == 10 ? Point2(0, 1) : Point2(1, 0));
        QList<Point2> points { in };
        points.append(arc(c.corner, 0.5f, 0.0f, 3.14159f));
        ASSERT_EQ(points.size(), 9);
        points.append(out);

        UndoDogboneCorner record(path.get(), c.incoming, c.outgoing, points);
        ASSERT_EQ(path->verts.size(), 8);
        ASSERT_EQ(path->prims.size(), 8);
        const int f = c.firstInserted;
        const PRIMTYPE expected[] = { PRIM_LINE, PRIM_BEZIER, PRIM_BEZIER, PRIM_LINE };
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(path->prims[f + i].T, expected[i]) << i;
        const VERT &arcStart = path->verts[path->prims[f + 1].p0];
        const VERT &joint = path->verts[path->prims[f + 2].p0];
        const VERT &arcEnd = path->verts[path->prims[f + 2].p1];
        EXPECT_EQ(arcStart.sm, 0);
        EXPECT_EQ(joint.sm, 1);
        EXPECT_EQ(arcEnd.sm, 0);
        EXPECT_EQ(path->verts[path->prims[f].p0].Pos(), in);
        EXPECT_EQ(path->verts[path->prims[f + 3].p1].Pos(), out);
        EXPECT_TRUE(path->IsClosed());
        EXPECT_FALSE(path->IsCompound());
        ExpectRoundTrip(*path, record, before);
        ++ran;
    }
    EXPECT_EQ(ran, int(cases.size()));
}

TEST_F(UndoCornerRecordsTest, AFilletMakesTheCornerTheArcStartAndKeepsTheOutgoingCurve)
{
    auto path = square();
    // The outgoing side is a curve: its type and its first control point stay.
    path->prims[1].T = PRIM_BEZIER;
    path->verts[1].SetOut(Point2(12, 3));
    path->verts[2].SetIn(Point2(12, 7));
    const Lists before(*path);
    const QList<Point2> quarter = arc(Point2(9, 1), 1, -1.5708f, 0);
    ASSERT_EQ(quarter.size(), 4);

    UndoFilletCorner record(path.get(), 0, quarter);
    ASSERT_EQ(path->verts.size(), 5);
    ASSERT_EQ(path->prims.size(), 5);
    EXPECT_EQ(path->verts[1].Pos(), quarter[0]);
    EXPECT_EQ(path->prims[1].T, PRIM_BEZIER);
    EXPECT_EQ(path->verts[path->prims[2].p0].Pos(), quarter[3]);
    EXPECT_EQ(path->prims[2].T, PRIM_BEZIER);
    EXPECT_EQ(path->verts[path->prims[2].p0].Out(), Point2(12, 3));
    ExpectRoundTrip(*path, record, before);
}

TEST_F(UndoCornerRecordsTest, ATboneSplicesItsArcAndExtraPointOnTheRightSide)
{
    const QList<Point2> relief = arc(Point2(10, 0), 0.5f, 3.14159f, 4.71239f);
    ASSERT_EQ(relief.size(), 4);
    const Point2 extra(8, 0);
    {
        SCOPED_TRACE("Side1");
        auto path = square();
        const Lists before(*path);
        UndoTboneCorner record(path.get(), 0, 1, relief, true, extra);
        ASSERT_TRUE(record.Applied());
        const QList<Point2> points = walk(*path);
        ASSERT_EQ(points.size(), 6);
        EXPECT_EQ(points[0], Point2(0, 0));
        EXPECT_EQ(points[1], extra);
        EXPECT_EQ(points[2], relief[0]);
        EXPECT_EQ(points[3], relief[3]);
        EXPECT_EQ(path->prims[2].T, PRIM_BEZIER);
        EXPECT_EQ(path->prims[3].T, PRIM_LINE);
        ExpectRoundTrip(*path, record, before);
    }
    {
        SCOPED_TRACE("Side0");
        auto path = square();
        const Lists before(*path);
        UndoTboneCorner record(path.get(), 1, 0, relief, true, extra);
        ASSERT_TRUE(record.Applied());
        const QList<Point2> points = walk(*path);
        ASSERT_EQ(points.size(), 6);
        EXPECT_EQ(points[1], relief[0]);
        EXPECT_EQ(points[2], relief[3]);
        EXPECT_EQ(points[3], extra);
        EXPECT_EQ(points[4], Point2(10, 10));
        ExpectRoundTrip(*path, record, before);
    }
}

TEST_F(UndoCornerRecordsTest, ChainEditsOnACompoundPathLeaveTheOtherSubPathAlone)
{
    auto path = square();
    auto hole = square(20);
    path->Append(hole.get());
    const Lists before(*path);
    const QList<Point2> outerBefore = walk(*path).mid(0, 4);
    const QList<Point2> relief = arc(Point2(30, 0), 0.5f, 3.14159f, 4.71239f);

    // A T-bone and a dog-bone at the second square's first corner, where its
    // last primitive meets its first.
    UndoTboneCorner tbone(path.get(), 4, 0, relief, false, Point2());
    ASSERT_TRUE(tbone.Applied());
    EXPECT_EQ(walk(*path).mid(0, 4), outerBefore);
    EXPECT_TRUE(path->IsClosed());
    ExpectRoundTrip(*path, tbone, before);
    tbone.Undo();

    QList<Point2> points { Point2(20, 1) };
    points.append(arc(Point2(20, 0), 0.5f, 1.5708f, 0));
    points.append(Point2(21, 0));
    UndoDogboneCorner dogbone(path.get(), 7, 4, points);
    ASSERT_TRUE(dogbone.Applied());
    EXPECT_EQ(walk(*path).mid(0, 4), outerBefore);
    const QList<Point2> second = walk(*path).mid(4);
    ASSERT_EQ(second.size(), 7);
    EXPECT_EQ(second.first(), Point2(30, 0));
    EXPECT_EQ(second[3], Point2(20, 1));
    EXPECT_EQ(second.last(), Point2(21, 0));
    EXPECT_TRUE(path->IsClosed());
    ExpectRoundTrip(*path, dogbone, before);
}

TEST_F(UndoCornerRecordsTest, RemovingARoundedCornerMeetsTheEdgesWhereverThePathSits)
{
    struct Case {
        const char *name;
        Matrix2 xform;
    };
    Matrix2 turned;
    turned.Rotate(0.5f);
    turned.Scale(2.0f, 0.5f);
    turned.Translate(Point2(7, -3));
    const std::vector<Case> cases = { { "Plain", Matrix2() }, { "RotatedAndScaled", turned } };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto path = square();
        path->SetXForm(c.xform);
        UndoFilletCorner fillet(path.get(), 0, arc(Point2(9, 1), 1, -1.5708f, 0));
        const Lists rounded(*path);
        UndoRemoveFillet remove(path.get(), 0, 2);
        EXPECT_TRUE(remove.Changed());
        ASSERT_EQ(path->verts.size(), 4);
        ASSERT_EQ(path->prims.size(), 4);
        bool found = false;
        for (const VERT &v : std::as_const(path->verts))
            found = found || (v.Pos() - Point2(10, 0)).Length() < 1e-3f;
        EXPECT_TRUE(found) << "the sharp corner is back at (10, 0)";
        EXPECT_TRUE(path->IsClosed());
        remove.Undo();
        EXPECT_TRUE(Lists(*path) == rounded);
        ++ran;
    }
    EXPECT_EQ(ran, int(cases.size()));

    // Parallel neighbours: nothing to meet.
    auto strip = square();
    strip->verts[2].SetPos(Point2(10, 0.5f));
    strip->verts[3].SetPos(Point2(0, 0.5f));
    const Lists before(*strip);
    UndoRemoveFillet parallel(strip.get(), 0, 2);
    EXPECT_FALSE(parallel.Changed());
    EXPECT_TRUE(Lists(*strip) == before);
}

} // namespace
