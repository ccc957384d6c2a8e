#include "core/HotkeyManager.h"

#include "CapturedLog.h"
#include "TestSupport.h"

#include <QAction>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

// A main window shaped like the real one: menus with a submenu, toolbars
// (one of them the arrangement bar that is never managed), excluded
// actions, and two actions built with the same shortcut.
class HotkeyManagerTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        OstraneTest::TempFolderTest::SetUp();
        m_ownAction = action(&m_window, "actionMainOwn", "Own", "F5");

        m_menuFile = m_window.menuBar()->addMenu(QStringLiteral("&File"));
        m_menuFile->setObjectName(QStringLiteral("menuFile"));
        m_new = action(m_menuFile, "actionNew", "&New", "Ctrl+N");
        m_copy = action(m_menuFile, "actionCopy", "&Copy", "Ctrl+C");
        m_copy->setToolTip(QStringLiteral("Copy the selection"));
        m_dupA = action(m_menuFile, "actionDupA", "Dup A", "Ctrl+D");
        QMenu *recent = m_menuFile->addMenu(QStringLiteral("Recent"));
        recent->setObjectName(QStringLiteral("menuRecent"));
        m_recent = action(recent, "actionRecent1", "Recent 1", "");
        m_snap = action(recent, "actionSnap", "Snap", "Ctrl+K");
        m_snap->setToolTip(QStringLiteral("Hold {shift} to snap: {shortcut}"));

        QMenu *menuView = m_window.menuBar()->addMenu(QStringLiteral("&View"));
        menuView->setObjectName(QStringLiteral("menuView"));
        m_dashed = action(menuView, "actionView_Filled_Coarse", "-  Filled &Coarse", "");
        m_style = action(menuView, "actionView_Style", "Style", "Ctrl+Y");
        m_testFire = action(menuView, "actionTest_Fire_M1", "Test fire", "Ctrl+F");

        QToolBar *toolbar = m_window.addToolBar(QStringLiteral("Main"));
        toolbar->setObjectName(QStringLiteral("tbMain"));
        toolbar->addAction(m_copy);
        m_rich = action(toolbar, "actionRich", "Rich", "Ctrl+R");
        m_rich->setToolTip(QStringLiteral("<b>Rich</b> text"));
        m_dupB = action(toolbar, "actionDupB", "Dup B", "Ctrl+D");

        QToolBar *arrangement = m_window.addToolBar(QStringLiteral("Arrange"));
        arrangement->setObjectName(QStringLiteral("tbArrangement"));
        m_arrange = action(arrangement, "actionArrange", "Arrange", "Ctrl+G");
        auto *inside = new QWidget(arrangement);
        m_inside = action(inside, "actionInside", "Inside", "Ctrl+I");
    }

    static QAction *action(QWidget *owner, const char *name, const char *text, const char *keys)
    {
        auto *created = new QAction(QString::fromLatin1(text), owner);
        created->setObjectName(QString::fromLatin1(name));
        created->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        owner->addAction(created);
        return created;
    }

    void startUp() { m_manager.DoStartup(&m_window, path()); }

    QJsonObject readJson(const QString &file) const
    {
        return QJsonDocument::fromJson(readFile(file)).object();
    }

    QMainWindow m_window;
    HotkeyManager m_manager;
    QMenu *m_menuFile = nullptr;
    QAction *m_ownAction = nullptr, *m_new = nullptr, *m_copy = nullptr, *m_dupA = nullptr,
            *m_dupB = nullptr, *m_recent = nullptr, *m_snap = nullptr, *m_dashed = nullptr,
            *m_style = nullptr, *m_testFire = nullptr, *m_rich = nullptr, *m_arrange = nullptr,
            *m_inside = nullptr;
};

TEST_F(HotkeyManagerTest, StartupScanFilesActionsIntoCategories)
{
    startUp();
    EXPECT_EQ(m_manager.categories.keys(),
              QStringList({ QString(), "menuFile", "menuView", "tbMain" }));
    EXPECT_EQ(m_manager.categories.value(QString())->widget, nullptr);
    EXPECT_EQ(m_manager.categories.value("menuFile")->widget, m_menuFile);
    EXPECT_TRUE(m_manager.categories.value(QString())->actions.contains("actionMainOwn"));
    EXPECT_EQ(m_manager.categories.value("menuFile")->actions.value("actionRecent1"), m_recent)
        << "a submenu files under its top-level menu";
    EXPECT_EQ(m_manager.categories.value("tbMain")->actions.value("actionCopy"), m_copy)
        << "an action may sit in several named categories";

    for (QAction *never : { m_style, m_testFire, m_arrange, m_inside }) {
        SCOPED_TRACE(never->objectName().toStdString());
        EXPECT_FALSE(m_manager.knownActions.contains(never));
        EXPECT_EQ(m_manager.GetActionByName(never->objectName()), nullptr);
        EXPECT_EQ(m_manager.GetActionByShortcut(never->shortcut()), nullptr);
    }
    EXPECT_EQ(m_manager.GetActionByName("actionCopy"), m_copy);
    EXPECT_EQ(m_manager.GetActionByName("actioncopy"), nullptr) << "names are exact";
    EXPECT_EQ(m_manager.GetActionByShortcut(QKeySequence("Ctrl+N")), m_new);
    EXPECT_EQ(m_manager.GetActionByShortcut(QKeySequence()), nullptr)
        << "even though actions without a shortcut exist";

    EXPECT_EQ(m_manager.GetActionsContaining(QString()).size(), m_manager.knownActions.size());
    EXPECT_EQ(m_manager.GetActionsContaining("COPY"), QList<QAction *>({ m_copy }));
    EXPECT_EQ(m_manager.GetActionsContaining("mainown"), QList<QAction *>({ m_ownAction }))
        << "falls back to the object name";
}

// Both actions built with one shortcut keep it as their default, so neither
// a reset nor a save-and-load strips it from one of them.
TEST_F(HotkeyManagerTest, SharedDefaultShortcutSurvivesResetAndReload)
{
    startUp();
    const QKeySequence shared("Ctrl+D");
    EXPECT_EQ(m_manager.GetActionByShortcut(shared), m_dupB) << "the one scanned last";
    EXPECT_TRUE(m_manager.IsDefaultHotkey(m_dupA, shared));
    EXPECT_TRUE(m_manager.IsDefaultHotkey(m_dupB, shared));

    m_manager.ResetToDefault();
    EXPECT_EQ(m_dupA->shortcut(), shared);
    EXPECT_EQ(m_dupB->shortcut(), shared);

    // Moving B away leaves the shared key mapped to A, which still holds it.
    m_manager.ReplaceActionHotkey(m_dupB, QKeySequence("Ctrl+Shift+D"));
    EXPECT_EQ(m_manager.GetActionByShortcut(shared), m_dupA);
    ASSERT_TRUE(m_manager.SaveTo(path("keys.ozhk")));
    EXPECT_EQ(readJson(path("keys.ozhk")), QJsonObject({ { "actionDupB", "Ctrl+Shift+D" } }));
    m_manager.ResetToDefault();
    EXPECT_EQ(m_dupA->shortcut(), shared);
    EXPECT_EQ(m_dupB->shortcut(), shared);
}

TEST_F(HotkeyManagerTest, DiffFileRoundTripsAndSkipsUnknownNames)
{
    startUp();
    const QString file = path("hotkeys.json");
    ASSERT_TRUE(m_manager.SaveTo(file));
    EXPECT_TRUE(readJson(file).isEmpty()) << "no changes, empty root object";

    m_manager.ReplaceActionHotkey(m_copy, QKeySequence("Ctrl+Shift+C"));
    m_manager.ReplaceActionHotkey(m_new, QKeySequence());
    m_manager.ReplaceActionHotkey(m_recent, QKeySequence("Alt+R"));
    ASSERT_TRUE(m_manager.SaveTo(file));
    EXPECT_FALSE(QFileInfo::exists(file + ".new")) << "written crash-safe, nothing left over";
    EXPECT_EQ(readJson(file),
              QJsonObject({ { "actionCopy", "Ctrl+Shift+C" },
                            { "actionNew", "" },
                            { "actionRecent1", "Alt+R" } }));
    EXPECT_TRUE(readFile(file).contains("\n    \"actionCopy\"")) << "indented";

    m_manager.ResetToDefault();
    EXPECT_EQ(m_copy->shortcut(), QKeySequence("Ctrl+C"));
    EXPECT_EQ(m_new->shortcut(), QKeySequence("Ctrl+N"));
    EXPECT_TRUE(m_recent->shortcut().isEmpty());
    EXPECT_EQ(m_manager.GetActionByShortcut(QKeySequence("Ctrl+Shift+C")), nullptr);
    EXPECT_EQ(m_manager.GetActionByShortcut(QKeySequence("Ctrl+C")), m_copy);

    ASSERT_TRUE(m_manager.LoadFrom(file));
    EXPECT_EQ(m_copy->shortcut(), QKeySequence("Ctrl+Shift+C"));
    EXPECT_TRUE(m_new->shortcut().isEmpty()) << "an empty string clears the default again";
    EXPECT_EQ(m_recent->shortcut(), QKeySequence("Alt+R"));
    EXPECT_EQ(m_manager.GetActionByShortcut(QKeySequence("Alt+R")), m_recent);
    EXPECT_EQ(m_manager.GetActionByShortcut(QKeySequence("Ctrl+N")), nullptr);

    // Unknown and excluded names are logged and skipped; the rest applies.
    CapturedLog log;
    const QString other = writeFile(
        "other.ozhk",
        R"({"actionGone": "Ctrl+1", "actionView_Style": "Ctrl+2", "actionSnap": "Ctrl+3"})");
    EXPECT_TRUE(m_manager.LoadFrom(other));
    EXPECT_EQ(m_snap->shortcut(), QKeySequence("Ctrl+3"));
    EXPECT_EQ(m_style->shortcut(), QKeySequence("Ctrl+Y"));
    EXPECT_EQ(log.count("Action not found: \"actionGone\""), 1);
    EXPECT_EQ(log.count("Action not found: \"actionView_Style\""), 1);
    ASSERT_TRUE(m_manager.SaveTo(file));
    EXPECT_FALSE(readJson(file).contains("actionView_Style"));
}

TEST_F(HotkeyManagerTest, BadFilesChangeNothing)
{
    startUp();
    const auto shortcuts = [this] {
        QStringList list;
        for (QAction *a : { m_copy, m_new, m_recent, m_snap })
            list << a->shortcut().toString();
        return list;
    };
    const QStringList before = shortcuts();
    EXPECT_FALSE(m_manager.LoadFrom(path("missing.json")));
    EXPECT_FALSE(m_manager.LoadFrom(writeFile("broken.json", R"({"actionCopy": "Ctrl+9",)")));
    EXPECT_TRUE(m_manager.LoadFrom(writeFile("array.json", R"(["actionCopy", "Ctrl+9"])")))
        << "a root that is no object counts as empty";
    EXPECT_EQ(shortcuts(), before);

    EXPECT_TRUE(m_manager.LoadFrom(writeFile("number.json", R"({"actionCopy": 5})")));
    EXPECT_TRUE(m_copy->shortcut().isEmpty()) << "a value that is no string counts as empty";

    EXPECT_FALSE(m_manager.SaveTo(path("no/such/folder/keys.ozhk")));
    m_manager.ReplaceActionHotkey(nullptr, QKeySequence("Ctrl+9")); // ignored
}

TEST_F(HotkeyManagerTest, StartupAppliesTheSettingsFileOverBuiltInDefaults)
{
    writeFile("hotkeys.json", R"({"actionCopy": "Ctrl+Shift+C", "actionMainOwn": ""})");
    startUp();
    EXPECT_EQ(m_copy->shortcut(), QKeySequence("Ctrl+Shift+C"));
    EXPECT_TRUE(m_ownAction->shortcut().isEmpty());
    EXPECT_TRUE(m_manager.IsDefaultHotkey(m_copy, QKeySequence("Ctrl+C")));
    EXPECT_FALSE(m_manager.IsDefaultHotkey(m_copy, QKeySequence("Ctrl+Shift+C")));
    EXPECT_TRUE(m_manager.IsDefaultHotkey(m_recent, QKeySequence())) << "no default";
    EXPECT_EQ(m_copy->toolTip(), QStringLiteral("Copy the selection (Ctrl+Shift+C)"));

    // Rescanning keeps the defaults.
    m_manager.PopulateActionList(&m_window);
    EXPECT_TRUE(m_manager.IsDefaultHotkey(m_copy, QKeySequence("Ctrl+C")));
    EXPECT_EQ(m_manager.GetActionByShortcut(QKeySequence("Ctrl+Shift+C")), m_copy);
}

TEST_F(HotkeyManagerTest, TooltipsFollowShortcutsAndTokens)
{
    startUp();
    EXPECT_EQ(m_copy->toolTip(), QStringLiteral("Copy the selection (Ctrl+C)"));
    EXPECT_EQ(m_snap->toolTip(), QStringLiteral("Hold Shift+ to snap: Ctrl+K"))
        << "no shortcut appended";
    EXPECT_EQ(m_rich->toolTip(), QStringLiteral("<b>Rich</b> text"));
    EXPECT_EQ(m_new->toolTip(), QStringLiteral("New (Ctrl+N)")) << "the text serves as template";

    m_manager.ReplaceActionHotkey(m_copy, QKeySequence());
    EXPECT_EQ(m_copy->toolTip(), QStringLiteral("Copy the selection"));
    m_manager.ReplaceActionHotkey(m_snap, QKeySequence("Alt+K"));
    EXPECT_EQ(m_snap->toolTip(), QStringLiteral("Hold Shift+ to snap: Alt+K"));
    m_manager.ReplaceActionHotkey(m_rich, QKeySequence("Ctrl+Alt+R"));
    EXPECT_EQ(m_rich->toolTip(), QStringLiteral("<b>Rich</b> text"));

    // Taking a key that another action holds re-points the lookup only.
    m_manager.ReplaceActionHotkey(m_recent, QKeySequence("Ctrl+N"));
    EXPECT_EQ(m_manager.GetActionByShortcut(QKeySequence("Ctrl+N")), m_recent);
    EXPECT_EQ(m_new->shortcut(), QKeySequence("Ctrl+N"));
}

TEST_F(HotkeyManagerTest, DisplayNamesAndModifierTokens)
{
    startUp();
    EXPECT_EQ(m_manager.GenerateDisplayName(m_copy), QStringLiteral("Copy"));
    EXPECT_EQ(m_manager.GenerateDisplayName(m_dashed), QStringLiteral("Filled Coarse"));
    m_dashed->setObjectName("actionOther");
    EXPECT_EQ(m_manager.GenerateDisplayName(m_dashed), QStringLiteral("-  Filled Coarse"));
    EXPECT_EQ(HotkeyManager::FillModifierTokens("{ctrl}{shift}{alt}Z {shortcut} {CTRL}"),
              QStringLiteral("Ctrl+Shift+Alt+Z {shortcut} {CTRL}"));
}

// A crash between the two renames of a save leaves only ".old" and ".new".
TEST_F(HotkeyManagerTest, AnInterruptedSaveStillLoads)
{
    startUp();
    const QString file = path("hotkeys.json");
    writeFile("hotkeys.json.old", R"({"actionCopy": "Ctrl+1"})");
    writeFile("hotkeys.json.new", R"({"actionCopy": "Ctrl+2"})");
    ASSERT_TRUE(m_manager.LoadFrom(file));
    EXPECT_EQ(m_copy->shortcut(), QKeySequence("Ctrl+2"));
}
