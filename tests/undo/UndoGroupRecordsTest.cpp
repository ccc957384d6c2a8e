#include "undo/UndoGroupRecords.h"

#include "UndoTestWorld.h"

#include "shapes/RectShape.h"
#include "undo/UndoShapeLinks.h"

#include <gtest/gtest.h>

namespace {

using UndoTestWorld::World;
using UndoGroupRecordsTest = World;

TEST_F(UndoGroupRecordsTest, GroupingPullsPartnersAndLeavesLockedShapes)
{
    Shape *before = addRect(0, 0, 1, 1);
    Shape *path = addRect(0, 0, 10, 1);
    auto *text = new TextShape;
    project->AddShape(text, true);
    UndoShapeLinks::Attach(project.get(), text, path);
    Shape *locked = addRect(5, 5, 1, 1);
    locked->SetFlags(ShapeFlag::locked);
    Shape *after = addRect(9, 9, 1, 1);
    const QString start = snapshot();

    auto *record = new UndoGroupShapes({ text, locked });
    GroupShape *group = record->Group();
    undo().AddUndo(record);
    EXPECT_EQ(group->GetAllChildren(), (QList<Shape *> { path, text }));
    EXPECT_EQ(pageShapes(), (QList<Shape *> { before, locked, after, group }));
    EXPECT_EQ(selection->Shapes(), QList<Shape *> { group });
    const QString grouped = snapshot();

    undo().Undo();
    EXPECT_EQ(pageShapes(), (QList<Shape *> { before, path, text, locked, after }));
    EXPECT_EQ(text->pathShape, path);
    undo().Redo();
    EXPECT_EQ(snapshot(), grouped);
    undo().Undo();
    // Only the selection differs: undo selects the former members.
    selection->Clear();
    EXPECT_EQ(snapshot(), start);
}

TEST_F(UndoGroupRecordsTest, GroupOfAllSourcesFeedsTheArray)
{
    Shape *a = addRect(0, 0, 1, 1);
    Shape *b = addRect(2, 0, 1, 1);
    auto *array = new ArrayShape;
    project->AddShape(array, true);
    array->AddShapes({ a, b });
    auto *record = new UndoGroupShapes({ a, b });
    undo().AddUndo(record);
    EXPECT_EQ(array->sources, QList<Shape *> { record->Group() });
    EXPECT_EQ(a->array, nullptr);
    undo().Undo();
    EXPECT_EQ(array->sources, (QList<Shape *> { a, b }));
    EXPECT_EQ(a->array, array);
}

TEST_F(UndoGroupRecordsTest, UngroupBakesScaleAndUndoRestoresExactly)
{
    Shape *first = addRect(0, 0, 1, 1);
    auto *group = new GroupShape;
    auto *rect = new RectShape;
    rect->W = 2;
    rect->H = 1;
    Matrix2 offset;
    offset.SetTranslation(Point2(1, 1));
    rect->SetXForm(offset);
    group->AddShape(rect, false);
    group->AddShape(ProjectTestKit::RectPath(0, 0, 1, 1), false);
    Matrix2 scale;
    scale.Scale(2, 2);
    group->SetXForm(scale);
    project->AddShape(group, true);
    Shape *last = addRect(9, 9, 1, 1);
    const QString before = snapshot();

    undo().AddUndo(new UndoUngroupShapes({ group }, true));
    EXPECT_EQ(pageShapes().size(), 4);
    EXPECT_EQ(selection->Count(), 2);
    EXPECT_EQ(rect->W, 4.0f) << "the scale went into the half extents";
    EXPECT_EQ(rect->XForm.dx, 2.0f);
    const QString applied = snapshot();

    undo().Undo();
    selection->Clear();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(pageShapes(), (QList<Shape *> { first, group, last })) << "the group at its place";
    undo().Redo();
    EXPECT_EQ(snapshot(), applied);
}

TEST_F(UndoGroupRecordsTest, UngroupingACropGroupGivesTheCropUp)
{
    auto *bitmap = new BitmapShape;
    project->AddShape(bitmap, true);
    auto *group = new GroupShape;
    group->AddShape(ProjectTestKit::RectPath(0, 0, 1, 1), false);
    project->AddShape(group, true);
    UndoShapeLinks::Attach(project.get(), bitmap, group);
    undo().AddUndo(new UndoUngroupShapes({ group }, false));
    EXPECT_EQ(bitmap->cropShape, nullptr);
    undo().Undo();
    EXPECT_EQ(bitmap->cropShape, group);
    EXPECT_EQ(project->GetAssociatedShape(group), bitmap);
}

} // namespace

namespace {

using UndoUngroupSingleShapesTest = UndoTestWorld::World;

TEST_F(UndoUngroupSingleShapesTest, EmptiedInnerGroupLeavesAndComesBackInPlace)
{
    auto *outer = new GroupShape;
    Shape *sibling = ProjectTestKit::RectPath(0, 0, 1, 1);
    auto *inner = new GroupShape;
    Shape *leaf = ProjectTestKit::RectPath(2, 2, 1, 1);
    Shape *last = ProjectTestKit::RectPath(4, 4, 1, 1);
    inner->AddShape(leaf, false);
    outer->AddShape(sibling, false);
    outer->AddShape(inner, false);
    outer->AddShape(last, false);
    Matrix2 shift;
    shift.SetTranslation(Point2(10, 0));
    inner->SetXForm(shift);
    project->AddShape(outer, true);
    Shape *top = addRect(0, 0, 1, 1);
    const QString before = snapshot();

    undo().AddUndo(new UndoUngroupSingleShapes({ leaf, top }));
    EXPECT_EQ(pageShapes(), (QList<Shape *> { outer, top, leaf })) << "top-level shapes stay";
    EXPECT_EQ(outer->GetAllChildren(), (QList<Shape *> { sibling, last }));
    EXPECT_EQ(leaf->XForm.dx, 10.0f) << "drawn where it was";
    const QString applied = snapshot();
    undo().Undo();
    EXPECT_EQ(snapshot(), before);
    undo().Redo();
    EXPECT_EQ(snapshot(), applied);
}

} // namespace
