#include "ui/mainwindow/MainWindow.h"

#include "MessageResponder.h"
#include "TestSupport.h"
#include "app/Core_Preferences.h"
#include "core/CoreGUI.h"
#include "core/Engine.h"
#include "machine/control/Core_MachineControl.h"
#include "settings/Preferences.h"
#include "ui/mainwindow/Ui_MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QUdpSocket>

#include <memory>

namespace {

// Sets an environment variable for the scope, putting the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

class MainWindowConstructionTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        // A settings folder that has been used before: no first-run notes.
        writeFile(QStringLiteral("prefs.ini"), "{}");
    }
    void TearDown() override
    {
        m_window.reset();
        TempFolderTest::TearDown();
    }

    QDockWidget *dock(const char *key) const
    {
        return GUI.deviceDocks.value(QString::fromLatin1(key));
    }
    template<typename T> T *child(const char *name) const
    {
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowConstructionTest, RegistersElevenDeviceDocksWithTheirDefaults)
{
    m_window = std::make_unique<MainWindow>();
    const char *const keys[] = {
        "DockState_Move",        "DockState_JobControl",     "DockState_Console",
        "DockState_Macros",      "DockState_VariableText",   "DockState_ShapeProperties",
        "DockState_LayersPanel", "DockState_OperationsView", "DockState_OperationsLibrary",
        "DockState_PagesPanel",  "DockState_ArtBrowser",
    };
    ASSERT_EQ(GUI.deviceDocks.size(), qsizetype(std::size(keys)));
    ASSERT_EQ(GUI.deviceDockDefaultVisible.size(), qsizetype(std::size(keys)));
    for (const char *key : keys) {
        SCOPED_TRACE(key);
        QDockWidget *registered = dock(key);
        ASSERT_NE(registered, nullptr);
        EXPECT_EQ(registered->parent(), m_window.get());
        const bool hiddenByDefault = QByteArray(key) == "DockState_ShapeProperties"
            || QByteArray(key) == "DockState_ArtBrowser";
        EXPECT_EQ(GUI.deviceDockDefaultVisible.value(QString::fromLatin1(key)), !hiddenByDefault);
    }
    EXPECT_EQ(dock("DockState_OperationsView"), child<QDockWidget>("dwTop"));
    EXPECT_EQ(dock("DockState_JobControl"), child<QDockWidget>("dwBottom"));
}

TEST_F(MainWindowConstructionTest, LaysOutDocksAndBarsBeforeTheFirstShow)
{
    m_window = std::make_unique<MainWindow>();
    MainWindow &window = *m_window;
    EXPECT_TRUE(dock("DockState_ShapeProperties")->isHidden());
    EXPECT_TRUE(dock("DockState_ArtBrowser")->isHidden());
    EXPECT_EQ(window.dockWidgetArea(dock("DockState_ArtBrowser")), Qt::LeftDockWidgetArea);
    EXPECT_FALSE(dock("DockState_Move")->isHidden());
    EXPECT_TRUE(
        window.tabifiedDockWidgets(child<QDockWidget>("dwTop")).contains(dock("DockState_Move")));
    EXPECT_TRUE(child<QWidget>("operationsView")->isHidden());
    EXPECT_TRUE(child<QToolBar>("tbArrangeLong")->isHidden());
    EXPECT_FALSE(child<QAction>("actionInspect_Project_Shapes")->isVisible());
    for (const char *name :
         { "actionDebug_BezierPoints", "actionDebug_BoundingBox", "actionDebug_ClosingPrim" }) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(child<QAction>(name)->isChecked());
        EXPECT_FALSE(child<QAction>(name)->isVisible());
    }
    ASSERT_NE(GUI.machineControl, nullptr);
    EXPECT_EQ(GUI.machineControl->parent(), &window);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *tools = child<QToolBar>("tbTools");
    auto *booleans = child<QToolBar>("tbBoolTools");
    EXPECT_EQ(window.toolBarArea(tools), Qt::LeftToolBarArea);
    EXPECT_EQ(window.toolBarArea(booleans), Qt::LeftToolBarArea);
    EXPECT_TRUE(tools->isVisible());
    EXPECT_TRUE(booleans->isVisible());
    EXPECT_LT(tools->geometry().bottom(), booleans->geometry().top());
    EXPECT_EQ(tools->x(), booleans->x());
}

TEST_F(MainWindowConstructionTest, WindowMenuEndsWithEachToggleOnceInOrder)
{
    m_window = std::make_unique<MainWindow>();
    const char *const order[] = {
        "DockState_ArtBrowser",
        "tbArrangement",
        "tbArrangeLong",
        "tbBoolTools",
        "DockState_Console",
        "DockState_Macros",
        "tbCutPalette",
        "tbDocking",
        "DockState_Move",
        "DockState_JobControl",
        "tbMain",
        "tbNumericEdits",
        "DockState_ShapeProperties",
        "tbText",
        "tbTools",
        "DockState_VariableText",
        "DockState_LayersPanel",
        "DockState_OperationsView",
        "DockState_OperationsLibrary",
        "DockState_PagesPanel",
    };
    const QList<QAction *> entries = child<QMenu>("menuWindow")->actions();
    const qsizetype count = qsizetype(std::size(order));
    ASSERT_GE(entries.size(), count);
    // The form's own entries come first.
    EXPECT_EQ(entries.first()->objectName(), QStringLiteral("actionReset_to_Default_Layout"));
    for (qsizetype i = 0; i < count; ++i) {
        SCOPED_TRACE(order[i]);
        const QByteArray name(order[i]);
        QAction *toggle = name.startsWith("DockState_")
            ? dock(order[i])->toggleViewAction()
            : child<QToolBar>(order[i])->toggleViewAction();
        EXPECT_EQ(entries.at(entries.size() - count + i), toggle);
        EXPECT_EQ(entries.count(toggle), 1);
    }
}

TEST_F(MainWindowConstructionTest, TheDefaultLayoutPredatesTheRestoredOne)
{
    // A run that closed with the layers dock hidden and the console floating
    // out of the tabs.
    {
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        dock("DockState_LayersPanel")->hide();
        ASSERT_TRUE(m_window->close());
        m_window.reset();
    }
    m_window = std::make_unique<MainWindow>();
    const QByteArray restored = Globs::Prefs()->WindowState;
    ASSERT_FALSE(restored.isEmpty());
    EXPECT_NE(m_window->DefaultWindowState(), restored);
    EXPECT_TRUE(dock("DockState_LayersPanel")->isVisibleTo(m_window.get()));

    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    EXPECT_FALSE(dock("DockState_LayersPanel")->isVisible());

    // The layout reset goes back to the built layout.
    ASSERT_TRUE(m_window->restoreState(m_window->DefaultWindowState(), 0));
    EXPECT_TRUE(dock("DockState_LayersPanel")->isVisibleTo(m_window.get()));
}

// A second instance finds the command port taken, whichever mode the first
// bound it in, and works on without the socket.
TEST_F(MainWindowConstructionTest, ASecondInstanceWorksWithoutTheCommandSocket)
{
    struct Case {
        const char *name;
        QAbstractSocket::BindMode firstInstanceMode;
    };
    const Case cases[] = {
        { "first bound exclusively", QAbstractSocket::DontShareAddress },
        { "first bound in the platform's default mode", QAbstractSocket::DefaultForPlatform },
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QUdpSocket first;
        ASSERT_TRUE(first.bind(QHostAddress::LocalHost, 0, c.firstInstanceMode));
        const ScopedEnv port("OSTRANE_COMMAND_PORT", QByteArray::number(first.localPort()));
        ASSERT_EQ(MainWindow::CommandPort(), first.localPort());

        m_window = std::make_unique<MainWindow>();
        EXPECT_EQ(m_window->CommandSocket(), nullptr);
        EXPECT_EQ(m_window->findChild<QUdpSocket *>(), nullptr);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        EXPECT_TRUE(child<QMenu>("menuWindow")->isEnabled());
        EXPECT_TRUE(dock("DockState_Move")->isVisible());
        m_window.reset();
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
}

TEST_F(MainWindowConstructionTest, TheCommandSocketListensOnLoopbackAlone)
{
    quint16 freePort = 0;
    {
        QUdpSocket probe;
        ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
        freePort = probe.localPort();
    }
    const ScopedEnv port("OSTRANE_COMMAND_PORT", QByteArray::number(freePort));
    m_window = std::make_unique<MainWindow>();
    QUdpSocket *socket = m_window->CommandSocket();
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(socket->localAddress(), QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(socket->localPort(), freePort);
    // Another program cannot share the port while the window holds it.
    QUdpSocket intruder;
    EXPECT_FALSE(intruder.bind(QHostAddress::LocalHost, freePort, QAbstractSocket::ShareAddress));
}

TEST_F(MainWindowConstructionTest, AManagedProfileShowsItsIcon)
{
    const QIcon before = QApplication::windowIcon();
    const bool wasDefault = GUI.isDefaultProfile;
    const QString oldIcon = GUI.profileIcon;
    const auto picture = [](const QIcon &icon) { return icon.pixmap(32, 32).toImage(); };
    const QImage profile = picture(QIcon(QStringLiteral(":/res/icons/profile_2.svg")));
    ASSERT_FALSE(profile.isNull());

    GUI.profileIcon = QStringLiteral("profile_2");
    GUI.isDefaultProfile = true;
    m_window = std::make_unique<MainWindow>();
    EXPECT_EQ(QApplication::windowIcon().cacheKey(), before.cacheKey());
    m_window.reset();

    GUI.isDefaultProfile = false;
    m_window = std::make_unique<MainWindow>();
    EXPECT_EQ(picture(QApplication::windowIcon()), profile);
    m_window.reset();

    QApplication::setWindowIcon(before);
    GUI.isDefaultProfile = wasDefault;
    GUI.profileIcon = oldIcon;
}

} // namespace
