#include "PlatformFolderTest.h"

#include "app/PreReleaseTools.h"
#include "MessageResponder.h"
#include "core/Globs.h"
#include "ui/kit/Core_Message.h"

#include <QFileInfo>

using OstraneTest::PlatformFolderTest;

// Answers the transfer boxes (all share one title) in order.
void preReleaseAnswer(OstraneTest::MessageResponder &responder, const QStringList &buttons)
{
    for (const QString &button : buttons)
        responder.Answer(QStringLiteral("Preferences Transfer"), button);
}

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
    OstraneTest::MessageResponder responder;
    preReleaseAnswer(responder, { QStringLiteral("Yes"), QStringLiteral("OK") });
    Core_PreReleaseTools::CheckForPrefsTransfer();

    EXPECT_EQ(readFile(m_current + QStringLiteral("/prefs.ini")),
              QByteArray("{\"release\": true}"));
    EXPECT_TRUE(QFileInfo::exists(m_current + QStringLiteral("/devices/A1.ozdev")));
    ASSERT_EQ(responder.Shown().size(), 2);
    EXPECT_EQ(responder.Shown()[0].title, QStringLiteral("Preferences Transfer"));
    EXPECT_TRUE(responder.Shown()[0].text.startsWith(
        QStringLiteral("You appear to be running a pre-release version of Ostrane without")));
    EXPECT_EQ(responder.Shown()[0].kind, Core_Message::Kind::Info);
    EXPECT_EQ(responder.Shown()[0].defaultButton, 1) << "No";
    EXPECT_EQ(responder.Shown()[1].text,
              QStringLiteral("Preferences have been transfered from: \n\n%1 \nto \n%2 \n\nOstrane "
                             "will now continue to launch with these preferences.")
                  .arg(m_release, m_current));
}

TEST_F(PreReleaseToolsTest, NoCopiesNothing)
{
    OstraneTest::MessageResponder responder;
    preReleaseAnswer(responder, { QStringLiteral("No") });
    Core_PreReleaseTools::CheckForPrefsTransfer();
    EXPECT_EQ(responder.Shown().size(), 1);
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
        OstraneTest::MessageResponder responder; // any box fails the test
        Core_PreReleaseTools::CheckForPrefsTransfer();
        EXPECT_TRUE(responder.Shown().isEmpty());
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

    OstraneTest::MessageResponder responder;
    preReleaseAnswer(responder, { QStringLiteral("Yes"), QStringLiteral("OK") });
    Core_PreReleaseTools::CheckForPrefsTransfer();
    ASSERT_EQ(responder.Shown().size(), 2);
    EXPECT_EQ(responder.Shown()[1].kind, Core_Message::Kind::Warn);
    EXPECT_TRUE(
        responder.Shown()[1].text.startsWith(QStringLiteral("The preferences could not be")));
    EXPECT_FALSE(QFileInfo::exists(m_current + QStringLiteral("/prefs.ini")));
    EXPECT_TRUE(QFileInfo::exists(m_current + QStringLiteral("/devices/A1.ozdev")));
}
