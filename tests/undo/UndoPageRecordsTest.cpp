#include "undo/UndoPageRecords.h"

#include "UndoProjectFixture.h"

#include "core/Globs.h"
#include "core/MinList.h"
#include "shapes/TextShape.h"
#include "undo/UndoSystem.h"

#include <functional>

#include <gtest/gtest.h>

using ProjectTestKit::RectPath;

namespace {

class UndoPageRecordsTest : public UndoProjectFixture {
public:
    // Pages as "name: shape names", so a whole project compares as text.
    QStringList layout() const
    {
        QStringList lines;
        for (int i = 0; i < project->PageCount(); ++i) {
            QStringList names;
            const MinList *list = project->PageShapes(i);
            for (MinNode *n = list ? list->head : nullptr; n; n = n->next)
                names << static_cast<Shape *>(n)->Name;
            lines << project->PageName(i) + ": " + names.join(' ');
        }
        return lines;
    }

    Shape *named(const QString &name, int page = -1)
    {
        PathShape *shape = RectPath(0, 0, 5, 5);
        shape->Name = name;
        shape->SetLayer(layer(1));
        project->AddShapeToPage(shape, true, page < 0 ? project->CurrentPage() : page, false,
                                nullptr);
        return shape;
    }

    // Three pages: A with a b c, B with d, C empty.
    void threePages()
    {
        project->SetPageName(0, QStringLiteral("A"));
        named(QStringLiteral("a"));
        named(QStringLiteral("b"));
        named(QStringLiteral("c"));
        project->SetPageName(project->AddPage(), QStringLiteral("B"));
        named(QStringLiteral("d"), 1);
        project->SetPageName(project->AddPage(), QStringLiteral("C"));
    }

    // Builds a record (which applies it), then steps it through undo and
    // redo, checking the layouts each time.
    void cycle(const std::function<UndoNode *()> &make, const QStringList &after)
    {
        const QStringList before = layout();
        undo().AddUndo(make());
        EXPECT_EQ(layout(), after);
        for (int i = 0; i < 2; ++i) {
            undo().Undo();
            EXPECT_EQ(layout(), before);
            undo().Redo();
            EXPECT_EQ(layout(), after);
        }
    }
};

Project::czPage importedPage(const QString &name, const QStringList &shapes)
{
    Project::czPage page;
    page.name = name;
    page.shapes = new MinList;
    for (const QString &shapeName : shapes) {
        PathShape *shape = RectPath(0, 0, 1, 1);
        shape->Name = shapeName;
        page.shapes->AddNode(page.shapes->tail, shape);
    }
    return page;
}

} // namespace

TEST_F(UndoPageRecordsTest, PageEditsUndoAndRedoToTheSameLayout)
{
    threePages();
    cycle([&] { return new UndoMovePage(0, 2); }, { "B: d", "C: ", "A: a b c" });
    undo().Purge();
    cycle([&] { return new UndoRemovePage(1); }, { "B: d", "A: a b c" });
    undo().Purge();
    cycle([&] { return new UndoRenamePage(0, QStringLiteral("First")); },
          { "First: d", "A: a b c" });
    undo().Purge();
    cycle([&] { return new UndoAddPage(1); }, { "First: d", "Page 2: ", "A: a b c" });
    undo().Purge();
    cycle([&] { return new UndoDuplicatePage(2); },
          { "First: d", "Page 2: ", "A: a b c", "A (1): a b c" });
    EXPECT_EQ(project->CurrentPage(), 3);
}

TEST_F(UndoPageRecordsTest, ImportReplacesAnEmptyPageOrAppends)
{
    threePages();
    project->SetCurrentPage(2); // C is empty: replaced
    cycle(
        [] {
            return new UndoImportPages({ importedPage(QStringLiteral("X"), { "x1", "x2" }),
                                         importedPage(QStringLiteral("Y"), { "y" }) });
        },
        { "A: a b c", "B: d", "X: x1 x2", "Y: y" });
    EXPECT_EQ(project->CurrentPage(), 2);
    undo().Purge();

    project->SetCurrentPage(0); // not empty: appended
    cycle([] { return new UndoImportPages({ importedPage(QStringLiteral("Z"), { "z" }) }); },
          { "A: a b c", "B: d", "X: x1 x2", "Y: y", "Z: z" });
    EXPECT_EQ(project->CurrentPage(), 4);
    undo().Undo();
    EXPECT_EQ(project->CurrentPage(), 0);
}

TEST_F(UndoPageRecordsTest, MovesMergeAndTheOnlyPageStays)
{
    threePages();
    project->AddPage();
    undo().AddUndo(new UndoMovePage(0, 1));
    undo().AddUndo(new UndoMovePage(1, 3));
    EXPECT_EQ(undo().UndoList().count, 1);
    EXPECT_EQ(project->PageName(3), QStringLiteral("A"));
    undo().Undo();
    EXPECT_EQ(project->PageName(0), QStringLiteral("A"));

    Project single;
    Project *saved = ENG.project;
    ENG.project = &single;
    const QStringList before { single.PageName(0) };
    undo().AddUndo(new UndoRemovePage(0));
    EXPECT_EQ(single.PageCount(), 1);
    EXPECT_TRUE(undo().CanUndo()) << "the record still enters the history";
    undo().Undo();
    EXPECT_EQ(single.PageCount(), 1);
    undo().Purge();
    ENG.project = saved;
}

TEST_F(UndoPageRecordsTest, RenamingADefaultPageUndoesToTheDefault)
{
    project->AddPage();
    ASSERT_TRUE(project->PageRawName(1).isEmpty() || project->PageRawName(1) == "Page 2");
    const QString shown = project->PageName(1);
    undo().AddUndo(new UndoRenamePage(1, QStringLiteral("Lid")));
    EXPECT_EQ(project->PageName(1), QStringLiteral("Lid"));
    undo().Undo();
    EXPECT_EQ(project->PageName(1), shown);
}

TEST_F(UndoPageRecordsTest, MovedShapesReturnInTheirOrder)
{
    threePages();
    Shape *a = project->FirstShape();
    Shape *b = static_cast<Shape *>(a->next);
    Shape *c = static_cast<Shape *>(b->next);
    Q_UNUSED(c);
    ASSERT_TRUE(UndoMoveShapesToPage::CanMove({ a, b }));
    cycle([&] { return new UndoMoveShapesToPage({ a, b }, 1); }, { "A: c", "B: d a b", "C: " });

    undo().Undo();
    // A locked selection, and a text whose path stays, cannot move.
    b->SetFlags(ShapeFlag::locked);
    EXPECT_TRUE(UndoMoveShapesToPage::MovingRoots({ b }).isEmpty());
    EXPECT_FALSE(UndoMoveShapesToPage::CanMove({ b }));
    b->ClearFlags(ShapeFlag::locked);
    a->usedBy = b;
    a->SetFlags(ShapeFlag::isUsed);
    EXPECT_FALSE(UndoMoveShapesToPage::CanMove({ b }));
    EXPECT_TRUE(UndoMoveShapesToPage::CanMove({ a, b }));
    a->ClearFlags(ShapeFlag::isUsed);
    a->usedBy = nullptr;
}

TEST_F(UndoPageRecordsTest, NestingToPagesRebuildsThePagesOnRedo)
{
    threePages();
    Shape *a = project->FirstShape();
    Shape *b = static_cast<Shape *>(a->next);
    Shape *c = static_cast<Shape *>(b->next);
    std::vector<PageNestData> pages(2);
    pages[0].shapes = { a, c };
    pages[0].name = QStringLiteral("Sheet");
    PathShape *sheet = RectPath(0, 0, 100, 100);
    sheet->Name = QStringLiteral("stock");
    sheet->SetLayer(layer(1));
    pages[0].container.reset(sheet);
    pages[1].shapes = { b };
    pages[1].name = QStringLiteral("Sheet");
    undo().AddUndo(new UndoNestToPages(std::move(pages)));
    const QStringList nested = layout();
    ASSERT_EQ(nested.size(), 5);
    EXPECT_EQ(nested.at(3), QStringLiteral("Sheet: stock a c"));
    EXPECT_TRUE(nested.at(4).endsWith(QStringLiteral(": b")));
    EXPECT_EQ(project->CurrentPage(), 0);
    undo().Undo();
    // The shapes come back at the end of the page they were nested from.
    EXPECT_EQ(layout(), (QStringList { "A: b a c", "B: d", "C: " }));
    undo().Redo();
    EXPECT_EQ(layout(), nested);
}
