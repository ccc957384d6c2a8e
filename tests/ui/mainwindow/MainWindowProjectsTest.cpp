#include "ProjectsWindowFixture.h"

#include "core/SafeFileWriter.h"
#include "machine/device/UserDeviceDef.h"
#include "settings/DebugLog.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QMenu>

namespace {

using OstraneTest::ProjectsWindowTest;

class MainWindowProjectsTest : public ProjectsWindowTest { };

TEST_F(MainWindowProjectsTest, OpenEditSaveReopenGivesTheSameProject)
{
    addRect(10, 10, 20, 20);
    const QString file = saveAs(QStringLiteral("part.rane"));
    EXPECT_FALSE(project()->modified);
    EXPECT_EQ(project()->filePath, file);

    // Ctrl+S of a named project writes without asking.
    addRect(50, 10, 5, 5);
    EXPECT_TRUE(window->SaveProject(false, false));
    EXPECT_FALSE(project()->modified);
    const Rect2 saved = pageBounds();

    window->OpenProject(file, true, true);
    ASSERT_NE(project(), nullptr);
    EXPECT_EQ(project()->filePath, file);
    EXPECT_FALSE(project()->modified);
    ASSERT_EQ(pageShapes().size(), 2);
    const Rect2 reopened = pageBounds();
    EXPECT_FLOAT_EQ(reopened.x, saved.x);
    EXPECT_FLOAT_EQ(reopened.w, saved.w);
    EXPECT_FLOAT_EQ(reopened.h, saved.h);
    EXPECT_EQ(prefs().RecentFiles.value(0), file);
    EXPECT_EQ(prefs().LastProjectPath, path());

    // No temporary or backup copy stays beside it.
    const QStringList left = QDir(path()).entryList({ QStringLiteral("part*") }, QDir::Files);
    for (const QString &name : left)
        EXPECT_FALSE(name.contains(QLatin1Char('_'))) << name.toStdString();
}

TEST_F(MainWindowProjectsTest, TheSaveQuestionDecidesWhetherTheProjectCloses)
{
    const QString other = saveAs(QStringLiteral("other.rane"));

    // Unchanged, or changed without shapes: nothing is asked.
    project()->modified = true;
    window->OpenProject(other, true, true);
    EXPECT_EQ(project()->filePath, other);

    Project *before = project();
    addRect(0, 0, 10, 10);
    responder->Answer(QStringLiteral("Save Project?"), QStringLiteral("&Cancel"));
    window->OpenProject(other, true, true);
    EXPECT_EQ(project(), before);
    EXPECT_TRUE(project()->modified);
    EXPECT_EQ(pageShapes().size(), 1);

    responder->Answer(QStringLiteral("Save Project?"), QStringLiteral("&Discard"));
    window->OpenProject(other, true, true);
    EXPECT_TRUE(pageShapes().isEmpty());
    EXPECT_FALSE(project()->modified);

    addRect(0, 0, 10, 10);
    responder->Answer(QStringLiteral("Save Project?"), QStringLiteral("&Save"));
    ASSERT_TRUE(window->CloseProject());
    window->NewProject(false);
    window->OpenProject(other, true, true);
    EXPECT_EQ(pageShapes().size(), 1) << "the save before closing reached the file";
    ASSERT_EQ(responder->Shown().size(), 3);
    const Core_Message::Box &box = responder->Shown().first();
    EXPECT_EQ(box.text,
              QStringLiteral("Your project has been modified\n\nWould you like to save "
                             "before closing?"));
    EXPECT_EQ(box.buttons,
              (QStringList { QStringLiteral("&Save"), QStringLiteral("&Discard"),
                             QStringLiteral("&Cancel") }));
}

TEST_F(MainWindowProjectsTest, ANewerFileAsksFirstAndAMissingOneSaysSo)
{
    addRect(1, 1, 2, 2);
    const QString file = saveAs(QStringLiteral("newer.rane"));
    QByteArray bytes = readFile(file);
    bytes.replace("AppVersion=\"" + VersionString.toUtf8() + "\"", "AppVersion=\"99.0.0\"");
    writeFile(QStringLiteral("newer.rane"), bytes);

    responder->Answer(QStringLiteral("Project created with newer version"), QStringLiteral("No"));
    window->OpenProject(file, true, true);
    EXPECT_TRUE(project()->filePath.isEmpty());
    EXPECT_TRUE(pageShapes().isEmpty());

    responder->Answer(QStringLiteral("Project created with newer version"), QStringLiteral("Yes"));
    window->OpenProject(file, true, true);
    EXPECT_EQ(pageShapes().size(), 1);
    EXPECT_TRUE(responder->Shown().last().text.contains(QStringLiteral("(99.0.0)")));

    const QString missing = path(QStringLiteral("gone.rane"));
    responder->Answer(QStringLiteral("Project not found"), QStringLiteral("OK"));
    window->OpenProject(missing, true, true);
    EXPECT_EQ(responder->Shown().last().text,
              QStringLiteral("The file '%1' could not be found").arg(missing));
    EXPECT_TRUE(pageShapes().isEmpty());
    EXPECT_EQ(responder->PendingAnswers(), 0);
}

TEST_F(MainWindowProjectsTest, ProjectsAndTemplatesAreKnownByTheirSuffixInAnyCase)
{
    addRect(5, 5, 10, 10);
    const QString upper = saveAs(QStringLiteral("CAPS.RANE"));
    window->OpenProject(upper, true, true);
    EXPECT_EQ(project()->filePath, upper);
    EXPECT_EQ(pageShapes().size(), 1);

    // A template is written without taking the project's name or its
    // unsaved state, and opens without a name.
    project()->modified = true;
    const QString layout = path(QStringLiteral("layout.ozt"));
    responder->AnswerFile(QStringLiteral("Save Template"), layout);
    ASSERT_TRUE(window->SaveProject(true, true));
    EXPECT_EQ(project()->filePath, upper);
    EXPECT_TRUE(project()->modified);
    EXPECT_EQ(prefs().RecentTemplates.value(0), layout);

    project()->modified = false;
    prefs().RecentFiles.clear();
    window->OpenProject(layout, true, true);
    EXPECT_TRUE(project()->filePath.isEmpty());
    EXPECT_EQ(pageShapes().size(), 1);
    EXPECT_TRUE(prefs().RecentFiles.isEmpty());
    EXPECT_EQ(prefs().RecentTemplates.value(0), layout);
}

TEST_F(MainWindowProjectsTest, AFailedSaveKeepsTheOldFileAndSaysSo)
{
    addRect(0, 0, 10, 10);
    const QString file = saveAs(QStringLiteral("kept.rane"));
    const QByteArray before = readFile(file);

    // A target that cannot be written to (the tests run as root, so a
    // read-only mode would not stop the write): its new content has no
    // place to go.
    ASSERT_TRUE(QDir().mkpath(SafeFileWriter::NewPath(file)));
    addRect(20, 0, 10, 10);
    responder->Answer(QStringLiteral("Save failed"), QStringLiteral("OK"));
    EXPECT_FALSE(window->SaveProject(false, false));
    EXPECT_EQ(readFile(file), before);
    EXPECT_TRUE(project()->modified);
    EXPECT_TRUE(window->AutoSaveTimerRunning());
    EXPECT_TRUE(responder->Shown().last().text.startsWith(
        QStringLiteral("Ostrane was unable to create '%1'").arg(file)));

    // A cancelled chooser changes nothing.
    responder->CancelFile(QStringLiteral("Save Project"));
    EXPECT_FALSE(window->SaveProject(true, false));
    EXPECT_EQ(project()->filePath, file);
}

TEST_F(MainWindowProjectsTest, OpeningArtFitsTheStockThroughTheResizePrompt)
{
    struct Case {
        const char *name;
        double margin;
    };
    const Case cases[] = { { "no margin", 0.0 }, { "ten millimetres", 10.0 } };
    // Art of 2 × 1 mm: with no margin the stock still gets 5 mm.
    const QString art
        = writeFile(QStringLiteral("art/tiny.svg"),
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                    "viewBox=\"0 0 100 100\"><path d=\"M 30 30 L 32 30 L 32 31 L 30 31 Z\" "
                    "style=\"fill:#000000\"/></svg>");
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        responder->AnswerPrompt(QStringLiteral("Resize Stock"), c.margin);
        project()->modified = false;
        window->OpenProject(art, true, true);
        ASSERT_EQ(pageShapes().size(), 1);
        const Rect2 bounds = pageBounds();
        EXPECT_NEAR(bounds.x, c.margin, 1e-3);
        EXPECT_NEAR(bounds.y, c.margin, 1e-3);
        const CNCProjectSetup &setup = project()->cncSetup;
        if (c.margin == 0.0) {
            EXPECT_GE(setup.stockWidth, 5.0f);
            EXPECT_GE(setup.stockHeight, 5.0f);
        } else {
            EXPECT_NEAR(setup.stockWidth, bounds.w + 20.0f, 1e-3);
            EXPECT_NEAR(setup.stockHeight, bounds.h + 20.0f, 1e-3);
        }
        EXPECT_FLOAT_EQ(prefs().FitStockMargin, float(c.margin));
        EXPECT_EQ(project()->filePath, path(QStringLiteral("art/tiny.rane")));
        EXPECT_TRUE(project()->modified);
        EXPECT_EQ(prefs().RecentFiles.value(0), art);
        EXPECT_EQ(prefs().LastImportPath, path(QStringLiteral("art")));
        ++ran;
    }
    EXPECT_EQ(ran, 2);

    // Its first save asks where, even with Ctrl+S: a project of that name
    // may already be there.
    const QString chosen = path(QStringLiteral("art/chosen.rane"));
    responder->AnswerFile(QStringLiteral("Save Project"), chosen);
    EXPECT_TRUE(window->SaveProject(false, false));
    EXPECT_EQ(project()->filePath, chosen);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("art/tiny.rane"))));
    EXPECT_TRUE(window->SaveProject(false, false)) << "named now: no chooser";
}

TEST_F(MainWindowProjectsTest, FileWarningsQuoteTheFileAsPlainText)
{
    addRect(0, 0, 1, 1);
    const QString file = saveAs(QStringLiteral("warn.rane"));
    // A shape type the reader does not know, which its warning quotes: markup.
    QByteArray bytes = readFile(file);
    const qsizetype shape = bytes.indexOf("<Shape ");
    ASSERT_GE(shape, 0);
    bytes.insert(shape, "<Shape Type=\"&lt;a href=&quot;https://x&quot;&gt;link&lt;/a&gt;\"/>\n");
    writeFile(QStringLiteral("warn.rane"), bytes);
    responder->Answer(QStringLiteral("Project file warnings:"), QStringLiteral("OK"));
    window->OpenProject(file, true, true);
    ASSERT_EQ(responder->Shown().size(), 1);
    const Core_Message::Box &box = responder->Shown().first();
    EXPECT_FALSE(box.richText);
    EXPECT_TRUE(box.body.contains(QStringLiteral("<a href=\"https://x\">link</a>")))
        << box.body.toStdString();
    EXPECT_TRUE(g_LoadingErrors.isEmpty());
    EXPECT_EQ(pageShapes().size(), 1) << "the known shape was read";
}

TEST_F(MainWindowProjectsTest, RecentMenusNumberTheFirstNineAndDropMissingFiles)
{
    QStringList files;
    for (int i = 0; i < 11; ++i)
        files.append(writeFile(QStringLiteral("r%1.rane").arg(i), "<x/>"));
    prefs().RecentFiles = files;
    window->UpdateRecentFiles();
    const QList<QAction *> actions = window->RecentProjectsMenu()->actions();
    ASSERT_EQ(actions.size(), Preferences::MaxRecentFiles);
    EXPECT_TRUE(window->RecentProjectsMenu()->isEnabled());
    EXPECT_EQ(actions.at(0)->text(), QStringLiteral("&1 | %1").arg(files.at(0)));
    EXPECT_EQ(actions.at(8)->text(), QStringLiteral("&9 | %1").arg(files.at(8)));
    EXPECT_EQ(actions.at(9)->text(), QStringLiteral("10 | %1").arg(files.at(9)));
    EXPECT_TRUE(actions.at(10)->isVisible());
    EXPECT_FALSE(actions.at(11)->isVisible());
    EXPECT_FALSE(window->RecentTemplatesMenu()->isEnabled());

    QFile::remove(files.at(3));
    window->UpdateRecentFiles();
    EXPECT_EQ(prefs().RecentFiles.size(), 10);
    EXPECT_FALSE(prefs().RecentFiles.contains(files.at(3)));
    EXPECT_FALSE(actions.at(10)->isVisible());

    for (const QString &file : files)
        QFile::remove(file);
    window->UpdateRecentFiles();
    EXPECT_TRUE(window->RecentProjectsMenu()->isEnabled());
    for (QAction *action : actions)
        EXPECT_FALSE(action->isVisible());
}

TEST_F(MainWindowProjectsTest, AProjectForAnotherDeviceSwitchesOnlyWhenOpened)
{
    UserDeviceDef current;
    current.DisplayName = QStringLiteral("Bench mill");
    UserDeviceDef *savedDevice = ENG.userDevice;
    ENG.userDevice = &current;
    QStringList switched;
    MainWindow::s_switchToDevice = [&](const QString &name) {
        switched.append(name);
        return true;
    };
    addRect(0, 0, 5, 5);
    const QString file = saveAs(QStringLiteral("router.rane"));
    QByteArray bytes = readFile(file);
    bytes.replace("DeviceName=\"Bench mill\"", "DeviceName=\"Big router\"");
    const QByteArray newer = QByteArray(bytes).replace(
        "AppVersion=\"" + VersionString.toUtf8() + "\"", "AppVersion=\"99.0.0\"");
    writeFile(QStringLiteral("router.rane"), newer);

    responder->Answer(QStringLiteral("Project created with newer version"), QStringLiteral("No"));
    window->OpenProject(file, true, true);
    EXPECT_TRUE(switched.isEmpty()) << "declined: the machine stays";

    writeFile(QStringLiteral("router.rane"), bytes);
    window->OpenProject(file, true, true);
    EXPECT_EQ(switched, QStringList { QStringLiteral("Big router") });

    MainWindow::s_switchToDevice = {};
    ENG.userDevice = savedDevice;
}

TEST_F(MainWindowProjectsTest, NotesShowOnOpenOnlyWhenTheProjectAndTheCallerAsk)
{
    addRect(0, 0, 1, 1);
    project()->UpdateNotes(1, QStringLiteral("Clamp <b>left</b> first."));
    const QString file = saveAs(QStringLiteral("notes.rane"));

    QString shown;
    responder->AnswerDialog(QStringLiteral("Project Notes"), [&](QDialog &dialog) {
        shown = dialog.findChild<QPlainTextEdit *>(QStringLiteral("notesText"))->toPlainText();
        dialog.accept();
    });
    window->OpenProject(file, true, true);
    EXPECT_EQ(shown, QStringLiteral("Clamp <b>left</b> first."));
    window->OpenProject(file, false, false);
    EXPECT_EQ(responder->Dialogs().size(), 1) << "not asked for: not shown";
}

TEST_F(MainWindowProjectsTest, ProjectEditChangesTheStockAndMarksTheProject)
{
    responder->AnswerDialog(QStringLiteral("Project Setup"), [](QDialog &dialog) {
        dialog.findChild<QDoubleSpinBox *>(QStringLiteral("stockWidth"))->setValue(420.0);
        dialog.accept();
    });
    window->OpenProjectEditDialog(false);
    EXPECT_FLOAT_EQ(project()->cncSetup.stockWidth, 420.0f);
    EXPECT_TRUE(project()->modified);
    EXPECT_FLOAT_EQ(ENG.workspace.WorkpieceSize().x, 420.0f);

    project()->modified = false;
    responder->AnswerDialog(QStringLiteral("Page Setup"), [](QDialog &dialog) {
        dialog.findChild<QDoubleSpinBox *>(QStringLiteral("stockWidth"))->setValue(10.0);
        dialog.reject();
    });
    window->OpenProjectEditDialog(true);
    EXPECT_FLOAT_EQ(project()->cncSetup.stockWidth, 420.0f);
    EXPECT_FALSE(project()->modified);
}

TEST_F(MainWindowProjectsTest, NewAsksForTheSetupAndKeepsTheOldProjectWhenCancelled)
{
    addRect(0, 0, 5, 5);
    Project *old = project();
    responder->AnswerDialog(QStringLiteral("Project Setup"), [](QDialog &d) { d.reject(); });
    window->findChild<QAction *>(QStringLiteral("action_New"))->trigger();
    EXPECT_EQ(project(), old);

    responder->AnswerDialog(QStringLiteral("Project Setup"), [](QDialog &dialog) {
        dialog.findChild<QDoubleSpinBox *>(QStringLiteral("stockHeight"))->setValue(250.0);
        dialog.accept();
    });
    responder->Answer(QStringLiteral("Save Project?"), QStringLiteral("&Discard"));
    window->findChild<QAction *>(QStringLiteral("action_New"))->trigger();
    EXPECT_NE(project(), nullptr);
    EXPECT_EQ(project()->FirstShape(), nullptr);
    EXPECT_FLOAT_EQ(project()->cncSetup.stockHeight, 250.0f);
    EXPECT_FALSE(project()->modified);
}

TEST(MainWindowForceFileExtensionTest, CompletesANameWithTheFiltersExtension)
{
    struct Case {
        const char *name;
        QString path, suffix, filter, wantPath, wantSuffix;
    };
    const QString svg = QStringLiteral("SVG files (*.svg)");
    const Case cases[] = {
        { "no suffix", "/a/b", "", svg, "/a/b.svg", "svg" },
        { "ends with a dot", "/a/b.", "", svg, "/a/b.svg", "svg" },
        { "suffix given", "/a/b.dxf", "dxf", svg, "/a/b.dxf", "dxf" },
        { "no pattern", "/a/b", "", "All files", "/a/b", "" },
        { "unclosed pattern", "/a/b", "", "SVG (*.svg", "/a/b", "" },
        { "pattern at the end", "/a/b", "", "SVG (*.", "/a/b", "" },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString path = c.path;
        QString suffix = c.suffix;
        MainWindow::ForceFileExtension(path, suffix, c.filter);
        EXPECT_EQ(path, c.wantPath);
        EXPECT_EQ(suffix, c.wantSuffix);
        ++ran;
    }
    EXPECT_EQ(ran, 6);
}

} // namespace
