#include "undo/UndoModelRecords.h"

#include "UndoTestWorld.h"

#include "shapes/ModelShape.h"

#include <gtest/gtest.h>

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

} // namespace
