#include "undo/UndoPathRecords.h"

#include "UndoTestWorld.h"

#include "ManualClock.h"

#include "core/BezierGeometry.h"
#include "core/LaserEvent.h"
#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

namespace {

using UndoTestWorld::World;

// Everything a path record may change, compared exactly (primitives by
// direction too, which PRIM's own comparison ignores).
struct PathState {
    QList<VERT> verts;
    QList<std::array<int, 3>> prims;
    int startV;
    int direction;
    Matrix2 xform;
    QList<Point2> tabs;

    explicit PathState(const PathShape &path)
        : verts(path.verts)
        , startV(path.StartV)
        , direction(path.Direction)
        , xform(path.XForm)
        , tabs(path.tabs)
    {
        for (const PRIM &prim : path.prims)
            prims.append({ int(prim.T), prim.p0, prim.p1 });
    }
    bool operator==(const PathState &o) const
    {
        return verts == o.verts && prims == o.prims && startV == o.startV
            && direction == o.direction && xform == o.xform && tabs == o.tabs;
    }
};

std::ostream &operator<<(std::ostream &out, const PathState &s)
{
    out << "start " << s.startV << " dir " << s.direction << " verts";
    for (const VERT &v : s.verts)
        out << " (" << v.vx << "," << v.vy << (v.sm ? " s" : "") << ")";
    out << " prims";
    for (const auto &p : s.prims)
        out << " " << (p[0] ? 'B' : 'L') << p[1] << "-" << p[2];
    return out;
}

// Point lists of a few shapes a node editor meets: loops, chains, and
// compound paths of several loops or chains, lines and Béziers mixed.
class RandomPaths {
public:
    explicit RandomPaths(unsigned seed)
        : m_random(seed)
    {
    }

    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    float Real(float low, float high)
    {
        return std::uniform_real_distribution<float>(low, high)(m_random);
    }
    Point2 Point() { return Point2(Real(-50, 50), Real(-50, 50)); }

    std::unique_ptr<PathShape> Make()
    {
        auto path = std::make_unique<PathShape>();
        const int pieces = Int(0, 3) == 0 ? 2 : 1;
        for (int piece = 0; piece < pieces; ++piece) {
            const bool loop = Int(0, 1) == 1;
            const int count = Int(2, 7);
            const int first = int(path->verts.size());
            for (int i = 0; i < count; ++i)
                path->verts.append(VERT(Point(), Point(), Point(), uint8_t(Int(0, 1))));
            const int prims = loop ? count : count - 1;
            for (int i = 0; i < prims; ++i) {
                const int next = loop ? (i + 1) % count : i + 1;
                path->prims.append(
                    PRIM(Int(0, 1) ? PRIM_BEZIER : PRIM_LINE, first + i, first + next));
            }
        }
        path->StartV = Int(-1, int(path->verts.size()) - 1);
        path->Direction = Int(-1, 1);
        if (Int(0, 1)) {
            Matrix2 m;
            m.m11 = Real(0.5f, 2);
            m.m12 = Real(-0.5f, 0.5f);
            m.dx = Real(-10, 10);
            path->SetXForm(m);
        }
        for (int i = Int(0, 2); i > 0; --i)
            path->tabs.append(Point());
        return path;
    }

    // Pinches an open chain's end onto its start (or onto nearly it).
    void NearlyClose(PathShape *path)
    {
        const float gaps[] = { 0.0f, 0.0005f, 0.3f, 0.7f };
        const Point2 start = path->verts[path->prims.first().p0].Pos();
        path->verts[path->prims.last().p1].SetPos(start + Point2(gaps[Int(0, 3)], 0));
    }

private:
    std::mt19937 m_random;
};

class UndoPathRecordsTest : public World {
protected:
    // Builds the record on the path, then checks undo, redo and undo again.
    void RoundTrip(PathShape *path, const std::function<UndoNode *()> &make, const char *what)
    {
        SCOPED_TRACE(what);
        const PathState before(*path);
        std::unique_ptr<UndoNode> record(make());
        const PathState after(*path);
        record->Undo();
        EXPECT_EQ(PathState(*path), before) << "after " << after;
        record->Redo();
        EXPECT_EQ(PathState(*path), after);
        record->Undo();
        EXPECT_EQ(PathState(*path), before);
        ++m_roundTrips;
    }

    int m_roundTrips = 0;
};

TEST_F(UndoPathRecordsTest, EveryRecordUndoesToTheIdenticalPathOnRandomPaths)
{
    RandomPaths random(20261217);
    constexpr int Paths = 300;
    for (int run = 0; run < Paths; ++run) {
        SCOPED_TRACE(run);
        std::unique_ptr<PathShape> path = random.Make();
        PathShape *p = path.get();
        const int verts = int(p->verts.size());
        const int prims = int(p->prims.size());

        RoundTrip(
            p, [&] { return new UndoReversePath(p); }, "reverse");
        RoundTrip(
            p, [&] { return new UndoBakeTransform(p); }, "bake");
        RoundTrip(
            p,
            [&] {
                VERT v(random.Point(), random.Point(), random.Point());
                return new UndoAddLinePoint(p, v, random.Int(0, 1) ? PRIM_BEZIER : PRIM_LINE);
            },
            "add point");
        RoundTrip(
            p,
            [&] { return new UndoSplitPrimitive(p, random.Int(0, prims - 1), random.Real(0, 1)); },
            "split");
        RoundTrip(
            p, [&] { return new UndoDeletePrim(p, random.Int(0, prims - 1), p->StartV); },
            "delete primitive");
        RoundTrip(
            p, [&] { return new UndoDeleteVertex(p, random.Int(0, verts - 1), p->StartV); },
            "delete vertex");
        RoundTrip(
            p,
            [&] {
                QList<VERT_EDIT> edits;
                for (int i = random.Int(1, 3); i > 0; --i)
                    edits.append({ VERT(random.Point()), random.Int(0, verts - 1), p });
                return new UndoEditVerts(edits);
            },
            "edit vertices");
        RoundTrip(
            p,
            [&] {
                QList<PRIM_EDIT> edits;
                for (int i = random.Int(1, 3); i > 0; --i) {
                    const PRIM prim(random.Int(0, 1) ? PRIM_BEZIER : PRIM_LINE,
                                    random.Int(0, verts - 1), random.Int(0, verts - 1));
                    edits.append({ prim, random.Int(0, prims - 1), p });
                }
                return new UndoEditPrims(edits);
            },
            "edit primitives");
        if (p->IsClosed())
            RoundTrip(
                p, [&] { return new UndoBreakPath(p, p->prims[random.Int(0, prims - 1)].p0); },
                "break");
        if (!p->IsClosed() && !p->IsCompound())
            random.NearlyClose(p);
        RoundTrip(
            p, [&] { return new UndoClosePath(p, random.Real(0, 1)); }, "close");
    }
    EXPECT_GE(m_roundTrips, Paths * 9);
}

PathShape *chain(std::initializer_list<Point2> points, bool loop)
{
    auto *path = new PathShape;
    for (const Point2 &p : points)
        path->verts.append(VERT(p));
    const int n = int(path->verts.size());
    for (int i = 0; i < (loop ? n : n - 1); ++i)
        path->prims.append(PRIM(PRIM_LINE, i, (i + 1) % n));
    return path;
}

struct CloseCase {
    const char *name;
    float gap;
    float tolerance;
    int verts; // afterwards
    int prims;
    bool changed;
};

TEST_F(UndoPathRecordsTest, ClosingMergesNearEndsJoinsGapsWithinTheToleranceAndLeavesOthers)
{
    const std::vector<CloseCase> cases = {
        { "Merge", 0.0005f, 0.5f, 3, 3, true },
        { "Line", 0.3f, 0.5f, 4, 4, true },
        { "TooFar", 0.7f, 0.5f, 4, 3, false },
    };
    int ran = 0;
    for (const CloseCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PathShape> path(
            chain({ Point2(0, 0), Point2(10, 0), Point2(10, 10), Point2(c.gap, 0) }, false));
        path->verts[3].SetIn(Point2(7, 7));
        const PathState before(*path);
        UndoClosePath record(path.get(), c.tolerance);
        EXPECT_EQ(record.Changed(), c.changed);
        EXPECT_EQ(path->verts.size(), c.verts);
        EXPECT_EQ(path->prims.size(), c.prims);
        if (c.changed) {
            EXPECT_EQ(path->prims.last().p1, 0);
            EXPECT_TRUE(path->IsClosed());
        }
        if (c.verts == 3) { // the kept start vertex took the end's incoming control point
            EXPECT_EQ(path->verts[0].In(), Point2(7, 7));
        }
        record.Undo();
        EXPECT_EQ(PathState(*path), before);
        ++ran;
    }
    EXPECT_EQ(ran, int(cases.size()));
}

TEST_F(UndoPathRecordsTest, ClosingACompoundPathClosesOrJoinsEachSubPath)
{
    // Two open chains, each ending 0.2 from its own start and far from the other's.
    std::unique_ptr<PathShape> path(
        chain({ Point2(0, 0), Point2(10, 0), Point2(10, 10), Point2(0, 0.2f) }, false));
    std::unique_ptr<PathShape> other(
        chain({ Point2(50, 0), Point2(60, 0), Point2(60, 10), Point2(50, 0.2f) }, false));
    path->Append(other.get());
    ASSERT_EQ(path->prims.size(), 6);
    const PathState before(*path);
    UndoClosePath closed(path.get(), 0.5f);
    EXPECT_EQ(path->prims.size(), 8);
    EXPECT_TRUE(path->IsClosed());
    closed.Undo();
    EXPECT_EQ(PathState(*path), before);

    // A first sub-path left open far away does not keep the second from closing.
    path->verts[3].SetPos(Point2(0, 5));
    UndoClosePath second(path.get(), 0.5f);
    EXPECT_EQ(path->prims.size(), 7);
    EXPECT_EQ(path->prims[6].p0, 7);
    EXPECT_EQ(path->prims[6].p1, 4);

    // An end near the next sub-path's start is joined to it, not closed on itself.
    std::unique_ptr<PathShape> joined(
        chain({ Point2(0, 0), Point2(10, 0), Point2(19.8f, 0) }, false));
    std::unique_ptr<PathShape> next(chain({ Point2(20, 0), Point2(30, 0) }, false));
    joined->Append(next.get());
    UndoClosePath join(joined.get(), 0.5f);
    ASSERT_EQ(joined->prims.size(), 4);
    EXPECT_EQ(joined->prims[2].p0, 2);
    EXPECT_EQ(joined->prims[2].p1, 3);
}

TEST_F(UndoPathRecordsTest, MergingTheEndKeepsTheStartVertexOnItsPoint)
{
    std::unique_ptr<PathShape> path(
        chain({ Point2(0, 0), Point2(10, 0), Point2(10, 10), Point2(0.0005f, 0) }, false));
    for (const int start : { 2, 3 }) {
        SCOPED_TRACE(start);
        path->StartV = start;
        const Point2 at = path->verts[start].Pos();
        UndoClosePath record(path.get(), 0.5f);
        ASSERT_EQ(path->verts.size(), 3);
        EXPECT_LT((path->verts[path->StartV].Pos() - at).Length(), 0.001f);
        record.Undo();
        EXPECT_EQ(path->StartV, start);
    }
}

TEST_F(UndoPathRecordsTest, BreakingALoopRotatesItOpenAtTheVertex)
{
    std::unique_ptr<PathShape> path(
        chain({ Point2(0, 0), Point2(1, 0), Point2(1, 1), Point2(0, 1) }, true));
    path->prims[2].T = PRIM_BEZIER;
    UndoBreakPath record(path.get(), 2);
    ASSERT_EQ(path->verts.size(), 5);
    EXPECT_EQ(path->verts.first().Pos(), Point2(1, 1));
    EXPECT_EQ(path->verts.last().Pos(), Point2(1, 1));
    EXPECT_EQ(path->verts[1].Pos(), Point2(0, 1));
    ASSERT_EQ(path->prims.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(path->prims[i].p0, i);
        EXPECT_EQ(path->prims[i].p1, i + 1);
    }
    EXPECT_EQ(path->prims[0].T, PRIM_BEZIER); // the old primitive 2 now comes first
    EXPECT_FALSE(path->IsClosed());
}

TEST_F(UndoPathRecordsTest, ReversingKeepsALoopsFirstVertexAndRenumbersAChain)
{
    std::unique_ptr<PathShape> loop(
        chain({ Point2(0, 0), Point2(1, 0), Point2(1, 1), Point2(0, 1) }, true));
    loop->StartV = 1;
    loop->Direction = 1;
    UndoReversePath reversed(loop.get());
    EXPECT_EQ(loop->verts[0].Pos(), Point2(0, 0));
    EXPECT_EQ(loop->verts[1].Pos(), Point2(0, 1));
    EXPECT_EQ(loop->StartV, 3);
    EXPECT_EQ(loop->verts[loop->StartV].Pos(), Point2(1, 0));
    EXPECT_EQ(loop->Direction, -1);
    EXPECT_TRUE(loop->IsClosed());
    EXPECT_EQ(loop->prims[0].p0, 0);
    EXPECT_EQ(loop->prims[0].p1, 1);

    std::unique_ptr<PathShape> open(chain({ Point2(0, 0), Point2(1, 0), Point2(2, 0) }, false));
    open->StartV = 0;
    UndoReversePath record(open.get());
    EXPECT_EQ(open->verts[0].Pos(), Point2(2, 0));
    EXPECT_EQ(open->StartV, 2);
    EXPECT_EQ(open->prims[0].p0, 0);
    EXPECT_EQ(open->prims[0].p1, 1);
}

TEST_F(UndoPathRecordsTest, SplittingPlacesTheVertexOnTheCurveAndKeepsTheStartVertex)
{
    std::unique_ptr<PathShape> line(chain({ Point2(0, 0), Point2(8, 0), Point2(8, 8) }, false));
    line->StartV = 1;
    UndoSplitPrimitive split(line.get(), 0, 0.25f);
    ASSERT_EQ(line->verts.size(), 4);
    EXPECT_EQ(line->verts[1].Pos(), Point2(2, 0));
    EXPECT_EQ(line->verts[line->StartV].Pos(), Point2(8, 0));

    // A Bézier closing primitive: the halves trace the same curve, the new
    // vertex is smooth and becomes vertex 0.
    std::unique_ptr<PathShape> loop(chain({ Point2(0, 0), Point2(10, 0), Point2(10, 10) }, true));
    loop->prims[2].T = PRIM_BEZIER;
    loop->verts[2].SetOut(Point2(5, 15));
    loop->verts[0].SetIn(Point2(-5, 5));
    const Point2 curve[4] = { Point2(10, 10), Point2(5, 15), Point2(-5, 5), Point2(0, 0) };
    UndoSplitPrimitive closing(loop.get(), 2, 0.5f);
    ASSERT_EQ(loop->verts.size(), 4);
    EXPECT_EQ(loop->verts[0].sm, 1);
    EXPECT_EQ(loop->prims[2].p1, 0);
    EXPECT_EQ(loop->prims[3].p0, 0);
    EXPECT_EQ(loop->prims[3].p1, 1);
    Point2 left[4];
    Point2 right[4];
    ASSERT_TRUE(loop->BezierPoints(2, left));
    ASSERT_TRUE(loop->BezierPoints(3, right));
    auto at = [](const Point2 *c, float t) { return GetPointOnBezier(c[0], c[1], c[2], c[3], t); };
    for (const float t : { 0.1f, 0.3f, 0.45f }) {
        EXPECT_LT((at(left, t / 0.5f) - at(curve, t)).Length(), 1e-4f);
        EXPECT_LT((at(right, t / 0.5f) - at(curve, t + 0.5f)).Length(), 1e-4f);
    }
}

struct DeleteCase {
    const char *name;
    bool loop;
    int prim;
    int vertsAfter;
    Point2 firstAfter;
    bool vertexRemoved;
};

TEST_F(UndoPathRecordsTest, DeletingAPrimitiveDropsFreeEndsAndOpensLoops)
{
    const std::vector<DeleteCase> cases = {
        { "ChainFirst", false, 0, 3, Point2(1, 0), true },
        { "ChainLast", false, 2, 3, Point2(0, 0), true },
        { "ChainMiddle", false, 1, 4, Point2(1, 1), false }, // the rest comes first
        { "LoopSecond", true, 1, 4, Point2(1, 1), false },
        { "LoopClosing", true, 3, 4, Point2(0, 0), false },
    };
    int ran = 0;
    for (const DeleteCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PathShape> path(
            chain({ Point2(0, 0), Point2(1, 0), Point2(1, 1), Point2(0, 1) }, c.loop));
        path->StartV = 2;
        events->clear();
        UndoDeletePrim record(path.get(), c.prim, path->StartV);
        EXPECT_EQ(path->verts.size(), c.vertsAfter);
        EXPECT_EQ(path->verts[path->prims.first().p0].Pos(), c.firstAfter);
        EXPECT_EQ(path->StartV, -1);
        EXPECT_EQ(events->count(LE_TOOL_SELECTION_UPDATE), c.vertexRemoved ? 1 : 0);
        if (c.loop) {
            EXPECT_FALSE(path->IsClosed());
            EXPECT_FALSE(path->IsCompound());
        }
        record.Undo();
        EXPECT_EQ(path->StartV, 2);
        ++ran;
    }
    EXPECT_EQ(ran, int(cases.size()));
}

struct MergeCase {
    const char *name;
    qint64 gapMs;
    int secondVertex;
    int steps;
};

TEST_F(UndoPathRecordsTest, VertexEditsOfTheSameVerticesMergeWithinTheWindow)
{
    OstraneTest::ManualClock clock;
    const std::vector<MergeCase> cases = {
        { "Within200", 200, 0, 1 },
        { "After400", 400, 0, 2 },
        { "OtherVertex", 50, 1, 2 },
    };
    int ran = 0;
    for (const MergeCase &c : cases) {
        SCOPED_TRACE(c.name);
        undo().Purge();
        PathShape *path = addRect(0, 0, 10, 10);
        const PathState before(*path);
        undo().AddUndo(new UndoEditVerts({ { VERT(1, 1), 0, path } }));
        clock.Advance(c.gapMs);
        undo().AddUndo(new UndoEditVerts({ { VERT(2, 2), c.secondVertex, path } }));
        EXPECT_EQ(undo().UndoList().count, c.steps);
        while (undo().CanUndo())
            undo().Undo();
        EXPECT_EQ(PathState(*path), before);
        ++ran;
    }
    EXPECT_EQ(ran, int(cases.size()));

    // A stamp older than the record before it is no continuation of it.
    undo().Purge();
    PathShape *path = addRect(0, 0, 10, 10);
    clock.Advance(5000);
    undo().AddUndo(new UndoEditVerts({ { VERT(1, 1), 0, path } }));
    OstraneTest::ManualClock earlier(0);
    undo().AddUndo(new UndoEditVerts({ { VERT(2, 2), 0, path } }));
    EXPECT_EQ(undo().UndoList().count, 2);
}

TEST_F(UndoPathRecordsTest, BakingMovesTabsAndUndoBringsThemBack)
{
    std::unique_ptr<PathShape> plain(chain({ Point2(0, 0), Point2(1, 0) }, false));
    events->clear();
    UndoBakeTransform inert(plain.get());
    EXPECT_FALSE(inert.Baked());
    inert.Undo();
    inert.Redo();
    EXPECT_TRUE(events->codes().empty());

    std::unique_ptr<PathShape> moved(chain({ Point2(0, 0), Point2(4, 0) }, false));
    moved->SetXForm(Matrix2(Point2(10, 0)));
    moved->tabs = { Point2(2, 0) };
    UndoBakeTransform bake(moved.get());
    EXPECT_TRUE(moved->XForm.IsIdentity());
    EXPECT_EQ(moved->tabs.first(), Point2(12, 0));
    bake.Undo();
    EXPECT_EQ(moved->tabs.first(), Point2(2, 0));
    EXPECT_EQ(moved->verts[1].Pos(), Point2(4, 0));
}

} // namespace
