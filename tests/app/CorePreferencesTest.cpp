// Storing the live preferences: loading with overlays and the backup
// fall-back, saving with the dated backup window, import, export, the
// import command and the tidying of the backup folder.

#include "LivePreferencesTest.h"
#include "PureProtocol.h"

#include "app/Core_Preferences.h"
#include "document/Project.h"
#include "core/Core_Clock.h"
#include "machine/protocol/Protocol.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>

using OstraneTest::LivePreferencesTest;

namespace {

QDateTime s_corePrefsTestNow;

QDateTime corePrefsTestClock() { return s_corePrefsTestNow; }

QStringList corePrefsTestBackupNames()
{
    QStringList names;
    for (const QFileInfo &info : Core_Preferences::PrefsBackups())
        names.append(info.fileName());
    return names;
}

} // namespace

class CorePreferencesTest : public LivePreferencesTest {
protected:
    void SetUp() override
    {
        LivePreferencesTest::SetUp();
        s_corePrefsTestNow = QDateTime(QDate(2024, 3, 1), QTime(8, 0, 0));
        Core_Clock::SetWallSource(&corePrefsTestClock);
    }
    void TearDown() override
    {
        Core_Clock::SetWallSource(nullptr);
        LivePreferencesTest::TearDown();
    }

    QString writeBackup(const QString &name, const QByteArray &bytes)
    {
        return writeFile(QStringLiteral("backup/prefs/") + name, bytes);
    }
};

TEST_F(CorePreferencesTest, SaveKeepsTheBackupWindowOfTwoHundredFifty)
{
    const QDateTime first(QDate(2020, 1, 1), QTime(0, 0, 0));
    for (int i = 0; i < 260; ++i) {
        writeBackup(first.addSecs(i).toString(QStringLiteral("yyyyMMdd_hhmmss"))
                        + QStringLiteral(".ozprefs"),
                    "{}");
    }
    writeFile(QStringLiteral("backup/prefs/notes.txt"), "not a backup");
    const QByteArray previous = R"({"AutoSaveSeconds": 45})";
    writeFile(QStringLiteral("prefs.ini"), previous);

    ASSERT_TRUE(Core_Preferences::Save());

    const QStringList names = corePrefsTestBackupNames();
    ASSERT_EQ(names.size(), Core_Preferences::MaxPrefsBackups);
    EXPECT_EQ(names.first(),
              first.addSecs(11).toString(QStringLiteral("yyyyMMdd_hhmmss"))
                  + QStringLiteral(".ozprefs"));
    EXPECT_EQ(names.last(), QStringLiteral("20240301_080000.ozprefs"));
    EXPECT_EQ(readFile(backupFolder() + QStringLiteral("/20240301_080000.ozprefs")), previous);
    EXPECT_TRUE(QFileInfo::exists(backupFolder() + QStringLiteral("/notes.txt")));
}

TEST_F(CorePreferencesTest, BackupsArePerSecondAndNeedAnEarlierFile)
{
    live().AutoSaveSeconds = 31;
    ASSERT_TRUE(Core_Preferences::Save());
    EXPECT_TRUE(corePrefsTestBackupNames().isEmpty()); // nothing to back up yet
    const QByteArray firstWrite = readFile(prefsPath());

    live().AutoSaveSeconds = 32;
    ASSERT_TRUE(Core_Preferences::Save());
    live().AutoSaveSeconds = 33;
    ASSERT_TRUE(Core_Preferences::Save()); // the same second
    ASSERT_EQ(corePrefsTestBackupNames(),
              QStringList { QStringLiteral("20240301_080000.ozprefs") });
    EXPECT_EQ(readFile(backupFolder() + QStringLiteral("/20240301_080000.ozprefs")), firstWrite);

    s_corePrefsTestNow = s_corePrefsTestNow.addSecs(1);
    ASSERT_TRUE(Core_Preferences::Save());
    EXPECT_EQ(corePrefsTestBackupNames().size(), 2);
    EXPECT_EQ(jsonObject(readFile(prefsPath())).value(QStringLiteral("AutoSaveSeconds")).toInt(),
              33);
}

TEST_F(CorePreferencesTest, LoadReadsThePreferencesFileAndForgetsTheCurrentDevice)
{
    live().DeviceList.append(new UserDeviceDef);
    ENG.userDevice = live().DeviceList.first();
    OstraneTest::PureProtocol protocol;
    protocol.SetDevicePointer(ENG.userDevice);
    ENG.protocol = &protocol;

    writeFile(
        QStringLiteral("prefs.ini"),
        R"({"AutoSaveSeconds": 77, "DeviceList": [{"Name": "GRBL", "Type": "Serial", "GUID": "Dev0000001"}]})");
    ASSERT_TRUE(Core_Preferences::Load());

    EXPECT_EQ(live().AutoSaveSeconds, 77);
    ASSERT_EQ(live().DeviceList.size(), 1);
    EXPECT_EQ(live().DeviceList.first()->GUID, QStringLiteral("Dev0000001"));
    EXPECT_EQ(ENG.userDevice, nullptr);
    EXPECT_EQ(protocol.settings, nullptr);
    ENG.protocol = nullptr;
}

TEST_F(CorePreferencesTest, CorruptPreferencesFallBackToTheNewestBackup)
{
    const QByteArray corrupt = "{ \"AutoSaveSeconds\": 5,";
    writeFile(QStringLiteral("prefs.ini"), corrupt);
    writeBackup(QStringLiteral("20240101_000000.ozprefs"), R"({"AutoSaveSeconds": 11})");
    const QByteArray newest = R"({"AutoSaveSeconds": 22})";
    writeBackup(QStringLiteral("20240102_000000.ozprefs"), newest);

    ASSERT_TRUE(Core_Preferences::Load());
    EXPECT_EQ(live().AutoSaveSeconds, 22);
    EXPECT_EQ(readFile(prefsPath()), newest);
    // The damaged file is set aside, not destroyed.
    EXPECT_EQ(readFile(prefsPath() + QStringLiteral(".old")), corrupt);
}

// Restoring a backup over a damaged file keeps the damaged bytes in the
// backups folder (a user may recover settings newer than the backup), and a
// later load never restores that copy.
TEST_F(CorePreferencesTest, DamagedFileIsKeptWhenABackupIsRestored)
{
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        { "Truncated", "{ \"AutoSaveSeconds\": 5, \"DeviceList\": [" },
        { "TopLevelArray", R"([{"AutoSaveSeconds": 5}])" },
        { "DeviceListObject", R"({"AutoSaveSeconds": 5, "DeviceList": {"GUID": "Dev0000001"}})" },
    };
    int checked = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(backupFolder()).removeRecursively();
        QFile::remove(prefsPath() + QStringLiteral(".old"));
        s_corePrefsTestNow = QDateTime(QDate(2024, 3, 1), QTime(8, 0, 0));
        writeFile(QStringLiteral("prefs.ini"), c.bytes);
        const QByteArray backup = R"({"AutoSaveSeconds": 22})";
        writeBackup(QStringLiteral("20240102_000000.ozprefs"), backup);

        ASSERT_TRUE(Core_Preferences::Load());
        EXPECT_EQ(live().AutoSaveSeconds, 22);
        const QString kept = backupFolder() + QStringLiteral("/20240301_080000_damaged.ozprefs");
        EXPECT_EQ(readFile(kept), c.bytes);
        EXPECT_TRUE(corePrefsTestBackupNames().contains(QFileInfo(kept).fileName()));

        // Two saves later the damaged bytes are still in the settings folder.
        s_corePrefsTestNow = s_corePrefsTestNow.addSecs(1);
        ASSERT_TRUE(Core_Preferences::Save());
        s_corePrefsTestNow = s_corePrefsTestNow.addSecs(1);
        ASSERT_TRUE(Core_Preferences::Save());
        bool found = false;
        QDirIterator it(path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext() && !found)
            found = readFile(it.next()) == c.bytes;
        EXPECT_TRUE(found);

        // Damaged again: the real backup is restored, not the kept copy,
        // which sorts after it.
        writeFile(QStringLiteral("prefs.ini"), "garbage");
        QFile::remove(backupFolder() + QStringLiteral("/20240301_080001.ozprefs"));
        QFile::remove(backupFolder() + QStringLiteral("/20240301_080002.ozprefs"));
        live().AutoSaveSeconds = 1;
        ASSERT_TRUE(Core_Preferences::Load());
        EXPECT_EQ(live().AutoSaveSeconds, 22);
        ++checked;
    }
    EXPECT_EQ(checked, 3);
}

// A ".old" that cannot be removed once made every later save fail.
TEST_F(CorePreferencesTest, SavesWorkWhenTheOldFileCannotBeRemoved)
{
    writeFile(QStringLiteral("prefs.ini"), R"({"AutoSaveSeconds": 10})");
    writeFile(QStringLiteral("prefs.ini.old/blocker"), "x");
    for (int seconds : { 11, 12, 13 }) {
        SCOPED_TRACE(seconds);
        live().AutoSaveSeconds = seconds;
        s_corePrefsTestNow = s_corePrefsTestNow.addSecs(1);
        ASSERT_TRUE(Core_Preferences::Save());
        EXPECT_EQ(
            jsonObject(readFile(prefsPath())).value(QStringLiteral("AutoSaveSeconds")).toInt(),
            seconds);
    }
    EXPECT_EQ(readFile(prefsPath() + QStringLiteral(".old.1/blocker")), QByteArray("x"));
}

TEST_F(CorePreferencesTest, MissingPreferencesAreRestoredFromTheNewestBackup)
{
    writeBackup(QStringLiteral("20240101_000000.ozprefs"), R"({"AutoSaveSeconds": 11})");
    writeBackup(QStringLiteral("20240102_000000.ozprefs"), R"({"AutoSaveSeconds": 22})");
    ASSERT_TRUE(Core_Preferences::Load());
    EXPECT_EQ(live().AutoSaveSeconds, 22);
    EXPECT_TRUE(QFileInfo::exists(prefsPath()));
}

TEST_F(CorePreferencesTest, LoadFailsWithoutFileOrUsableBackup)
{
    const int defaultAutoSave = live().AutoSaveSeconds;
    EXPECT_FALSE(Core_Preferences::Load());
    EXPECT_EQ(live().AutoSaveSeconds, defaultAutoSave);

    writeFile(QStringLiteral("prefs.ini"), "garbage");
    writeBackup(QStringLiteral("20240102_000000.ozprefs"), "also garbage");
    EXPECT_FALSE(Core_Preferences::Load());
    EXPECT_EQ(live().AutoSaveSeconds, defaultAutoSave);
}

TEST_F(CorePreferencesTest, DefaultPrefsOverlayAppliesAfterEveryLoad)
{
    writeFile(QStringLiteral("prefs.ini"), R"({
        "AutoSaveSeconds": 30, "units": 1, "LastProjectPath": "/projects",
        "RecentFiles": ["A"], "SerialPortExcludes": ["ttyS0"]
    })");
    writeFile(QStringLiteral("defaultprefs.ini"),
              R"({"AutoSaveSeconds": 99, "units": 2, "RecentFiles": ["X"]})");

    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        live().AutoSaveSeconds = 1;
        ASSERT_TRUE(Core_Preferences::Load());
        EXPECT_EQ(live().AutoSaveSeconds, 99);
        EXPECT_EQ(live().units, 2);
        EXPECT_EQ(live().LastProjectPath, QStringLiteral("/projects"));
        EXPECT_EQ(live().RecentFiles, (QStringList { QStringLiteral("A"), QStringLiteral("X") }));
        // Read afresh from every document, so the overlay empties it.
        EXPECT_TRUE(live().SerialPortExcludes.isEmpty());
    }

    // A damaged overlay is skipped.
    writeFile(QStringLiteral("defaultprefs.ini"), "{ damaged");
    ASSERT_TRUE(Core_Preferences::Load());
    EXPECT_EQ(live().AutoSaveSeconds, 30);
    EXPECT_EQ(live().SerialPortExcludes, QStringList { QStringLiteral("ttyS0") });
}

TEST_F(CorePreferencesTest, ImportReplacesOnlyWithACompleteCopy)
{
    const QByteArray current = R"({"AutoSaveSeconds": 1})";
    writeFile(QStringLiteral("prefs.ini"), current);

    EXPECT_FALSE(Core_Preferences::Import(QString()));
    EXPECT_FALSE(Core_Preferences::Import(path(QStringLiteral("missing.ozprefs"))));
    EXPECT_EQ(readFile(prefsPath()), current);

    const QByteArray imported = R"({"AutoSaveSeconds": 2})";
    const QString source = writeFile(QStringLiteral("home/chosen.ozprefs"), imported);
    ASSERT_TRUE(Core_Preferences::Import(source));
    EXPECT_EQ(readFile(prefsPath()), imported);
    EXPECT_EQ(readFile(source), imported);

    // On a first run there is no file to replace.
    QFile::remove(prefsPath());
    QFile::remove(prefsPath() + QStringLiteral(".old"));
    ASSERT_TRUE(Core_Preferences::Import(source));
    EXPECT_EQ(readFile(prefsPath()), imported);
}

TEST_F(CorePreferencesTest, ExportCopiesThePreferencesFile)
{
    const QString target = path(QStringLiteral("home/exported.ozprefs"));
    EXPECT_FALSE(Core_Preferences::Export(target)); // nothing to export yet
    EXPECT_FALSE(QFileInfo::exists(target));

    live().AutoSaveSeconds = 64;
    ASSERT_TRUE(Core_Preferences::Save());
    writeFile(QStringLiteral("home/exported.ozprefs"), "an earlier export");
    ASSERT_TRUE(Core_Preferences::Export(target));
    EXPECT_EQ(readFile(target), readFile(prefsPath()));
}

TEST_F(CorePreferencesTest, BackupsAndExportsCarryNoClearSecrets)
{
    // A document of an older version, with pairing secrets in clear.
    const QJsonObject legacy = jsonObject(R"({
        "AutoSaveSeconds": 12,
        "RestAppAuths": [{"app_name": "Phone", "secret": "rest-s3cret",
                          "authorized_at": "2024-03-01T08:00:00", "capabilities": ["state"]}],
        "DeviceList": [{"Name": "GRBL", "Type": "Serial", "GUID": "Dev0000001", "RestPendantSecret": "pendant-s3cret",
                        "RestAppApiAuths": [{"appName": "Tab", "secret": "app-s3cret",
                                             "capabilities": ["state"]}]}]
    })");
    writeFile(QStringLiteral("prefs.ini"), jsonBytes(legacy));

    const QString exported = path(QStringLiteral("home/out.ozprefs"));
    ASSERT_TRUE(Core_Preferences::Export(exported));
    ASSERT_TRUE(Core_Preferences::Save());
    const QString backup = backupFolder() + QStringLiteral("/20240301_080000.ozprefs");

    for (const QString &file : { exported, backup }) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray bytes = readFile(file);
        EXPECT_FALSE(bytes.contains("s3cret")) << bytes.constData();
        const QJsonObject doc = jsonObject(bytes);
        EXPECT_EQ(doc.value(QStringLiteral("AutoSaveSeconds")).toInt(), 12);
        EXPECT_EQ(doc.value(QStringLiteral("RestAppAuths"))
                      .toArray()
                      .at(0)
                      .toObject()
                      .value(QStringLiteral("app_name")),
                  QStringLiteral("Phone"));
        EXPECT_EQ(doc.value(QStringLiteral("DeviceList"))
                      .toArray()
                      .at(0)
                      .toObject()
                      .value(QStringLiteral("GUID")),
                  QStringLiteral("Dev0000001"));
    }
}

TEST_F(CorePreferencesTest, ConfigureBackupMovesLooseFilesIntoLegacy)
{
    writeFile(QStringLiteral("backup/old1.ozprefs"), "1");
    writeFile(QStringLiteral("backup/old2.txt"), "2");
    writeFile(QStringLiteral("backup/prefs/20240101_000000.ozprefs"), "{}");

    Core_Preferences::ConfigureBackup();

    const QString backup = path(QStringLiteral("backup"));
    EXPECT_EQ(QDir(backup).entryList(QDir::Files), QStringList {});
    EXPECT_EQ(readFile(backup + QStringLiteral("/legacy/old1.ozprefs")), QByteArray("1"));
    EXPECT_EQ(readFile(backup + QStringLiteral("/legacy/old2.txt")), QByteArray("2"));
    EXPECT_TRUE(QFileInfo::exists(backup + QStringLiteral("/prefs/20240101_000000.ozprefs")));
    EXPECT_TRUE(QFileInfo(backup + QStringLiteral("/machine_settings")).isDir());
}

TEST_F(CorePreferencesTest, ImportCommandRefusesWithAnOpenProject)
{
    Project open; // in use: it has unsaved changes
    open.modified = true;
    ENG.project = &open;
    OstraneTest::MessageResponder responder;
    responder.Answer(QStringLiteral("Import Preferences"), QStringLiteral("OK"));
    EXPECT_TRUE(Core_Preferences::DoImport(true).isEmpty());
    ENG.project = nullptr;

    ASSERT_EQ(responder.Shown().size(), 1);
    EXPECT_EQ(responder.Shown().first().kind, Core_Message::Kind::Error);
    EXPECT_TRUE(responder.Shown().first().text.startsWith(
        QStringLiteral("You may not import preferences with an active project.")));
    EXPECT_TRUE(responder.Unexpected().isEmpty());
    EXPECT_TRUE(responder.FileCaptions().isEmpty());
}

TEST_F(CorePreferencesTest, ImportCommandAsksBeforeOverwritingWithPreferences)
{
    const QString prefsFile = writeFile(QStringLiteral("home/mine.ozprefs"), "{}");
    const QString bundle = writeFile(QStringLiteral("home/shop.ozzip"), "zip");

    struct Case {
        const char *name;
        QString chosen;
        bool ask;
        const char *answer;
        int questions;
        bool returned;
    };
    const Case cases[] = {
        { "preferences, yes", prefsFile, true, "Yes", 1, true },
        { "preferences, no", prefsFile, true, "No", 1, false },
        { "preferences, not asked", prefsFile, false, "No", 0, true },
        { "bundle", bundle, true, "No", 0, true },
        { "cancelled", QString(), true, "Yes", 0, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstraneTest::MessageResponder responder;
        if (c.questions)
            responder.Answer(QStringLiteral("Import Preferences"), QString::fromLatin1(c.answer));
        responder.AnswerFile(QStringLiteral("Import Prefences"), c.chosen);
        const QString result = Core_Preferences::DoImport(c.ask);
        EXPECT_EQ(result, c.returned ? c.chosen : QString());
        ASSERT_EQ(responder.FileCaptions(), QStringList { QStringLiteral("Import Prefences") });
        ASSERT_EQ(responder.Shown().size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(responder.Shown().first().text,
                      QStringLiteral("Current preferences will be overwritten. Continue?"));
            EXPECT_EQ(responder.Shown().first().kind, Core_Message::Kind::Warn);
            EXPECT_EQ(responder.Shown().first().defaultButton, 0) << "Yes";
        }
    }
}
