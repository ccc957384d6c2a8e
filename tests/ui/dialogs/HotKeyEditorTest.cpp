#include "ui/dialogs/HotKeyEditor.h"

#include "DialogShots.h"
#include "MessageResponder.h"
#include "TestSupport.h"
#include "core/CoreGUI.h"
#include "ui/kit/QKeySequenceEditCustom.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

namespace {

using OstraneTest::MessageResponder;

// A main window with a menu, a tool bar, an empty menu and an action of its
// own, its shortcuts managed by the application's hot-key manager.
class HotKeyEditorTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        QMenu *file = m_window.menuBar()->addMenu(QStringLiteral("&File"));
        file->setObjectName(QStringLiteral("menuFile"));
        m_new = action(file, "actionNew", "&New", "Ctrl+N");
        m_open = action(file, "actionOpen", "&Open", "Ctrl+O");
        m_run = action(file, "actionRun", "Run Job", "");
        QMenu *empty = m_window.menuBar()->addMenu(QStringLiteral("&Empty"));
        empty->setObjectName(QStringLiteral("menuEmpty"));
        QToolBar *machine = m_window.addToolBar(QStringLiteral("Machine"));
        machine->setObjectName(QStringLiteral("tbMachine"));
        m_start = action(machine, "actionStart", "Start", "Ctrl+R");
        action(machine, "actionStop", "Stop", "");
        action(&m_window, "actionOwn", "Own", "Ctrl+Shift+O");
        GUI.hotkeys.DoStartup(&m_window, path());
    }
    void TearDown() override
    {
        GUI.hotkeys.Release();
        TempFolderTest::TearDown();
    }

    static QAction *action(QWidget *owner, const char *name, const char *text, const char *keys)
    {
        auto *created = new QAction(QString::fromLatin1(text), owner);
        created->setObjectName(QString::fromLatin1(name));
        created->setShortcut(QKeySequence(QString::fromLatin1(keys)));
        owner->addAction(created);
        return created;
    }

    template<typename T> static T *child(HotKeyEditor &editor, const char *name)
    {
        T *found = editor.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QStringList rows(QListWidget *list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts.append(list->item(i)->text());
        return texts;
    }
    static QStringList commands(HotKeyEditor &editor)
    {
        auto *tree = child<QTreeWidget>(editor, "twCommands");
        QStringList texts;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            texts.append(tree->topLevelItem(i)->text(0) + QLatin1Char('=')
                         + tree->topLevelItem(i)->text(1));
        return texts;
    }
    static void selectCommand(HotKeyEditor &editor, const QString &name)
    {
        auto *tree = child<QTreeWidget>(editor, "twCommands");
        const QList<QTreeWidgetItem *> found = tree->findItems(name, Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        tree->setCurrentItem(found.first());
        found.first()->setSelected(true);
    }
    // Types the chords into the key editor as a user would and waits for it
    // to finish.
    static void type(HotKeyEditor &editor, const QList<QKeyCombination> &chords)
    {
        auto *edit = child<QKeySequenceEditCustom>(editor, "ksEditKey");
        ASSERT_TRUE(edit->isEnabled());
        edit->setFocus();
        QSignalSpy finished(edit, &QKeySequenceEdit::editingFinished);
        for (const QKeyCombination chord : chords)
            QTest::keyClick(edit, chord.key(), chord.keyboardModifiers());
        ASSERT_TRUE(finished.count() > 0 || finished.wait(5000));
    }

    QMainWindow m_window;
    QAction *m_new = nullptr, *m_open = nullptr, *m_run = nullptr, *m_start = nullptr;
    MessageResponder responder;
};

TEST_F(HotKeyEditorTest, CategoriesAndCommandsFollowTheWindow)
{
    HotKeyEditor editor(nullptr);
    editor.show();
    auto *categories = child<QListWidget>(editor, "lwCategories");
    EXPECT_EQ(rows(categories),
              QStringList({ QStringLiteral("File Menu"), QStringLiteral("Machine Toolbar"),
                            QStringLiteral("Uncategorized") }));
    EXPECT_EQ(categories->currentRow(), 0);
    EXPECT_EQ(commands(editor),
              QStringList({ QStringLiteral("New=Ctrl+N"), QStringLiteral("Open=Ctrl+O"),
                            QStringLiteral("Run Job=") }));
    EXPECT_FALSE(child<QKeySequenceEditCustom>(editor, "ksEditKey")->isEnabled());

    // While a search is present the categories do not change the list.
    QTest::keyClicks(child<QLineEdit>(editor, "leSearch"), QStringLiteral("ST"));
    EXPECT_EQ(commands(editor),
              QStringList({ QStringLiteral("Start=Ctrl+R"), QStringLiteral("Stop=") }));
    categories->setCurrentRow(2);
    EXPECT_EQ(commands(editor).size(), 2);
    child<QLineEdit>(editor, "leSearch")->clear();
    EXPECT_EQ(commands(editor), QStringList({ QStringLiteral("Own=Ctrl+Shift+O") }));
    OstraneTest::SaveDialogShot(editor, QStringLiteral("hotkey-editor"));
}

// A shortcut needs Ctrl or Alt in every chord, unless it is one of the plain
// keys, and must be free.
TEST_F(HotKeyEditorTest, TypedShortcutsAreCheckedThenApplied)
{
    struct Case {
        const char *name;
        QList<QKeyCombination> chords;
        const char *status; // null: accepted
    };
    const Case cases[] = {
        { "F5", { Qt::Key_F5 }, nullptr },
        { "Media Play", { Qt::Key_MediaPlay }, nullptr },
        { "Ctrl+F1", { Qt::CTRL | Qt::Key_F1 }, nullptr },
        { "two chords", { Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_C }, nullptr },
        { "F1", { Qt::Key_F1 }, "F1 uses an un-modified character key" },
        { "A", { Qt::Key_A }, "A uses an un-modified character key" },
        { "Shift+F5", { Qt::SHIFT | Qt::Key_F5 }, "Shift+F5 uses an un-modified character key" },
        { "plain second chord",
          { Qt::CTRL | Qt::Key_K, Qt::Key_F5 },
          "Ctrl+K, F5 uses an un-modified character key" },
        { "taken", { Qt::CTRL | Qt::Key_N }, "Ctrl+N is already used by New" },
    };
    HotKeyEditor editor(nullptr);
    editor.show();
    auto *status = child<QLabel>(editor, "lblStatus");
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        selectCommand(editor, QStringLiteral("Run Job"));
        QTest::mouseClick(child<QPushButton>(editor, "pbClear"), Qt::LeftButton);
        ASSERT_TRUE(m_run->shortcut().isEmpty());
        status->clear();

        type(editor, c.chords);
        QKeySequence typed;
        switch (c.chords.size()) {
        case 1:
            typed = QKeySequence(c.chords.at(0));
            break;
        default:
            typed = QKeySequence(c.chords.at(0), c.chords.at(1));
            break;
        }
        if (c.status) {
            EXPECT_EQ(status->text(), QString::fromUtf8(c.status));
            EXPECT_TRUE(m_run->shortcut().isEmpty());
            EXPECT_TRUE(
                child<QKeySequenceEditCustom>(editor, "ksEditKey")->keySequence().isEmpty());
        } else {
            EXPECT_EQ(status->text(), QString());
            EXPECT_EQ(m_run->shortcut(), typed);
            EXPECT_EQ(GUI.hotkeys.GetActionByShortcut(typed), m_run);
            EXPECT_TRUE(commands(editor).contains(QStringLiteral("Run Job=")
                                                  + typed.toString(QKeySequence::NativeText)));
        }
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));

    // A command's own shortcut typed again names the command itself.
    selectCommand(editor, QStringLiteral("Open"));
    type(editor, { Qt::CTRL | Qt::Key_O });
    EXPECT_EQ(status->text(), QStringLiteral("Ctrl+O is already used by Open"));
    EXPECT_EQ(m_open->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
}

TEST_F(HotKeyEditorTest, CancelKeepsTheRunsShortcutsAndOkWritesTheFile)
{
    const QString hotkeys = path(QStringLiteral("hotkeys.json"));
    {
        HotKeyEditor editor(nullptr);
        editor.show();
        selectCommand(editor, QStringLiteral("Run Job"));
        type(editor, { Qt::Key_F5 });
        QTest::mouseClick(
            child<QDialogButtonBox>(editor, "buttonBox")->button(QDialogButtonBox::Cancel),
            Qt::LeftButton);
        EXPECT_EQ(editor.result(), QDialog::Rejected);
    }
    EXPECT_EQ(m_run->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_FALSE(QFile::exists(hotkeys));

    HotKeyEditor editor(nullptr);
    editor.show();
    selectCommand(editor, QStringLiteral("New"));
    QTest::mouseClick(child<QPushButton>(editor, "pbClear"), Qt::LeftButton);
    QTest::mouseClick(child<QDialogButtonBox>(editor, "buttonBox")->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    EXPECT_EQ(editor.result(), QDialog::Accepted);

    QProcess python;
    python.start(QStringLiteral("python3"),
                 { QStringLiteral("-c"),
                   QStringLiteral("import json,sys; d=json.load(open(sys.argv[1])); "
                                  "print(repr(d['actionRun']), repr(d['actionNew']), len(d))"),
                   hotkeys });
    ASSERT_TRUE(python.waitForFinished(20000)) << "python3 is needed (Debian package python3)";
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), QByteArray("'F5' '' 2"))
        << python.readAllStandardError().toStdString();
}

TEST_F(HotKeyEditorTest, ExportImportAndResetGoThroughTheSeams)
{
    const QString exported = path(QStringLiteral("mine.ozhk"));
    HotKeyEditor editor(nullptr);
    editor.show();
    selectCommand(editor, QStringLiteral("Run Job"));
    type(editor, { Qt::Key_F6 });

    responder.AnswerFile(QStringLiteral("Export Hotkeys"), exported);
    QTest::mouseClick(child<QPushButton>(editor, "pbExport"), Qt::LeftButton);
    EXPECT_EQ(
        QJsonDocument::fromJson(readFile(exported)).object().value(QStringLiteral("actionRun")),
        QStringLiteral("F6"));

    responder.Answer(QStringLiteral("Are you sure?"), QStringLiteral("Yes"));
    QTest::mouseClick(child<QPushButton>(editor, "pbResetAll"), Qt::LeftButton);
    EXPECT_TRUE(m_run->shortcut().isEmpty());
    EXPECT_EQ(child<QListWidget>(editor, "lwCategories")->currentRow(), 0);

    // A broken file changes nothing; the exported one brings F6 back.
    const QString broken = writeFile(QStringLiteral("broken.ozhk"), "{ \"actionRun\": ");
    child<QListWidget>(editor, "lwCategories")->setCurrentRow(1);
    responder.AnswerFile(QStringLiteral("Import Hotkeys"), broken);
    QTest::mouseClick(child<QPushButton>(editor, "pbImport"), Qt::LeftButton);
    EXPECT_TRUE(m_run->shortcut().isEmpty());
    EXPECT_EQ(m_new->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
    EXPECT_EQ(child<QListWidget>(editor, "lwCategories")->currentRow(), 1);

    responder.AnswerFile(QStringLiteral("Import Hotkeys"), exported);
    QTest::mouseClick(child<QPushButton>(editor, "pbImport"), Qt::LeftButton);
    EXPECT_EQ(m_run->shortcut(), QKeySequence(Qt::Key_F6));
    EXPECT_EQ(child<QListWidget>(editor, "lwCategories")->currentRow(), 0);
    EXPECT_TRUE(commands(editor).contains(QStringLiteral("Run Job=F6")));

    const QList<Core_Message::Box> boxes = responder.Shown();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0).text,
              QStringLiteral("This will reset all shortcut keys back to their "
                             "original values.\nAre you sure?"));
    EXPECT_EQ(responder.PendingAnswers(), 0);
}

} // namespace
