#include "undo/UndoSelectionRecords.h"

#include "UndoTestWorld.h"

#include <gtest/gtest.h>

namespace {

using UndoTestWorld::World;

struct OrderCase {
    const char *name;
    QList<int> moved; // indices of the page's five shapes, in any order
    bool forward;
    bool toEnd;
    QList<int> expected; // the page after the move
};

const std::vector<OrderCase> kOrderCases = {
    { "ForwardOne", { 1 }, true, false, { 0, 2, 1, 3, 4 } },
    { "ForwardAdjacentPairMoves", { 1, 2 }, true, false, { 0, 3, 1, 2, 4 } },
    { "ForwardPairGivenTopFirst", { 2, 1 }, true, false, { 0, 3, 1, 2, 4 } },
    { "ForwardBlockedByTopShape", { 3, 4 }, true, false, { 0, 1, 2, 3, 4 } },
    { "ForwardTopDoesNothing", { 4 }, true, false, { 0, 1, 2, 3, 4 } },
    { "BackOne", { 2 }, false, false, { 0, 2, 1, 3, 4 } },
    { "BackAdjacentPair", { 2, 3 }, false, false, { 0, 2, 3, 1, 4 } },
    { "BackFromSecondToStart", { 1 }, false, false, { 1, 0, 2, 3, 4 } },
    { "BackBottomDoesNothing", { 0 }, false, false, { 0, 1, 2, 3, 4 } },
    { "ToFrontKeepsOrder", { 3, 0, 1 }, true, true, { 2, 4, 0, 1, 3 } },
    { "ToFrontWithTopAmongThem", { 4, 1 }, true, true, { 0, 2, 3, 1, 4 } },
    { "ToBackKeepsOrder", { 4, 1, 3 }, false, true, { 1, 3, 4, 0, 2 } },
};

class UndoChangeDrawOrderTest : public World, public testing::WithParamInterface<OrderCase> { };

TEST_P(UndoChangeDrawOrderTest, MovesAndUndoesExactly)
{
    const OrderCase &c = GetParam();
    QList<Shape *> shapes;
    for (int i = 0; i < 5; ++i)
        shapes << addRect(float(i), 0, 1, 1);
    QList<Shape *> moved;
    for (int i : c.moved)
        moved << shapes.at(i);
    QList<Shape *> expected;
    for (int i : c.expected)
        expected << shapes.at(i);

    auto *record = new UndoChangeDrawOrder(moved, c.forward, c.toEnd);
    EXPECT_EQ(record->GetName(), c.forward ? "Move selection forward" : "Move selection back");
    undo().AddUndo(record);
    EXPECT_EQ(pageShapes(), expected);
    undo().Undo();
    EXPECT_EQ(pageShapes(), shapes);
    undo().Redo();
    EXPECT_EQ(pageShapes(), expected);
}

INSTANTIATE_TEST_SUITE_P(All, UndoChangeDrawOrderTest, testing::ValuesIn(kOrderCases),
                         [](const auto &info) { return std::string(info.param.name); });

using UndoSelectionRecordsTest = World;

TEST_F(UndoSelectionRecordsTest, SelectionChangeNamesAndRestores)
{
    Shape *a = addRect(0, 0, 1, 1);
    Shape *b = addRect(2, 0, 1, 1);
    selection->Replace({ a });
    struct Case {
        QList<Shape *> shapes;
        const char *name;
    };
    const std::vector<Case> cases
        = { { {}, "Clear selection" }, { { b }, "Select object" }, { { a, b }, "Select objects" } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        events->clear();
        auto *record = new UndoChangeSelection(c.shapes);
        EXPECT_EQ(record->GetName(), c.name);
        // As std::vector: Qt 6.4 compares two empty lists through a null pointer.
        EXPECT_EQ(std::vector<Shape *>(selection->Shapes().begin(), selection->Shapes().end()),
                  std::vector<Shape *>(c.shapes.begin(), c.shapes.end()));
        EXPECT_EQ(events->codes(), std::vector<int> { LE_SELECTION_CHANGED });
        undo().AddUndo(record);
        undo().Undo();
        EXPECT_EQ(selection->Shapes(), QList<Shape *> { a });
        EXPECT_TRUE(a->HasFlag(ShapeFlag::selected));
        EXPECT_FALSE(b->HasFlag(ShapeFlag::selected));
    }
}

TEST_F(UndoSelectionRecordsTest, LocksLeaveAlreadyLockedShapesAlone)
{
    Shape *a = addRect(0, 0, 1, 1);
    Shape *b = addRect(2, 0, 1, 1);
    b->SetFlags(ShapeFlag::locked);
    undo().AddUndo(new UndoChangeShapeLocks({ a, b }, true));
    EXPECT_EQ(undo().GetUndoName(), "Lock Shapes");
    EXPECT_TRUE(a->HasFlag(ShapeFlag::locked));
    undo().Undo();
    EXPECT_FALSE(a->HasFlag(ShapeFlag::locked));
    EXPECT_TRUE(b->HasFlag(ShapeFlag::locked)) << "it was locked before";

    undo().AddUndo(new UndoChangeShapeLocks(b, false));
    EXPECT_EQ(undo().GetUndoName(), "Unlock Shapes");
    EXPECT_FALSE(b->HasFlag(ShapeFlag::locked));
    undo().Undo();
    EXPECT_TRUE(b->HasFlag(ShapeFlag::locked));
}

} // namespace
