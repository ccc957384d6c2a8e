#include "ProjectsWindowFixture.h"

#include "ManualClock.h"
#include "PureProtocol.h"
#include "settings/PlatformHelpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <csignal>

namespace {

using OstraneTest::ProjectsWindowTest;

// Where the auto-save child process works; set only in the child.
constexpr char AutoSaveChildVariable[] = "OSTRANE_AUTOSAVE_CHILD_FOLDER";

class MainWindowAutoSaveTest : public ProjectsWindowTest {
protected:
    // Makes the open project need an auto-save now.
    void dueForAutoSave(OstraneTest::ManualClock &clock)
    {
        window->StartAutoSaveTimer();
        clock.Advance(qint64(prefs().AutoSaveSeconds) * 1000);
    }
    QStringList restoreLines() const
    {
        const QByteArray bytes = readFile(MainWindow::RestoreFilePath());
        return QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    }
};

TEST_F(MainWindowAutoSaveTest, ANamedProjectIsCopiedBesideItAndTheRestoreFileNamesBoth)
{
    OstraneTest::ManualClock clock;
    addRect(0, 0, 10, 10);
    const QString file = saveAs(QStringLiteral("part.rane"));
    addRect(20, 0, 10, 10);
    project()->deviceName = QStringLiteral("Bench mill");
    const uint32_t version = project()->formatVersion;

    window->StartAutoSaveTimer();
    clock.Advance(119000);
    window->HandleAutoSaveCheck();
    const QString copy = path(QStringLiteral("part_backup.rane"));
    EXPECT_FALSE(QFile::exists(copy)) << "not before the interval";
    clock.Advance(1000);
    window->HandleAutoSaveCheck();
    ASSERT_TRUE(QFile::exists(copy));
    EXPECT_EQ(readFile(MainWindow::RestoreFilePath()), (file + '\n' + copy + '\n').toUtf8());
    EXPECT_TRUE(project()->modified);
    EXPECT_EQ(project()->deviceName, QStringLiteral("Bench mill"));
    EXPECT_EQ(project()->formatVersion, version);
    EXPECT_TRUE(window->AutoSaveTimerRunning());

    // A good save ends both.
    EXPECT_TRUE(window->SaveProject(false, false));
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_FALSE(QFile::exists(MainWindow::RestoreFilePath()));
}

TEST_F(MainWindowAutoSaveTest, UntitledWorkGoesToTheDocumentsFolderUnderTheProcessId)
{
    OstraneTest::ManualClock clock;
    addRect(0, 0, 10, 10);
    dueForAutoSave(clock);
    window->HandleAutoSaveCheck();
    const QString copy = CZ_GetDocumentsFolder() + QStringLiteral("/AutoSave_")
        + QString::number(QCoreApplication::applicationPid(), 16) + QStringLiteral(".rane");
    EXPECT_TRUE(copy.startsWith(homePath())) << copy.toStdString();
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_EQ(restoreLines(), (QStringList { QStringLiteral("<untitled>"), copy, QString() }));

    // Closing cleans the pair up.
    responder->Answer(QStringLiteral("Save Project?"), QStringLiteral("&Discard"));
    ASSERT_TRUE(window->CloseProject());
    window->NewProject(false);
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_FALSE(QFile::exists(MainWindow::RestoreFilePath()));
}

TEST_F(MainWindowAutoSaveTest, AModalDialogPostponesAndBusyWorkStopsTheChecks)
{
    OstraneTest::ManualClock clock;
    addRect(0, 0, 10, 10);
    dueForAutoSave(clock);
    const qint64 started = window->autoSaveStartedAt;
    {
        QDialog modal(window.get());
        modal.setModal(true);
        modal.show();
        ASSERT_TRUE(
            OstraneTest::waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
        window->HandleAutoSaveCheck();
        EXPECT_EQ(window->autoSaveStartedAt, started + 10);
        EXPECT_TRUE(window->LastAutoSavePath().isEmpty());
    }
    window->busyProcessing = true;
    clock.Advance(10000);
    window->HandleAutoSaveCheck();
    EXPECT_TRUE(window->LastAutoSavePath().isEmpty());
    window->busyProcessing = false;
    window->HandleAutoSaveCheck();
    EXPECT_FALSE(window->LastAutoSavePath().isEmpty());
}

TEST_F(MainWindowAutoSaveTest, AFailedAutoSaveLeavesTheLastPairAsItWas)
{
    OstraneTest::ManualClock clock;
    addRect(0, 0, 10, 10);
    const QString file = saveAs(QStringLiteral("part.rane"));
    addRect(20, 0, 10, 10);
    dueForAutoSave(clock);
    window->HandleAutoSaveCheck();
    const QString copy = path(QStringLiteral("part_backup.rane"));
    const QByteArray copyBefore = readFile(copy);
    const QByteArray restoreBefore = readFile(MainWindow::RestoreFilePath());
    ASSERT_FALSE(copyBefore.isEmpty());

    // The next copy has nowhere to go.
    ASSERT_TRUE(QDir().mkpath(copy + QStringLiteral(".new")));
    addRect(40, 0, 10, 10);
    clock.Advance(qint64(prefs().AutoSaveSeconds) * 1000);
    window->HandleAutoSaveCheck();
    EXPECT_EQ(readFile(copy), copyBefore);
    EXPECT_EQ(readFile(MainWindow::RestoreFilePath()), restoreBefore);
    EXPECT_TRUE(window->AutoSaveTimerRunning()) << "the checks go on";
    Q_UNUSED(file);
}

// A protocol with a console, so the tick shows its lines.
class ConsoleProtocol : public OstraneTest::PureProtocol {
public:
    bool SupportsConsole() override { return true; }
};

TEST_F(MainWindowAutoSaveTest, TheTickPairsAlarmsWithTheirExplanation)
{
    ConsoleProtocol protocol;
    Protocol *saved = ENG.protocol;
    ENG.protocol = &protocol;
    QSignalSpy lines(window.get(), &MainWindow::consoleLineAppended);
    QSignalSpy alarms(window.get(), &MainWindow::alarmShown);

    window->ProtocolMessage(2, QStringLiteral("alarm:9  \t"));
    window->ProtocolMessage(0, QStringLiteral("ok"));
    window->ProtocolMessage(1, QStringLiteral("Homing fail   "));
    window->ProtocolMessage(1, QStringLiteral("Unpaired explanation"));
    window->busyProcessing = true;
    window->HandleTick();
    EXPECT_EQ(lines.count(), 0) << "nothing runs while busy";
    window->busyProcessing = false;
    window->HandleTick();

    ASSERT_EQ(lines.count(), 4);
    EXPECT_EQ(lines.at(0).at(0).toString(), QStringLiteral("alarm:9"));
    EXPECT_EQ(lines.at(2).at(0).toString(), QStringLiteral("Homing fail"));
    ASSERT_EQ(alarms.count(), 2);
    EXPECT_EQ(alarms.at(0).at(1).toString(), QStringLiteral("Device reported an error."));
    EXPECT_EQ(alarms.at(1).at(0).toString(), QStringLiteral("alarm:9"));
    EXPECT_EQ(alarms.at(1).at(1).toString(), QStringLiteral("Homing fail"));
    EXPECT_TRUE(alarms.at(1).at(2).toBool());

    window->ProtocolMessage(2, QStringLiteral("ERROR:20"));
    window->ProtocolMessage(1, QStringLiteral("Unsupported command"));
    window->HandleTick();
    ASSERT_EQ(alarms.count(), 4);
    EXPECT_FALSE(alarms.at(3).at(2).toBool()) << "an error, not an alarm";

    ENG.protocol = nullptr;
    window->ProtocolMessage(0, QStringLiteral("held"));
    window->HandleTick();
    EXPECT_EQ(lines.count(), 6) << "without a protocol the queue waits";
    ENG.protocol = saved;
}

// The child: opens the project, changes it in the real window, lets the
// auto-save run on its timer, says so and waits to be killed.
TEST_F(MainWindowAutoSaveTest, ChildThatIsKilledAfterItsAutoSave)
{
    const QString folder = qEnvironmentVariable(AutoSaveChildVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "run as a child process by KilledAfterAnAutoSaveTheNextStartRecovers";
    // The fixture gave this process a settings folder of its own: use the parent's.
    qputenv("CZ_SETTINGSFOLDER", QFile::encodeName(folder));
    ENG.settingsFolder.clear();
    ASSERT_EQ(MainWindow::RestoreFilePath(), folder + QStringLiteral("/restore.oz"));
    prefs().AutoSaveSeconds = 1;
    window->OpenProject(folder + QStringLiteral("/part.rane"), true, false);
    ASSERT_EQ(pageShapes().size(), 1);
    addRect(70, 70, 3, 3);
    window->StartAutoSaveTimer();
    const QString copy = folder + QStringLiteral("/part_backup.rane");
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return QFile::exists(copy); }, 60000));
    QFile ready(folder + QStringLiteral("/ready"));
    ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    ready.close();
    for (;;)
        QThread::sleep(1);
}

TEST_F(MainWindowAutoSaveTest, KilledAfterAnAutoSaveTheNextStartRecovers)
{
    addRect(10, 10, 5, 5);
    const QString file = saveAs(QStringLiteral("part.rane"));

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(AutoSaveChildVariable), Globs::GetSettingsFolder());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The child runs its one test whatever shard this process is.
    for (const char *name :
         { "GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT" })
        environment.remove(QString::fromLatin1(name));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--gtest_filter=MainWindowAutoSaveTest."
                                 "ChildThatIsKilledAfterItsAutoSave") });
    ASSERT_TRUE(child.waitForStarted());
    const QString ready = path(QStringLiteral("ready"));
    ASSERT_TRUE(OstraneTest::waitUntil(
        [&] { return QFile::exists(ready) || child.state() == QProcess::NotRunning; }, 90000));
    ASSERT_TRUE(QFile::exists(ready)) << child.readAllStandardOutput().toStdString();
    ASSERT_EQ(::kill(pid_t(child.processId()), SIGKILL), 0);
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    const QString copy = path(QStringLiteral("part_backup.rane"));
    EXPECT_EQ(readFile(MainWindow::RestoreFilePath()), (file + '\n' + copy + '\n').toUtf8());

    // The next start offers the copy.
    window.reset();
    window = std::make_unique<MainWindow>();
    responder->Answer(QStringLiteral("Recover Project?"), QStringLiteral("Yes"));
    window->runStartupChecks();
    ASSERT_NE(project(), nullptr);
    EXPECT_EQ(pageShapes().size(), 2) << "the change made before the kill";
    EXPECT_EQ(project()->filePath, file);
    EXPECT_TRUE(project()->modified);
    EXPECT_FALSE(QFile::exists(MainWindow::RestoreFilePath()));
}

TEST_F(MainWindowAutoSaveTest, ADeclinedRecoveryOpensNothingAndForgetsTheOffer)
{
    const QString copy = writeFile(QStringLiteral("AutoSave_1.rane"), "<x/>");
    writeFile(QStringLiteral("restore.oz"), ("<untitled>\n" + copy + "\n").toUtf8());
    ASSERT_EQ(MainWindow::RestoreFilePath(), path(QStringLiteral("restore.oz")));
    Project *before = project();
    responder->Answer(QStringLiteral("Recover Project?"), QStringLiteral("No"));
    window->runStartupChecks();
    EXPECT_EQ(project(), before);
    EXPECT_TRUE(responder->Shown().last().text.contains(QStringLiteral("an untitled project")));
    EXPECT_FALSE(QFile::exists(MainWindow::RestoreFilePath()));
    EXPECT_TRUE(QFile::exists(copy)) << "the user's copy is left alone";

    // A restore file naming a copy that is gone asks nothing.
    writeFile(QStringLiteral("restore.oz"), "part.rane\n/nowhere/part_backup.rane\n");
    window->runStartupChecks();
    EXPECT_FALSE(QFile::exists(MainWindow::RestoreFilePath()));

    // Once this run has auto-saved, the restore file names its own copy:
    // the start-up check, however late it runs, offers nothing.
    OstraneTest::ManualClock clock;
    addRect(0, 0, 10, 10);
    dueForAutoSave(clock);
    window->HandleAutoSaveCheck();
    ASSERT_TRUE(QFile::exists(MainWindow::RestoreFilePath()));
    window->runStartupChecks();
    EXPECT_TRUE(QFile::exists(MainWindow::RestoreFilePath()));
    responder->Answer(QStringLiteral("Save Project?"), QStringLiteral("&Discard"));
    ASSERT_TRUE(window->CloseProject());
    window->NewProject(false);
}

} // namespace
