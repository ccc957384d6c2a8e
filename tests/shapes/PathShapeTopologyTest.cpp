#include "PathShapeTestUtil.h"

#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "core/Layer.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

using PathTestUtil::Circle;
using PathTestUtil::Polyline;
using PathTestUtil::Square;

namespace {

// Records the dirty calls a path receives and the flags at the time of each.
class TopologyRecordingPath : public PathShape {
public:
    void SetTabsDirty() override
    {
        calls << QStringLiteral("tabs");
        flagsAtCall.append(flags);
        PathShape::SetTabsDirty();
    }
    void SetChildrenDirty() override
    {
        calls << QStringLiteral("children");
        PathShape::SetChildrenDirty();
    }
    void MarkShapeDirty() override
    {
        calls << QStringLiteral("mark");
        PathShape::MarkShapeDirty();
    }
    QStringList calls;
    QList<uint32_t> flagsAtCall;
};

// Open square outline stored as three lines, rotated so the head sits in
// the middle of the list: (B→C), (C→D), (A→B) with A at index 3.
std::unique_ptr<PathShape> topologyRotatedChain()
{
    auto path = std::make_unique<PathShape>();
    path->verts = QList<VERT> { VERT(10, 0), VERT(10, 10), VERT(0, 10), VERT(0, 0) };
    path->prims
        = QList<PRIM> { PRIM(PRIM_LINE, 0, 1), PRIM(PRIM_LINE, 1, 2), PRIM(PRIM_LINE, 3, 0) };
    return path;
}

float topologyTotalLength(PathShape &path) { return float(path.Length()); }

} // namespace

TEST(PathShapeTopologyTest, ClosedAndSealedAnswers)
{
    struct Case {
        const char *name;
        std::unique_ptr<PathShape> path;
        bool closed;
        bool sealed;
    };
    // One Bézier from a vertex back to a separate vertex at the same place.
    auto loop = std::make_unique<PathShape>();
    loop->verts = QList<VERT> { VERT(0, 0), VERT(0, 0) };
    loop->prims = QList<PRIM> { PRIM(PRIM_BEZIER, 0, 1) };
    auto line = std::make_unique<PathShape>();
    line->verts = QList<VERT> { VERT(0, 0), VERT(0, 0) };
    line->prims = QList<PRIM> { PRIM(PRIM_LINE, 0, 1) };
    // A square whose fifth vertex repeats the first by value.
    auto fiveVertex = Polyline(
        { Point2(0, 0), Point2(10, 0), Point2(10, 10), Point2(0, 10), Point2(0, 0) }, false);
    auto twoClosed = Square(0, 0, 10);
    {
        auto other = Square(20, 0, 10);
        for (const VERT &v : std::as_const(other->verts))
            twoClosed->verts.append(v);
        for (PRIM p : std::as_const(other->prims)) {
            p.p0 += 4;
            p.p1 += 4;
            twoClosed->prims.append(p);
        }
    }

    std::vector<Case> cases;
    cases.push_back({ "Bezier loop", std::move(loop), true, true });
    cases.push_back({ "single line", std::move(line), false, false });
    cases.push_back({ "five-vertex square", std::move(fiveVertex), false, true });
    cases.push_back({ "two closed squares", std::move(twoClosed), true, true });
    cases.push_back({ "empty", std::make_unique<PathShape>(), false, false });
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.path->IsClosed(), c.closed);
        EXPECT_EQ(c.path->IsSealed(), c.sealed);
        EXPECT_FALSE(c.path->HasFlag(ShapeFlag::closedDirty));
        // The cached answers hold until the content changes.
        EXPECT_EQ(c.path->IsClosed(), c.closed);
    }
}

TEST(PathShapeTopologyTest, OpenSecondSubpathLeavesTheSealedCacheAlone)
{
    auto path = Square(0, 0, 10);
    path->verts.append(VERT(20, 0));
    path->verts.append(VERT(30, 0));
    path->prims.append(PRIM(PRIM_LINE, 4, 5));
    path->ClearFlags(ShapeFlag::sealedDirty);
    path->SetFlags(ShapeFlag::sealed);
    EXPECT_FALSE(path->IsClosed());
    EXPECT_TRUE(path->HasFlag(ShapeFlag::sealed));
    EXPECT_FALSE(path->HasFlag(ShapeFlag::sealedDirty));
}

TEST(PathShapeTopologyTest, CompoundAndEndIndices)
{
    auto chain = Polyline({ Point2(0, 0), Point2(10, 0), Point2(10, 10), Point2(0, 10) }, false);
    EXPECT_FALSE(chain->IsCompound());
    int start = -1, end = -1;
    ASSERT_TRUE(chain->GetEndIndices(start, end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 2);

    auto rotated = topologyRotatedChain();
    EXPECT_TRUE(rotated->IsCompound());
    ASSERT_TRUE(rotated->GetEndIndices(start, end));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 1);
    auto reindexed = topologyRotatedChain();
    reindexed->ReindexVerts();
    EXPECT_FALSE(reindexed->IsCompound());
    auto sorted = topologyRotatedChain();
    ASSERT_TRUE(sorted->SortPrimsIntoSequence());
    EXPECT_FALSE(sorted->IsCompound());
    EXPECT_EQ(sorted->prims[0], PRIM(PRIM_LINE, 3, 0));

    auto closed = Square(0, 0, 10);
    start = end = 42;
    EXPECT_FALSE(closed->GetEndIndices(start, end));
    EXPECT_EQ(start, 42);
}

TEST(PathShapeTopologyTest, FreeVerticesAndUseCounts)
{
    auto chain = Polyline({ Point2(0, 0), Point2(10, 0), Point2(10, 10), Point2(0, 10) }, false);
    int prim = 0;
    EXPECT_TRUE(chain->IsVertDisconnected(3, prim));
    EXPECT_EQ(prim, 2);
    EXPECT_TRUE(chain->IsVertDisconnected(0, prim));
    EXPECT_EQ(prim, 0);
    EXPECT_FALSE(chain->IsVertDisconnected(1, prim));
    EXPECT_EQ(chain->CountVertIndexUsage(1), 2);
    EXPECT_EQ(chain->CountVertIndexUsage(0), 1);

    auto closed = Square(0, 0, 10);
    EXPECT_FALSE(closed->IsVertDisconnected(0, prim));
    EXPECT_EQ(PathShape().CountVertIndexUsage(0), 0);
}

TEST(PathShapeTopologyTest, BakeTransformKeepsTheDirtyOrder)
{
    TopologyRecordingPath path;
    path.verts = QList<VERT> { VERT(Point2(1, 0), Point2(2, 0), Point2(0, 1)), VERT(0, 2) };
    path.prims = QList<PRIM> { PRIM(PRIM_BEZIER, 0, 1) };
    path.tabs = { Point2(1, 1) };

    // Only translated: left alone with BAKE_UNLESS_TRANSLATION.
    path.XForm = Matrix2(Point2(5, 5));
    path.flags = 0;
    path.BakeTransform(PathShape::BAKE_UNLESS_TRANSLATION);
    EXPECT_TRUE(path.calls.isEmpty());
    EXPECT_EQ(path.verts[0].vx, 1.0f);

    path.BakeTransform(PathShape::BAKE_ALWAYS);
    EXPECT_EQ(path.calls, QStringList({ "tabs", "children", "mark" }));
    ASSERT_EQ(path.flagsAtCall.size(), 1);
    // The changed mask is set before SetTabsDirty runs.
    EXPECT_EQ(path.flagsAtCall[0] & ShapeFlag::ChangedMask, uint32_t(ShapeFlag::ChangedMask));
    EXPECT_TRUE(path.XForm.IsIdentity());
    EXPECT_EQ(path.verts[0].Pos(), Point2(6, 5));
    EXPECT_EQ(path.verts[0].Out(), Point2(7, 5));
    EXPECT_EQ(path.verts[0].In(), Point2(5, 6));
    EXPECT_EQ(path.tabs[0], Point2(6, 6));
    // Caches recompute lazily from the baked vertices.
    EXPECT_TRUE(path.HasFlag(ShapeFlag::boundsDirty));
    EXPECT_EQ(path.GetBounds()->x, 5.0f);

    // A rotation is baked by both kinds.
    Matrix2 turn;
    turn.Rotate(float(PI / 2));
    const Point2 expected = turn.Map(path.verts[0].Pos());
    path.XForm = turn;
    path.BakeTransform(PathShape::BAKE_UNLESS_TRANSLATION);
    EXPECT_EQ(path.verts[0].Pos(), expected);
    EXPECT_TRUE(path.XForm.IsIdentity());
}

TEST(PathShapeTopologyTest, JoinWithTouchingOpenPathsDropsOneVertex)
{
    auto a = Polyline({ Point2(0, 0), Point2(10, 0), Point2(10, 10) }, false);
    auto b = Polyline({ Point2(10, 10), Point2(0, 10), Point2(-5, 5) }, false);
    std::unique_ptr<PathShape> joined(a->JoinWith(b.get(), 0.01f, 0.01f));
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->prims.size(), a->prims.size() + b->prims.size());
    EXPECT_EQ(joined->verts.size(), a->verts.size() + b->verts.size() - 1);
    EXPECT_FALSE(joined->IsClosed());
    EXPECT_FALSE(joined->IsCompound());
    EXPECT_FLOAT_EQ(topologyTotalLength(*joined),
                    topologyTotalLength(*a) + topologyTotalLength(*b));
    // Inputs unchanged.
    EXPECT_EQ(a->verts.size(), 3);
    EXPECT_EQ(b->verts.size(), 3);
}

TEST(PathShapeTopologyTest, JoinWithPicksEveryPairingOfEnds)
{
    struct Case {
        const char *name;
        QList<Point2> other;
    };
    // this runs (0,0) → (10,0) → (10,10); the other path touches one of its ends.
    const Case cases[] = {
        { "end to start", { Point2(10, 10), Point2(0, 10), Point2(0, 5) } },
        { "end to end", { Point2(0, 5), Point2(0, 10), Point2(10, 10) } },
        { "start to start", { Point2(0, 0), Point2(-10, 0), Point2(-10, 5) } },
        { "start to end", { Point2(-10, 5), Point2(-10, 0), Point2(0, 0) } },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto a = Polyline({ Point2(0, 0), Point2(10, 0), Point2(10, 10) }, false);
        auto b = Polyline(c.other, false);
        std::unique_ptr<PathShape> joined(a->JoinWith(b.get(), 0.01f, 0.001f));
        ASSERT_NE(joined, nullptr);
        EXPECT_EQ(joined->prims.size(), 4);
        EXPECT_EQ(joined->verts.size(), 5);
        EXPECT_FALSE(joined->IsCompound());
        EXPECT_NEAR(joined->Length(), 35.0, 1e-4);
        ++ran;
    }
    EXPECT_EQ(ran, 4);
}

TEST(PathShapeTopologyTest, JoinWithRefusals)
{
    auto a = Polyline({ Point2(0, 0), Point2(10, 0) }, false);
    auto gap = Polyline({ Point2(10.5f, 0), Point2(20, 0) }, false);
    EXPECT_EQ(a->JoinWith(gap.get(), 0.4f, 0.01f), nullptr);
    EXPECT_EQ(a->JoinWith(nullptr, 1.0f, 0.01f), nullptr);
    EXPECT_EQ(a->JoinWith(a.get(), 1.0f, 0.01f), nullptr);
    auto closed = Square(10, 0, 5);
    EXPECT_EQ(a->JoinWith(closed.get(), 1.0f, 0.01f), nullptr);
    std::unique_ptr<PathShape> joined(a->JoinWith(gap.get(), 0.6f, 0.01f));
    ASSERT_NE(joined, nullptr);
    // The other path continues from this path's end vertex.
    EXPECT_EQ(joined->verts.size(), 3);
    EXPECT_EQ(joined->verts[1].Pos(), Point2(10, 0));
}

TEST(PathShapeTopologyTest, JoinWithFarEndsMeetingGivesAClosedPath)
{
    auto a = Polyline({ Point2(0, 0), Point2(10, 0), Point2(10, 10) }, false);
    auto b = Polyline({ Point2(10, 10), Point2(0, 10), Point2(0, 0.005f) }, false);
    std::unique_ptr<PathShape> joined(a->JoinWith(b.get(), 0.001f, 0.01f));
    ASSERT_NE(joined, nullptr);
    EXPECT_TRUE(joined->IsClosed());
    EXPECT_EQ(joined->verts.size(), 4);
    EXPECT_NEAR(std::fabs(joined->ComputeArea()), 100.0f, 0.1f);
}

TEST(PathShapeTopologyTest, JoinWorksInWorldCoordinatesAndCarriesTabs)
{
    // this sits in a translated, rotated group; other at page level.
    GroupShape group;
    Matrix2 groupForm;
    groupForm.Rotate(float(-PI / 2)); // (10, 0) turns to (0, 10)
    groupForm.Translate(Point2(100, 0));
    group.SetXForm(groupForm);
    PathShape *a = Polyline({ Point2(0, 0), Point2(10, 0) }, false).release();
    a->SetTabs({ Point2(5, 0) }, true);
    group.AddShape(a, true);
    // a's world points: (100, 0) and (100, 10).
    auto b = Polyline({ Point2(100, 10), Point2(90, 10) }, false);
    b->SetTabs({ Point2(95, 10), Point2(500, 500) }, true);

    std::unique_ptr<PathShape> joined(a->JoinWith(b.get(), 0.01f, 0.01f));
    ASSERT_NE(joined, nullptr);
    EXPECT_TRUE(joined->XForm.IsIdentity());
    EXPECT_EQ(joined->parent, nullptr);
    const Rect2 bounds = *joined->GetBounds();
    EXPECT_NEAR(bounds.x, 90.0f, 1e-4f);
    EXPECT_NEAR(bounds.y, 0.0f, 1e-4f);
    EXPECT_NEAR(bounds.w, 10.0f, 1e-4f);
    EXPECT_NEAR(bounds.h, 10.0f, 1e-4f);
    EXPECT_NEAR(joined->Length(), 20.0, 1e-4);
    // Both paths' tabs that lie on the result survive, mapped to world.
    const QList<Point2> tabs = joined->Tabs(true, false);
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_NEAR(tabs[0].x, 100.0f, 1e-4f);
    EXPECT_NEAR(tabs[0].y, 5.0f, 1e-4f);
    EXPECT_NEAR(tabs[1].x, 95.0f, 1e-4f);
}

TEST(PathShapeTopologyTest, JoinAtTheHeadOfARotatedChain)
{
    // The rotated chain's free start is A = (0, 0) at primitive 2; the other
    // path ends there.
    auto rotated = topologyRotatedChain();
    auto other = Polyline({ Point2(-10, -10), Point2(0, 0) }, false);
    std::unique_ptr<PathShape> joined(rotated->JoinWith(other.get(), 0.01f, 0.001f));
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(joined->prims.size(), 4);
    EXPECT_EQ(joined->verts.size(), 5);
    EXPECT_FALSE(joined->IsCompound());
    EXPECT_NEAR(joined->Length(), 30.0 + std::sqrt(200.0), 1e-4);
    int start = -1, end = -1;
    ASSERT_TRUE(joined->GetEndIndices(start, end));
    const Point2 ends[2] = { joined->verts[joined->prims[start].p0].Pos(),
                             joined->verts[joined->prims[end].p1].Pos() };
    EXPECT_TRUE((ends[0] == Point2(0, 10) && ends[1] == Point2(-10, -10))
                || (ends[0] == Point2(-10, -10) && ends[1] == Point2(0, 10)));
}

TEST(PathShapeTopologyTest, ShiftAndReverse)
{
    auto path = Square(0, 0, 10);
    const QList<PRIM> original = path->prims;
    QList<int> perPrim { 0, 1, 2, 3 };
    path->Shift(0, &perPrim);
    path->Shift(4, &perPrim);
    EXPECT_EQ(QList<PRIM>(path->prims), original);
    path->Shift(1, &perPrim);
    EXPECT_EQ(perPrim, QList<int>({ 1, 2, 3, 0 }));
    EXPECT_EQ(path->prims[0].p0, 1);
    EXPECT_EQ(path->prims[3].p0, 0);

    auto curve = Circle(Point2(3, 4), 5);
    curve->StartV = 2;
    curve->Direction = 1;
    const QList<VERT> verts = curve->verts;
    const QList<PRIM> prims = curve->prims;
    const float area = curve->ComputeArea();
    curve->Reverse();
    EXPECT_NEAR(curve->ComputeArea(), -area, 1e-3f);
    EXPECT_EQ(curve->StartV, 2);
    curve->Reverse();
    EXPECT_EQ(QList<VERT>(curve->verts), verts);
    for (int i = 0; i < prims.size(); ++i) {
        EXPECT_EQ(curve->prims[i].p0, prims[i].p0);
        EXPECT_EQ(curve->prims[i].p1, prims[i].p1);
    }
}

TEST(PathShapeTopologyTest, ReindexDropsUnusedMergesEqualAndFollowsStartV)
{
    PathShape path;
    // Vertex 0 is unused; vertex 4 repeats vertex 1 by value.
    path.verts = QList<VERT> { VERT(99, 99), VERT(0, 0), VERT(10, 0), VERT(10, 10), VERT(0, 0) };
    path.prims
        = QList<PRIM> { PRIM(PRIM_LINE, 1, 2), PRIM(PRIM_LINE, 2, 3), PRIM(PRIM_LINE, 3, 4) };
    path.StartV = 3;
    QList<int> perPrim { 10, 11, 12 };
    path.ReindexVerts(&perPrim);
    ASSERT_EQ(path.verts.size(), 3);
    EXPECT_EQ(path.verts[0].Pos(), Point2(0, 0));
    EXPECT_EQ(path.prims[2].p1, 0);
    EXPECT_EQ(path.StartV, 2);
    EXPECT_TRUE(path.IsClosed());
    EXPECT_EQ(perPrim, QList<int>({ 10, 11, 12 }));

    // A rotated chain starts at its head afterwards; perPrim follows.
    auto rotated = topologyRotatedChain();
    rotated->StartV = 99; // names no vertex: kept
    QList<int> order { 0, 1, 2 };
    rotated->ReindexVerts(&order);
    EXPECT_EQ(order, QList<int>({ 2, 0, 1 }));
    EXPECT_EQ(rotated->verts[0].Pos(), Point2(0, 0));
    EXPECT_EQ(rotated->StartV, 99);
}

TEST(PathShapeTopologyTest, SortPrimsIntoSequence)
{
    // A shuffled square and an open chain, interleaved.
    PathShape path;
    path.verts = QList<VERT> { VERT(0, 0), VERT(1, 0), VERT(1, 1), VERT(0, 1),
                               VERT(5, 5), VERT(6, 5), VERT(7, 5) };
    path.prims
        = QList<PRIM> { PRIM(PRIM_LINE, 2, 3), PRIM(PRIM_LINE, 5, 6), PRIM(PRIM_LINE, 0, 1),
                        PRIM(PRIM_LINE, 3, 0), PRIM(PRIM_LINE, 4, 5), PRIM(PRIM_LINE, 1, 2) };
    ASSERT_TRUE(path.SortPrimsIntoSequence());
    const QList<PRIM> expected { PRIM(PRIM_LINE, 2, 3), PRIM(PRIM_LINE, 3, 0),
                                 PRIM(PRIM_LINE, 0, 1), PRIM(PRIM_LINE, 1, 2),
                                 PRIM(PRIM_LINE, 4, 5), PRIM(PRIM_LINE, 5, 6) };
    ASSERT_EQ(path.prims.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(path.prims[i].p0, expected[i].p0) << i;
        EXPECT_EQ(path.prims[i].p1, expected[i].p1) << i;
    }

    // A T junction: two primitives start at vertex 1.
    PathShape tee;
    tee.verts = QList<VERT> { VERT(0, 0), VERT(1, 0), VERT(2, 0), VERT(1, 1) };
    tee.prims = QList<PRIM> { PRIM(PRIM_LINE, 1, 2), PRIM(PRIM_LINE, 0, 1), PRIM(PRIM_LINE, 1, 3) };
    const QList<PRIM> before = tee.prims;
    EXPECT_FALSE(tee.SortPrimsIntoSequence());
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ(tee.prims[i].p0, before[i].p0);
    // Two primitives ending at one vertex branch as well.
    PathShape merge;
    merge.verts = tee.verts;
    merge.prims = QList<PRIM> { PRIM(PRIM_LINE, 0, 1), PRIM(PRIM_LINE, 2, 1) };
    EXPECT_FALSE(merge.SortPrimsIntoSequence());
}

TEST(PathShapeTopologyTest, CompoundToPathsSplitsAndDistributesTabs)
{
    auto path = Square(0, 0, 10);
    {
        auto other = Square(20, 0, 10);
        for (const VERT &v : std::as_const(other->verts))
            path->verts.append(v);
        for (PRIM p : std::as_const(other->prims)) {
            p.p0 += 4;
            p.p1 += 4;
            path->prims.append(p);
        }
    }
    path->XForm = Matrix2(Point2(0, 100));
    path->CutOrder = 3;
    path->SetTabs({ Point2(5, 0), Point2(30, 5), Point2(15, 5) }, true);

    QList<PathShape *> out;
    std::unique_ptr<PathShape> existing(new PathShape);
    out.append(existing.get());
    path->CompoundToPaths(out);
    ASSERT_EQ(out.size(), 3);
    std::unique_ptr<PathShape> first(out[1]);
    std::unique_ptr<PathShape> second(out[2]);
    for (PathShape *split : { first.get(), second.get() }) {
        EXPECT_EQ(split->verts.size(), 4);
        EXPECT_EQ(split->prims.size(), 4);
        EXPECT_TRUE(split->IsClosed());
        EXPECT_EQ(split->CutOrder, 3u);
        EXPECT_EQ(split->XForm, Matrix2(Point2(0, 100)));
        EXPECT_TRUE(split->HasFlag(ShapeFlag::customTabs));
    }
    ASSERT_EQ(first->tabs.size(), 1);
    EXPECT_TRUE(first->tabs[0].EpsilonCompare(Point2(5, 0)));
    ASSERT_EQ(second->tabs.size(), 1);
    EXPECT_TRUE(second->tabs[0].EpsilonCompare(Point2(30, 5)));
    EXPECT_EQ(existing->verts.size(), 0);
    EXPECT_EQ(path->prims.size(), 8); // unchanged

    EXPECT_EQ(path->CompoundToPaths2().size(), 2u);
    EXPECT_TRUE(Square(0, 0, 1)->CompoundToPaths2().empty());
}

TEST(PathShapeTopologyTest, CompoundToPathsDuplicatesAPrivateLayer)
{
    auto path = Square(0, 0, 10);
    path->verts.append(VERT(20, 0));
    path->verts.append(VERT(30, 0));
    path->prims.append(PRIM(PRIM_LINE, 4, 5));
    auto *own = new Layer(5);
    own->perShape = true;
    path->SetLayer(own);
    Layer shared(6);

    QList<PathShape *> out;
    path->CompoundToPaths(out);
    ASSERT_EQ(out.size(), 2);
    for (PathShape *split : std::as_const(out)) {
        ASSERT_NE(split->GetLayer(), nullptr);
        EXPECT_NE(split->GetLayer(), own);
        EXPECT_EQ(split->GetLayer()->index, 5);
        delete split; // frees its own record
    }
    path.reset(); // frees `own`

    auto plain = Square(0, 0, 10);
    plain->verts.append(VERT(20, 0));
    plain->verts.append(VERT(30, 0));
    plain->prims.append(PRIM(PRIM_LINE, 4, 5));
    plain->SetLayer(&shared);
    out.clear();
    plain->CompoundToPaths(out);
    for (PathShape *split : std::as_const(out)) {
        EXPECT_EQ(split->GetLayer(), &shared);
        delete split;
    }
}

TEST(PathShapeTopologyTest, CloseMarksInTheDirtyOrder)
{
    TopologyRecordingPath path;
    path.verts = QList<VERT> { VERT(0, 0.5f), VERT(10, 0), VERT(10, 10), VERT(0, 0) };
    path.prims
        = QList<PRIM> { PRIM(PRIM_LINE, 0, 1), PRIM(PRIM_LINE, 1, 2), PRIM(PRIM_LINE, 2, 3) };
    path.flags = 0;
    ASSERT_TRUE(path.Close(1.0f, false));
    EXPECT_EQ(path.calls, QStringList({ "tabs", "mark" }));
    ASSERT_EQ(path.flagsAtCall.size(), 1);
    const uint32_t marked = ShapeFlag::closedDirty | ShapeFlag::sealedDirty;
    EXPECT_EQ(path.flagsAtCall[0] & marked, marked);
    EXPECT_TRUE(path.IsClosed());
}

TEST(PathShapeTopologyTest, CompoundToPathsTakesAChainThroughTheWrapOnce)
{
    auto rotated = topologyRotatedChain();
    QList<PathShape *> out;
    rotated->CompoundToPaths(out);
    ASSERT_EQ(out.size(), 1);
    std::unique_ptr<PathShape> split(out[0]);
    EXPECT_EQ(split->prims.size(), 3);
    EXPECT_EQ(split->verts.size(), 4);
    EXPECT_NEAR(split->Length(), 30.0, 1e-5);
    EXPECT_EQ(split->verts[0].Pos(), Point2(0, 0));
}
