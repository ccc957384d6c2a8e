#include "shapes/VertList.h"

#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A closed square of lines whose vertices carry distinct handles and flags,
// with a Bézier on its second side.
std::unique_ptr<PathShape> vertListSquare()
{
    auto path = std::make_unique<PathShape>();
    path->verts = QSVector<VERT> {
        VERT(Point2(0, 0), Point2(1, 1), Point2(2, 2), 0),
        VERT(Point2(10, 0), Point2(11, 3), Point2(12, 4), 1),
        VERT(Point2(10, 10), Point2(13, 5), Point2(14, 6), 1),
        VERT(Point2(0, 10), Point2(15, 7), Point2(16, 8), 0),
    };
    path->prims = QSVector<PRIM> { PRIM(PRIM_LINE, 0, 1), PRIM(PRIM_BEZIER, 1, 2),
                                   PRIM(PRIM_LINE, 2, 3), PRIM(PRIM_LINE, 3, 0) };
    return path;
}

} // namespace

TEST(VertListTest, RoundTripKeepsHandlesFlagsAndKinds)
{
    std::unique_ptr<PathShape> square = vertListSquare();
    VertList list;
    ASSERT_TRUE(list.BuildFrom(square.get()));
    EXPECT_EQ(list.count, 4);
    EXPECT_TRUE(list.closed);
    EXPECT_EQ(list.First()->v, square->verts[0]);
    EXPECT_EQ(VertList::Next(list.First())->type, PRIM_BEZIER);

    PathShape copy;
    list.AssignTo(&copy);
    EXPECT_EQ(copy.verts, square->verts);
    ASSERT_EQ(copy.prims.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(copy.prims[i].T, square->prims[i].T) << i;
        EXPECT_EQ(copy.prims[i].p0, i);
        EXPECT_EQ(copy.prims[i].p1, (i + 1) % 4);
    }

    // An open chain gets its end vertex as one more node.
    PathShape open;
    open.verts = QSVector<VERT> { VERT(0, 0), VERT(1, 0), VERT(2, 0), VERT(3, 0) };
    open.prims
        = QSVector<PRIM> { PRIM(PRIM_LINE, 0, 1), PRIM(PRIM_BEZIER, 1, 2), PRIM(PRIM_LINE, 2, 3) };
    VertList chain;
    ASSERT_TRUE(chain.BuildFrom(&open));
    EXPECT_EQ(chain.count, 4);
    EXPECT_FALSE(chain.closed);
    QSVector<PRIM> prims;
    QSVector<VERT> verts;
    chain.AssignTo(prims, verts);
    EXPECT_EQ(verts, open.verts);
    ASSERT_EQ(prims.size(), 3);
    EXPECT_EQ(prims[1].T, PRIM_BEZIER);
    EXPECT_EQ(prims[2].p1, 3);
}

TEST(VertListTest, BrokenChainsAreRefused)
{
    PathShape broken;
    broken.verts = QSVector<VERT> { VERT(0, 0), VERT(1, 0), VERT(5, 5), VERT(6, 5) };
    broken.prims = QSVector<PRIM> { PRIM(PRIM_LINE, 0, 1), PRIM(PRIM_LINE, 2, 3) };
    VertList list;
    list.Append(VERT(9, 9), PRIM_LINE);
    EXPECT_FALSE(list.BuildFrom(&broken));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.First()->v, VERT(9, 9));

    // A vertex index outside the list is no chain either.
    broken.prims = QSVector<PRIM> { PRIM(PRIM_LINE, 0, 7) };
    EXPECT_FALSE(list.BuildFrom(&broken));
    EXPECT_EQ(list.count, 1);

    PathShape empty;
    VertList none;
    EXPECT_TRUE(none.BuildFrom(&empty));
    EXPECT_EQ(none.count, 0);
    none.closed = true;
    QSVector<PRIM> prims { PRIM(PRIM_LINE, 0, 0) };
    QSVector<VERT> verts { VERT(1, 1) };
    none.AssignTo(prims, verts);
    EXPECT_TRUE(prims.isEmpty());
    EXPECT_TRUE(verts.isEmpty());
}

TEST(VertListTest, EditsInTheMiddleRenumberTheChain)
{
    VertList list;
    for (int i = 0; i < 5; ++i)
        list.Append(VERT(float(i), 0.0f), PRIM_LINE);
    list.Delete(7, 1);
    EXPECT_EQ(list.count, 5);
    list.Delete(1, 0);
    EXPECT_EQ(list.count, 5);
    list.Delete(2, 100);
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(list.Last()->v.vx, 1.0f);

    list.Prepend(VERT(-1, 0), PRIM_LINE);
    EXPECT_EQ(list.First()->v.vx, -1.0f);
    VertNode *atHead = list.InsertAfter(nullptr, VERT(-2, 0), PRIM_LINE);
    EXPECT_EQ(list.First(), atHead);

    // A Bézier corner inserted after node 1 of a closed square.
    std::unique_ptr<PathShape> square = vertListSquare();
    VertList closed;
    ASSERT_TRUE(closed.BuildFrom(square.get()));
    VertNode *second = VertList::Next(closed.First());
    const VERT corner(Point2(10, 5), Point2(20, 20), Point2(21, 21), 1);
    VertNode *inserted = closed.InsertAfter(second, corner, PRIM_BEZIER);
    EXPECT_EQ(VertList::Next(second), inserted);
    closed.AssignTo(square.get());
    ASSERT_EQ(square->verts.size(), 5);
    ASSERT_EQ(square->prims.size(), 5);
    EXPECT_EQ(square->verts[2], corner);
    EXPECT_EQ(square->verts[3].Pos(), Point2(10, 10));
    EXPECT_EQ(square->prims[2], PRIM(PRIM_BEZIER, 2, 3));
    EXPECT_EQ(square->prims[3].p0, 3);
    // The closing primitive still returns to vertex 0 with the last node's kind.
    EXPECT_EQ(square->prims[4].p0, 4);
    EXPECT_EQ(square->prims[4].p1, 0);
    EXPECT_EQ(square->prims[4].T, PRIM_LINE);
}
