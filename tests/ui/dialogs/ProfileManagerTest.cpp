#include "ui/dialogs/ProfileManager.h"

#include "DialogShots.h"
#include "MessageResponder.h"
#include "ProfilesFolderTest.h"
#include "RecordingLauncher.h"
#include "services/Core_Instance.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using OstraneTest::MessageResponder;
using OstraneTest::RecordingLauncher;

class ProfileManagerTest : public OstraneTest::ProfilesFolderTest {
protected:
    QJsonObject storedProfiles() const
    {
        return QJsonDocument::fromJson(readFile(profilesFile())).object();
    }

    // The buttons of the flowing layout, in their order.
    static QList<QToolButton *> buttons(ProfileManager &dialog)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QToolButton *> found;
        auto *layout = dialog.findChild<QLayout *>(QStringLiteral("buttonLayout"));
        EXPECT_NE(layout, nullptr);
        for (int i = 0; layout && i < layout->count(); ++i)
            found.append(qobject_cast<QToolButton *>(layout->itemAt(i)->widget()));
        return found;
    }
    static QStringList texts(ProfileManager &dialog)
    {
        QStringList result;
        for (QToolButton *button : buttons(dialog))
            result.append(button ? button->text() : QStringLiteral("?"));
        return result;
    }
    static QToolButton *button(ProfileManager &dialog, const QString &text)
    {
        for (QToolButton *candidate : buttons(dialog)) {
            if (candidate && candidate->text() == text)
                return candidate;
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }
    // Clicks the face of the button, left of any menu arrow.
    static void click(QToolButton *button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, button->height() / 2));
    }
    // Clicks the box of a check box (its middle may lie past its text).
    static void clickBox(QCheckBox *box)
    {
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    static void chooseFromMenu(QToolButton *button, const QString &entry)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->menu(), nullptr);
        for (QAction *action : button->menu()->actions()) {
            if (action->text() == entry) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no menu entry " << entry.toStdString();
    }
    template<typename T> static T *child(ProfileManager &dialog, const char *name)
    {
        T *found = dialog.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static const QByteArray twoProfiles;
    MessageResponder responder;
    RecordingLauncher launcher;
};

const QByteArray ProfileManagerTest::twoProfiles = R"({"**ShowAtStart**": false,
    "Zz99Yy88": {"name": "Laser & Co", "icon": "profile_1"},
    "Ab12Cd34": {"name": "Router", "icon": "profile_2"}})";

TEST_F(ProfileManagerTest, WithoutAFileOnlyAddShowsAndClosingStoresTheChoice)
{
    ProfileManager dialog(nullptr, false);
    dialog.show();
    EXPECT_EQ(texts(dialog), QStringList({ QStringLiteral("Add") }));
    EXPECT_TRUE(child<QLabel>(dialog, "lblGreeting")
                    ->text()
                    .contains(QStringLiteral("Click the button below to add your first profile.")));
    EXPECT_FALSE(child<QFrame>(dialog, "frameEdit")->isVisible());
    OstraneTest::SaveDialogShot(dialog, QStringLiteral("profile-manager-empty"));

    EXPECT_TRUE(dialog.close());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(storedProfiles(), QJsonObject({ { QStringLiteral("**ShowAtStart**"), false } }));

    // The file is a plain JSON object for any reader.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 { QStringLiteral("-c"),
                   QStringLiteral("import json,sys; print(json.load(open(sys.argv[1]))"
                                  "['**ShowAtStart**'])"),
                   profilesFile() });
    ASSERT_TRUE(python.waitForFinished(20000)) << "python3 is needed (Debian package python3)";
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), QByteArray("False"));
}

TEST_F(ProfileManagerTest, DefaultComesFirstWithoutAMenuAndBadKeysAreNoProfiles)
{
    writeProfiles(R"({"**ShowAtStart**": true,
        "Zz99Yy88": {"name": "Laser & Co", "icon": "profile_1"},
        "Ab12Cd34": {"name": "Router", "icon": "profile_2"},
        "": {"name": "Root"}, "..": {"name": "Up"}, "Ab12Cd3/": {"name": "Slash"}})");
    ProfileManager dialog(nullptr, false);
    dialog.show();
    EXPECT_EQ(texts(dialog),
              QStringList({ QStringLiteral("Default"), QStringLiteral("Router"),
                            QStringLiteral("Laser && Co"), QStringLiteral("Add") }));
    const QList<QToolButton *> all = buttons(dialog);
    EXPECT_EQ(all.at(0)->menu(), nullptr);
    ASSERT_NE(all.at(1)->menu(), nullptr);
    QStringList entries;
    for (QAction *action : all.at(1)->menu()->actions())
        entries.append(action->text());
    EXPECT_EQ(entries,
              QStringList({ QStringLiteral("Delete"), QStringLiteral("Duplicate"),
                            QStringLiteral("Edit") }));
    EXPECT_TRUE(child<QCheckBox>(dialog, "chkShowAtStart")->isChecked());
    OstraneTest::SaveDialogShot(dialog, QStringLiteral("profile-manager"));

    // In manage mode Default starts an instance on the configuration root.
    click(all.at(0));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.launched);
    ASSERT_EQ(launcher.starts.size(), 1);
    EXPECT_EQ(launcher.starts.at(0).arguments,
              QStringList({ QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"),
                            configLocation() }));
}

TEST_F(ProfileManagerTest, LaunchModeOnlyPicks)
{
    writeProfiles(twoProfiles);
    {
        ProfileManager dialog(nullptr, true);
        dialog.show();
        EXPECT_EQ(texts(dialog),
                  QStringList({ QStringLiteral("Default"), QStringLiteral("Router"),
                                QStringLiteral("Laser && Co") }));
        for (QToolButton *each : buttons(dialog))
            EXPECT_EQ(each->menu(), nullptr);
        EXPECT_FALSE(child<QCheckBox>(dialog, "chkShowAtStart")->isVisible());
        EXPECT_FALSE(child<QDialogButtonBox>(dialog, "buttonBox")->isVisible());
        EXPECT_TRUE(child<QLabel>(dialog, "lblGreeting")
                        ->text()
                        .contains(QStringLiteral("Please choose the profile to launch.")));
        OstraneTest::SaveDialogShot(dialog, QStringLiteral("profile-manager-launch"));

        click(button(dialog, QStringLiteral("Default")));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.launched) << "the running instance goes on";
        EXPECT_TRUE(launcher.starts.isEmpty());
    }
    ProfileManager dialog(nullptr, true);
    dialog.show();
    click(button(dialog, QStringLiteral("Router")));
    EXPECT_TRUE(dialog.launched);
    ASSERT_EQ(launcher.starts.size(), 1);
    const QStringList expected = QCoreApplication::arguments().mid(1)
        + QStringList { QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"),
                        profileFolder(QStringLiteral("Ab12Cd34")) };
    EXPECT_EQ(launcher.starts.at(0).arguments, expected);
}

// A launch goes to the real program, which comes up on the profile's folder.
TEST_F(ProfileManagerTest, LaunchStartsTheRealProgramOnTheProfile)
{
    const QByteArray buildDir = qgetenv("OSTRANE_BUILD_DIR");
    if (buildDir.isEmpty())
        GTEST_SKIP() << "OSTRANE_BUILD_DIR is set by ctest; run through ctest.";
    const QString program = QFile::decodeName(buildDir) + QStringLiteral("/bin/Ostrane");
    ASSERT_TRUE(QFile::exists(program)) << "build the Ostrane target first";

    struct RealProgram : Core_Instance::Launcher {
        QString program;
        qint64 pid = 0;
        bool StartDetached(const QString &, const QStringList &arguments) override
        {
            return QProcess::startDetached(program, arguments, QString(), &pid);
        }
    } real;
    real.program = program;
    Core_Instance::Launcher *previous = Core_Instance::SetLauncher(&real);
    m_env.set("OSTRANE_QUIT_AFTER_MS", "100");
    QDir().mkpath(path(QStringLiteral("home/Documents")));

    writeProfiles(twoProfiles);
    ProfileManager dialog(nullptr, true);
    dialog.show();
    click(button(dialog, QStringLiteral("Router")));
    Core_Instance::SetLauncher(previous);
    EXPECT_TRUE(dialog.launched);
    // The program makes its theme folder in the settings folder it runs on.
    EXPECT_TRUE(OstraneTest::waitUntil(
        [&] {
            return QFileInfo(profileFolder(QStringLiteral("Ab12Cd34")) + QStringLiteral("/themes"))
                .isDir();
        },
        60000));
    // It quits by itself; its folder goes with the test's only after that.
    ASSERT_GT(real.pid, 0);
    EXPECT_TRUE(OstraneTest::waitUntil(
        [&] {
            // Gone, or a zombie where nothing reaps detached processes.
            QFile stat(QStringLiteral("/proc/%1/stat").arg(real.pid));
            if (!stat.open(QIODevice::ReadOnly))
                return true;
            const QByteArray line = stat.readAll();
            return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
        },
        60000));
}

TEST_F(ProfileManagerTest, AddEditAndSaveStoreProfiles)
{
    writeProfiles(twoProfiles);
    ProfileManager dialog(nullptr, false);
    dialog.show();
    auto *name = child<QLineEdit>(dialog, "txtProfileName");
    auto *save = child<QPushButton>(dialog, "pbSaveProfile");
    auto *icons = child<QListWidget>(dialog, "lstIcons");
    EXPECT_EQ(icons->count(), 6) << "every profile picture but the logo";

    // Edit, then Add: Save makes a new profile and leaves the edited one.
    chooseFromMenu(button(dialog, QStringLiteral("Router")), QStringLiteral("Edit"));
    EXPECT_TRUE(child<QFrame>(dialog, "frameEdit")->isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("Router"));
    EXPECT_EQ(icons->currentItem()->data(Qt::UserRole), QStringLiteral("profile_2"));
    click(button(dialog, QStringLiteral("Add")));
    EXPECT_EQ(name->text(), QString());
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(icons->currentRow(), 0);
    QTest::keyClicks(name, QStringLiteral("Mill"));
    EXPECT_TRUE(save->isEnabled());
    icons->setCurrentRow(4);
    OstraneTest::SaveDialogShot(dialog, QStringLiteral("profile-manager-edit"));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_FALSE(child<QFrame>(dialog, "frameEdit")->isVisible());
    EXPECT_TRUE(texts(dialog).contains(QStringLiteral("Mill")));

    QJsonObject stored = storedProfiles();
    EXPECT_EQ(stored.size(), 4);
    EXPECT_EQ(stored.value(QStringLiteral("Ab12Cd34")).toObject().value(QStringLiteral("name")),
              QStringLiteral("Router"));
    QString millKey;
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        if (it.value().toObject().value(QStringLiteral("name")) == QStringLiteral("Mill"))
            millKey = it.key();
    }
    EXPECT_TRUE(Core_Instance::IsValidProfileKey(millKey)) << millKey.toStdString();
    EXPECT_EQ(stored.value(millKey).toObject().value(QStringLiteral("icon")),
              QStringLiteral("profile_4"));

    // Renaming through Edit keeps the key.
    chooseFromMenu(button(dialog, QStringLiteral("Router")), QStringLiteral("Edit"));
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Big Router"));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(
        storedProfiles().value(QStringLiteral("Ab12Cd34")).toObject().value(QStringLiteral("name")),
        QStringLiteral("Big Router"));
}

TEST_F(ProfileManagerTest, EscapeDropsTheCheckBoxChangeAndOkStoresIt)
{
    writeProfiles(twoProfiles);
    {
        ProfileManager dialog(nullptr, false);
        dialog.show();
        clickBox(child<QCheckBox>(dialog, "chkShowAtStart"));
        EXPECT_TRUE(child<QCheckBox>(dialog, "chkShowAtStart")->isChecked());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_FALSE(storedProfiles().value(QStringLiteral("**ShowAtStart**")).toBool());

    ProfileManager dialog(nullptr, false);
    dialog.show();
    clickBox(child<QCheckBox>(dialog, "chkShowAtStart"));
    QTest::mouseClick(child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(storedProfiles().value(QStringLiteral("**ShowAtStart**")).toBool());
}

TEST_F(ProfileManagerTest, DeleteAsksAndReportsAFolderThatStays)
{
    writeProfiles(twoProfiles);
    writeFile(QStringLiteral("home/.config/OstraneTests/profiles/Ab12Cd34/prefs.ini"), "x");
    writeFile(QStringLiteral("home/.config/OstraneTests/profiles/Zz99Yy88/prefs.ini"), "x");
    ProfileManager dialog(nullptr, false);
    dialog.show();

    responder.Answer(QStringLiteral("Delete Profile"), QStringLiteral("No"));
    chooseFromMenu(button(dialog, QStringLiteral("Router")), QStringLiteral("Delete"));
    EXPECT_TRUE(QFileInfo::exists(profileFolder(QStringLiteral("Ab12Cd34"))));

    // A profile folder that is a link to elsewhere is not removed: its
    // profile and its button stay.
    writeFile(QStringLiteral("elsewhere/keep.txt"), "keep");
    ASSERT_TRUE(QDir(profileFolder(QStringLiteral("Ab12Cd34"))).removeRecursively());
    ASSERT_TRUE(
        QFile::link(path(QStringLiteral("elsewhere")), profileFolder(QStringLiteral("Ab12Cd34"))));
    responder.Answer(QStringLiteral("Delete Profile"), QStringLiteral("Yes"));
    responder.Answer(QStringLiteral("Delete Profile Failed"), QStringLiteral("OK"));
    chooseFromMenu(button(dialog, QStringLiteral("Router")), QStringLiteral("Delete"));
    EXPECT_EQ(readFile(path(QStringLiteral("elsewhere/keep.txt"))), QByteArray("keep"));
    const QList<Core_Message::Box> shown = responder.Shown();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.at(1).text,
              QStringLiteral("Are you sure you want to delete profile \"Router\"?"));
    EXPECT_EQ(shown.at(2).kind, Core_Message::Kind::Error);
    EXPECT_EQ(shown.at(2).text,
              QStringLiteral("Unable to delete the selected profile: Error while "
                             "removing profile directory!"));
    EXPECT_TRUE(texts(dialog).contains(QStringLiteral("Router")));
    EXPECT_TRUE(storedProfiles().contains(QStringLiteral("Ab12Cd34")));

    responder.Answer(QStringLiteral("Delete Profile"), QStringLiteral("Yes"));
    chooseFromMenu(button(dialog, QStringLiteral("Laser && Co")), QStringLiteral("Delete"));
    EXPECT_FALSE(QFileInfo::exists(profileFolder(QStringLiteral("Zz99Yy88"))));
    EXPECT_FALSE(storedProfiles().contains(QStringLiteral("Zz99Yy88")));
    EXPECT_EQ(texts(dialog),
              QStringList(
                  { QStringLiteral("Default"), QStringLiteral("Router"), QStringLiteral("Add") }));
    EXPECT_EQ(responder.PendingAnswers(), 0);
}

TEST_F(ProfileManagerTest, DuplicateIsListedOnlyWhenSaved)
{
    writeProfiles(twoProfiles);
    writeFile(QStringLiteral("home/.config/OstraneTests/profiles/Ab12Cd34/prefs.ini"), "router");
    ProfileManager dialog(nullptr, false);
    dialog.show();
    auto *name = child<QLineEdit>(dialog, "txtProfileName");

    chooseFromMenu(button(dialog, QStringLiteral("Router")), QStringLiteral("Duplicate"));
    EXPECT_EQ(name->text(), QStringLiteral("Router (Duplicate)"));
    QTest::mouseClick(child<QPushButton>(dialog, "pbCancelProfile"), Qt::LeftButton);
    EXPECT_EQ(texts(dialog).size(), 4) << "Default, two profiles, Add";

    chooseFromMenu(button(dialog, QStringLiteral("Router")), QStringLiteral("Duplicate"));
    QTest::mouseClick(child<QPushButton>(dialog, "pbSaveProfile"), Qt::LeftButton);
    EXPECT_TRUE(texts(dialog).contains(QStringLiteral("Router (Duplicate)")));
    EXPECT_EQ(storedProfiles().size(), 4);
}

} // namespace
