#include "app/StartUp.h"

#include "settings/DebugLog.h"

#include "CapturedLog.h"
#include "MessageResponder.h"
#include "PlatformFolderTest.h"
#include "RecordingLauncher.h"
#include "TestSupport.h"
#include "core/CoreGUI.h"
#include "services/Core_Instance.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

namespace {

class ReleaseModeTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_hadForced = qEnvironmentVariableIsSet("CZ_FORCERELEASEMODE");
        m_forced = qgetenv("CZ_FORCERELEASEMODE");
    }
    void TearDown() override
    {
        if (m_hadForced)
            qputenv("CZ_FORCERELEASEMODE", m_forced);
        else
            qunsetenv("CZ_FORCERELEASEMODE");
        TempFolderTest::TearDown();
    }

    bool m_hadForced = false;
    QByteArray m_forced;
};

TEST_F(ReleaseModeTest, MarkerFileOrExactlyOneInTheEnvironment)
{
    struct Case {
        const char *forced; // null: unset
        bool marker;
        bool release;
    };
    const Case cases[] = {
        { nullptr, false, false }, { "1", false, true }, { "01", false, false },
        { "true", false, false },  { "", false, false }, { nullptr, true, true },
        { "0", true, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.forced ? c.forced : "(unset)") << " marker " << c.marker);
        if (c.forced)
            qputenv("CZ_FORCERELEASEMODE", c.forced);
        else
            qunsetenv("CZ_FORCERELEASEMODE");
        QFile::remove(path(QStringLiteral("release_mode.txt")));
        if (c.marker)
            writeFile(QStringLiteral("release_mode.txt"), "");
        EXPECT_EQ(CZ_DecideReleaseMode(path()), c.release);
    }
}

// Runs the real program offscreen in a private home, settings and
// documents folder, and lets it quit itself from its event loop.
class ProgramStartTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        const QByteArray buildDir = qgetenv("OSTRANE_BUILD_DIR");
        if (buildDir.isEmpty())
            GTEST_SKIP() << "OSTRANE_BUILD_DIR is set by ctest; run through ctest.";
        m_program = QFile::decodeName(buildDir) + QStringLiteral("/bin/Ostrane");
        ASSERT_TRUE(QFile::exists(m_program)) << "build the Ostrane target first";
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("home/Documents"))));
    }

    int run(const QStringList &arguments, QByteArray *output)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home/.config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("home/.local")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("OSTRANE_QUIT_AFTER_MS"), QStringLiteral("200"));
        environment.remove(QStringLiteral("CZ_SETTINGSFOLDER"));
        environment.remove(QStringLiteral("CZ_FORCERELEASEMODE"));

        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(m_program, arguments);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the program did not quit";
        }
        *output = process.readAll();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QString logPath() const { return path(QStringLiteral("home/Documents/OstraneLog.txt")); }

    QString m_program;
};

TEST_F(ProgramStartTest, DebugRunLogsEveryStepAndOpensTheLastArgument)
{
    const QString project = writeFile(QStringLiteral("job.rane"), "<x/>");
    QByteArray output;
    const int exitCode
        = run({ QStringLiteral("-d"), QStringLiteral("-d"), QStringLiteral("--prefsdir"),
                path(QStringLiteral("settings")), QStringLiteral("--forcenew"), project },
              &output);
    EXPECT_EQ(exitCode, 0) << output.toStdString();

    const QString log = QString::fromLocal8Bit(readFile(logPath()));
    QStringList messages;
    for (const QString &line : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        messages.append(line.mid(line.indexOf(QLatin1String(": ")) + 2));

    // Both switches log the version line before start-up builds the full
    // name; it still names the program and its version.
    ASSERT_GE(messages.size(), 2) << log.toStdString();
    const QString nameVersion = QLatin1Char('"') + NameString + QLatin1Char(' ') + VersionString;
    EXPECT_TRUE(messages.at(0).startsWith(nameVersion)) << messages.at(0).toStdString();
    EXPECT_TRUE(messages.at(1).startsWith(nameVersion)) << messages.at(1).toStdString();

    const QStringList steps { QStringLiteral("No 2nd instance detected"),
                              QStringLiteral("Mutex created"),
                              QStringLiteral("Timer functions linked"),
                              QStringLiteral("Events processed"),
                              QStringLiteral("File associations set"),
                              QStringLiteral("Splash image created"),
                              QStringLiteral("Main window created"),
                              QStringLiteral("Main window shown"),
                              QStringLiteral("Open requested: \"%1\"").arg(project) };
    qsizetype from = 0;
    for (const QString &step : steps) {
        const qsizetype at = messages.indexOf(step, from);
        EXPECT_GE(at, from) << "missing or out of order: " << step.toStdString() << "\n"
                            << log.toStdString();
        if (at >= 0)
            from = at + 1;
    }
}

// Start-up adds the icon-engine plug-in folder before the first icon and
// applies the built-in theme of the platform's scheme when no theme file is
// chosen.
TEST_F(ProgramStartTest, StartUpFindsTheIconEnginesAndAppliesTheTheme)
{
    const bool hadScheme = qEnvironmentVariableIsSet("OSTRANE_COLOR_SCHEME");
    const QByteArray scheme = qgetenv("OSTRANE_COLOR_SCHEME");
    qputenv("OSTRANE_COLOR_SCHEME", "dark");
    QByteArray output;
    const int exitCode = run(
        { QStringLiteral("-d"), QStringLiteral("--prefsdir"), path(QStringLiteral("settings")) },
        &output);
    if (hadScheme)
        qputenv("OSTRANE_COLOR_SCHEME", scheme);
    else
        qunsetenv("OSTRANE_COLOR_SCHEME");
    EXPECT_EQ(exitCode, 0) << output.toStdString();

    const QString log = QString::fromLocal8Bit(readFile(logPath()));
    const QRegularExpression engines(QStringLiteral("Icon engines: (\\S+)"));
    const QRegularExpressionMatch match = engines.match(log);
    ASSERT_TRUE(match.hasMatch()) << log.toStdString();
    EXPECT_TRUE(QFileInfo(match.captured(1) + QStringLiteral("/iconengines")).isDir())
        << match.captured(1).toStdString();
    const qsizetype theme = log.indexOf(QStringLiteral("Theme applied: Clean Dark"));
    EXPECT_GE(theme, 0) << log.toStdString();
    EXPECT_LT(theme, log.indexOf(QStringLiteral("Main window created")));
}

TEST_F(ProgramStartTest, QuietRunWritesNoLog)
{
    QByteArray output;
    const int exitCode = run({ QStringLiteral("-debug"), QStringLiteral("--prefsdir"),
                               path(QStringLiteral("settings")) },
                             &output);
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    EXPECT_FALSE(QFile::exists(logPath()));
    EXPECT_FALSE(output.contains("Main window shown"));
}

// The profile step of start-up, on a run of the default profile.
class StartUpProfileTest : public OstraneTest::PlatformFolderTest {
protected:
    void SetUp() override
    {
        PlatformFolderTest::SetUp();
        m_env.set("CZ_SETTINGSFOLDER", QFile::encodeName(configLocation()));
        ENG.settingsFolder.clear();
        QDir().mkpath(configLocation());
    }
    void writeProfiles(const QByteArray &json)
    {
        writeFile(QStringLiteral("home/.config/OstraneTests/profiles.json"), json);
    }

    OstraneTest::MessageResponder responder;
    OstraneTest::RecordingLauncher launcher;
};

TEST_F(StartUpProfileTest, TheLaunchModeManagerTakesOverWhenAProfileIsPicked)
{
    writeProfiles(
        R"({"**ShowAtStart**": true, "Ab12Cd34": {"name": "Router", "icon": "profile_2"}})");
    QStringList shownButtons;
    responder.AnswerDialog(QStringLiteral("Profile Manager"), [&](QDialog &dialog) {
        for (QToolButton *button : dialog.findChildren<QToolButton *>()) {
            if (button->isVisible())
                shownButtons.append(button->text());
        }
        for (QToolButton *button : dialog.findChildren<QToolButton *>()) {
            if (button->text() == QStringLiteral("Router"))
                QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, button->height() / 2));
        }
    });
    EXPECT_TRUE(CZ_ProfileTakeOver());
    EXPECT_TRUE(GUI.isDefaultProfile);
    EXPECT_EQ(GUI.profileKey, QStringLiteral("**default**"));
    shownButtons.sort();
    EXPECT_EQ(shownButtons, QStringList({ QStringLiteral("Default"), QStringLiteral("Router") }));
    ASSERT_EQ(launcher.starts.size(), 1);
    EXPECT_EQ(launcher.starts.at(0).arguments.mid(launcher.starts.at(0).arguments.size() - 3),
              QStringList({ QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"),
                            configLocation() + QStringLiteral("/profiles/Ab12Cd34") }));

    // Default keeps this instance: no take-over.
    responder.AnswerDialog(QStringLiteral("Profile Manager"), [](QDialog &dialog) {
        for (QToolButton *button : dialog.findChildren<QToolButton *>()) {
            if (button->text() == QStringLiteral("Default"))
                QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, button->height() / 2));
        }
    });
    EXPECT_FALSE(CZ_ProfileTakeOver());
    EXPECT_EQ(launcher.starts.size(), 1);
    EXPECT_EQ(responder.PendingAnswers(), 0);
}

TEST_F(StartUpProfileTest, NoManagerWithoutTheFlagOrOnAnotherProfile)
{
    writeProfiles(R"({"**ShowAtStart**": false, "Ab12Cd34": {"name": "Router"}})");
    EXPECT_FALSE(CZ_ProfileTakeOver());

    writeProfiles(R"({"**ShowAtStart**": true, "Ab12Cd34": {"name": "Router"}})");
    m_env.set("CZ_SETTINGSFOLDER",
              QFile::encodeName(configLocation() + QStringLiteral("/profiles/Ab12Cd34")));
    ENG.settingsFolder.clear();
    EXPECT_FALSE(CZ_ProfileTakeOver());
    EXPECT_FALSE(GUI.isDefaultProfile);
    EXPECT_EQ(GUI.profileName, QStringLiteral("Router"));
    EXPECT_TRUE(responder.Dialogs().isEmpty());

    // A broken file is reported and start-up goes on without the manager.
    m_env.set("CZ_SETTINGSFOLDER", QFile::encodeName(configLocation()));
    ENG.settingsFolder.clear();
    writeProfiles("{ broken");
    CapturedLog log;
    EXPECT_FALSE(CZ_ProfileTakeOver());
    const QStringList lines = log.lines();
    const qsizetype at = lines.indexOf(QStringLiteral("Profile load error:"));
    ASSERT_GE(at, 0) << lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_LT(at + 1, lines.size());
    EXPECT_TRUE(lines.at(at + 1).startsWith(QLatin1Char('"')));
    EXPECT_TRUE(responder.Dialogs().isEmpty());
}

} // namespace
