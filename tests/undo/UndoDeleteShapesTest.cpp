#include "undo/UndoDeleteShapes.h"

#include "UndoTestWorld.h"

#include "undo/UndoCreateShape.h"
#include "undo/UndoDeleteListOfShapes.h"
#include "undo/UndoShapeLinks.h"
#include "undo/UndoTextRecords.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using UndoTestWorld::World;

// A scenario builds a document and names the shapes to delete; the check
// looks at the applied deletion.
struct Scenario {
    const char *name;
    std::function<QList<Shape *>(World &)> build;
    std::function<void(World &, const QList<Shape *> &)> checkApplied;
};

TextShape *AddText(World &w, const QString &string)
{
    auto *text = new TextShape;
    text->SetLayer(w.layer(1));
    text->SetString(string);
    w.project->AddShape(text, true);
    return text;
}

const std::vector<Scenario> kScenarios = {
    { "ThreeAdjacentFromPageStart",
      [](World &w) {
          QList<Shape *> s;
          for (int i = 0; i < 5; ++i)
              s << w.addRect(10.0f * i, 0, 5, 5);
          return QList<Shape *> { s[0], s[1], s[2] };
      },
      [](World &w, const QList<Shape *> &) { EXPECT_EQ(w.pageShapes().size(), 2); } },
    { "LockedShapeStays",
      [](World &w) {
          Shape *a = w.addRect(0, 0, 5, 5);
          Shape *b = w.addRect(10, 0, 5, 5);
          b->SetFlags(ShapeFlag::locked);
          return QList<Shape *> { a, b };
      },
      [](World &w, const QList<Shape *> &given) {
          EXPECT_EQ(w.pageShapes(), QList<Shape *> { given[1] });
      } },
    { "OnlySourceTakesArrayAlong",
      [](World &w) {
          w.addRect(50, 50, 5, 5);
          Shape *source = w.addRect(0, 0, 5, 5);
          auto *array = new ArrayShape;
          w.project->AddShape(array, true);
          w.addRect(60, 60, 5, 5);
          array->AddShapes({ source });
          return QList<Shape *> { source };
      },
      [](World &w, const QList<Shape *> &) {
          EXPECT_EQ(w.pageShapes().size(), 2) << "the emptied array left too";
      } },
    { "PathUnderText",
      [](World &w) {
          Shape *path = w.addRect(0, 0, 50, 5);
          TextShape *text = AddText(w, "on path");
          UndoShapeLinks::Attach(w.project.get(), text, path);
          return QList<Shape *> { path };
      },
      [](World &w, const QList<Shape *> &) {
          auto *text = static_cast<TextShape *>(w.pageShapes().at(0));
          EXPECT_EQ(text->pathShape, nullptr);
          EXPECT_FALSE(text->HasFlag(ShapeFlag::usesOther));
          EXPECT_TRUE(w.project->associations.isEmpty());
      } },
    { "TextOnPath",
      [](World &w) {
          Shape *path = w.addRect(0, 0, 50, 5);
          TextShape *text = AddText(w, "on path");
          UndoShapeLinks::Attach(w.project.get(), text, path);
          return QList<Shape *> { text };
      },
      [](World &w, const QList<Shape *> &) {
          Shape *path = w.pageShapes().at(0);
          EXPECT_EQ(path->usedBy, nullptr);
          EXPECT_FALSE(path->HasFlag(ShapeFlag::isUsed));
      } },
    { "CropShapeOfImage",
      [](World &w) {
          auto *bitmap = new BitmapShape;
          w.project->AddShape(bitmap, true);
          Shape *crop = w.addRect(0, 0, 5, 5);
          UndoShapeLinks::Attach(w.project.get(), bitmap, crop);
          return QList<Shape *> { crop };
      },
      [](World &w, const QList<Shape *> &) {
          auto *bitmap = static_cast<BitmapShape *>(w.pageShapes().at(0));
          EXPECT_EQ(bitmap->cropShape, nullptr);
      } },
    { "EveryOtherOnTwoPagesHalfSelected",
      [](World &w) {
          // Scattered through both pages' lists, so each shape is found on
          // its own page wherever it stands.
          QList<Shape *> every;
          QList<Shape *> selected;
          const int second = w.project->AddPage();
          for (int page : { 0, second }) {
              w.project->SetCurrentPage(page);
              for (int i = 0; i < 40; ++i) {
                  Shape *shape = w.addRect(6.0f * i, 0, 5, 5);
                  if (i % 2 == 1)
                      every << shape;
                  if (i % 4 < 2)
                      selected << shape;
              }
          }
          w.project->SetCurrentPage(0);
          w.selection->Replace(selected);
          return every;
      },
      [](World &w, const QList<Shape *> &given) {
          EXPECT_EQ(w.pageShapes(0).size(), 20);
          EXPECT_EQ(w.pageShapes(1).size(), 20);
          EXPECT_EQ(w.selection->Count(), 20);
          for (Shape *shape : given)
              EXPECT_FALSE(w.project->ContainsShape(shape));
      } },
    { "PartlySelectedWithOperation",
      [](World &w) {
          Shape *a = w.addRect(0, 0, 5, 5);
          Shape *b = w.addRect(10, 0, 5, 5);
          Shape *c = w.addRect(20, 0, 5, 5);
          CutSetting *only = w.addOperation({});
          CutSetting *shared = w.addOperation({});
          ENG.operations->Link(a, only);
          ENG.operations->Link(QList<Shape *> { a, c }, shared);
          only->priority = 3;
          shared->priority = 4;
          w.selection->Replace({ a, c });
          Q_UNUSED(b);
          return QList<Shape *> { a, b };
      },
      [](World &w, const QList<Shape *> &) {
          EXPECT_EQ(w.selection->Count(), 1);
          EXPECT_EQ(ENG.operations->GetOperations().at(0)->priority, -1)
              << "the operation lost its last shape";
          EXPECT_EQ(ENG.operations->GetOperations().at(1)->priority, 4);
      } },
};

class UndoDeleteShapesScenarioTest : public World, public testing::WithParamInterface<Scenario> { };

TEST_P(UndoDeleteShapesScenarioTest, UndoRestoresAndRedoDeletesAgain)
{
    const QList<Shape *> given = GetParam().build(*this);
    const QString before = snapshot();
    undo().AddUndo(new UndoDeleteShapes(given, false));
    const QString applied = snapshot();
    GetParam().checkApplied(*this, given);
    EXPECT_NE(applied, before);

    undo().Undo();
    EXPECT_EQ(snapshot(), before);
    undo().Redo();
    EXPECT_EQ(snapshot(), applied);
    undo().Undo();
    EXPECT_EQ(snapshot(), before);
    // Purging the undone record frees nothing of the document: the
    // sanitizer run tells.
}

INSTANTIATE_TEST_SUITE_P(All, UndoDeleteShapesScenarioTest, testing::ValuesIn(kScenarios),
                         [](const auto &info) { return std::string(info.param.name); });

using UndoDeleteShapesTest = World;

TEST_F(UndoDeleteShapesTest, EventsAndNames)
{
    Shape *a = addRect(0, 0, 5, 5);
    events->clear();
    auto *record = new UndoDeleteShapes(QList<Shape *> { a }, true);
    EXPECT_EQ(record->GetName(), "Cut selection");
    EXPECT_EQ(events->codes(),
              (std::vector<int> { LE_SELECTION_CHANGED, LE_DOCUMENT_CHANGED, LE_LAYERS_CHANGED }));
    undo().AddUndo(record);
    auto *single = new UndoDeleteShapes(addRect(0, 0, 1, 1));
    EXPECT_EQ(single->GetName(), "Delete selection");
    undo().AddUndo(single);
}

TEST_F(UndoDeleteShapesTest, DeletingAnEmptyNewTextLeavesNoStep)
{
    undo().AddUndo(new UndoCreateText(Point2(5, 5), CZFont(), {}, QString()));
    ASSERT_EQ(pageShapes().size(), 1);
    TextShape *text = static_cast<TextShape *>(pageShapes().at(0));
    undo().AddUndo(new UndoDeleteShapes({ text }, false));
    EXPECT_FALSE(undo().CanUndo());
    EXPECT_TRUE(pageShapes().isEmpty());

    // A text with a string is an ordinary create and delete.
    undo().AddUndo(new UndoCreateText(Point2(5, 5), CZFont(), {}, QStringLiteral("A")));
    undo().AddUndo(new UndoDeleteShapes({ pageShapes().at(0) }, false));
    EXPECT_EQ(undo().UndoList().count, 2);
}

TEST_F(UndoDeleteShapesTest, DeletingABlankedTextIsOneStepBackToItsString)
{
    TextShape *text = AddText(*this, QStringLiteral("Hello"));
    undo().AddUndo(new UndoChangeTextString(text, QStringLiteral("  ")));
    undo().AddUndo(new UndoDeleteShapes({ text }, false));
    EXPECT_EQ(undo().UndoList().count, 1);
    EXPECT_EQ(undo().GetUndoName(), "Delete selection");
    undo().Undo();
    EXPECT_EQ(text->text, "Hello");
    EXPECT_EQ(pageShapes(), QList<Shape *> { text });

    // A string that is not blank keeps its own step.
    undo().Redo();
    undo().Undo();
    undo().AddUndo(new UndoChangeTextString(text, QStringLiteral("x")));
    undo().AddUndo(new UndoDeleteShapes({ text }, false));
    EXPECT_EQ(undo().UndoList().count, 2);
}

using UndoDeleteListOfShapesTest = World;

TEST_F(UndoDeleteListOfShapesTest, RemovesEmptiedNestedGroupsAndUnlinksWhileDeleted)
{
    Shape *first = addRect(0, 0, 5, 5);
    auto *outer = new GroupShape;
    auto *inner = new GroupShape;
    PathShape *leaf = ProjectTestKit::RectPath(1, 1, 2, 2);
    leaf->SetLayer(layer(2));
    inner->AddShape(leaf, false);
    outer->AddShape(inner, false);
    project->AddShape(outer, true);
    Shape *last = addRect(20, 0, 5, 5);
    last->SetFlags(ShapeFlag::locked);
    CutSetting *op = addOperation({ leaf, last });
    selection->Replace({ outer, first });

    const QString before = snapshot();
    undo().AddUndo(new UndoDeleteListOfShapes({ leaf, last }, false));
    EXPECT_EQ(pageShapes(), QList<Shape *> { first })
        << "locked shapes go too, and the empty groups";
    EXPECT_TRUE(ENG.operations->GetShapesForOperation(op).isEmpty())
        << "a deleted shape must not stay linked, or it would be cut";
    EXPECT_EQ(selection->Shapes(), QList<Shape *> { first });
    const QString applied = snapshot();

    undo().Undo();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(leaf->parent, inner);
    undo().Redo();
    EXPECT_EQ(snapshot(), applied);
    undo().Undo();
    undo().Redo();
    EXPECT_EQ(snapshot(), applied);
}

TEST_F(UndoDeleteListOfShapesTest, BoundPageKeepsItsPageAfterPageChange)
{
    addRect(0, 0, 5, 5);
    Shape *doomed = addRect(10, 0, 5, 5);
    project->AddPage();
    const QString before = snapshot();
    undo().AddUndo(new UndoDeleteListOfShapes({ doomed }, true));
    project->SetCurrentPage(1);
    undo().Undo();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(project->FindPageOf(doomed), 0);
}

} // namespace
