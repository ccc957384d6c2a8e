#include "undo/UndoModelRecords.h"

#include "UndoTestWorld.h"

#include "core/LaserEvent.h"
#include "shapes/GroupModelShape.h"
#include "shapes/ModelShape.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using UndoModelRecordsTest = UndoTestWorld::World;

TEST_F(UndoModelRecordsTest, RotateAndScaleRestoreTheSavedTransform)
{
    auto *model = new ModelShape;
    project->AddShape(model, true);
    const Matrix3 start = model->XForm3d();
    undo().AddUndo(new UndoScaleModel(model, Point3(2, 2, 2)));
    const Matrix3 scaled = model->XForm3d();
    undo().AddUndo(new UndoRotateModel(model, Point3(0, 0, 90)));
    EXPECT_FALSE(model->XForm3d() == scaled);
    EXPECT_EQ(undo().GetUndoName(), "Rotate Model");
    undo().Undo();
    EXPECT_TRUE(model->XForm3d() == scaled);
    undo().Undo();
    EXPECT_TRUE(model->XForm3d() == start);
    undo().Redo();
    EXPECT_TRUE(model->XForm3d() == scaled);
}

std::unique_ptr<ModelShape> tetrahedron(ModelShape *model)
{
    model->AddFace(Point3(0, 0, 0), Point3(10, 0, 0), Point3(0, 10, 0));
    model->AddFace(Point3(0, 0, 0), Point3(0, 10, 0), Point3(0, 0, 10));
    model->AddFace(Point3(0, 0, 0), Point3(0, 0, 10), Point3(10, 0, 0));
    return std::unique_ptr<ModelShape>(model);
}

TEST_F(UndoModelRecordsTest, A3DEditRestoresTransformSettingsAndCachedDepth)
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

TEST_F(UndoModelRecordsTest, AGroupedModelEditBringsBackMeshAndGapSettings)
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
