#include "undo/UndoArrayRecords.h"

#include "UndoTestWorld.h"

#include <gtest/gtest.h>

namespace {

using UndoTestWorld::World;
using UndoArrayRecordsTest = World;

TEST_F(UndoArrayRecordsTest, CreateAndLayout)
{
    Shape *source = addRect(0, 0, 1, 1);
    auto *array = new ArrayShape;
    array->AddShape(source, false, false);
    undo().AddUndo(new UndoEditArray(array));
    EXPECT_TRUE(project->ContainsShape(array));
    EXPECT_EQ(source->array, array);
    undo().Undo();
    EXPECT_FALSE(project->ContainsShape(array));
    EXPECT_EQ(source->array, nullptr);
    undo().Redo();

    GridLayout layout = array->layout;
    layout.colShift = 3.5f;
    layout.rowReverseDir = !layout.rowReverseDir;
    undo().AddUndo(new UndoEditArray(array, layout));
    EXPECT_EQ(array->layout.colShift, 3.5f);
    undo().Undo();
    EXPECT_EQ(array->layout.colShift, 0.0f);
    EXPECT_EQ(array->layout.rowReverseDir, !layout.rowReverseDir);
}

TEST_F(UndoArrayRecordsTest, AddUndoesOnlyTheShapesItAdded)
{
    Shape *source = addRect(0, 0, 1, 1);
    Shape *fresh = addRect(2, 0, 1, 1);
    Shape *other = addRect(4, 0, 1, 1);
    auto *array = new ArrayShape;
    project->AddShape(array, true);
    array->AddShapes({ source });
    auto *otherArray = new ArrayShape;
    project->AddShape(otherArray, true);
    otherArray->AddShapes({ other });
    const QString before = snapshot();

    // source is a member already and other belongs to another array: undo
    // must leave both where they were.
    undo().AddUndo(new UndoEditArray(array, { source, fresh, other }, false));
    EXPECT_EQ(array->sources, (QList<Shape *> { source, fresh }));
    undo().Undo();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(other->array, otherArray);
}

TEST_F(UndoArrayRecordsTest, RemovingTheLastSourceTakesTheArrayOut)
{
    Shape *source = addRect(0, 0, 1, 1);
    auto *array = new ArrayShape;
    project->AddShape(array, true);
    array->AddShapes({ source });
    const QString before = snapshot();
    undo().AddUndo(new UndoEditArray(array, { source }, true));
    EXPECT_FALSE(project->ContainsShape(array));
    EXPECT_EQ(source->array, nullptr);
    EXPECT_EQ(undo().GetUndoName(), "Remove Array Shapes");
    undo().Undo();
    EXPECT_EQ(snapshot(), before);
    undo().Redo();
    undo().Purge(); // the record owns the array now
}

TEST_F(UndoArrayRecordsTest, DuplicateReusesItsCopies)
{
    Shape *source = addRect(0, 0, 1, 1);
    auto *array = new ArrayShape;
    project->AddShape(array, true);
    array->AddShapes({ source });
    auto *record = new UndoDuplicateArray(array);
    undo().AddUndo(record);
    ArrayShape *copy = record->NewArray();
    ASSERT_EQ(copy->sources.size(), 1);
    Shape *copiedSource = copy->sources.at(0);
    EXPECT_NE(copiedSource, source);
    EXPECT_EQ(copiedSource->array, copy);
    undo().Undo();
    EXPECT_FALSE(project->ContainsShape(copy));
    undo().Redo();
    EXPECT_EQ(record->NewArray(), copy);
    EXPECT_EQ(copy->sources, QList<Shape *> { copiedSource });
    EXPECT_TRUE(project->ContainsShape(copiedSource));
}

} // namespace
