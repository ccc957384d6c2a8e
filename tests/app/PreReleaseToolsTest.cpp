#include "PlatformFolderTest.h"

#include "app/PreReleaseTools.h"
#include "core/Globs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using OstraneTest::PlatformFolderTest;

// Answers the message boxes that open while it lives, in order, and
// records what they showed.
class PrefsTransferBoxResponder {
public:
    explicit PrefsTransferBoxResponder(QList<QMessageBox::StandardButton> answers)
        : m_answers(std::move(answers))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answerVisibleBox(); });
        m_timer.start(5);
    }

    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton defaultButton;
    };
    QList<Seen> seen;

private:
    void answerVisibleBox()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            seen.append({ box->windowTitle(), box->text(), box->icon(),
                          box->defaultButton() ? box->standardButton(box->defaultButton())
                                               : QMessageBox::NoButton });
            const QMessageBox::StandardButton answer
                = m_answers.isEmpty() ? QMessageBox::Ok : m_answers.takeFirst();
            if (QAbstractButton *button = box->button(answer))
                button->click();
            else
                box->reject();
            return;
        }
    }

    QList<QMessageBox::StandardButton> m_answers;
    QTimer m_timer;
};

class PreReleaseToolsTest : public PlatformFolderTest {
public:
    void SetUp() override
    {
        PlatformFolderTest::SetUp();
        m_env.unset("CZ_SETTINGSFOLDER");
        m_release = configLocation();
        m_current = configLocation() + QStringLiteral("_PreRelease");
        ASSERT_EQ(Globs::GetSettingsFolder(), m_current);
        writeFileAt(m_release + QStringLiteral("/prefs.ini"), "{\"release\": true}");
        writeFileAt(m_release + QStringLiteral("/devices/A1.ozdev"), "{}");
    }

    void writeFileAt(const QString &absolute, const QByteArray &bytes)
    {
        writeFile(QDir(path()).relativeFilePath(absolute), bytes);
    }

    OstraneTest::PlatformEnvGuard &env() { return m_env; }

    QString m_release;
    QString m_current;
};

TEST_F(PreReleaseToolsTest, YesCopiesReleaseSettingsAndSaysFromWhere)
{
    PrefsTransferBoxResponder responder({ QMessageBox::Yes, QMessageBox::Ok });
    Core_PreReleaseTools::CheckForPrefsTransfer();

    EXPECT_EQ(readFile(m_current + QStringLiteral("/prefs.ini")),
              QByteArray("{\"release\": true}"));
    EXPECT_TRUE(QFileInfo::exists(m_current + QStringLiteral("/devices/A1.ozdev")));
    ASSERT_EQ(responder.seen.size(), 2);
    EXPECT_EQ(responder.seen[0].title, QStringLiteral("Preferences Transfer"));
    EXPECT_TRUE(responder.seen[0].text.startsWith(
        QStringLiteral("You appear to be running a pre-release version of Ostrane without")));
    EXPECT_EQ(responder.seen[0].icon, QMessageBox::Information);
    EXPECT_EQ(responder.seen[0].defaultButton, QMessageBox::No);
    EXPECT_EQ(responder.seen[1].text,
              QStringLiteral("Preferences have been transfered from: \n\n%1 \nto \n%2 \n\nOstrane "
                             "will now continue to launch with these preferences.")
                  .arg(m_release, m_current));
}

TEST_F(PreReleaseToolsTest, NoCopiesNothing)
{
    PrefsTransferBoxResponder responder({ QMessageBox::No });
    Core_PreReleaseTools::CheckForPrefsTransfer();
    EXPECT_EQ(responder.seen.size(), 1);
    EXPECT_TRUE(QFileInfo(m_current).isDir()) << "the settings folder exists from here on";
    EXPECT_FALSE(QFileInfo::exists(m_current + QStringLiteral("/prefs.ini")));
    EXPECT_FALSE(QFileInfo::exists(m_current + QStringLiteral("/devices")));
}

TEST_F(PreReleaseToolsTest, NoOfferWhenItsConditionsFail)
{
    struct Case {
        const char *name;
        std::function<void(PreReleaseToolsTest &)> arrange;
    };
    const Case cases[] = {
        { "ReleaseMode", [](PreReleaseToolsTest &) { ENG.releaseMode = true; } },
        { "BackupExists",
          [](PreReleaseToolsTest &t) {
              t.writeFileAt(t.m_current + QStringLiteral("/backup/prefs/20240101_000000.ozprefs"),
                            "{}");
          } },
        { "FolderForced",
          [](PreReleaseToolsTest &t) {
              t.env().set("CZ_SETTINGSFOLDER", QFile::encodeName(t.m_current));
          } },
        { "OwnPrefsExist",
          [](PreReleaseToolsTest &t) {
              t.writeFileAt(t.m_current + QStringLiteral("/prefs.ini"), "{}");
          } },
        { "NoReleasePrefs",
          [](PreReleaseToolsTest &t) {
              QFile::remove(t.m_release + QStringLiteral("/prefs.ini"));
          } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(m_current).removeRecursively();
        writeFileAt(m_release + QStringLiteral("/prefs.ini"), "{\"release\": true}");
        ENG.releaseMode = false;
        m_env.unset("CZ_SETTINGSFOLDER");
        c.arrange(*this);

        const QByteArray before = readFile(m_current + QStringLiteral("/prefs.ini"));
        PrefsTransferBoxResponder responder({ QMessageBox::Yes });
        Core_PreReleaseTools::CheckForPrefsTransfer();
        EXPECT_TRUE(responder.seen.isEmpty());
        EXPECT_EQ(readFile(m_current + QStringLiteral("/prefs.ini")), before);
    }
}

TEST_F(PreReleaseToolsTest, FailedCopyIsNotReportedAsTransferred)
{
    // The copy follows no links, so a linked preferences file never arrives.
    const QString linkTarget = path(QStringLiteral("elsewhere/prefs.ini"));
    writeFileAt(linkTarget, "{}");
    QFile::remove(m_release + QStringLiteral("/prefs.ini"));
    ASSERT_TRUE(QFile::link(linkTarget, m_release + QStringLiteral("/prefs.ini")));

    PrefsTransferBoxResponder responder({ QMessageBox::Yes, QMessageBox::Ok });
    Core_PreReleaseTools::CheckForPrefsTransfer();
    ASSERT_EQ(responder.seen.size(), 2);
    EXPECT_EQ(responder.seen[1].icon, QMessageBox::Warning);
    EXPECT_TRUE(responder.seen[1].text.startsWith(QStringLiteral("The preferences could not be")));
    EXPECT_FALSE(QFileInfo::exists(m_current + QStringLiteral("/prefs.ini")));
    EXPECT_TRUE(QFileInfo::exists(m_current + QStringLiteral("/devices/A1.ozdev")));
}
