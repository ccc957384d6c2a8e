// The "prefs.ini" document: compound members, repairs, the crash-safe file
// with its reading fall-backs, "telemetry.json" and the keyring secrets.

#include "TestSupport.h"

#include "CapturedLog.h"
#include "app/PreferencesDevices.h"
#include "settings/MemorySecretStore.h"
#include "settings/PlatformHelpers.h"
#include "settings/Preferences.h"
#include "core/Engine.h"
#include "core/SafeFileWriter.h"
#include "machine/device/UserDeviceDef.h"
#include "operations/CutSetting.h"
#include "services/BuildEnvUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <memory>

namespace {

QByteArray prefsJson(const QJsonObject &doc)
{
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

QJsonObject parseObject(const QByteArray &bytes) { return QJsonDocument::fromJson(bytes).object(); }

QJsonObject deviceObject(const QString &name, const QString &guid)
{
    QJsonObject device { { QStringLiteral("Name"), QStringLiteral("GRBL") },
                         { QStringLiteral("Type"), QStringLiteral("Serial") },
                         { QStringLiteral("DisplayName"), name } };
    if (!guid.isNull())
        device.insert(QStringLiteral("GUID"), guid);
    return device;
}

QJsonObject authRecord(const QString &name, const QJsonValue &capabilities)
{
    QJsonObject record { { QStringLiteral("app_name"), name },
                         { QStringLiteral("authorized_at"),
                           QStringLiteral("2024-03-01T08:00:00") } };
    if (!capabilities.isUndefined())
        record.insert(QStringLiteral("capabilities"), capabilities);
    return record;
}

// Scratch preferences, a settings folder of the test's own, fast open
// retries and an in-memory keyring.
class PreferencesFileTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_savedLive = ENG.prefs;
        m_savedDevice = ENG.userDevice;
        m_savedDesignUnits = ENG.designUnits.type;
        ENG.prefs = nullptr;
        ENG.userDevice = nullptr;
        m_savedRetries = Preferences::OpenRetries();
        Preferences::SetOpenRetries({ 2, 1 });
        auto store = std::make_unique<MemorySecretStore>();
        m_secrets = store.get();
        m_savedStore = SecretStore::SetInstance(std::move(store));
    }
    void TearDown() override
    {
        SecretStore::SetInstance(std::move(m_savedStore));
        Preferences::SetOpenRetries(m_savedRetries);
        ENG.prefs = m_savedLive;
        ENG.userDevice = m_savedDevice;
        ENG.designUnits.SetUnits(m_savedDesignUnits);
        TempFolderTest::TearDown();
    }

    QString prefsPath() const { return path(QStringLiteral("prefs.ini")); }

    MemorySecretStore *m_secrets = nullptr;

private:
    Preferences *m_savedLive = nullptr;
    UserDeviceDef *m_savedDevice = nullptr;
    UNITS m_savedDesignUnits = UNITS_MM_SEC;
    Preferences::OpenRetryPolicy m_savedRetries;
    std::unique_ptr<SecretStore> m_savedStore;
};

TEST_F(PreferencesFileTest, EmptyOrNonObjectDocumentGivesDefaults)
{
    Preferences fresh;
    const QJsonObject defaults = fresh.GetJson();
    EXPECT_EQ(defaults.value(QLatin1String("RecentFiles")), QJsonValue(QJsonArray()));
    EXPECT_EQ(defaults.value(QLatin1String("DeviceList")), QJsonValue(QJsonArray()));
    EXPECT_EQ(defaults.value(QLatin1String("RestAppAuths")), QJsonValue(QJsonArray()));
    EXPECT_EQ(defaults.value(QLatin1String("WindowState")), QJsonValue(QString()));
    for (const char *key : { "ToolLibraries", "ArtLibraries", "SerialPortExcludes" }) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(defaults.contains(QLatin1String(key)));
    }

    writeFile(QStringLiteral("prefs.ini"), "{}");
    Preferences prefs;
    EXPECT_EQ(prefs.ReadFrom(prefsPath()), Preferences::ReadOk);
    EXPECT_EQ(prefs.GetJson(), defaults);
    EXPECT_TRUE(prefs.DeviceList.isEmpty());
}

// Read as empty documents these would wipe every device at the next save:
// they are damaged files, and the object keeps what it held. Members of a
// wrong type inside a good document are only ignored.
TEST_F(PreferencesFileTest, DocumentsOfTheWrongShapeAreDamaged)
{
    const QByteArray damaged[] = {
        "[1, 2]",
        "\"text\"",
        "3",
        "null",
        R"({"DeviceList": {"GUID": "AAAAAAAAAA"}})",
        R"({"DeviceList": 5})",
        R"({"DeviceList": null})",
    };
    int checked = 0;
    for (const QByteArray &text : damaged) {
        SCOPED_TRACE(text.constData());
        writeFile(QStringLiteral("prefs.ini"), text);
        Preferences prefs;
        prefs.AutoSaveSeconds = 41;
        prefs.DeviceList.append(new UserDeviceDef);
        EXPECT_EQ(prefs.ReadFrom(prefsPath()), Preferences::ReadFailed);
        EXPECT_EQ(prefs.AutoSaveSeconds, 41);
        EXPECT_EQ(prefs.DeviceList.size(), 1);
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(damaged)));

    writeFile(QStringLiteral("prefs.ini"),
              R"({"DeviceList": [7], "RecentFiles": 5, "AutoSaveSeconds": "soon", "Misc": []})");
    Preferences prefs;
    const int defaultAutoSave = prefs.AutoSaveSeconds;
    EXPECT_EQ(prefs.ReadFrom(prefsPath()), Preferences::ReadOk);
    EXPECT_TRUE(prefs.RecentFiles.isEmpty());
    EXPECT_EQ(prefs.AutoSaveSeconds, defaultAutoSave);
}

// Oversized files and lists are bounded: a 5 MB file of 1.7 million empty
// devices once never finished reading (each repeated id was repaired by a
// scan of the whole list).
TEST_F(PreferencesFileTest, HugeFilesAndDeviceListsAreBounded)
{
    QByteArray many = "{\"DeviceList\": [";
    many.reserve(5'200'000);
    for (int i = 0; i < 1'700'000; ++i)
        many += i ? ",{}" : "{}";
    many += "]}";
    writeFile(QStringLiteral("prefs.ini"), many);
    Preferences prefs;
    EXPECT_EQ(prefs.ReadFrom(prefsPath()), Preferences::ReadOk);
    EXPECT_LE(prefs.DeviceList.size(), PreferencesDevices::MaxDevices);
    QSet<QString> ids;
    for (const UserDeviceDef *device : std::as_const(prefs.DeviceList))
        ids.insert(device->GUID);
    EXPECT_EQ(ids.size(), prefs.DeviceList.size());

    // Repeated ids among the devices kept are repaired, each once.
    QJsonArray same;
    for (int i = 0; i < PreferencesDevices::MaxDevices + 10; ++i)
        same.append(deviceObject(QStringLiteral("d%1").arg(i), QStringLiteral("SameSameXy")));
    Preferences repeated;
    repeated.ReadFrom(QJsonObject { { QStringLiteral("DeviceList"), same } });
    ASSERT_EQ(repeated.DeviceList.size(), PreferencesDevices::MaxDevices);
    ids.clear();
    for (const UserDeviceDef *device : std::as_const(repeated.DeviceList))
        ids.insert(device->GUID);
    EXPECT_EQ(ids.size(), PreferencesDevices::MaxDevices);

    QByteArray tooLarge(Preferences::MaxFileBytes + 1, ' ');
    tooLarge[0] = '{';
    tooLarge[tooLarge.size() - 1] = '}';
    writeFile(QStringLiteral("prefs.ini"), tooLarge);
    Preferences large;
    EXPECT_EQ(large.ReadFrom(prefsPath()), Preferences::ReadFailed);
}

// A library path with a NUL once changed on every load (made absolute
// against the working folder); paths with control characters are refused.
TEST_F(PreferencesFileTest, LibraryPathsWithControlCharactersAreRefused)
{
    QFile hostile(
        QStringLiteral(OSTRANE_TEST_DATA_DIR "/bad-inputs/prefs-nul-in-library-path.json"));
    ASSERT_TRUE(hostile.open(QIODevice::ReadOnly));
    writeFile(QStringLiteral("prefs.ini"), hostile.readAll());
    Preferences fromFile;
    CapturedLog log;
    ASSERT_EQ(fromFile.ReadFrom(prefsPath()), Preferences::ReadOk);
    EXPECT_TRUE(fromFile.ToolLibraries.isEmpty())
        << fromFile.ToolLibraries.join(u'|').toStdString();
    EXPECT_TRUE(log.lines().join(u'\n').contains(QStringLiteral("ToolLibraries")));

    writeFile(QStringLiteral("libs/good.tools"), "{}");
    const QString good = QFileInfo(path(QStringLiteral("libs/good.tools"))).canonicalFilePath();
    const QString bad[]
        = { QStringLiteral("lib\ttab"), QStringLiteral("a\nb.tools"),
            QString(QStringLiteral("x")) + QChar(0x7f), QString(QChar(0)) + QStringLiteral("/") };
    for (const QString &path : bad) {
        SCOPED_TRACE(path.toStdString());
        QJsonObject device = deviceObject(QStringLiteral("d"), QStringLiteral("AAAAAAAAAA"));
        device.insert(QStringLiteral("LastDevLibraryPath"), path);
        Preferences prefs;
        prefs.ReadFrom(QJsonObject { { QStringLiteral("ToolLibraries"), QJsonArray { path, good } },
                                     { QStringLiteral("ArtLibraries"), QJsonArray { path } },
                                     { QStringLiteral("LastLibraryPath"), path },
                                     { QStringLiteral("DeviceList"), QJsonArray { device } } });
        EXPECT_EQ(prefs.ToolLibraries, QStringList { good });
        EXPECT_TRUE(prefs.ArtLibraries.isEmpty());
        EXPECT_TRUE(prefs.LastLibraryPath.isEmpty());
        ASSERT_EQ(prefs.DeviceList.size(), 1);
        EXPECT_TRUE(prefs.DeviceList.first()->LastDevLibraryPath.isEmpty());

        // Stable: what is written reads back the same.
        QByteArray written;
        prefs.WriteTo(written);
        Preferences again;
        ASSERT_TRUE(again.ReadFrom(written));
        EXPECT_EQ(again.ToolLibraries, prefs.ToolLibraries);
    }
}

TEST_F(PreferencesFileTest, InvalidJsonLeavesTheObjectAlone)
{
    writeFile(QStringLiteral("prefs.ini"), "{\"GridSpacing\": 3,");
    Preferences prefs;
    prefs.GridSpacing(4.0f);
    CapturedLog log;
    EXPECT_EQ(prefs.ReadFrom(prefsPath()), Preferences::ReadFailed);
    EXPECT_FLOAT_EQ(prefs.GridSpacing(), 4.0f);
    EXPECT_FALSE(log.lines().isEmpty());
}

TEST_F(PreferencesFileTest, MissingOrUnopenableFileHasItsStatus)
{
    Preferences prefs;
    {
        CapturedLog log;
        EXPECT_EQ(prefs.ReadFrom(prefsPath()), Preferences::ReadNoFile);
        EXPECT_EQ(log.count(QStringLiteral("No preferences file found")), 1);
    }
    // A folder in the file's place cannot be opened: tried, then given up.
    ASSERT_TRUE(QDir().mkpath(prefsPath()));
    CapturedLog log;
    EXPECT_EQ(prefs.ReadFrom(prefsPath()), Preferences::ReadFailed);
    EXPECT_EQ(log.count(QStringLiteral("Couldn't open preferences file for reading")), 1);
}

TEST_F(PreferencesFileTest, OverlayAppendsRecentFilesAndKeepsHeldValues)
{
    Preferences prefs;
    prefs.RecentFiles = { QStringLiteral("A"), QStringLiteral("B") };
    prefs.SerialPortExcludes = { QStringLiteral("ttyS0") };
    prefs.GridSpacing(7.0f);
    prefs.FontFavorites = { { 0, QStringLiteral("Mono") } };
    prefs.ReadFrom(QJsonObject {
        { QStringLiteral("RecentFiles"), QJsonArray { QStringLiteral("X") } },
        { QStringLiteral("FontFavorites"),
          QJsonArray { QJsonObject { { QStringLiteral("name"), QStringLiteral("Mono") } },
                       QJsonObject { { QStringLiteral("name"), QStringLiteral("Alpha") } } } } });
    EXPECT_EQ(prefs.RecentFiles,
              (QStringList { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("X") }));
    EXPECT_TRUE(prefs.SerialPortExcludes.isEmpty());
    EXPECT_FLOAT_EQ(prefs.GridSpacing(), 7.0f);
    EXPECT_EQ(prefs.FontFavorites,
              (QList<CZFont> { { 0, QStringLiteral("Alpha") }, { 0, QStringLiteral("Mono") } }));
}

TEST_F(PreferencesFileTest, RecentFilesKeepTheFirstTwentyFourStrings)
{
    QJsonArray files { 7 };
    for (int i = 0; i < 30; ++i)
        files.append(QStringLiteral("/p%1.rane").arg(i));
    Preferences prefs;
    prefs.ReadFrom(QJsonObject { { QStringLiteral("RecentFiles"), files },
                                 { QStringLiteral("RecentTemplates"), files } });
    ASSERT_EQ(prefs.RecentFiles.size(), 24);
    EXPECT_EQ(prefs.RecentFiles.first(), QStringLiteral("/p0.rane"));
    EXPECT_EQ(prefs.RecentFiles.last(), QStringLiteral("/p23.rane"));
    EXPECT_EQ(prefs.RecentTemplates, prefs.RecentFiles);
}

TEST_F(PreferencesFileTest, LibraryListsAreNormalisedOrKeptAsTheyStand)
{
    writeFile(QStringLiteral("libs/a.tools"), "{}");
    const QString plain = path(QStringLiteral("libs/a.tools"));
    const QString detour = path(QStringLiteral("libs/../libs/a.tools"));
    Preferences prefs;
    prefs.ReadFrom(QJsonObject {
        { QStringLiteral("ToolLibraries"), QJsonArray { plain, detour, 3 } },
        { QStringLiteral("ArtLibraries"), QJsonArray { plain, detour } },
        { QStringLiteral("SerialPortExcludes"), QJsonArray { QStringLiteral("ttyS1"), false } } });
    EXPECT_EQ(prefs.ToolLibraries, QStringList { QFileInfo(plain).canonicalFilePath() });
    EXPECT_EQ(prefs.ArtLibraries, (QStringList { plain, detour }));
    EXPECT_EQ(prefs.SerialPortExcludes, QStringList { QStringLiteral("ttyS1") });

    const QJsonObject doc = prefs.GetJson();
    EXPECT_TRUE(doc.contains(QLatin1String("ToolLibraries")));
    EXPECT_TRUE(doc.contains(QLatin1String("ArtLibraries")));
    EXPECT_TRUE(doc.contains(QLatin1String("SerialPortExcludes")));
}

TEST_F(PreferencesFileTest, DeviceIdentifiersAreRepaired)
{
    Preferences prefs;
    prefs.ReadFrom(QJsonObject {
        { QStringLiteral("DeviceList"),
          QJsonArray { deviceObject(QStringLiteral("one"), QStringLiteral("SameSameXy")),
                       deviceObject(QStringLiteral("two"), QStringLiteral("SameSameXy")),
                       deviceObject(QStringLiteral("three"), QString()),
                       deviceObject(QStringLiteral("four"), QStringLiteral("../../escape")),
                       deviceObject(QStringLiteral("five"), QStringLiteral("legacy_id-1")) } } });
    ASSERT_EQ(prefs.DeviceList.size(), 5);
    EXPECT_EQ(prefs.DeviceList.at(0)->GUID, QStringLiteral("SameSameXy"));
    EXPECT_EQ(prefs.DeviceList.at(4)->GUID, QStringLiteral("legacy_id-1"));
    const QRegularExpression fresh(QStringLiteral("^[A-Za-z0-9]{10}$"));
    QSet<QString> ids;
    for (int i = 0; i < prefs.DeviceList.size(); ++i) {
        SCOPED_TRACE(i);
        const QString id = prefs.DeviceList.at(i)->GUID;
        if (i >= 1 && i <= 3) {
            EXPECT_TRUE(fresh.match(id).hasMatch()) << id.toStdString();
        }
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 5);
}

TEST_F(PreferencesFileTest, LibraryPathsOfDevicesAreRepaired)
{
    writeFile(QStringLiteral("libs/main.tools"), "{}");
    writeFile(QStringLiteral("libs/own.tools"), "{}");
    const QString main = QFileInfo(path(QStringLiteral("libs/main.tools"))).canonicalFilePath();
    const QString own = QFileInfo(path(QStringLiteral("libs/own.tools"))).canonicalFilePath();

    QJsonObject withLibrary = deviceObject(QStringLiteral("own"), QStringLiteral("AAAAAAAAAA"));
    withLibrary.insert(QStringLiteral("LastDevLibraryPath"),
                       path(QStringLiteral("libs/./own.tools")));
    Preferences prefs;
    prefs.ReadFrom(QJsonObject {
        { QStringLiteral("LastLibraryPath"), path(QStringLiteral("libs/../libs/main.tools")) },
        { QStringLiteral("DeviceList"),
          QJsonArray { deviceObject(QStringLiteral("plain"), QStringLiteral("BBBBBBBBBB")),
                       withLibrary } } });
    EXPECT_EQ(prefs.LastLibraryPath, main);
    ASSERT_EQ(prefs.DeviceList.size(), 2);
    EXPECT_EQ(prefs.DeviceList.at(0)->LastDevLibraryPath, main);
    EXPECT_EQ(prefs.DeviceList.at(1)->LastDevLibraryPath, own);
    EXPECT_EQ(prefs.ToolLibraries, (QStringList { main, own }));
}

TEST_F(PreferencesFileTest, RestRecordsAreKeptOrDroppedByCapabilities)
{
    QJsonObject unreadable = authRecord(QStringLiteral("odd"), QJsonValue(QStringLiteral("x")));
    const QJsonArray records {
        authRecord(QStringLiteral("good"),
                   QJsonArray { QStringLiteral("state"), QStringLiteral("upload") }),
        authRecord(QStringLiteral("mixed"),
                   QJsonArray { QStringLiteral("state"), QStringLiteral("zzz"),
                                QStringLiteral("control") }),
        authRecord(QStringLiteral("empty"), QJsonArray()),
        authRecord(QStringLiteral("missing"), QJsonValue(QJsonValue::Undefined)),
        unreadable,
        QStringLiteral("not an object"),
    };
    Preferences prefs;
    prefs.RestAppAuths.append({ QStringLiteral("s"), QStringLiteral("held"), {}, {} });
    CapturedLog log;
    prefs.ReadFrom(QJsonObject { { QStringLiteral("RestAppAuths"), records } });

    QStringList names;
    for (const RestServer::AuthRecord &record : std::as_const(prefs.RestAppAuths))
        names.append(record.appName);
    // A capabilities member of another kind counts as empty; an element that
    // is no object counts as an empty object, which lacks capabilities.
    EXPECT_EQ(
        names,
        (QStringList { QStringLiteral("good"), QStringLiteral("empty"), QStringLiteral("odd") }));
    EXPECT_EQ(prefs.RestAppAuths.first().capabilities,
              (QSet<QString> { QStringLiteral("state"), QStringLiteral("upload") }));
    EXPECT_EQ(prefs.RestAppAuths.first().authorizedAt, QDateTime(QDate(2024, 3, 1), QTime(8, 0)));
    EXPECT_EQ(log.count(QString::fromUtf8(
                  "Dropping RestAppAuth for \"mixed\" \u2014 unknown capability: \"zzz\"")),
              1);
    EXPECT_EQ(log.count(QString::fromUtf8("Dropping RestAppAuth for \"missing\" \u2014 missing "
                                          "capabilities field; re-pair required")),
              1);

    // Without the member the held list stays.
    prefs.ReadFrom(QJsonObject());
    EXPECT_EQ(prefs.RestAppAuths.size(), 3);
}

TEST_F(PreferencesFileTest, WindowStateIsHexadecimalText)
{
    Preferences prefs;
    prefs.ReadFrom(QJsonObject { { QStringLiteral("WindowState"), QStringLiteral("00aBcD") } });
    EXPECT_EQ(prefs.WindowState, QByteArray::fromHex("00abcd"));
    EXPECT_EQ(prefs.GetJson().value(QLatin1String("WindowState")),
              QJsonValue(QStringLiteral("00abcd")));
    prefs.ReadFrom(QJsonObject { { QStringLiteral("WindowState"), QJsonValue::Null } });
    EXPECT_EQ(prefs.WindowState, QByteArray::fromHex("00abcd"));
    prefs.ReadFrom(QJsonObject { { QStringLiteral("WindowState"), 12 } });
    EXPECT_TRUE(prefs.WindowState.isEmpty());
}

TEST_F(PreferencesFileTest, FontEntriesAreReadOnceWithKindZeroByDefault)
{
    const QJsonObject named { { QStringLiteral("name"), QStringLiteral("Sans") } };
    const QJsonObject shx { { QStringLiteral("name"), QStringLiteral("Sans") },
                            { QStringLiteral("flags"), 2 } };
    Preferences prefs;
    prefs.ReadFrom(
        QJsonObject { { QStringLiteral("FontFavorites"), QJsonArray { named, named, shx, 4 } },
                      { QStringLiteral("FontsHidden"),
                        QJsonArray { QJsonObject { { QStringLiteral("flags"), 1 } } } } });
    EXPECT_EQ(prefs.FontFavorites,
              (QList<CZFont> { { 0, QStringLiteral("Sans") }, { 2, QStringLiteral("Sans") } }));
    EXPECT_EQ(prefs.FontsHidden, (QList<CZFont> { { 1, QString() } }));
}

TEST_F(PreferencesFileTest, FreeFormObjectsAreKeptWhole)
{
    const QJsonObject misc { { QStringLiteral("NestDialog"),
                               QJsonObject { { QStringLiteral("x"), 1 } } } };
    Preferences prefs;
    prefs.ReadFrom(
        QJsonObject { { QStringLiteral("Misc"), misc }, { QStringLiteral("Unknown"), 5 } });
    const QJsonObject doc = prefs.GetJson();
    EXPECT_EQ(doc.value(QLatin1String("Misc")), QJsonValue(misc));
    EXPECT_FALSE(doc.contains(QLatin1String("Unknown")));
}

TEST_F(PreferencesFileTest, VersionStampFollowsTheLiveObject)
{
    Preferences live;
    live.Version.Set(QLatin1StringView("AppVersion"), QStringLiteral("0.0.1"));
    ENG.prefs = &live;
    const QJsonObject first = live.GetJson().value(QLatin1String("Version")).toObject();
    EXPECT_EQ(first.value(QLatin1String("AppVersion")), QJsonValue(QStringLiteral("0.0.1")));

    ASSERT_TRUE(live.WriteTo(prefsPath()));
    const QJsonObject second
        = parseObject(readFile(prefsPath())).value(QLatin1String("Version")).toObject();
    EXPECT_EQ(second.value(QLatin1String("PrefFormat")), QJsonValue(QStringLiteral("1.0")));
    EXPECT_EQ(second.value(QLatin1String("AppName")), QJsonValue(QStringLiteral("Ostrane")));
    EXPECT_EQ(second.value(QLatin1String("AppVersion")), QJsonValue(BuildEnvUtil::GetVersion()));
    EXPECT_TRUE(
        second.value(QLatin1String("AppBuild")).toString().startsWith(BuildEnvUtil::GetVersion()));

    // Another object's document carries its own stamp.
    Preferences scratch;
    EXPECT_TRUE(scratch.GetJson().value(QLatin1String("Version")).toObject().isEmpty());
    ENG.prefs = nullptr;
}

TEST_F(PreferencesFileTest, WriteReadWriteIsStable)
{
    Preferences prefs;
    prefs.RecentFiles = { QStringLiteral("/a.rane") };
    prefs.WindowState = QByteArray("\x01\xff", 2);
    prefs.FontsHidden = { { 2, QStringLiteral("romans") } };
    prefs.OutputTolerance = 0.1f;
    prefs.RestAppAuths.append({ QStringLiteral("secret16chars..."),
                                QStringLiteral("phone"),
                                QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)),
                                { QStringLiteral("upload"), QStringLiteral("state") } });
    ASSERT_TRUE(prefs.WriteTo(prefsPath()));
    const QByteArray first = readFile(prefsPath());

    Preferences again;
    ASSERT_EQ(again.ReadFrom(prefsPath()), Preferences::ReadOk);
    ASSERT_TRUE(again.WriteTo(prefsPath()));
    EXPECT_EQ(readFile(prefsPath()), first);
    EXPECT_EQ(readFile(SafeFileWriter::OldPath(prefsPath())), first);
}

TEST_F(PreferencesFileTest, WritingCreatesTheFolderAndTelemetryFile)
{
    const QString nested = path(QStringLiteral("a/b/prefs.ini"));
    Preferences prefs;
    prefs.TelemetryInstallId = QStringLiteral("0b5e1d2c-1111-2222-3333-444455556666");
    ASSERT_TRUE(prefs.WriteTo(nested));
    EXPECT_TRUE(QFileInfo::exists(nested));
    EXPECT_FALSE(parseObject(readFile(nested)).contains(QLatin1String("TelemetryInstallId")));

    Preferences read;
    ASSERT_EQ(read.ReadFrom(nested), Preferences::ReadOk);
    EXPECT_EQ(read.TelemetryInstallId, prefs.TelemetryInstallId);
}

TEST_F(PreferencesFileTest, FailedWriteLeavesTheSettingsInPlace)
{
    writeFile(QStringLiteral("prefs.ini"), "{\"GridSpacing\": 3}");
    writeFile(QStringLiteral("prefs.ini.old"), "{\"GridSpacing\": 2}");
    Preferences prefs;
    prefs.GridSpacing(9.0f);

    {
        // ".new" cannot be created.
        ASSERT_TRUE(QDir().mkpath(SafeFileWriter::NewPath(prefsPath())));
        CapturedLog log;
        EXPECT_FALSE(prefs.WriteTo(prefsPath()));
        EXPECT_EQ(log.count(QStringLiteral("Couldn't open preferences file for writing")), 1);
        ASSERT_TRUE(QDir(SafeFileWriter::NewPath(prefsPath())).removeRecursively());
    }
    EXPECT_EQ(readFile(prefsPath()), QByteArray("{\"GridSpacing\": 3}"));
    EXPECT_EQ(readFile(SafeFileWriter::OldPath(prefsPath())), QByteArray("{\"GridSpacing\": 2}"));

    // A full disk: ".new" opens but the write fails.
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), SafeFileWriter::NewPath(prefsPath())));
        EXPECT_FALSE(prefs.WriteTo(prefsPath()));
        EXPECT_EQ(readFile(prefsPath()), QByteArray("{\"GridSpacing\": 3}"));
        EXPECT_EQ(readFile(SafeFileWriter::OldPath(prefsPath())),
                  QByteArray("{\"GridSpacing\": 2}"));
        EXPECT_FALSE(QFileInfo::exists(SafeFileWriter::NewPath(prefsPath())));
    }
}

// A crash can stop the rotation after any step; the reader must still find
// the settings. States: which of current, ".new" and ".old" exist, and what
// each holds.
struct RotationCase {
    const char *name;
    const char *current; // null: absent
    const char *newFile;
    const char *oldFile;
    Preferences::ReadStatus status;
    float spacing; // GridSpacing read
};

class PreferencesRotationTest : public PreferencesFileTest,
                                public testing::WithParamInterface<RotationCase> { };

TEST_P(PreferencesRotationTest, ReaderFindsTheSettings)
{
    const RotationCase &c = GetParam();
    if (c.current)
        writeFile(QStringLiteral("prefs.ini"), c.current);
    if (c.newFile)
        writeFile(QStringLiteral("prefs.ini.new"), c.newFile);
    if (c.oldFile)
        writeFile(QStringLiteral("prefs.ini.old"), c.oldFile);
    Preferences prefs;
    EXPECT_EQ(prefs.ReadFrom(prefsPath()), c.status);
    EXPECT_FLOAT_EQ(prefs.GridSpacing(), c.spacing);
}

const char *const kNewDoc = "{\"GridSpacing\": 3}";
const char *const kOldDoc = "{\"GridSpacing\": 2}";
const char *const kPartialDoc = "{\"GridSpac";

INSTANTIATE_TEST_SUITE_P(
    Steps, PreferencesRotationTest,
    testing::Values(
        RotationCase { "WritingNew", kOldDoc, kPartialDoc, nullptr, Preferences::ReadOk, 2.0f },
        RotationCase { "NewWrittenOldDeleted", kOldDoc, kNewDoc, nullptr, Preferences::ReadOk,
                       2.0f },
        RotationCase { "CurrentMovedToOld", nullptr, kNewDoc, kOldDoc, Preferences::ReadOk, 3.0f },
        RotationCase { "NewMovedIntoPlace", kNewDoc, nullptr, kOldDoc, Preferences::ReadOk, 3.0f },
        RotationCase { "OnlyOld", nullptr, nullptr, kOldDoc, Preferences::ReadOk, 2.0f },
        RotationCase { "PartialNewAndOld", nullptr, kPartialDoc, kOldDoc, Preferences::ReadOk,
                       2.0f },
        RotationCase { "FirstWriteInterrupted", nullptr, kPartialDoc, nullptr,
                       Preferences::ReadNoFile, 10.0f }),
    [](const testing::TestParamInfo<RotationCase> &info) { return std::string(info.param.name); });

TEST_F(PreferencesFileTest, SecretsGoToTheKeyringNotTheFile)
{
    Preferences prefs;
    prefs.RestAppAuths.append({ QStringLiteral("Zq3secretValue9x"),
                                QStringLiteral("phone"),
                                QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)),
                                { QStringLiteral("state") } });
    ASSERT_TRUE(prefs.WriteTo(prefsPath()));
    EXPECT_FALSE(readFile(prefsPath()).contains("Zq3secretValue9x"));
    EXPECT_FALSE(readFile(prefsPath()).contains("\"secret\""));
    EXPECT_EQ(m_secrets->Items().value(Preferences::RestSecretKey(prefs.RestAppAuths.first())),
              QStringLiteral("Zq3secretValue9x"));

    Preferences read;
    ASSERT_EQ(read.ReadFrom(prefsPath()), Preferences::ReadOk);
    ASSERT_EQ(read.RestAppAuths.size(), 1);
    EXPECT_EQ(read.RestAppAuths.first().secret, QStringLiteral("Zq3secretValue9x"));
}

TEST_F(PreferencesFileTest, UnavailableKeyringStoresNothingAndLogsNoSecret)
{
    m_secrets->SetAvailable(false);
    Preferences prefs;
    prefs.RestAppAuths.append({ QStringLiteral("Zq3secretValue9x"),
                                QStringLiteral("phone"),
                                QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)),
                                { QStringLiteral("state") } });
    CapturedLog log;
    ASSERT_TRUE(prefs.WriteTo(prefsPath()));
    EXPECT_FALSE(readFile(prefsPath()).contains("Zq3secretValue9x"));
    EXPECT_GE(log.lines().size(), 1);
    EXPECT_FALSE(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("Zq3secret")));

    Preferences read;
    ASSERT_EQ(read.ReadFrom(prefsPath()), Preferences::ReadOk);
    ASSERT_EQ(read.RestAppAuths.size(), 1);
    EXPECT_TRUE(read.RestAppAuths.first().secret.isEmpty());
}

TEST_F(PreferencesFileTest, LegacyClearSecretIsMigratedAndScrubbedEverywhere)
{
    QJsonObject legacyRecord
        = authRecord(QStringLiteral("phone"), QJsonArray { QStringLiteral("state") });
    legacyRecord.insert(QStringLiteral("secret"), QStringLiteral("Zq3secretValue9x"));
    const QByteArray legacy = prefsJson(
        QJsonObject { { QStringLiteral("RestAppAuths"), QJsonArray { legacyRecord } } });
    writeFile(QStringLiteral("prefs.ini"), legacy);
    // A dated backup of the same document, as the store takes before a save.
    const QString backup = CZ_GetBackupPrefsFolder() + QStringLiteral("/20240301_080000.ozprefs");
    {
        QFile file(backup);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(legacy);
    }

    Preferences scratch;
    ASSERT_EQ(scratch.ReadFrom(prefsPath()), Preferences::ReadOk);
    // The store loads by assigning a scratch object over the live one.
    Preferences live;
    ENG.prefs = &live;
    live = scratch;
    ASSERT_EQ(live.RestAppAuths.size(), 1);
    EXPECT_EQ(live.RestAppAuths.first().secret, QStringLiteral("Zq3secretValue9x"));

    ASSERT_TRUE(live.WriteTo(prefsPath()));
    for (const QString &file : { prefsPath(), SafeFileWriter::OldPath(prefsPath()), backup }) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray bytes = readFile(file);
        EXPECT_FALSE(bytes.isEmpty());
        EXPECT_FALSE(bytes.contains("Zq3secretValue9x"));
    }
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral(".old")));
    EXPECT_EQ(m_secrets->Items().value(Preferences::RestSecretKey(live.RestAppAuths.first())),
              QStringLiteral("Zq3secretValue9x"));
    // The backup still reads, without its secret.
    const QJsonArray backupRecords
        = parseObject(readFile(backup)).value(QLatin1String("RestAppAuths")).toArray();
    ASSERT_EQ(backupRecords.size(), 1);
    EXPECT_EQ(backupRecords.first().toObject().value(QLatin1String("app_name")),
              QJsonValue(QStringLiteral("phone")));
    ENG.prefs = nullptr;
}

TEST_F(PreferencesFileTest, LegacyDeviceSecretsAreScrubbedFromCopies)
{
    QJsonObject pendant = deviceObject(QStringLiteral("pendant"), QStringLiteral("AAAAAAAAAA"));
    pendant.insert(QStringLiteral("RestPendantSecret"), QStringLiteral("Pq7pendantSecret"));
    QJsonObject apps = deviceObject(QStringLiteral("apps"), QStringLiteral("BBBBBBBBBB"));
    apps.insert(QStringLiteral("RestAppApiAuths"),
                QJsonArray { QJsonObject {
                    { QStringLiteral("appName"), QStringLiteral("tab") },
                    { QStringLiteral("capabilities"), QJsonArray { QStringLiteral("state") } },
                    { QStringLiteral("secret"), QStringLiteral("Aa1appAuthSecret") } } });
    const QByteArray legacy
        = prefsJson(QJsonObject { { QStringLiteral("DeviceList"), QJsonArray { pendant, apps } } });
    writeFile(QStringLiteral("prefs.ini"), legacy);
    const QString backup = CZ_GetBackupPrefsFolder() + QStringLiteral("/20240301_080000.ozprefs");
    {
        QFile file(backup);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(legacy);
    }

    Preferences prefs;
    ASSERT_EQ(prefs.ReadFrom(prefsPath()), Preferences::ReadOk);
    ASSERT_TRUE(prefs.WriteTo(prefsPath()));
    for (const QString &file : { prefsPath(), SafeFileWriter::OldPath(prefsPath()), backup }) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray bytes = readFile(file);
        EXPECT_TRUE(bytes.contains("BBBBBBBBBB"));
        EXPECT_FALSE(bytes.contains("Pq7pendantSecret"));
        EXPECT_FALSE(bytes.contains("Aa1appAuthSecret"));
    }
}

TEST_F(PreferencesFileTest, ReadingAScratchObjectLeavesTheApplicationAlone)
{
    CutSetting cut;
    cut.priority = 4;
    const QList<CutSetting *> savedPalette = ENG.cutSettingLists[1];
    ENG.cutSettingLists[1] = { &cut };
    ENG.designUnits.SetUnits(UNITS_MM_MIN);
    const QJsonObject doc { { QStringLiteral("units"), 3 } };

    Preferences scratch;
    scratch.ReadFrom(doc);
    EXPECT_EQ(scratch.design_units(), UNITS_IN_MIN);
    EXPECT_EQ(ENG.designUnits.type, UNITS_MM_MIN);
    EXPECT_EQ(cut.priority, 4);

    Preferences live;
    ENG.prefs = &live;
    live.ReadFrom(doc);
    EXPECT_EQ(ENG.designUnits.type, UNITS_IN_MIN);
    EXPECT_EQ(cut.priority, -1);

    ENG.prefs = nullptr;
    ENG.cutSettingLists[1] = savedPalette;
}

TEST_F(PreferencesFileTest, TelemetryFileHasOneMemberAndToleratesDamage)
{
    Preferences prefs;
    prefs.TelemetryInstallId = QStringLiteral("abc");
    ASSERT_TRUE(prefs.WriteTelemetrySetup(path()));
    EXPECT_EQ(parseObject(readFile(path(QStringLiteral("telemetry.json")))),
              (QJsonObject { { QStringLiteral("TelemetryInstallId"), QStringLiteral("abc") } }));

    writeFile(QStringLiteral("telemetry.json"), "not json");
    Preferences damaged;
    damaged.TelemetryInstallId = QStringLiteral("held");
    damaged.ReadTelemetrySetup(path());
    EXPECT_EQ(damaged.TelemetryInstallId, QStringLiteral("held"));

    writeFile(QStringLiteral("telemetry.json"), "{\"TelemetryInstallId\": 4}");
    damaged.ReadTelemetrySetup(path());
    EXPECT_EQ(damaged.TelemetryInstallId, QStringLiteral("held"));
}

// Whatever holds a clear secret loses it; every other member, and every
// entry that is not a record, stays as it was.
TEST(PreferencesStripClearSecretsTest, RemovesOnlyTheSecrets)
{
    struct Case {
        const char *name;
        const char *input;
        const char *expected;
        bool changed;
    };
    const Case cases[] = {
        { "none", R"({"RestAppAuths": [{"app_name": "a"}], "DeviceList": [{"Name": "x"}]})",
          R"({"RestAppAuths": [{"app_name": "a"}], "DeviceList": [{"Name": "x"}]})", false },
        { "restRecord", R"({"RestAppAuths": [{"app_name": "a", "secret": "s"}, 7, "secret"]})",
          R"({"RestAppAuths": [{"app_name": "a"}, 7, "secret"]})", true },
        { "deviceSecrets",
          R"({"DeviceList": ["RestPendantSecret", {"GUID": "g", "RestPendantSecret": "p",
              "RestAppApiAuths": [{"appName": "t", "secret": "s"}]}]})",
          R"({"DeviceList": ["RestPendantSecret", {"GUID": "g",
              "RestAppApiAuths": [{"appName": "t"}]}]})",
          true },
        { "devicesNotAList", R"({"DeviceList": {"RestPendantSecret": "p"}})",
          R"({"DeviceList": {"RestPendantSecret": "p"}})", false },
        { "recordsNotAList", R"({"RestAppAuths": {"secret": "s"}})",
          R"({"RestAppAuths": {"secret": "s"}})", false },
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject document = QJsonDocument::fromJson(c.input).object();
        ASSERT_FALSE(document.isEmpty());
        EXPECT_EQ(Preferences::StripClearSecrets(document), c.changed);
        EXPECT_EQ(document, QJsonDocument::fromJson(c.expected).object());
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
}

} // namespace
