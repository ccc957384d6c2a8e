#include "undo/UndoToolRecords.h"

#include "UndoTestWorld.h"

#include "core/LaserEvent.h"
#include "shapes/GroupModelShape.h"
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

std::unique_ptr<ModelShape> tetrahedron(ModelShape *model)
{
    model->AddFace(Point3(0, 0, 0), Point3(10, 0, 0), Point3(0, 10, 0));
    model->AddFace(Point3(0, 0, 0), Point3(0, 10, 0), Point3(0, 0, 10));
    model->AddFace(Point3(0, 0, 0), Point3(0, 0, 10), Point3(10, 0, 0));
    return std::unique_ptr<ModelShape>(model);
}

TEST_F(UndoToolRecordsTest, A3DEditRestoresTransformSettingsAndCachedDepth)
{
    auto model = tetrahedron(new ModelShape);
    QImage rendered(4, 4, QImage::Format_Grayscale8);
    rendered.fill(7);
    model->SetDepthImage(rendered, 10);
    const Matrix3 oldXForm = model->XForm3d();
    const ModelDepthSettings oldSettings = model->DepthSettings();

    ModelDepthSettings settings = oldSettings;
    settings.DepthInvert = true;
    QImage fresh(5, 5, QImage::Format_Grayscale8);
    fresh.fill(9);
    events->clear();
    UndoChange3DTransform edit(model.get(), Matrix3(Point3(1, 2, 3)), settings, fresh,
                               ModelRawDepth());
    EXPECT_EQ(events->codes(), (std::vector<int> { LE_DOCUMENT_CHANGED, LE_SELECTION_CHANGED }));
    EXPECT_TRUE(model->DepthSettings().DepthInvert);
    EXPECT_FALSE(model->depthDirty);
    EXPECT_EQ(model->depthImage.size(), QSize(5, 5));
    edit.Undo();
    EXPECT_EQ(model->XForm3d(), oldXForm);
    EXPECT_EQ(model->DepthSettings(), oldSettings);
    EXPECT_FALSE(model->depthDirty) << "the cached image came back";
    EXPECT_EQ(model->depthImage.size(), QSize(4, 4));

    // Edited while its depth image was stale: undo leaves it stale.
    model->depthDirty = true;
    UndoChange3DTransform staleEdit(model.get(), Matrix3(Point3(5, 0, 0)), oldSettings, fresh,
                                    ModelRawDepth());
    staleEdit.Undo();
    EXPECT_TRUE(model->depthDirty);
}

TEST_F(UndoToolRecordsTest, AGroupedModelEditBringsBackMeshAndGapSettings)
{
    auto group = std::make_unique<GroupModelShape>();
    for (const float x : { 0.0f, 30.0f }) {
        auto mesh = tetrahedron(new ModelShape);
        group->AddMesh(mesh.release(), Matrix3(Point3(x, 0, 0)));
    }
    group->RebuildComposite();
    group->SetActiveMesh(-1);
    group->SetCloseGaps(false);
    UndoChange3DTransform edit(group.get(), group->XForm3d(), 1, true, group->DepthSettings(),
                               QImage(), ModelRawDepth());
    EXPECT_EQ(group->MeshMode, 1);
    EXPECT_TRUE(group->CloseGaps);
    edit.Undo();
    EXPECT_EQ(group->MeshMode, -1);
    EXPECT_FALSE(group->CloseGaps);

    // A plain model's record never touches mesh or gap settings.
    auto plain = tetrahedron(new GroupModelShape);
    static_cast<GroupModelShape *>(plain.get())->CloseGaps = false;
    UndoChange3DTransform plainEdit(plain.get(), plain->XForm3d(), plain->DepthSettings(), QImage(),
                                    ModelRawDepth());
    plainEdit.Undo();
    EXPECT_FALSE(static_cast<GroupModelShape *>(plain.get())->CloseGaps);
}

} // namespace
