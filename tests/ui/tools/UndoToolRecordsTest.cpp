#include "ui/tools/UndoToolRecords.h"

#include "../../undo/UndoTestWorld.h"

#include "core/LaserEvent.h"
#include "shapes/PathShape.h"
#include "ui/tools/ShapeMakerTool.h"
#include "undo/UndoGroup.h"
#include "undo/UndoPathRecords.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using UndoTestWorld::World;

class UndoToolRecordsTest : public World {
protected:
    // One committed shape-maker step: the shape records (here a vertex edit
    // standing for them) in a group, then the step record.
    void commitStep(ShapeMakerTool &tool, PathShape *path, float x,
                    const ShapeMakerTool::AreaOwners &owners)
    {
        auto *group = new UndoGroup;
        group->name = QStringLiteral("Shape Maker");
        group->children.AddNode(nullptr, new UndoEditVerts({ { VERT(x, 0), 0, path } }));
        const int step = tool.CommitStep(owners);
        undo().AddUndo(new UndoShapeMakerStep(group, tool.Run(), step));
    }
};

TEST_F(UndoToolRecordsTest, ShapeMakerStepsRestoreTheirOwnRunOnly)
{
    PathShape *path = addRect(0, 0, 10, 10);
    QList<int> owners;
    {
        ShapeMakerTool tool({ -1, -1 });
        commitStep(tool, path, 1, { 0, -1 });
        commitStep(tool, path, 2, { 0, 0 });
        EXPECT_TRUE(tool.AllowsUndo(undo()));
        EXPECT_FALSE(tool.AllowsRedo(undo()));
        undo().Undo();
        EXPECT_EQ(tool.Owners(), (QList<int> { 0, -1 }));
        EXPECT_EQ(path->verts[0].Pos(), Point2(1, 0));
        undo().Undo();
        EXPECT_EQ(tool.Owners(), (QList<int> { -1, -1 })) << "the state before any commit";
        EXPECT_FALSE(tool.AllowsUndo(undo()));
        undo().Redo();
        undo().Redo();
        EXPECT_EQ(tool.Owners(), (QList<int> { 0, 0 }));
    }
    // A new run: the old steps still change the shapes, not the new tool.
    ShapeMakerTool next({ 5 });
    EXPECT_FALSE(next.AllowsUndo(undo()));
    undo().Undo();
    EXPECT_EQ(path->verts[0].Pos(), Point2(1, 0));
    EXPECT_EQ(next.Owners(), QList<int> { 5 });
    EXPECT_EQ(undo().GetRedoName(), QStringLiteral("Shape Maker"));
}

TEST_F(UndoToolRecordsTest, WarpPointMovesRebuildTheResultAndEndWithTheTool)
{
    PathShape *path = addRect(0, 0, 10, 10);
    const QList<VERT> original = path->verts;
    auto tool = std::make_unique<WarpTool>(QList<PathShape *> { path });
    const WarpTool::Corners start = tool->corners;
    WarpTool::Corners moved = start;
    moved[1][1] = Point2(20, 20);

    undo().AddUndo(new UndoChangeWarpPoints(tool.get(), start, moved));
    EXPECT_EQ(tool->corners, moved);
    EXPECT_EQ(tool->UpdateCount(), 1);
    EXPECT_EQ(path->verts[2].Pos(), Point2(20, 20));
    EXPECT_EQ(path->verts[0].Pos(), Point2(0, 0));
    undo().Undo();
    EXPECT_EQ(tool->corners, start);
    EXPECT_EQ(path->verts, original);
    undo().Redo();
    EXPECT_EQ(tool->corners, moved);
    EXPECT_EQ(tool->UpdateCount(), 3);

    // Another step buries the point record, then the tool ends: undoing the
    // buried record after its tool is gone does nothing.
    undo().AddUndo(new UndoEditVerts({ { VERT(-1, -1), 1, path } }));
    tool.reset();
    EXPECT_EQ(undo().UndoList().count, 2);
    const Point2 corner = path->verts[2].Pos();
    undo().Undo();
    undo().Undo();
    EXPECT_EQ(path->verts[2].Pos(), corner);
    undo().Redo();
}

TEST_F(UndoToolRecordsTest, EndingTheDeformToolDropsItsPointRecordsAndKeepsOneResult)
{
    PathShape *path = addRect(0, 0, 9, 9);
    const QList<VERT> original = path->verts;
    auto tool = std::make_unique<DeformTool>(QList<PathShape *> { path });
    DeformTool::Grid grid = tool->grid;
    for (int move = 1; move <= 3; ++move) {
        DeformTool::Grid next = grid;
        next[3][3] = grid[3][3] + Point2(1, 1);
        undo().AddUndo(new UndoChangeDeformPoints(tool.get(), grid, next));
        grid = next;
    }
    EXPECT_EQ(path->verts[2].Pos(), Point2(12, 12));
    EXPECT_EQ(path->verts[0].Pos(), Point2(0, 0));
    tool.reset();
    EXPECT_EQ(undo().UndoList().count, 1);
    EXPECT_EQ(undo().GetUndoName(), QStringLiteral("Deform shapes"));
    EXPECT_EQ(path->verts[2].Pos(), Point2(12, 12));
    undo().Undo();
    EXPECT_EQ(path->verts, original);

    // A tool whose every move was undone leaves nothing behind.
    undo().Purge();
    auto unused = std::make_unique<DeformTool>(QList<PathShape *> { path });
    DeformTool::Grid next = unused->grid;
    next[0][0] = Point2(-3, -3);
    undo().AddUndo(new UndoChangeDeformPoints(unused.get(), unused->grid, next));
    undo().Undo();
    unused.reset();
    EXPECT_FALSE(undo().CanUndo());
    EXPECT_FALSE(undo().CanRedo());
    EXPECT_EQ(path->verts, original);
}

} // namespace
