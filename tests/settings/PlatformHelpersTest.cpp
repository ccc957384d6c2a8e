#include "PlatformFolderTest.h"

#include "settings/PlatformHelpers.h"
#include "MessageResponder.h"
#include "core/Globs.h"
#include "ui/kit/Core_Message.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

using OstraneTest::PlatformFolderTest;

namespace {

int platformSignOf(int value) { return (value > 0) - (value < 0); }

} // namespace

// --- settings folder ---------------------------------------------------------------

struct PlatformPrefsOverrideCase {
    const char *name;
    QStringList arguments;
    const char *environment; // null: CZ_SETTINGSFOLDER unset
    const char *expected;
};

class PrefsFolderOverrideTest : public testing::TestWithParam<PlatformPrefsOverrideCase> { };

TEST_P(PrefsFolderOverrideTest, ArgumentThenEnvironment)
{
    const PlatformPrefsOverrideCase &c = GetParam();
    OstraneTest::PlatformEnvGuard env;
    if (c.environment)
        env.set("CZ_SETTINGSFOLDER", c.environment);
    else
        env.unset("CZ_SETTINGSFOLDER");
    EXPECT_EQ(CZ_GetPrefsFolderOverride(c.arguments), QString::fromUtf8(c.expected));
}

const PlatformPrefsOverrideCase kPlatformPrefsOverrideCases[] = {
    { "ArgumentWins", { "prog", "--prefsdir", "/from/arg" }, "/from/env", "/from/arg" },
    { "NoArgumentTakesEnvironment", { "prog", "project.rane" }, "/from/env", "/from/env" },
    { "TrailingPrefsdirIgnored", { "prog", "--prefsdir" }, "/from/env", "/from/env" },
    { "FirstPrefsdirWins",
      { "prog", "--prefsdir", "/first", "--prefsdir", "/second" },
      nullptr,
      "/first" },
    { "EmptyValueFallsToEnvironmentNotLaterOption",
      { "prog", "--prefsdir", "", "--prefsdir", "/second" },
      "/from/env",
      "/from/env" },
    { "OnlyExactOptionCounts", { "prog", "--prefsdir=/x", "--PREFSDIR", "/y" }, nullptr, "" },
    { "NothingGiven", { "prog" }, nullptr, "" },
    { "EmptyArgumentList", {}, "/from/env", "/from/env" },
};

INSTANTIATE_TEST_SUITE_P(All, PrefsFolderOverrideTest,
                         testing::ValuesIn(kPlatformPrefsOverrideCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlatformFolderTest, SettingsFolderFromPlatformLocationCarriesSuffixUntilReleaseMode)
{
    m_env.unset("CZ_SETTINGSFOLDER");
    EXPECT_EQ(_GetSettingsFolder(false), configLocation() + QStringLiteral("_PreRelease"));
    EXPECT_EQ(_GetSettingsFolder(true), configLocation());
    EXPECT_FALSE(QFileInfo::exists(_GetSettingsFolder(false))) << "resolving creates nothing";

    ENG.releaseMode = true;
    EXPECT_EQ(_GetSettingsFolder(false), configLocation());
}

TEST_F(PlatformFolderTest, SettingsFolderOverrideIsMadeAbsoluteAndCleaned)
{
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(path()));
    m_env.set("CZ_SETTINGSFOLDER", "sub/../prefs/./run//");
    const QString folder = _GetSettingsFolder(false);
    QDir::setCurrent(current);
    EXPECT_EQ(folder, QDir(path()).canonicalPath() + QStringLiteral("/prefs/run"));
}

TEST_F(PlatformFolderTest, UntitledPlaceholderIsReplacedEverywhere)
{
    m_env.unset("CZ_SETTINGSFOLDER");
    const QString config = path(QStringLiteral("<untitled>/cfg/<untitled>"));
    m_env.set("XDG_CONFIG_HOME", QFile::encodeName(config));
    const QString expected = path(QStringLiteral("Ostrane/cfg/Ostrane/"))
        + QCoreApplication::applicationName() + QStringLiteral("_PreRelease");
    if (!QCoreApplication::organizationName().isEmpty())
        GTEST_SKIP() << "the organisation name changes the configuration location";
    EXPECT_EQ(_GetSettingsFolder(false), expected);
}

TEST_F(PlatformFolderTest, GlobalSettingsFolderIsFixedAtFirstUse)
{
    const QString first = Globs::GetSettingsFolder();
    EXPECT_EQ(first, QDir::cleanPath(path()));
    m_env.set("CZ_SETTINGSFOLDER", QFile::encodeName(path(QStringLiteral("elsewhere"))));
    EXPECT_EQ(Globs::GetSettingsFolder(), first);
    // The style folder alone resolves afresh.
    EXPECT_EQ(CZ_GetStyleFolder(), path(QStringLiteral("elsewhere")) + QStringLiteral("/styles"));
}

// --- folders and files ------------------------------------------------------------

struct PlatformFolderCase {
    const char *name;
    QString (*function)();
    const char *relative; // below the root named by base
    enum Base { Settings, Documents, Config, Home } base;
    bool created;
};

QString platformToolLibFolder() { return CZ_GetToolLibFolder(); }

const PlatformFolderCase kPlatformFolderCases[] = {
    { "AppDocuments", &CZ_GetAppDocumentsFolder, "/Ostrane/", PlatformFolderCase::Documents, true },
    { "ToolLibraries", &platformToolLibFolder, "/Ostrane//ToolLibraries/",
      PlatformFolderCase::Documents, true },
    { "ProfileFile", &CZ_GetProfileFile, "//profiles.json", PlatformFolderCase::Config, false },
    { "Devices", &CZ_GetDevicesFolder, "/devices", PlatformFolderCase::Settings, true },
    { "Presets", &CZ_GetPresetsFolder, "/presets", PlatformFolderCase::Settings, true },
    { "ImagePresets", &CZ_GetImagePresetsFolder, "/presets/image", PlatformFolderCase::Settings,
      true },
    { "ImagePresetFile", &ImagePresetPath, "/presets/image_presets.ozimg",
      PlatformFolderCase::Settings, false },
    { "Backup", &CZ_GetSettingsBackupFolder, "/backup", PlatformFolderCase::Settings, true },
    { "BackupPrefs", &CZ_GetBackupPrefsFolder, "/backup/prefs", PlatformFolderCase::Settings,
      true },
    { "BackupMachine", &CZ_GetBackupMachineFolder, "/backup/machine_settings",
      PlatformFolderCase::Settings, true },
    { "PrefsHistory", &CZ_GetPrefsHistoryFilePath, "/pref_history.json",
      PlatformFolderCase::Settings, false },
    { "Themes", &CZ_GetThemeFolder, "/themes", PlatformFolderCase::Settings, true },
    { "ThemePref", &CZ_GetThemePrefFilePath, "/themes/theme.ini", PlatformFolderCase::Settings,
      false },
    { "Styles", &CZ_GetStyleFolder, "/styles", PlatformFolderCase::Settings, true },
    { "HiddenHome", &CZ_GetHiddenHomeFolder, "/.Ostrane", PlatformFolderCase::Home, true },
};

TEST_F(PlatformFolderTest, FolderFunctionsComposeAndCreateTheirFolders)
{
    const QString settings = QDir::cleanPath(path());
    const QString documents = homePath() + QStringLiteral("/Documents");
    int checked = 0;
    for (const PlatformFolderCase &c : kPlatformFolderCases) {
        SCOPED_TRACE(c.name);
        QString root;
        switch (c.base) {
        case PlatformFolderCase::Settings:
            root = settings;
            break;
        case PlatformFolderCase::Documents:
            root = documents;
            break;
        case PlatformFolderCase::Config:
            root = configLocation();
            break;
        case PlatformFolderCase::Home:
            root = homePath();
            break;
        }
        const QString result = c.function();
        EXPECT_EQ(result, root + QString::fromUtf8(c.relative));
        if (c.created)
            EXPECT_TRUE(QFileInfo(result).isDir());
        else
            EXPECT_FALSE(QFileInfo::exists(result));
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(kPlatformFolderCases)));
    EXPECT_EQ(CZ_GetDocumentsFolder(), documents);
    EXPECT_EQ(CZ_GetGlobalDataFilePath(), QDir::cleanPath(QCoreApplication::applicationDirPath()));
}

TEST_F(PlatformFolderTest, ProfileFoldersAreComposedNotCreated)
{
    EXPECT_EQ(CZ_GetProfileDir(QString()), configLocation());
    const QString profile = CZ_GetProfileDir(QStringLiteral("Ab12Cd34"));
    EXPECT_EQ(profile, configLocation() + QStringLiteral("//profiles//Ab12Cd34//"));
    EXPECT_FALSE(QFileInfo::exists(profile));
}

TEST_F(PlatformFolderTest, NamesFromFilesStayInsideTheirFolder)
{
    // A device GUID or profile key from a file must not lead outside.
    const QString machines = CZ_GetBackupMachineFolder();
    for (const QString &name : { QStringLiteral("../../escape"), QStringLiteral(".."),
                                 QStringLiteral("a/b"), QStringLiteral("/abs") }) {
        SCOPED_TRACE(name.toStdString());
        const QString folder = CZ_GetBackupMachineSubFolder(name);
        EXPECT_EQ(QFileInfo(folder).absolutePath(), machines);
        EXPECT_TRUE(QFileInfo(folder).isDir());
        const QString profile = QDir::cleanPath(CZ_GetProfileDir(name));
        EXPECT_EQ(QFileInfo(profile).absolutePath(),
                  configLocation() + QStringLiteral("/profiles"));
    }
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("escape"))));
    EXPECT_EQ(CZ_GetBackupMachineSubFolder(QStringLiteral("Abc123XYZ0")),
              machines + QStringLiteral("/Abc123XYZ0"));
}

TEST_F(PlatformFolderTest, CurrentThemeFileFollowsThePreferenceFile)
{
    const QString prefFile = CZ_GetThemePrefFilePath();
    EXPECT_EQ(CZ_GetCurrentThemeFilePath(), QString()) << "no preference file";

    const QString theme = writeFile(QStringLiteral("my theme é.json"), "{}");
    writeFile(QStringLiteral("themes/theme.ini"), theme.toUtf8());
    EXPECT_EQ(CZ_GetCurrentThemeFilePath(), theme);
    EXPECT_TRUE(QFileInfo::exists(prefFile));

    // A stale preference is removed.
    writeFile(QStringLiteral("themes/theme.ini"), path(QStringLiteral("gone.json")).toUtf8());
    EXPECT_EQ(CZ_GetCurrentThemeFilePath(), QString());
    EXPECT_FALSE(QFileInfo::exists(prefFile));

    // The first line is taken as written, line end included.
    writeFile(QStringLiteral("themes/theme.ini"), theme.toUtf8() + "\nsecond line");
    EXPECT_EQ(CZ_GetCurrentThemeFilePath(), QString());
    EXPECT_FALSE(QFileInfo::exists(prefFile));
}

TEST_F(PlatformFolderTest, MoveFileToDirRenamesWithoutCopyFallback)
{
    const QString source = writeFile(QStringLiteral("a/backup.ozprefs"), "one");
    QDir target(path(QStringLiteral("b")));
    ASSERT_TRUE(QDir().mkpath(target.path()));
    EXPECT_TRUE(CZ_MoveFileToDir(QFileInfo(source), target));
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(readFile(target.filePath(QStringLiteral("backup.ozprefs"))), QByteArray("one"));

    // An existing target is not replaced.
    const QString again = writeFile(QStringLiteral("a/backup.ozprefs"), "two");
    EXPECT_FALSE(CZ_MoveFileToDir(QFileInfo(again), target));
    EXPECT_EQ(readFile(target.filePath(QStringLiteral("backup.ozprefs"))), QByteArray("one"));
    EXPECT_FALSE(CZ_MoveFileToDir(QFileInfo(path(QStringLiteral("missing"))), target));
}

// --- message box ---------------------------------------------------------------

TEST(PlatformMessageTest, FormatsOnlyTheValueIntoPercentS)
{
    struct Case {
        const char *name;
        const char *title;
        const char *format;
        const char *value;
        QString expectedTitle;
        QString expectedText;
    };
    const Case cases[] = {
        { "ValueIntoFormat", "Título", "Saved %s (100%%)", "fïle", QStringLiteral("Título"),
          QStringLiteral("Saved fïle (100%)") },
        { "OtherConversionsStayLiteral", "T", "%d %n %s then %s", "v", QStringLiteral("T"),
          QStringLiteral("%d %n v then %s") },
        { "NoValueShowsFormatAsIs", "T", "50% off %s %n", nullptr, QStringLiteral("T"),
          QStringLiteral("50% off %s %n") },
        { "NothingGiven", nullptr, nullptr, nullptr, QString(), QString() },
        { "MarkupValueIsPlainText", "T", "%s", "<b>x</b>", QStringLiteral("T"),
          QStringLiteral("<b>x</b>") },
    };
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OstraneTest::MessageResponder responder;
        responder.Answer(c.expectedTitle, QStringLiteral("OK"));
        CZ_ShowMessage(c.title, c.format, c.value);
        ASSERT_EQ(responder.Shown().size(), 1);
        const Core_Message::Box box = responder.Shown().first();
        EXPECT_EQ(box.title, c.expectedTitle);
        EXPECT_EQ(box.body, c.expectedTitle + QStringLiteral("\n\n") + c.expectedText);
        EXPECT_FALSE(box.richText);
        EXPECT_EQ(box.kind, Core_Message::Kind::None);
        EXPECT_EQ(box.buttons, QStringList { QStringLiteral("OK") });
        EXPECT_TRUE(responder.Unexpected().isEmpty());
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
}

// --- string orderings ---------------------------------------------------------------

struct PlatformNaturalCase {
    const char *a;
    const char *b;
    int expectedSign;
};

TEST(PlatformStringOrderTest, NaturalOrderTable)
{
    const PlatformNaturalCase cases[] = {
        { "file2", "file10", -1 },
        { "File2", "file2", 0 },
        { "007", "07", -1 },
        { "07", "7", -1 },
        { "a", "a1", -1 },
        { "", "x", -1 },
        { "", "", 0 },
        { "abc", "ABD", -1 },
        { "x10y", "x10z", -1 },
        { "x10", "x9", 1 },
        { "Layer 2b", "layer 2B", 0 },
        { "img12.png", "img012.png", 1 },
        { "a1b2", "a1b10", -1 },
        { "abc", "ab", 1 },
        { "99999999999", "1", -1 },
    };
    int checked = 0;
    for (const PlatformNaturalCase &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        for (bool localeAware : { false, true }) {
            SCOPED_TRACE(localeAware ? "locale-aware" : "code units");
            EXPECT_EQ(platformSignOf(CZ_CompareStringsWithNumbers_Insensitive(a, b, localeAware)),
                      c.expectedSign);
            EXPECT_EQ(platformSignOf(CZ_CompareStringsWithNumbers_Insensitive(b, a, localeAware)),
                      -c.expectedSign);
        }
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
}

TEST(PlatformStringOrderTest, NaturalOrderSortsFileNames)
{
    QStringList names = { QStringLiteral("part10.rane"), QStringLiteral("Part2.rane"),
                          QStringLiteral("part1.rane"), QStringLiteral("part01.rane"),
                          QStringLiteral("part.rane") };
    std::sort(names.begin(), names.end(), [](const QString &x, const QString &y) {
        return CZ_CompareStringsWithNumbers_Insensitive(x, y, false) < 0;
    });
    EXPECT_EQ(names,
              QStringList({ QStringLiteral("part.rane"), QStringLiteral("part01.rane"),
                            QStringLiteral("part1.rane"), QStringLiteral("Part2.rane"),
                            QStringLiteral("part10.rane") }));
}

TEST(PlatformStringOrderTest, VersionComparisonTable)
{
    struct Case {
        const char *a;
        const char *b;
        int expected;
    };
    const Case cases[] = {
        { "1.2.3", "1.10.0", -1 },     { "1.10.0", "1.2.3", 1 },          { "1.2", "1.2.3", -2 },
        { "1.2.3", "1.2", -2 },        { "1.2.3.4", "1.2.3", -2 },        { "1.2", "1.2", 0 },
        { "1.0.00-Beta", "1.0.0", 0 }, { "2.0.0", "1.99.99", 1 },         { "1..3", "1.0.3", 0 },
        { "1.0.9", "1.0.10", -1 },     { "1.0.99999999999", "1.0.0", 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CompareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected);
    }
}

TEST(PlatformStringOrderTest, DatedBackupNamesSortByDate)
{
    struct Case {
        const char *a;
        const char *b;
        bool less;
    };
    const Case cases[] = {
        { "prefs_31012024_120000", "prefs_01022024_110000", true },
        { "prefs_01022024_110000", "prefs_31012024_120000", false },
        { "prefs_01012025_000000", "prefs_31122024_235959", false },
        { "prefs_15062024_090000", "prefs_15062024_100000", true },
        { "prefs_15062024_100000", "prefs_15062024_100000", false },
        { "abc", "abd", true },
        { "b", "a_01012024", false },
        { "x_01", "x_0201", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " < " + c.b);
        EXPECT_EQ(CompareDatedBackupName(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.less);
    }
}

TEST(PlatformStringOrderTest, SanitizeKeepsAsciiLettersAndDigits)
{
    EXPECT_EQ(SanitizeFileBaseName(QStringLiteral("My Part (copy 2).final")),
              QStringLiteral("MyPartcopy2final"));
    EXPECT_EQ(SanitizeFileBaseName(QStringLiteral("Café Nº 7_b-c")), QStringLiteral("CafN7bc"));
    EXPECT_EQ(SanitizeFileBaseName(QStringLiteral("( ) .. -- ")), QString());
    EXPECT_EQ(SanitizeFileBaseName(QString()), QString());
}
