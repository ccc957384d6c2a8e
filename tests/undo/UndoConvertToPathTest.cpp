#include "undo/UndoConvertToPath.h"
#include "undo/UndoEraseShapes.h"
#include "undo/UndoShapeLinks.h"

#include "UndoTestWorld.h"

#include "document/OperationsManager.h"
#include "shapes/PathShape.h"
#include "shapes/RectShape.h"

#include <gtest/gtest.h>

namespace {

using UndoTestWorld::World;

class UndoConvertToPathTest : public World {
protected:
    // Three squares in one path: a compound shape of three sub-paths,
    // linked to op before it joins the page, so the use counts hold.
    PathShape *addCompound(int layerIndex, CutSetting *op)
    {
        PathShape *path = ProjectTestKit::RectPath(0, 0, 1, 1);
        for (const float x : { 5.0f, 10.0f }) {
            std::unique_ptr<PathShape> square(ProjectTestKit::RectPath(x, 0, 1, 1));
            path->Append(square.get());
        }
        path->SetLayer(layer(layerIndex));
        ENG.operations->Link(path, op);
        project->AddShape(path, true);
        return path;
    }
};

TEST_F(UndoConvertToPathTest, ACompoundShapeBecomesOnePathPerSubPathAtItsPlace)
{
    for (const bool selected : { true, false }) {
        SCOPED_TRACE(selected ? "Selected" : "NotSelected");
        undo().Purge();
        Shape *first = addRect(-10, 0, 1, 1);
        CutSetting *op = addOperation({});
        PathShape *source = addCompound(2, op);
        Shape *last = addRect(20, 0, 1, 1);
        selection->Add(first);
        if (selected)
            selection->Add(source);
        selection->Add(last);
        const QString before = snapshot();

        auto *record = new UndoConvertToPath(source);
        undo().AddUndo(record);
        const QList<PathShape *> paths = record->NewPaths();
        ASSERT_EQ(paths.size(), 3);
        // At the source's place, in the reverse order of their making.
        const QList<Shape *> page = pageShapes();
        const QList<Shape *> expected { first, paths[2], paths[1], paths[0], last };
        EXPECT_EQ(page.mid(page.size() - 5), expected);
        for (PathShape *path : paths) {
            EXPECT_EQ(path->GetLayer(), layer(2));
            EXPECT_EQ(ENG.operations->GetOperationsForShape(path, false),
                      QList<CutSetting *> { op });
            EXPECT_FALSE(path->IsCompound());
        }
        EXPECT_FALSE(project->ContainsShape(source));
        if (selected) {
            const QList<Shape *> chosen { first, paths[0], paths[1], paths[2], last };
            EXPECT_EQ(selection->Shapes(), chosen);
        } else {
            EXPECT_EQ(selection->Shapes(), (QList<Shape *> { first, last }));
        }

        undo().Undo();
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(selection->Shapes().indexOf(source), selected ? 1 : -1);
        undo().Redo();
        EXPECT_FALSE(project->ContainsShape(source));
        selection->Clear();
    }
}

TEST_F(UndoConvertToPathTest, RelationsMoveToTheNewPathsAndComeBackOnUndo)
{
    // The path of a text on a path: with one new path the text follows it.
    auto *text = new TextShape;
    text->SetString(QStringLiteral("on a path"));
    project->AddShape(text, true);
    auto *rect = new RectShape;
    project->AddShape(rect, true);
    UndoShapeLinks::Attach(project.get(), text, rect);
    // The crop shape of an image: the image is left uncropped.
    auto *bitmap = new BitmapShape;
    project->AddShape(bitmap, true);
    auto *crop = new RectShape;
    project->AddShape(crop, true);
    UndoShapeLinks::Attach(project.get(), bitmap, crop);
    // A source of a virtual array: the array takes the new path.
    auto *member = new RectShape;
    project->AddShape(member, true);
    auto *array = new ArrayShape;
    array->AddShapes({ member });
    project->AddShape(array, true);
    const QString before = snapshot();

    UndoConvertToPath onPath(rect);
    ASSERT_EQ(onPath.NewPaths().size(), 1);
    EXPECT_EQ(text->pathShape, onPath.NewPaths().first());
    EXPECT_EQ(project->associations.value(text), onPath.NewPaths().first());
    UndoConvertToPath cropped(crop);
    EXPECT_EQ(bitmap->cropShape, nullptr);
    EXPECT_FALSE(bitmap->HasFlag(ShapeFlag::usesOther));
    UndoConvertToPath arrayed(member);
    EXPECT_EQ(array->sources, QList<Shape *> { arrayed.NewPaths().first() });
    EXPECT_EQ(arrayed.NewPaths().first()->array, array);

    arrayed.Undo();
    cropped.Undo();
    onPath.Undo();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(text->pathShape, rect);
    EXPECT_EQ(bitmap->cropShape, crop);
    EXPECT_EQ(member->array, array);
}

TEST_F(UndoConvertToPathTest, ATextOnAPathReleasesItsPath)
{
    auto *text = new TextShape;
    text->SetString(QStringLiteral("text"));
    project->AddShape(text, true);
    PathShape *path = addRect(0, 0, 50, 5);
    UndoShapeLinks::Attach(project.get(), text, path);
    const QString before = snapshot();

    UndoConvertToPath record(text);
    EXPECT_EQ(UndoShapeLinks::OwnerOf(path), nullptr);
    EXPECT_FALSE(project->associations.contains(text));
    record.Undo();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(UndoConvertToPathTest, DroppingABackupOutlineFreesItOnlyWhileTheRecordHoldsIt)
{
    auto *text = new TextShape;
    text->SetString(QStringLiteral("lost font"));
    text->fontMissing = true;
    text->backupPath = ProjectTestKit::RectPath(0, 0, 3, 3);
    text->missingFontName = QStringLiteral("Gone Sans");
    text->missingFontFlags = 4;
    project->AddShape(text, true);
    PathShape *backup = text->backupPath;

    const int shapesBefore = g_ShapeCount;
    {
        UndoRemoveBackupPath record(text);
        EXPECT_FALSE(text->fontMissing);
        EXPECT_EQ(text->backupPath, nullptr);
        EXPECT_TRUE(text->missingFontName.isEmpty());
        record.Undo();
        EXPECT_TRUE(text->fontMissing);
        EXPECT_EQ(text->backupPath, backup);
        EXPECT_EQ(text->missingFontName, QStringLiteral("Gone Sans"));
        EXPECT_EQ(text->missingFontFlags, 4);
    }
    EXPECT_EQ(g_ShapeCount, shapesBefore) << "the text holds its outline again";
    {
        UndoRemoveBackupPath record(text);
    }
    EXPECT_EQ(g_ShapeCount, shapesBefore - 1) << "the dropped outline went with the record";

    // The record outlives the text (a deletion freed it first): no reading it.
    auto *again = new TextShape;
    again->fontMissing = true;
    again->backupPath = ProjectTestKit::RectPath(0, 0, 3, 3);
    auto *record = new UndoRemoveBackupPath(again);
    record->Undo();
    delete again;
    delete record;
}

TEST_F(UndoConvertToPathTest, ErasedShapesSwapForTheirPiecesInGroupsAndSelection)
{
    auto *group = new GroupShape;
    Shape *before = ProjectTestKit::RectPath(0, 0, 1, 1);
    Shape *erased = ProjectTestKit::RectPath(2, 0, 4, 1);
    Shape *after = ProjectTestKit::RectPath(8, 0, 1, 1);
    Shape *loose = ProjectTestKit::RectPath(20, 0, 4, 1);
    CutSetting *op = addOperation({ erased, loose });
    for (Shape *child : { before, erased, after }) {
        child->SetLayer(layer(1));
        group->AddShape(child, false);
    }
    project->AddShape(group, true);
    loose->SetLayer(layer(1));
    project->AddShape(loose, true);
    selection->Add(loose);
    const QString start = snapshot();
    const int shapesBefore = g_ShapeCount;

    UndoEraseShapes::Record inGroup;
    inGroup.shape = erased;
    inGroup.pieces = { ProjectTestKit::RectPath(2, 0, 1, 1), ProjectTestKit::RectPath(5, 0, 1, 1) };
    UndoEraseShapes::Record onPage;
    onPage.shape = loose;
    onPage.pieces
        = { ProjectTestKit::RectPath(20, 0, 1, 1), ProjectTestKit::RectPath(23, 0, 1, 1) };
    for (auto *record : { &inGroup, &onPage }) {
        for (Shape *piece : record->pieces)
            piece->SetLayer(layer(1));
    }
    auto *erase = new UndoEraseShapes({ inGroup, onPage });
    undo().AddUndo(erase);

    QList<Shape *> children;
    for (Shape *child = group->FirstChild(); child; child = GroupShape::NextSibling(child))
        children << child;
    EXPECT_EQ(children, (QList<Shape *> { before, inGroup.pieces[0], inGroup.pieces[1], after }));
    for (Shape *piece : inGroup.pieces + onPage.pieces)
        EXPECT_EQ(ENG.operations->GetOperationsForShape(piece, false), QList<CutSetting *> { op });
    EXPECT_EQ(selection->Shapes(), onPage.pieces);
    EXPECT_EQ(pageShapes().mid(1), onPage.pieces);

    undo().Undo();
    EXPECT_EQ(snapshot(), start);
    EXPECT_EQ(selection->Shapes(), QList<Shape *> { loose });
    undo().Redo();
    selection->Clear();
    undo().Purge();
    EXPECT_EQ(g_ShapeCount, shapesBefore + 2) << "four pieces in, two erased shapes freed";
}

} // namespace
