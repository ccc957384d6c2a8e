#include "undo/UndoAddNewShapes.h"

#include "UndoTestWorld.h"

#include "shapes/EllipseShape.h"
#include "shapes/PolygonShape.h"
#include "shapes/RectShape.h"
#include "undo/UndoCreateShape.h"
#include "undo/UndoDuplicateShapes.h"
#include "undo/UndoImportShape.h"
#include "undo/UndoMarkers.h"
#include "undo/UndoReplaceShapes.h"

#include <gtest/gtest.h>

namespace {

using UndoTestWorld::World;
using UndoAddNewShapesTest = World;

TEST_F(UndoAddNewShapesTest, AddsIntoTargetArrayAndHoldsShapesWhileUndone)
{
    Shape *source = addRect(0, 0, 1, 1);
    auto *array = new ArrayShape;
    project->AddShape(array, true);
    array->AddShapes({ source });
    const QString before = snapshot();

    PathShape *fresh = ProjectTestKit::RectPath(5, 5, 1, 1);
    fresh->SetLayer(layer(3));
    events->clear();
    undo().AddUndo(new UndoAddNewShapes(fresh, array, true));
    EXPECT_EQ(
        events->codes(),
        (std::vector<int> { LE_DOCUMENT_CHANGED, LE_LAYERS_CHANGED, LE_REDRAW, LE_UNDO_STATE }));
    EXPECT_EQ(fresh->array, array);
    EXPECT_EQ(array->sources, (QList<Shape *> { source, fresh }));
    EXPECT_EQ(layer(3)->useCount, 1);
    const QString applied = snapshot();

    undo().Undo();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(fresh->array, nullptr);
    undo().Redo();
    EXPECT_EQ(snapshot(), applied);
    undo().Undo();
    undo().PurgeRedo(); // the record frees the shape it holds
}

TEST_F(UndoAddNewShapesTest, ShapesOfTheirOwnArrayReturnToIt)
{
    Shape *source = addRect(0, 0, 1, 1);
    auto *array = new ArrayShape;
    project->AddShape(array, true);
    array->AddShapes({ source });
    PathShape *member = ProjectTestKit::RectPath(5, 5, 1, 1);
    member->array = array;
    undo().AddUndo(new UndoAddNewShapes(QList<Shape *> { member }, nullptr, false));
    EXPECT_EQ(array->sources, (QList<Shape *> { source, member }));
    undo().Undo();
    EXPECT_EQ(array->sources, QList<Shape *> { source });
    EXPECT_EQ(member->array, array) << "the pointer stays for the redo";
    undo().Redo();
    EXPECT_EQ(array->sources, (QList<Shape *> { source, member }));
}

TEST_F(UndoAddNewShapesTest, CreatedShapesTakeTheirParameters)
{
    undo().AddUndo(new UndoCreateRect(Point2(10, 20), Point2(6, 4), layer(1), 0.5f));
    undo().AddUndo(new UndoCreateEllipse(Point2(1, 2), Point2(8, 2), layer(1)));
    undo().AddUndo(new UndoCreatePolygon(Point2(3, 3), Point2(4, 4), layer(2), 7));
    ASSERT_EQ(pageShapes().size(), 3);
    auto *rect = dynamic_cast<RectShape *>(pageShapes().at(0));
    auto *ellipse = dynamic_cast<EllipseShape *>(pageShapes().at(1));
    auto *polygon = dynamic_cast<PolygonShape *>(pageShapes().at(2));
    ASSERT_TRUE(rect && ellipse && polygon);
    EXPECT_EQ(rect->W, 3.0f);
    EXPECT_EQ(rect->H, 2.0f);
    EXPECT_EQ(rect->Cr, 0.5f);
    EXPECT_EQ(rect->XForm.dx, 10.0f);
    EXPECT_EQ(ellipse->Rx, 4.0f);
    EXPECT_EQ(polygon->N, 7);
    // No device: no mirroring, so the polygon's y axis points down.
    EXPECT_EQ(polygon->XForm.m11, 1.0f);
    EXPECT_EQ(polygon->XForm.m22, -1.0f);
    EXPECT_EQ(polygon->XForm.dx, 3.0f);
    EXPECT_EQ(layer(1)->useCount, 2);
    EXPECT_EQ(undo().GetUndoName(), "Create Polygon");
    while (undo().CanUndo())
        undo().Undo();
    EXPECT_TRUE(pageShapes().isEmpty());
    EXPECT_EQ(layer(1)->useCount, 0);
}

TEST_F(UndoAddNewShapesTest, ImportRegistersPairsAndRestoresSelection)
{
    Shape *old = addRect(0, 0, 1, 1);
    selection->Replace({ old });
    auto *group = new GroupShape;
    PathShape *path = ProjectTestKit::RectPath(0, 0, 10, 1);
    auto *text = new TextShape;
    group->AddShape(path, false);
    group->AddShape(text, false);
    text->pathShape = path;
    text->SetFlags(ShapeFlag::usesOther);
    path->usedBy = text;
    path->SetFlags(ShapeFlag::isUsed);
    const QString before = snapshot();

    undo().AddUndo(new UndoImportShape(group, QStringLiteral("Create Text"), true, nullptr));
    EXPECT_EQ(undo().GetUndoName(), "Create Text");
    EXPECT_EQ(project->GetAssociatedShape(path), text);
    EXPECT_EQ(selection->Shapes(), QList<Shape *> { group });
    undo().Undo();
    EXPECT_EQ(snapshot(), before);
    undo().Redo();
    EXPECT_EQ(project->GetAssociatedShape(text), path);
}

TEST_F(UndoAddNewShapesTest, ReplaceSwapsPlacesLinksSelectionAndArrays)
{
    Shape *a = addRect(0, 0, 1, 1);
    Shape *b = addRect(2, 0, 1, 1);
    Shape *c = addRect(4, 0, 1, 1);
    auto *array = new ArrayShape;
    project->AddShape(array, true);
    array->AddShapes({ b });
    CutSetting *op = addOperation({ a, b });
    selection->Replace({ b });
    PathShape *na = ProjectTestKit::RectPath(0, 0, 2, 2);
    PathShape *nb = ProjectTestKit::RectPath(2, 0, 2, 2);
    const QString before = snapshot();

    auto *record = new UndoReplaceShapes({ a, b }, { na, nb }, QStringLiteral("Close shapes"));
    ASSERT_TRUE(record->IsValid());
    undo().AddUndo(record);
    EXPECT_EQ(pageShapes(), (QList<Shape *> { na, nb, c, array }));
    EXPECT_EQ(selection->Shapes(), QList<Shape *> { nb });
    EXPECT_EQ(array->sources, QList<Shape *> { nb });
    EXPECT_EQ(ENG.operations->GetShapesForOperation(op).size(), 2);
    EXPECT_TRUE(ENG.operations->GetOperationsForShape(nb, false).contains(op));
    undo().Undo();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(UndoAddNewShapesTest, ReplaceRefusesListsOfUnequalLength)
{
    Shape *a = addRect(0, 0, 1, 1);
    Shape *b = addRect(2, 0, 1, 1);
    PathShape *n = ProjectTestKit::RectPath(0, 0, 2, 2);
    const QString before = snapshot();
    auto *record = new UndoReplaceShapes({ a, b }, { n }, QStringLiteral("Close shapes"));
    EXPECT_FALSE(record->IsValid());
    EXPECT_EQ(snapshot(), before);
    undo().AddUndo(record);
    undo().Undo();
    undo().Redo();
    EXPECT_EQ(snapshot(), before);
    undo().Purge();
    delete n; // a refused record owns nothing
}

TEST_F(UndoAddNewShapesTest, DuplicateAndPasteSelectTheirCopies)
{
    Shape *a = addRect(0, 0, 1, 1);
    a->SetFlags(ShapeFlag::locked);
    selection->Replace({ a });
    undo().AddUndo(new UndoDuplicateShapes({ a }));
    ASSERT_EQ(pageShapes().size(), 2);
    Shape *copy = pageShapes().at(1);
    EXPECT_FALSE(copy->HasFlag(ShapeFlag::locked));
    EXPECT_EQ(selection->Shapes(), QList<Shape *> { copy });
    undo().Undo();
    EXPECT_EQ(pageShapes(), QList<Shape *> { a });
    EXPECT_EQ(selection->Shapes(), QList<Shape *> { a });
    undo().PurgeRedo();

    undo().AddUndo(new UndoPasteShapes({ a }, Point2(5, 0)));
    ASSERT_EQ(pageShapes().size(), 2);
    EXPECT_EQ(pageShapes().at(1)->XForm.dx, a->XForm.dx + 5.0f);
    EXPECT_EQ(undo().GetUndoName(), "Paste selection");
    undo().Undo();
    EXPECT_EQ(selection->Shapes(), QList<Shape *> { a });
}

TEST_F(UndoAddNewShapesTest, MarkersSwitchToolsAndRepeatEvents)
{
    std::vector<int> tools;
    UndoGenerateTangentCircle::s_setEditMode = [&](int tool) { tools.push_back(tool); };
    undo().AddUndo(new UndoGenerateTangentCircle);
    undo().Undo();
    undo().Redo();
    EXPECT_EQ(tools, (std::vector<int> { 1, 28 }));
    EXPECT_TRUE(undo().RemoveHeadOfType(UndoType_GenerateTangentCircle));
    UndoGenerateTangentCircle::s_setEditMode = nullptr;

    events->clear();
    undo().AddUndo(new UndoShapeLEEvents);
    undo().Undo();
    EXPECT_EQ(events->codes(),
              (std::vector<int> { LE_SHAPE_PROPERTIES_CHANGED, LE_DOCUMENT_CHANGED, LE_REDRAW,
                                  LE_UNDO_STATE, LE_SHAPE_PROPERTIES_CHANGED, LE_DOCUMENT_CHANGED,
                                  LE_REDRAW, LE_UNDO_REDO_DONE }));
}

} // namespace
