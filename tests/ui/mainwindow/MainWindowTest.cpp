#include "ui/mainwindow/MainWindow.h"

#include "TestSupport.h"
#include "app/CZApplication.h"
#include "core/CoreGUI.h"
#include "core/LaserEvent.h"
#include "settings/DebugLog.h"

#include <QFileOpenEvent>

#include <memory>

namespace {

// The smallest project file this version reads without a question.
QByteArray emptyProject()
{
    return "<?xml version=\"1.0\"?><OstraneProject AppVersion=\"" + VersionString.toUtf8()
        + "\" FormatVersion=\"1\"/>";
}

class MainWindowTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // A settings folder used before: no first-run notes at the first show.
        writeFile(QStringLiteral("prefs.ini"), "{}");
        MainWindow::deferredOpenFilename.clear();
    }
    void TearDown() override
    {
        m_window.reset();
        MainWindow::deferredOpenFilename.clear();
        TempFolderTest::TearDown();
    }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowTest, PublishesItselfAndWithdrawsWhenDestroyed)
{
    EXPECT_EQ(GUI.mainWindow, nullptr);
    EXPECT_FALSE(SendLaserEvent(LE_NOP));

    m_window = std::make_unique<MainWindow>();
    EXPECT_EQ(GUI.mainWindow, m_window.get());
    EXPECT_EQ(GUI.notifyTarget, m_window.get());
    EXPECT_EQ(GUI.centralWidget, m_window->centralWidget());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Ostrane"));
    EXPECT_FALSE(m_window->isVisible());

    m_window.reset();
    EXPECT_EQ(GUI.mainWindow, nullptr);
    EXPECT_EQ(GUI.centralWidget, nullptr);
    EXPECT_EQ(GUI.notifyTarget, nullptr);
    EXPECT_FALSE(SendLaserEvent(LE_NOP));
}

TEST_F(MainWindowTest, AnswersForTheCodesItHandles)
{
    m_window = std::make_unique<MainWindow>();
    EXPECT_TRUE(SendLaserEvent(LE_NOP));
    EXPECT_TRUE(SendLaserEvent(LE_LAYER_PANEL_REBUILT));
    EXPECT_TRUE(SendLaserEvent(LE_TOOL_SETTINGS_CHANGED));
    for (const LE_Type unhandled :
         { LE_MATERIAL_HEIGHT_CHANGED, LE_CUT_INDEX_CHANGED, LE_TRANSFER_FAILED,
           LE_APP_SETTINGS_ACCEPTED, LE_DEVICE_CLASS_APPLIED }) {
        SCOPED_TRACE(int(unhandled));
        EXPECT_FALSE(SendLaserEvent(unhandled));
    }
}

TEST_F(MainWindowTest, FileOpenBeforeTheWindowIsHeldUntilItIsShown)
{
    const QString held = writeFile(QStringLiteral("held.rane"), emptyProject());
    QFileOpenEvent request(held);
    EXPECT_TRUE(CZApplication::HandleFileOpenEvent(&request));
    EXPECT_EQ(MainWindow::deferredOpenFilename, held);

    m_window = std::make_unique<MainWindow>();
    EXPECT_TRUE(m_window->lastOpenRequest().isEmpty());
    m_window->show();
    EXPECT_TRUE(OstraneTest::waitUntil([&] { return !m_window->lastOpenRequest().isEmpty(); }));
    EXPECT_EQ(m_window->lastOpenRequest(), held);
}

TEST_F(MainWindowTest, FileOpenWithTheWindowOpensAtOnce)
{
    m_window = std::make_unique<MainWindow>();
    const QString file = writeFile(QStringLiteral("now.rane"), emptyProject());
    QFileOpenEvent request(file);
    EXPECT_TRUE(CZApplication::HandleFileOpenEvent(&request));
    EXPECT_EQ(m_window->lastOpenRequest(), file);
    EXPECT_EQ(MainWindow::deferredOpenFilename, file);

    QEvent other(QEvent::User);
    EXPECT_FALSE(CZApplication::HandleFileOpenEvent(&other));
}

TEST(MainWindowArgumentsTest, TheLastArgumentThatIsNoOptionIsOpened)
{
    struct Case {
        QStringList arguments;
        QString file;
    };
    const QString program = QStringLiteral("Ostrane");
    const Case cases[] = {
        { { program }, QString() },
        { { program, QStringLiteral("a.rane") }, QStringLiteral("a.rane") },
        { { program, QStringLiteral("a.rane"), QStringLiteral("b.rane") },
          QStringLiteral("b.rane") },
        { { program, QStringLiteral("-d"), QStringLiteral("a.rane"), QStringLiteral("--forcenew") },
          QStringLiteral("a.rane") },
        { { program, QStringLiteral("a.rane"), QStringLiteral("--prefsdir"), QStringLiteral("/p") },
          QStringLiteral("a.rane") },
        { { program, QStringLiteral("a.rane"), QStringLiteral("--fullnest-seed=3"),
            QStringLiteral("--traceDebugOut=1") },
          QStringLiteral("a.rane") },
        { { program, QStringLiteral("--prefsdir") }, QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(MainWindow::FileToOpenFromArguments(c.arguments), c.file);
    }
}

} // namespace
