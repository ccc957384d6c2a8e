#include "ui/mainwindow/MainWindow.h"

#include "MessageResponder.h"
#include "PureProtocol.h"
#include "TestSupport.h"
#include "app/Core_Preferences.h"
#include "core/CoreGUI.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "settings/Preferences.h"

#include <QDialog>
#include <QDockWidget>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>

#include <memory>

namespace {

// A protocol in the middle of a streamed job; it notes what the window had
// done by the time the device was released.
class StreamingProtocol : public OstraneTest::PureProtocol {
public:
    struct AtRelease {
        bool released = false;
        bool prefsWritten = false;
        ino_t prefsInode = 0;
    };
    explicit StreamingProtocol(AtRelease *record)
        : m_record(record)
    {
    }
    ~StreamingProtocol() override
    {
        m_record->released = true;
        struct stat info { };
        const QByteArray path = QFile::encodeName(Core_Preferences::PrefsFilePath());
        m_record->prefsWritten = ::stat(path.constData(), &info) == 0;
        m_record->prefsInode = info.st_ino;
    }
    bool StreamsJobs() override { return true; }
    bool IsBusy() override { return true; }

private:
    AtRelease *m_record;
};

ino_t inodeOf(const QString &path)
{
    struct stat info { };
    const QByteArray name = QFile::encodeName(path);
    return ::stat(name.constData(), &info) == 0 ? info.st_ino : 0;
}

class MainWindowClosingTest : public OstraneTest::TempFolderTest {
protected:
    void TearDown() override
    {
        m_window.reset();
        ENG.closeRequested = false;
        TempFolderTest::TearDown();
    }

    void start()
    {
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    QDockWidget *dock(const char *key) const
    {
        return GUI.deviceDocks.value(QString::fromLatin1(key));
    }

    std::unique_ptr<MainWindow> m_window;
};

TEST_F(MainWindowClosingTest, NoToConfirmCloseWhileStreamingKeepsTheWindowAndStoresNothing)
{
    writeFile(QStringLiteral("prefs.ini"), "{}");
    OstraneTest::MessageResponder responder;
    StreamingProtocol::AtRelease atRelease;
    start();
    ENG.protocol = new StreamingProtocol(&atRelease);

    responder.Answer(QStringLiteral("Confirm Close"), QStringLiteral("No"));
    EXPECT_FALSE(m_window->close());
    EXPECT_TRUE(m_window->isVisible());
    ASSERT_EQ(responder.Shown().size(), 1);
    EXPECT_EQ(responder.Shown().first().text,
              QStringLiteral("You are currently streaming to your device. Are you sure you want "
                             "to close?"));
    const Preferences *prefs = Globs::Prefs();
    EXPECT_TRUE(prefs->WindowState.isEmpty());
    EXPECT_EQ(prefs->WindowPosX, -1.0f);
    EXPECT_EQ(prefs->WindowSizeX, -1.0f);
    EXPECT_FALSE(ENG.closeRequested);
    EXPECT_FALSE(atRelease.released);

    responder.Answer(QStringLiteral("Confirm Close"), QStringLiteral("Yes"));
    EXPECT_TRUE(m_window->close());
    EXPECT_FALSE(prefs->WindowState.isEmpty());
    EXPECT_TRUE(ENG.closeRequested);
    EXPECT_TRUE(responder.Unexpected().isEmpty());
}

TEST_F(MainWindowClosingTest, TheDestructorWritesThePreferencesOnceBeforeReleasingTheDevice)
{
    // A first run: no preferences file yet, so the notes open at first show.
    OstraneTest::MessageResponder responder;
    responder.AnswerDialog(QStringLiteral("Help and Notes"), [](QDialog &help) { help.accept(); });
    StreamingProtocol::AtRelease atRelease;
    start();
    EXPECT_TRUE(OstraneTest::waitUntil([&] { return !responder.Dialogs().isEmpty(); }));
    ENG.protocol = new StreamingProtocol(&atRelease);
    responder.Answer(QStringLiteral("Confirm Close"), QStringLiteral("Yes"));
    ASSERT_TRUE(m_window->close());
    const QString prefsFile = Core_Preferences::PrefsFilePath();
    EXPECT_FALSE(QFileInfo::exists(prefsFile)) << "closing itself writes nothing";

    m_window.reset();
    EXPECT_TRUE(atRelease.released);
    EXPECT_EQ(ENG.protocol, nullptr);
    EXPECT_TRUE(atRelease.prefsWritten) << "written before the device was released";
    // Crash-safe writes replace the file, so a later write would show as a
    // new file.
    EXPECT_EQ(inodeOf(prefsFile), atRelease.prefsInode);
    EXPECT_EQ(ENG.prefs, nullptr);
    EXPECT_EQ(GUI.machineControl, nullptr);
    EXPECT_EQ(responder.PendingAnswers(), 0);
}

TEST_F(MainWindowClosingTest, ClosingInControlModeStoresTheEditLayoutForTheNextStart)
{
    writeFile(QStringLiteral("prefs.ini"), "{}");
    start();
    dock("DockState_Console")->hide(); // the user's own edit layout
    m_window->SetUIToControlOrEdit(true);
    ASSERT_TRUE(dock("DockState_LayersPanel")->isHidden());
    m_window->move(m_window->screen()->availableGeometry().topLeft() + QPoint(40, 30));
    ASSERT_TRUE(m_window->close());
    m_window.reset();

    // Another program reads what was stored.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 { QStringLiteral("-c"),
                   QStringLiteral("import json,sys; d=json.load(open(sys.argv[1])); "
                                  "print(d['WindowState']); print(d['WindowPosX'])"),
                   Core_Preferences::PrefsFilePath() });
    ASSERT_TRUE(python.waitForFinished(20000)) << "python3 (package python3) is needed";
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_FALSE(lines.at(0).trimmed().isEmpty());
    bool isNumber = false;
    lines.at(1).trimmed().toFloat(&isNumber);
    EXPECT_TRUE(isNumber) << lines.at(1).toStdString();

    start();
    EXPECT_TRUE(dock("DockState_LayersPanel")->isVisible());
    EXPECT_TRUE(dock("DockState_Console")->isHidden());
    EXPECT_FALSE(m_window->findChild<QWidget *>(QStringLiteral("operationsView"))->isVisible());
}

TEST_F(MainWindowClosingTest, TheStoredRectangleIsPhysicalAndLessTheFrame)
{
    struct Case {
        const char *name;
        QRect frame, client, normal;
        bool maximized;
        double ratio;
        QRect expected;
    };
    const QRect available(100, 50, 1800, 1000);
    // A frame as wide as the client area: no allowance.
    const QRect client(300, 250, 800, 600);
    const Case cases[] = {
        // At ratio 1 the offset is one pixel more than the allowance.
        { "ratio 1, no frame", client, client, client, false, 1.0, QRect(199, 199, 800, 600) },
        // At ratio 2 it equals it: the position is twice the distance, and
        // the inclusive corners double.
        { "ratio 2, no frame", client, client, client, false, 2.0,
          QRect(QPoint(400, 400), QPoint(2 * (200 + 799), 2 * (200 + 599))) },
        { "ratio 1, a frame", QRect(295, 220, 810, 635), client, client, false, 1.0,
          QRect(300 - 100 - 11, 250 - 50 - 36, 800, 600) },
        { "maximized keeps the normal geometry", available, available, client, true, 1.0,
          QRect(199, 199, 800, 600) },
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MainWindow::StoredWindowRect(c.frame, c.client, c.normal, c.maximized, available,
                                               c.ratio),
                  c.expected);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
}

TEST_F(MainWindowClosingTest, AMissingShxFolderIsReportedOnceAtTheFirstShow)
{
    const QString missing = path(QStringLiteral("no-such-fonts"));
    QJsonObject prefs;
    prefs.insert(QStringLiteral("SHXPath"), missing);
    writeFile(QStringLiteral("prefs.ini"), QJsonDocument(prefs).toJson());
    OstraneTest::MessageResponder responder;
    responder.Answer(QStringLiteral("SHX Font Load"), QStringLiteral("OK"));
    start();
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return !responder.Shown().isEmpty(); }));
    QTest::qWait(50);
    ASSERT_EQ(responder.Shown().size(), 1);
    EXPECT_TRUE(responder.Shown().first().text.contains(missing));
    EXPECT_TRUE(responder.Dialogs().isEmpty()) << "not a first run";
    EXPECT_TRUE(responder.Unexpected().isEmpty());
}

} // namespace
