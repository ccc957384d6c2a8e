#include "ProjectsWindowFixture.h"

#include "ManualClock.h"
#include "core/Core_Keys.h"
#include "io/Translator.h"
#include "io/TranslatorDescriptor.h"
#include "ui/dialogs/GerberImportWizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <QProcess>
#include <QProgressDialog>
#include <QStandardPaths>

#include <sstream>
#include <stdexcept>

namespace {

using OstraneTest::ProjectsWindowTest;

Qt::KeyboardModifiers importShiftHeld() { return Qt::ShiftModifier; }

constexpr double ImportMmPerPx = 25.4 / 96.0;

// A circuit-board reader for the tests: each file holds lines
// "RECT x y w h" in millimetres, and the set's file function in its header.
class FakeGerberTranslator : public Translator {
public:
    static inline int s_imports = 0;
    static inline int s_cancelAt = 0; // the import that presses the set's Cancel; 0 none

    QString GetName() const override { return QStringLiteral("Fake Gerber"); }
    Shape *Import(const char *data, qint64 size) override
    {
        ++s_imports;
        if (s_imports == s_cancelAt) {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QProgressDialog *>(widget))
                    dialog->cancel();
            }
        }
        auto *group = new GroupShape;
        for (const QByteArray &line : QByteArray(data, qsizetype(size)).split('\n')) {
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() == 5 && f.at(0) == "RECT")
                group->AddShape(OstraneTest::WindowRectPath(f[1].toFloat(), f[2].toFloat(),
                                                            f[3].toFloat(), f[4].toFloat()),
                                true);
        }
        ReportProgress(1, 1);
        if (!group->FirstChild()) {
            delete group;
            return nullptr;
        }
        return group;
    }
};

class MainWindowImportTest : public ProjectsWindowTest {
protected:
    void SetUp() override
    {
        ProjectsWindowTest::SetUp();
        FakeGerberTranslator::s_imports = 0;
        FakeGerberTranslator::s_cancelAt = 0;
    }
    void TearDown() override
    {
        Core_Keys::SetKeyboardModifiersSource(nullptr);
        ProjectsWindowTest::TearDown();
    }

    std::unique_ptr<TranslatorDescriptor::Registration> registerFakeGerber()
    {
        return std::make_unique<TranslatorDescriptor::Registration>(TranslatorDescriptor(
            QStringLiteral("Gerber"),
            TranslatorDescriptor::GetGerberFormats() + TranslatorDescriptor::GetDrillFormats(),
            TranslatorDescriptor::Role::ImportOnly,
            [] { return std::make_unique<FakeGerberTranslator>(); }));
    }

    QString boardFile(const QString &name, const char *function, const QByteArray &rects)
    {
        QByteArray bytes;
        if (function)
            bytes += QByteArray("%TF.FileFunction,") + function + "*%\n";
        return writeFile(QStringLiteral("board/") + name, bytes + rects);
    }

    int undoSteps() const
    {
        int steps = 0;
        for (MinNode *n = Globs::Undo()->UndoList().head; n; n = n->next)
            ++steps;
        return steps;
    }
};

// Inkscape's own bounds of the file's objects, in millimetres with y up.
QMap<QString, Rect2> inkscapeBounds(const QString &file)
{
    QMap<QString, Rect2> bounds;
    const QString inkscape = QStandardPaths::findExecutable(QStringLiteral("inkscape"));
    if (inkscape.isEmpty()) {
        ADD_FAILURE() << "inkscape is missing: install the inkscape package";
        return bounds;
    }
    QProcess process;
    process.start(inkscape, { QStringLiteral("--query-all"), file });
    EXPECT_TRUE(process.waitForFinished(120000));
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        const QStringList f = line.trimmed().split(QLatin1Char(','));
        if (f.size() != 5)
            continue;
        const double x = f[1].toDouble() * ImportMmPerPx;
        const double y = f[2].toDouble() * ImportMmPerPx;
        const double w = f[3].toDouble() * ImportMmPerPx;
        const double h = f[4].toDouble() * ImportMmPerPx;
        // The file's own coordinates, y turned up about the page's top edge.
        bounds.insert(f[0],
                      Rect2(Point2(float(x), -float(y + h)), Point2(float(x + w), -float(y))));
    }
    return bounds;
}

TEST_F(MainWindowImportTest, ImportCommandBringsAnSvgAsOneUndoStepWithInkscapesBounds)
{
    const QString svg = OstraneTest::SvgDataFile("paths.svg");
    const QMap<QString, Rect2> expected = inkscapeBounds(svg);
    ASSERT_TRUE(expected.contains(QStringLiteral("square")));

    // Shift keeps the file's own coordinates, so they compare directly.
    Core_Keys::SetKeyboardModifiersSource(importShiftHeld);
    responder->AnswerFile(QStringLiteral("Import a file"), svg);
    window->ImportFile();
    EXPECT_EQ(Globs::Undo()->GetUndoName(), QStringLiteral("Import paths"));
    EXPECT_EQ(undoSteps(), 1);
    const QList<Shape *> imported = pageShapes();
    ASSERT_EQ(imported.size(), 3) << "ungrouped: imported groups are not kept by default";

    int matched = 0;
    for (const QString &id :
         { QStringLiteral("square"), QStringLiteral("triangle"), QStringLiteral("curve") }) {
        SCOPED_TRACE(id.toStdString());
        const Rect2 want = expected.value(id);
        bool found = false;
        std::ostringstream seen;
        for (Shape *shape : imported) {
            const Rect2 got = *shape->GetBounds();
            seen << " (" << got.x << "," << got.y << " " << got.w << "x" << got.h << ")";
            if (std::abs(got.x - want.x) < 0.05f && std::abs(got.y - want.y) < 0.05f
                && std::abs(got.w - want.w) < 0.05f && std::abs(got.h - want.h) < 0.05f)
                found = true;
        }
        EXPECT_TRUE(found) << "want " << want.x << "," << want.y << " " << want.w << "x" << want.h
                           << "; imported" << seen.str();
        matched += found;
    }
    EXPECT_EQ(matched, 3);
    EXPECT_EQ(prefs().LastImportPath, QFileInfo(svg).absolutePath());

    Globs::Undo()->Undo();
    EXPECT_TRUE(pageShapes().isEmpty());
    Globs::Undo()->Redo();
    EXPECT_EQ(pageShapes().size(), 3);
}

TEST_F(MainWindowImportTest, ThreeFilesGiveThreeGroupsInThreeStepsAtTheViewCentre)
{
    prefs().GroupImportedShapes = true;
    const QByteArray bytes = readFile(OstraneTest::SvgDataFile("paths.svg"));
    const QStringList files { writeFile(QStringLiteral("a.svg"), bytes),
                              writeFile(QStringLiteral("b.svg"), bytes),
                              writeFile(QStringLiteral("c.svg"), bytes) };
    responder->AnswerFile(QStringLiteral("Import a file"), files);
    window->ImportFile();
    const QList<Shape *> shapes = pageShapes();
    ASSERT_EQ(shapes.size(), 3);
    const Point2 centre = window->ViewCentre();
    for (Shape *shape : shapes) {
        EXPECT_EQ(shape->GetType(), ShapeType::Group);
        EXPECT_NEAR(shape->GetBounds()->GetCenter().x, centre.x, 1e-3);
        EXPECT_NEAR(shape->GetBounds()->GetCenter().y, centre.y, 1e-3);
    }
    EXPECT_EQ(undoSteps(), 3);
    EXPECT_EQ(Globs::Undo()->GetUndoName(), QStringLiteral("Import c"));
}

TEST_F(MainWindowImportTest, CentreImportedShapesPutsThemOnTheWorkpieceCentre)
{
    prefs().CenterImportedShapes = true;
    ENG.workspace.SetWorkpieceSize(Point2(400.0f, 100.0f));
    ASSERT_TRUE(window->ImportFile(OstraneTest::SvgDataFile("paths.svg"), Point2(7.0f, 9.0f), true,
                                   false, ALIGN_HCENTER, ALIGN_VCENTER));
    const Point2 centre = pageBounds().GetCenter();
    EXPECT_NEAR(centre.x, 200.0f, 1e-3);
    EXPECT_NEAR(centre.y, 50.0f, 1e-3);
}

TEST_F(MainWindowImportTest, FilesThatGiveNothingAreReportedAndChangeNothing)
{
    struct Case {
        const char *name;
        QString file;
        QByteArray bytes;
        QString text; // %1 the full path
    };
    const Case cases[] = {
        { "unknown extension", "drawing.xyz", "data",
          "Ostrane doesn't recognize the extension xyz\nin filename: %1" },
        { "empty file", "empty.svg", "", "The file '%1' is empty or could not be read." },
        { "corrupt image", "photo.JPG", "not a jpeg",
          "Unable to open image 'photo.JPG', file is possibly corrupt" },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = writeFile(c.file, c.bytes);
        responder->Answer(QStringLiteral("Open failed"), QStringLiteral("OK"));
        EXPECT_FALSE(window->ImportFile(file, Point2(), true, false, ALIGN_HCENTER, ALIGN_VCENTER));
        ASSERT_FALSE(responder->Shown().isEmpty());
        EXPECT_EQ(responder->Shown().last().text, QString(c.text).arg(file));
        EXPECT_TRUE(pageShapes().isEmpty());
        EXPECT_FALSE(Globs::Undo()->CanUndo());
        ++ran;
    }
    EXPECT_EQ(ran, 3);
}

TEST_F(MainWindowImportTest, FilterListFollowsTheRegistry)
{
    const auto gerber = registerFakeGerber();
    QStringList filters = window->BuildImportFilterList();
    ASSERT_EQ(filters.size(), 5);
    const auto lists = [](const QString &filter, const char *item) {
        return filter.split(QRegularExpression(QStringLiteral("[ ()]")))
            .contains(QLatin1String(item));
    };
    EXPECT_TRUE(lists(filters.at(0), "*.gbr"));
    EXPECT_TRUE(lists(filters.at(4), "*.gbr"));
    EXPECT_FALSE(lists(filters.at(2), "*.gbr"));
    EXPECT_TRUE(lists(filters.at(3), "*.stl"));
    EXPECT_FALSE(lists(filters.at(2), "*.stl"));
    EXPECT_TRUE(lists(filters.at(2), "*.svg"));
    EXPECT_TRUE(filters.at(1).startsWith(QStringLiteral("Image files (*.bmp *.jpg")));

    {
        TranslatorDescriptor::Registration exportOnly(
            TranslatorDescriptor(QStringLiteral("Out"), { QStringLiteral("xyz") },
                                 TranslatorDescriptor::Role::ExportOnly, [] { return nullptr; }));
        EXPECT_EQ(window->BuildImportFilterList(), filters);
    }
    TranslatorDescriptor::Registration reader(
        TranslatorDescriptor(QStringLiteral("Xyz"), { QStringLiteral("xyz") },
                             TranslatorDescriptor::Role::ImportOnly, [] { return nullptr; }));
    const QStringList grown = window->BuildImportFilterList();
    EXPECT_TRUE(lists(grown.at(2), "*.xyz"));
    EXPECT_TRUE(lists(grown.at(0), "*.xyz"));
    EXPECT_EQ(grown.at(4), filters.at(4));
}

TEST_F(MainWindowImportTest, AThreePageFileReplacesTheEmptyPageInOneUndoStep)
{
    // A project of three named pages, one shape each.
    addRect(0, 0, 5, 5);
    project()->SetPageName(0, QStringLiteral("Front"));
    for (const QString &name : { QStringLiteral("Back"), QStringLiteral("Lid") }) {
        project()->SetCurrentPage(project()->AddPage());
        project()->SetPageName(project()->CurrentPage(), name);
        addRect(0, 0, 5, 5);
    }
    const QString file = saveAs(QStringLiteral("three.rane"));
    ASSERT_TRUE(window->CloseProject());
    window->NewProject(false);

    // Into an empty project the file could be meant for Open: asked first.
    responder->Answer(QStringLiteral("Import Ostrane Project?"), QStringLiteral("&Import"));
    ASSERT_TRUE(window->ImportFile(file, Point2(), true, false, ALIGN_HCENTER, ALIGN_VCENTER));
    ASSERT_EQ(project()->PageCount(), 3);
    EXPECT_EQ(project()->PageName(0), QStringLiteral("Front"));
    EXPECT_EQ(project()->PageName(2), QStringLiteral("Lid"));
    EXPECT_EQ(project()->CurrentPage(), 0);
    EXPECT_EQ(Globs::Undo()->GetUndoName(), QStringLiteral("Import Pages"));

    Globs::Undo()->Undo();
    EXPECT_EQ(project()->PageCount(), 1);
    EXPECT_EQ(project()->FirstShape(), nullptr);
}

TEST_F(MainWindowImportTest, AOnePageProjectAsksInAnEmptyProjectThenComesInAsOneGroup)
{
    addRect(0, 0, 5, 5);
    addRect(10, 0, 5, 5);
    const QString file = saveAs(QStringLiteral("one.rane"));
    ASSERT_TRUE(window->CloseProject());
    window->NewProject(false);

    responder->Answer(QStringLiteral("Import Ostrane Project?"), QStringLiteral("&Cancel"));
    EXPECT_TRUE(window->ImportFile(file, Point2(), true, false, ALIGN_HCENTER, ALIGN_VCENTER));
    EXPECT_TRUE(pageShapes().isEmpty());

    prefs().GroupImportedShapes = true;
    responder->Answer(QStringLiteral("Import Ostrane Project?"), QStringLiteral("&Import"));
    EXPECT_TRUE(
        window->ImportFile(file, Point2(50, 50), true, false, ALIGN_HCENTER, ALIGN_VCENTER));
    ASSERT_EQ(pageShapes().size(), 1);
    EXPECT_EQ(pageShapes().first()->GetType(), ShapeType::Group);
    // With a shape on the page the question is not asked again.
    EXPECT_TRUE(window->ImportFile(file, Point2(), true, false, ALIGN_HCENTER, ALIGN_VCENTER));
    EXPECT_EQ(pageShapes().size(), 2);
}

TEST_F(MainWindowImportTest, ABoardSetImportsInRegisterWithOutlineCopiesAsOneStep)
{
    const auto gerber = registerFakeGerber();
    const QStringList files {
        boardFile(QStringLiteral("top.gtl"), "Copper,L1,Top", "RECT 1000 2000 40 30\n"),
        boardFile(QStringLiteral("bottom.gbl"), "Copper,L2,Bot", "RECT 1005 2005 30 20\n"),
        boardFile(QStringLiteral("edge.gbr"), "Profile,NP", "RECT 995 1995 50 40\n"),
        boardFile(QStringLiteral("holes.drl"), nullptr, "RECT 1010 2010 1 1\n"),
    };
    ASSERT_TRUE(GerberImportWizard::IsPCBFileSet(files));
    responder->AnswerDialog(QStringLiteral("Import PCB"), [](QDialog &dialog) {
        dialog.findChild<QCheckBox *>(QStringLiteral("invertCopper"))->setChecked(true);
        dialog.accept();
    });
    // Far from the origin, yet a set gives no outside-workspace warning.
    responder->AnswerFile(QStringLiteral("Import a file"), files);
    window->ImportFile();

    const QList<Shape *> shapes = pageShapes();
    ASSERT_EQ(shapes.size(), 6) << "four files and two outline copies";
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(Globs::Undo()->GetUndoName(), QStringLiteral("Import PCB"));
    const Rect2 board = pageBounds();
    EXPECT_NEAR(board.GetCenter().x, 150.0f, 1e-2);
    EXPECT_NEAR(board.GetCenter().y, 100.0f, 1e-2);
    EXPECT_NEAR(board.w, 50.0f, 1e-3);

    // The copies sit on the copper rows' slots, where the outline is.
    const GerberImportEntry top = GerberImportWizard::Classify(files.at(0));
    int onCopper = 0;
    for (Shape *shape : shapes) {
        if (shape->GetLayer() == layer(top.paletteSlot)
            && std::abs(shape->GetBounds()->w - 50.0f) < 1e-3f)
            ++onCopper;
    }
    EXPECT_EQ(onCopper, 2);

    Globs::Undo()->Undo();
    EXPECT_TRUE(pageShapes().isEmpty());
}

TEST_F(MainWindowImportTest, CancellingTheSetAfterTheSecondFileKeepsTwo)
{
    const auto gerber = registerFakeGerber();
    const QStringList files {
        boardFile(QStringLiteral("a.gtl"), "Copper,L1,Top", "RECT 0 0 10 10\n"),
        boardFile(QStringLiteral("b.gbl"), "Copper,L2,Bot", "RECT 0 0 10 10\n"),
        boardFile(QStringLiteral("c.gbr"), "Legend,Top", "RECT 0 0 10 10\n"),
        boardFile(QStringLiteral("d.drl"), nullptr, "RECT 0 0 1 1\n"),
    };
    FakeGerberTranslator::s_cancelAt = 2;
    responder->AnswerDialog(QStringLiteral("Import PCB"), [](QDialog &d) { d.accept(); });
    EXPECT_TRUE(window->ImportPCBFiles(files, Point2()));
    EXPECT_EQ(FakeGerberTranslator::s_imports, 2);
    EXPECT_EQ(pageShapes().size(), 2);
    EXPECT_EQ(Globs::Undo()->GetUndoName(), QStringLiteral("Import PCB"));
    EXPECT_NEAR(pageBounds().GetCenter().x, 150.0f, 1e-3);
}

TEST_F(MainWindowImportTest, TheOutsideWarningShowsAtMostOnceIn30Seconds)
{
    const auto gerber = registerFakeGerber();
    OstraneTest::ManualClock clock;
    const QString file
        = boardFile(QStringLiteral("lone.gbr"), "Copper,L1,Top", "RECT -80 -60 20 20\n");
    struct Step {
        const char *name;
        qint64 advanceMs;
        bool warned;
    };
    const Step steps[] = {
        { "first", 0, true },
        { "within 30 s", 10000, false },
        { "31 s after the second", 31000, true },
    };
    int ran = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        clock.Advance(step.advanceMs);
        const qsizetype shown = responder->Shown().size();
        if (step.warned)
            responder->Answer(QStringLiteral("Imported outside the workspace"),
                              QStringLiteral("OK"));
        ASSERT_TRUE(window->ImportFile(file, Point2(), true, false, ALIGN_HCENTER, ALIGN_VCENTER));
        EXPECT_EQ(responder->Shown().size(), shown + (step.warned ? 1 : 0));
        ++ran;
    }
    EXPECT_EQ(ran, 3);
    // The file's own coordinates are kept.
    EXPECT_NEAR(pageShapes().first()->GetBounds()->x, -80.0f, 1e-3);
}

TEST_F(MainWindowImportTest, AnImageIsPlacedAtThePointUnlessShiftIsHeld)
{
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString file = path(QStringLiteral("photo.PNG"));
    ASSERT_TRUE(picture.save(file, "PNG"));

    ASSERT_TRUE(
        window->ImportFile(file, Point2(100, 50), true, false, ALIGN_HCENTER, ALIGN_VCENTER));
    ASSERT_EQ(pageShapes().size(), 1);
    const Rect2 placed = *pageShapes().first()->GetBounds();
    EXPECT_NEAR(placed.GetCenter().x, 100.0f, 1e-3);
    EXPECT_NEAR(placed.GetCenter().y, 50.0f, 1e-3);
    EXPECT_EQ(Globs::Undo()->GetUndoName(), QStringLiteral("Import photo"));

    Core_Keys::SetKeyboardModifiersSource(importShiftHeld);
    ASSERT_TRUE(
        window->ImportFile(file, Point2(100, 50), true, false, ALIGN_HCENTER, ALIGN_VCENTER));
    const Rect2 kept = *pageShapes().last()->GetBounds();
    EXPECT_FALSE(std::abs(kept.GetCenter().x - 100.0f) < 1e-3f
                 && std::abs(kept.GetCenter().y - 50.0f) < 1e-3f);
}

// Throws from its reading, as a faulty reader of outside data might.
class ThrowingTranslator : public Translator {
public:
    QString GetName() const override { return QStringLiteral("Throwing"); }
    Shape *Import(const char *, qint64) override { throw std::runtime_error("bad data"); }
};

TEST_F(MainWindowImportTest, AReaderThatThrowsIsReportedOnceAndAddsNothing)
{
    TranslatorDescriptor::Registration throwing(
        TranslatorDescriptor(QStringLiteral("Throwing"), { QStringLiteral("thr") },
                             TranslatorDescriptor::Role::ImportOnly,
                             [] { return std::make_unique<ThrowingTranslator>(); }));
    const QString file = writeFile(QStringLiteral("bad.thr"), "data");
    responder->Answer(QStringLiteral("Import Crash"), QStringLiteral("OK"));
    EXPECT_FALSE(window->ImportFile(file, Point2(), true, false, ALIGN_HCENTER, ALIGN_VCENTER));
    EXPECT_EQ(responder->Shown().size(), 1);
    EXPECT_TRUE(pageShapes().isEmpty());
    EXPECT_FALSE(Globs::Undo()->CanUndo());
}

TEST_F(MainWindowImportTest, DroppedFilesAreABoardSetOnlyWhenAllAreLocalBoardFiles)
{
    const auto gerber = registerFakeGerber();
    const QString top = boardFile(QStringLiteral("top.gtl"), "Copper,L1,Top", "RECT 0 0 5 5\n");
    const QString svg = writeFile(QStringLiteral("board/logo.svg"), "<svg/>");
    QMimeData web;
    web.setUrls({ QUrl::fromLocalFile(top), QUrl(QStringLiteral("https://example.org/b.gbr")) });
    EXPECT_FALSE(window->ImportPCBUrlList(&web, Point2()));
    QMimeData mixed;
    mixed.setUrls({ QUrl::fromLocalFile(top), QUrl::fromLocalFile(svg) });
    EXPECT_FALSE(window->ImportPCBUrlList(&mixed, Point2()));

    QMimeData board;
    board.setUrls({ QUrl::fromLocalFile(top) });
    responder->AnswerDialog(QStringLiteral("Import PCB"), [](QDialog &d) { d.reject(); });
    EXPECT_TRUE(window->ImportPCBUrlList(&board, Point2())) << "handed to the set import";
    EXPECT_TRUE(pageShapes().isEmpty()) << "the wizard was cancelled";
    EXPECT_FALSE(Globs::Undo()->CanUndo());
}

} // namespace
