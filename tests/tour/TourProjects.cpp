// Tour steps of the project commands: the sample project opened from the
// command line, an SVG import, the recent-projects menu and the question
// asked before a modified project closes.
#include "ui/mainwindow/MainWindow.h"

#include "MessageResponder.h"
#include "ScreensFolder.h"
#include "TestSupport.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/Layer.h"
#include "document/OperationsManager.h"
#include "document/Project.h"
#include "settings/Preferences.h"
#include "undo/UndoSystem.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

QString tourProjectsFile(const QString &name)
{
    return OstraneTest::ScreensFolder(QStringLiteral("tour")) + QStringLiteral("/projects-") + name;
}

QString tourProjectsData(const char *relative)
{
    return QStringLiteral(OSTRANE_TEST_SOURCE_DIR "/../data/") + QLatin1String(relative);
}

class TourProjectsTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // A settings folder used before: no first-run notes at the first show.
        writeFile(QStringLiteral("prefs.ini"), "{}");
        m_savedPrefs = ENG.prefs;
        ENG.prefs = &m_prefs;
        m_savedLayers = ENG.layers;
        ENG.layers.clear();
        for (int i = 0; i < Layer::Count; ++i) {
            m_layers.push_back(std::make_unique<Layer>(i, i >= 30 ? Layer::ToolKind : 0));
            ENG.layers.append(m_layers.back().get());
        }
        MainWindow::deferredOpenFilename.clear();
        m_responder = std::make_unique<OstraneTest::MessageResponder>();
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void TearDown() override
    {
        m_window.reset();
        m_responder.reset();
        Globs::Undo()->Purge();
        ENG.operations->Reset();
        ENG.layers = m_savedLayers;
        ENG.prefs = m_savedPrefs;
        TempFolderTest::TearDown();
    }

    // The window with a pop-up painted where the user sees it.
    void shoot(const QString &name, QWidget *popup = nullptr)
    {
        QImage image = m_window->grab().toImage();
        if (popup) {
            QPainter painter(&image);
            painter.drawPixmap(m_window->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))),
                               popup->grab());
        }
        const QString file = tourProjectsFile(name);
        EXPECT_TRUE(image.save(file)) << file.toStdString();
    }

    Preferences m_prefs;
    Preferences *m_savedPrefs = nullptr;
    QList<Layer *> m_savedLayers;
    std::vector<std::unique_ptr<Layer>> m_layers;
    std::unique_ptr<OstraneTest::MessageResponder> m_responder;
    std::unique_ptr<MainWindow> m_window;
};

TEST_F(TourProjectsTest, SampleImportRecentAndTheSaveQuestion)
{
    // 1. The sample project, named on the command line as tour.sh starts it.
    const QString sample = tourProjectsData("e2e/sign.rane");
    const QString fromArguments = MainWindow::FileToOpenFromArguments(
        { QStringLiteral("Ostrane"), QStringLiteral("--prefsdir"), path(), sample });
    ASSERT_EQ(fromArguments, sample);
    ASSERT_TRUE(m_window->OpenProject(fromArguments,
                                      MainWindow::OpenProject_AddToRecentFiles
                                          | MainWindow::OpenProject_ShowNotes));
    ASSERT_NE(Globs::Proj()->FirstShape(), nullptr);
    shoot(QStringLiteral("01-sample-opened.png"));

    // 2. Import an SVG through the File menu's command.
    m_responder->AnswerFile(QStringLiteral("Import a file"), tourProjectsData("svg/paths.svg"));
    m_window->findChild<QAction *>(QStringLiteral("actionImport"))->trigger();
    EXPECT_EQ(Globs::Undo()->GetUndoName(), QStringLiteral("Import paths"));
    shoot(QStringLiteral("02-svg-imported.png"));

    // 3. The recent projects, opened from the File menu.
    QMenu *recent = m_window->RecentProjectsMenu();
    ASSERT_TRUE(recent->isEnabled());
    recent->popup(m_window->mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return recent->isVisible(); }));
    EXPECT_EQ(recent->actions().first()->text(),
              QStringLiteral("&1 | %1").arg(QFileInfo(sample).absoluteFilePath()));
    shoot(QStringLiteral("03-recent-projects.png"), recent);
    recent->close();

    // 4. Closing the changed project asks first; the real box, cancelled.
    QImage question;
    {
        OstraneTest::RealDialogs real;
        QTimer::singleShot(0, [&] {
            QTest::qWait(100);
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            question = box->grab().toImage();
            box->reject();
        });
        EXPECT_FALSE(m_window->CloseProject());
    }
    ASSERT_FALSE(question.isNull()) << "no question was shown";
    EXPECT_TRUE(question.save(tourProjectsFile(QStringLiteral("04-save-project-question.png"))));
    EXPECT_NE(Globs::Proj(), nullptr) << "cancelled: the project stays";
}

} // namespace
