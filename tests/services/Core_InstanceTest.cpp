#include "services/Core_Instance.h"

#include "ProfilesFolderTest.h"
#include "RecordingLauncher.h"
#include "settings/PlatformHelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

using OstraneTest::RecordingLauncher;

class CoreInstanceTest : public OstraneTest::ProfilesFolderTest {
protected:
    // Runs the settings folder of this process on folder.
    void useSettingsFolder(const QString &folder)
    {
        m_env.set("CZ_SETTINGSFOLDER", QFile::encodeName(folder));
        ENG.settingsFolder.clear();
    }
};

TEST_F(CoreInstanceTest, LoadKeepsOnlyRealProfileKeys)
{
    QVariantMap profiles;
    QString error;
    EXPECT_TRUE(Core_Instance::LoadProfiles(profiles, error)) << "a missing file is no error";
    EXPECT_TRUE(profiles.isEmpty());

    writeProfiles(R"({"**ShowAtStart**": true, "**default**": {"name": "Mine"},
        "Ab12Cd34": {"name": "Router", "icon": "profile_2"},
        "": {"name": "root"}, "..": {"name": "up"}, "../../x": {"name": "out"},
        "Ab12Cd3": {"name": "short"}, "Ab12Cd345": {"name": "long"}, "Ab12-d34": {"name": "dash"},
        "Ab12Cd3\u00e9": {"name": "accent"}})");
    ASSERT_TRUE(Core_Instance::LoadProfiles(profiles, error)) << error.toStdString();
    EXPECT_EQ(profiles.keys(),
              QStringList({ QStringLiteral("**ShowAtStart**"), QStringLiteral("**default**"),
                            QStringLiteral("Ab12Cd34") }));
    EXPECT_TRUE(profiles.value(QStringLiteral("**ShowAtStart**")).toBool());
    EXPECT_EQ(profiles.value(QStringLiteral("**default**")).toMap().value(QStringLiteral("name")),
              QStringLiteral("Default"))
        << "the default profile never comes from the file";
    const QVariantMap router = profiles.value(QStringLiteral("Ab12Cd34")).toMap();
    EXPECT_EQ(router.value(QStringLiteral("name")), QStringLiteral("Router"));
    EXPECT_EQ(router.value(QStringLiteral("icon")), QStringLiteral("profile_2"));

    writeProfiles("{ not json");
    EXPECT_FALSE(Core_Instance::LoadProfiles(profiles, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(profiles.isEmpty());

    writeProfiles("[1, 2]");
    EXPECT_FALSE(Core_Instance::LoadProfiles(profiles, error));
    EXPECT_EQ(error, QStringLiteral("Profile config is malformed"));
    EXPECT_EQ(profiles.keys(),
              QStringList({ QStringLiteral("**ShowAtStart**"), QStringLiteral("**default**") }));
    EXPECT_FALSE(profiles.value(QStringLiteral("**ShowAtStart**")).toBool());
}

TEST_F(CoreInstanceTest, SaveLeavesTheDefaultProfileOut)
{
    QVariantMap profiles;
    QString error;
    ASSERT_TRUE(Core_Instance::LoadProfiles(profiles, error));
    profiles.insert(QStringLiteral("**default**"), QVariantMap { { QStringLiteral("name"), 1 } });
    profiles.insert(QStringLiteral("**ShowAtStart**"), true);
    profiles.insert(QStringLiteral("Zz99Yy88"),
                    QVariantMap { { QStringLiteral("name"), QStringLiteral("Mill") },
                                  { QStringLiteral("icon"), QStringLiteral("profile_0") } });
    ASSERT_TRUE(Core_Instance::SaveProfiles(profiles, error)) << error.toStdString();
    EXPECT_TRUE(profiles.contains(QStringLiteral("**default**"))) << "the caller's map stays";

    QFile file(profilesFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(root.keys(),
              QStringList({ QStringLiteral("**ShowAtStart**"), QStringLiteral("Zz99Yy88") }));
    EXPECT_EQ(root.value(QStringLiteral("Zz99Yy88")).toObject().value(QStringLiteral("name")),
              QStringLiteral("Mill"));
}

TEST_F(CoreInstanceTest, GeneratedKeysAreEightLettersOrDigits)
{
    QSet<QString> keys;
    for (int i = 0; i < 200; ++i) {
        const QString key = Core_Instance::GenProfileKey();
        ASSERT_TRUE(Core_Instance::IsValidProfileKey(key)) << key.toStdString();
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), 200);
}

// Delete removes only a key's own folder directly below "profiles": an empty
// key would name the configuration root, ".." would leave it, and a link
// named like a key would lead elsewhere.
TEST_F(CoreInstanceTest, DeleteRemovesOnlyTheKeysOwnFolder)
{
    const QString root = configLocation();
    ASSERT_TRUE(QDir().mkpath(profileFolder(QStringLiteral("Ab12Cd34")) + QStringLiteral("/sub")));
    writeFile(QStringLiteral("home/.config/OstraneTests/profiles/Ab12Cd34/prefs.ini"), "x");
    writeFile(QStringLiteral("home/.config/OstraneTests/keep.txt"), "root");
    writeFile(QStringLiteral("outside/keep.txt"), "outside");
    ASSERT_TRUE(
        QFile::link(path(QStringLiteral("outside")), profileFolder(QStringLiteral("Link0000"))));

    struct Case {
        const char *key;
        bool deleted;
    };
    const Case cases[] = { { "", false },         { "..", false },      { "../..", false },
                           { "Link0000", false }, { "Ab12Cd34", true }, { "Gone0000", true } };
    int checked = 0;
    for (const Case &c : cases) {
        const QString key = QString::fromUtf8(c.key);
        SCOPED_TRACE(c.key);
        QVariantMap profiles { { key, QVariantMap() },
                               { QStringLiteral("Other000"), QVariantMap() } };
        QString error;
        EXPECT_EQ(Core_Instance::DeleteProfile(key, profiles, error), c.deleted);
        EXPECT_EQ(profiles.contains(key), !c.deleted);
        EXPECT_TRUE(profiles.contains(QStringLiteral("Other000")));
        if (!c.deleted)
            EXPECT_EQ(error, QStringLiteral("Error while removing profile directory!"));
        ++checked;
    }
    EXPECT_EQ(checked, int(std::size(cases)));
    EXPECT_FALSE(QFileInfo::exists(profileFolder(QStringLiteral("Ab12Cd34"))));
    EXPECT_EQ(readFile(root + QStringLiteral("/keep.txt")), QByteArray("root"));
    EXPECT_EQ(readFile(path(QStringLiteral("outside/keep.txt"))), QByteArray("outside"));
}

TEST_F(CoreInstanceTest, DuplicateCopiesThePreferencesUnderANewKey)
{
    writeFile(QStringLiteral("home/.config/OstraneTests/profiles/Ab12Cd34/prefs.ini"), "prefs");
    QVariantMap profiles { { QStringLiteral("Ab12Cd34"),
                             QVariantMap {
                                 { QStringLiteral("name"), QStringLiteral("Router") },
                                 { QStringLiteral("icon"), QStringLiteral("profile_3") } } } };
    QString newKey;
    QString error;
    ASSERT_TRUE(
        Core_Instance::DuplicateProfile(QStringLiteral("Ab12Cd34"), profiles, newKey, error))
        << error.toStdString();
    EXPECT_TRUE(Core_Instance::IsValidProfileKey(newKey));
    EXPECT_EQ(readFile(profileFolder(newKey) + QStringLiteral("/prefs.ini")), QByteArray("prefs"));
    EXPECT_EQ(profiles.value(newKey), profiles.value(QStringLiteral("Ab12Cd34")));

    EXPECT_FALSE(Core_Instance::DuplicateProfile(QStringLiteral(".."), profiles, newKey, error));
    EXPECT_EQ(error, QStringLiteral("Source profile directory does not exist!"));
}

// A new instance keeps the running arguments but never the running folder:
// "--prefsdir" goes with its folder, which would otherwise open as a project.
TEST_F(CoreInstanceTest, NewInstancesGetTheProfileFolderOnly)
{
    const QString folder = QStringLiteral("/cfg/profiles/Ab12Cd34");
    const QStringList tail { QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), folder };
    struct Case {
        const char *name;
        QStringList running;
        bool keep;
        QStringList extra;
    };
    const Case cases[] = {
        { "dropped", { "prog", "-d", "job.rane" }, false, {} },
        { "kept", { "prog", "-d", "job.rane" }, true, { "-d", "job.rane" } },
        { "own options go",
          { "prog", "--forcenew", "--prefsdir", "/old", "-d", "--forcenew", "job.rane" },
          true,
          { "-d", "job.rane" } },
        { "a last --prefsdir goes alone",
          { "prog", "job.rane", "--prefsdir" },
          true,
          { "job.rane" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Core_Instance::NewInstanceArguments(c.running, c.keep, folder), c.extra + tail);
    }

    RecordingLauncher launcher;
    Core_Instance::NewProfileWindow(QStringLiteral("Ab12Cd34"), false);
    Core_Instance::NewProfileWindow(QString(), false);
    Core_Instance::NewProfileWindow(QStringLiteral(".."), false);
    ASSERT_EQ(launcher.starts.size(), 2) << "a bad key starts nothing";
    EXPECT_EQ(launcher.starts.at(0).program, QCoreApplication::applicationFilePath());
    EXPECT_EQ(launcher.starts.at(0).arguments,
              QStringList({ QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"),
                            profileFolder(QStringLiteral("Ab12Cd34")) }));
    EXPECT_EQ(launcher.starts.at(1).arguments.last(), configLocation());
}

TEST_F(CoreInstanceTest, CurrentProfileFollowsTheSettingsFolder)
{
    writeProfiles(R"({"Ab12Cd34": {"name": "Router", "icon": "profile_2"}})");
    QString key, name, icon;
    bool isDefault = false;

    useSettingsFolder(configLocation());
    EXPECT_TRUE(Core_Instance::GetCurrentProfile(key, name, icon, isDefault));
    EXPECT_EQ(key, QStringLiteral("**default**"));
    EXPECT_EQ(icon, QStringLiteral("profile_logo"));
    EXPECT_TRUE(isDefault);

    useSettingsFolder(profileFolder(QStringLiteral("Ab12Cd34")));
    EXPECT_TRUE(Core_Instance::GetCurrentProfile(key, name, icon, isDefault));
    EXPECT_EQ(key, QStringLiteral("Ab12Cd34"));
    EXPECT_EQ(name, QStringLiteral("Router"));
    EXPECT_EQ(icon, QStringLiteral("profile_2"));
    EXPECT_FALSE(isDefault);

    for (const QString &other :
         { profileFolder(QStringLiteral("Zz99Yy88")), path(QStringLiteral("elsewhere/Ab12Cd34")),
           configLocation() + QStringLiteral("_PreRelease") }) {
        SCOPED_TRACE(other.toStdString());
        useSettingsFolder(other);
        EXPECT_FALSE(Core_Instance::GetCurrentProfile(key, name, icon, isDefault));
    }
}

} // namespace
