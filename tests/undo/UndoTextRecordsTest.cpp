#include "undo/UndoTextRecords.h"

#include "UndoTestWorld.h"

#include "shapes/BarCodeShape.h"
#include "shapes/PolygonShape.h"
#include "shapes/RectShape.h"
#include "undo/UndoTextPropertyRecords.h"

#include <gtest/gtest.h>

namespace {

using UndoTestWorld::World;

class UndoTextRecordsTest : public World {
protected:
    TextShape *addText(const QString &string)
    {
        auto *text = new TextShape;
        text->SetString(string);
        project->AddShape(text, true);
        return text;
    }
};

TEST_F(UndoTextRecordsTest, HeightChangesOfTheSameTextsFoldIntoOneStep)
{
    TextShape *a = addText("A");
    TextShape *b = addText("B");
    a->height = 5;
    b->height = 7;
    for (float h : { 10.0f, 11.0f, 12.0f })
        undo().AddUndo(new UndoChangeTextProperty({ a, b }, h, TEXTPROP_Height));
    EXPECT_EQ(undo().UndoList().count, 1);
    EXPECT_EQ(undo().GetUndoName(), "Set text height");
    EXPECT_EQ(b->height, 12.0f);
    undo().Undo();
    EXPECT_EQ(a->height, 5.0f);
    EXPECT_EQ(b->height, 7.0f);

    undo().Purge();
    undo().AddUndo(new UndoChangeTextProperty({ a, b }, 20.0f, TEXTPROP_Height));
    undo().AddUndo(new UndoChangeTextProperty({ b, a }, 21.0f, TEXTPROP_Height));
    EXPECT_EQ(undo().UndoList().count, 2) << "other order, other step";
    undo().AddUndo(new UndoChangeTextProperty({ a }, 1, TEXTPROP_Bold));
    undo().AddUndo(new UndoChangeTextProperty({ a }, 0, TEXTPROP_Bold));
    EXPECT_EQ(undo().UndoList().count, 4) << "flags never fold";
    EXPECT_EQ(undo().GetUndoName(), "Set text bold");
    undo().Undo();
    EXPECT_TRUE(a->bold);
}

TEST_F(UndoTextRecordsTest, HandleDragsFoldPerShape)
{
    auto *r1 = new RectShape;
    auto *r2 = new RectShape;
    project->AddShape(r1, true);
    project->AddShape(r2, true);
    r1->Cr = 0.25f;
    for (float radius : { 1.0f, 2.0f, 3.0f })
        undo().AddUndo(new UndoChangeRectCornerRadius(r1, radius));
    undo().AddUndo(new UndoChangeRectCornerRadius(r2, 0.0f));
    EXPECT_EQ(undo().UndoList().count, 2);
    EXPECT_EQ(undo().GetUndoName(), "Clear corner radius");
    undo().Undo();
    undo().Undo();
    EXPECT_EQ(r1->Cr, 0.25f);

    auto *polygon = new PolygonShape;
    project->AddShape(polygon, true);
    polygon->N = 6;
    undo().AddUndo(new UndoChangePolygonSides(polygon, 7));
    undo().AddUndo(new UndoChangePolygonSides(polygon, 8));
    EXPECT_EQ(undo().UndoList().count, 1);
    undo().Undo();
    EXPECT_EQ(polygon->N, 6);

    TextShape *text = addText("bend");
    text->bendHandle = Point2(1, 2);
    undo().AddUndo(new UndoChangeTextBend(text, true, Point2(3, 4)));
    undo().AddUndo(new UndoChangeTextBend(text, true, Point2(5, 6)));
    EXPECT_EQ(undo().UndoList().count, 1);
    EXPECT_EQ(undo().GetUndoName(), "Set text bend");
    undo().Undo();
    EXPECT_FALSE(text->bend);
    EXPECT_EQ(text->bendHandle, Point2(1, 2));
}

TEST_F(UndoTextRecordsTest, PathOnTextDropsRotationAndUndoBringsItBack)
{
    Shape *path = addRect(0, 0, 50, 1);
    TextShape *text = addText("on a path");
    Matrix2 m;
    m.SetRotation(0.5f);
    m.SetTranslation(Point2(3, 4));
    text->SetXForm(m);
    const QString before = snapshot();
    undo().AddUndo(new UndoApplyPathToText(text, path));
    EXPECT_EQ(text->XForm.m11, 1.0f);
    EXPECT_EQ(text->XForm.dx, 3.0f);
    EXPECT_EQ(text->pathShape, path);
    EXPECT_EQ(project->GetAssociatedShape(path), text);
    undo().Undo();
    EXPECT_EQ(snapshot(), before);

    undo().Redo();
    undo().AddUndo(new UndoRemovePathFromText(text));
    EXPECT_EQ(text->pathShape, nullptr);
    undo().Undo();
    EXPECT_EQ(text->pathShape, path);

    // On no path, the record does nothing and says nothing.
    TextShape *free = addText("free");
    events->clear();
    UndoRemovePathFromText nothing(free);
    nothing.Undo();
    EXPECT_TRUE(events->codes().empty());
}

TEST_F(UndoTextRecordsTest, BakeChangesOnlyVariableValues)
{
    TextShape *plain = addText("plain");
    TextShape *variable = addText("Serial");
    variable->evalType = 1;
    auto *barcode = new BarCodeShape;
    barcode->Content = "data";
    barcode->VariableTextEval = 1;
    project->AddShape(barcode, true);
    undo().AddUndo(new UndoBakeVariableText({ plain, variable, barcode }));
    EXPECT_EQ(variable->evalType, 0);
    EXPECT_EQ(barcode->VariableTextEval, 0);
    EXPECT_EQ(plain->text, "plain");
    undo().Undo();
    EXPECT_EQ(variable->evalType, 1);
    EXPECT_EQ(variable->text, "Serial");
    EXPECT_EQ(barcode->Content, QByteArray("data"));
    EXPECT_EQ(barcode->VariableTextEval, 1);
}

TEST_F(UndoTextRecordsTest, ControlValueOfAGroupReachesEveryShapeBelow)
{
    auto *group = new GroupShape;
    Shape *a = ProjectTestKit::RectPath(0, 0, 1, 1);
    Shape *b = ProjectTestKit::RectPath(0, 0, 1, 1);
    group->AddShape(a, false);
    group->AddShape(b, false);
    project->AddShape(group, true);
    a->CutOrder = 3;
    ShapeControlValue value;
    value.kind = ShapeControlKind::Integer;
    value.intValue = 9;
    events->clear();
    auto *record = new UndoChangeShapeProperties(group, 0, value, true);
    EXPECT_EQ(record->ShapeCount(), 3);
    EXPECT_EQ(events->codes(),
              (std::vector<int> { LE_SHAPE_PROPERTIES_CHANGED, LE_DOCUMENT_CHANGED }));
    undo().AddUndo(record);
    EXPECT_EQ(b->CutOrder, 9u);
    undo().Undo();
    EXPECT_EQ(a->CutOrder, 3u);
    EXPECT_EQ(b->CutOrder, 0u);
}

} // namespace
