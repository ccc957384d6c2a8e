// The hooks through which Preferences reaches its device list and the
// application: when each is called, and what the preferences do without them.

#include "TestSupport.h"

#include "settings/Preferences.h"
#include "settings/PreferencesHooks.h"
#include "core/Engine.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

namespace {

// What the recording hooks saw; function pointers cannot capture.
struct HooksTestLog {
    QStringList calls;
    QJsonValue readValue;
    QStringList toolLibrariesAtRepair;
};

HooksTestLog &hooksTestLog()
{
    static HooksTestLog log;
    return log;
}

const QJsonArray kHooksTestWritten { QJsonObject {
    { QStringLiteral("GUID"), QStringLiteral("W") } } };

PreferencesHooks hooksTestRecording()
{
    PreferencesHooks hooks;
    hooks.currentDeviceSettings = []() -> SettingsObject * { return nullptr; };
    hooks.releaseDevices
        = [](Preferences &) { hooksTestLog().calls.append(QStringLiteral("release")); };
    hooks.copyDevices = [](Preferences &, const Preferences &) {
        hooksTestLog().calls.append(QStringLiteral("copy"));
    };
    hooks.writeDevices = [](const Preferences &) {
        hooksTestLog().calls.append(QStringLiteral("write"));
        return kHooksTestWritten;
    };
    hooks.readDevices = [](Preferences &, const QJsonValue &value) {
        hooksTestLog().calls.append(QStringLiteral("read"));
        hooksTestLog().readValue = value;
    };
    hooks.repairDeviceLibraryPaths = [](Preferences &prefs) {
        hooksTestLog().calls.append(QStringLiteral("repairPaths"));
        hooksTestLog().toolLibrariesAtRepair = prefs.ToolLibraries;
    };
    hooks.liveChanged = []() { hooksTestLog().calls.append(QStringLiteral("liveChanged")); };
    return hooks;
}

// Puts a hooks table of the test's in place of the application's.
class PreferencesHooksTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_savedHooks = PreferencesHooks::Instance();
        m_savedLive = ENG.prefs;
        ENG.prefs = nullptr;
        hooksTestLog() = HooksTestLog();
    }
    void TearDown() override
    {
        PreferencesHooks::Instance() = m_savedHooks;
        ENG.prefs = m_savedLive;
        TempFolderTest::TearDown();
    }

private:
    PreferencesHooks m_savedHooks;
    Preferences *m_savedLive = nullptr;
};

} // namespace

TEST_F(PreferencesHooksTest, TheApplicationFillsEveryHookWhenTheLibraryLoads)
{
    const PreferencesHooks &hooks = PreferencesHooks::Instance();
    EXPECT_NE(hooks.currentDeviceSettings, nullptr);
    EXPECT_NE(hooks.releaseDevices, nullptr);
    EXPECT_NE(hooks.copyDevices, nullptr);
    EXPECT_NE(hooks.writeDevices, nullptr);
    EXPECT_NE(hooks.readDevices, nullptr);
    EXPECT_NE(hooks.repairDeviceLibraryPaths, nullptr);
    EXPECT_NE(hooks.liveChanged, nullptr);
}

TEST_F(PreferencesHooksTest, EachStepCallsItsHooksInOrder)
{
    struct Case {
        const char *name;
        std::function<void(Preferences &target, Preferences &other)> step;
        QStringList calls;
    };
    const QJsonObject withDevices { { QStringLiteral("DeviceList"), QJsonArray { 1, 2 } } };
    const Case cases[] = {
        { "read with a device list",
          [&](Preferences &p, Preferences &) { p.ReadFrom(withDevices); },
          { QStringLiteral("read"), QStringLiteral("repairPaths") } },
        { "read without one",
          [](Preferences &p, Preferences &) { p.ReadFrom(QJsonObject()); },
          { QStringLiteral("repairPaths") } },
        { "read into the live object",
          [&](Preferences &p, Preferences &) {
              ENG.prefs = &p;
              p.ReadFrom(withDevices);
              ENG.prefs = nullptr;
          },
          { QStringLiteral("read"), QStringLiteral("repairPaths"),
            QStringLiteral("liveChanged") } },
        { "assign",
          [](Preferences &p, Preferences &other) { p = other; },
          { QStringLiteral("release"), QStringLiteral("copy") } },
        { "assign into the live object",
          [](Preferences &p, Preferences &other) {
              ENG.prefs = &p;
              p = other;
              ENG.prefs = nullptr;
          },
          { QStringLiteral("release"), QStringLiteral("copy"), QStringLiteral("liveChanged") } },
        { "write",
          [](Preferences &p, Preferences &) { p.GetJson(); },
          { QStringLiteral("write") } },
    };
    PreferencesHooks::Instance() = hooksTestRecording();
    int run = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Preferences target;
        Preferences other;
        hooksTestLog().calls.clear();
        c.step(target, other);
        EXPECT_EQ(hooksTestLog().calls, c.calls);
        ++run;
    }
    EXPECT_EQ(run, int(std::size(cases)));

    hooksTestLog().calls.clear();
    auto ending = std::make_unique<Preferences>();
    ending.reset();
    EXPECT_EQ(hooksTestLog().calls, QStringList { QStringLiteral("release") });
}

TEST_F(PreferencesHooksTest, DevicesAreReadAndWrittenThroughTheHooks)
{
    PreferencesHooks::Instance() = hooksTestRecording();
    const QString folder = path(QStringLiteral("tools"));
    Preferences prefs;
    prefs.ReadFrom(QJsonObject {
        { QStringLiteral("DeviceList"), QJsonArray { QStringLiteral("raw") } },
        { QStringLiteral("LastLibraryPath"), folder + QStringLiteral("/own.tools") },
    });
    EXPECT_EQ(hooksTestLog().readValue, QJsonValue(QJsonArray { QStringLiteral("raw") }));
    // The devices' libraries are added after the user's own.
    EXPECT_EQ(hooksTestLog().toolLibrariesAtRepair,
              QStringList { Preferences::LibraryPath(folder + QStringLiteral("/own.tools")) });
    EXPECT_EQ(prefs.GetJson().value(QLatin1String("DeviceList")), QJsonValue(kHooksTestWritten));
}

TEST_F(PreferencesHooksTest, WithoutHooksTheDeviceListStaysEmpty)
{
    PreferencesHooks::Instance() = PreferencesHooks();
    Preferences prefs;
    EXPECT_TRUE(prefs.ReadFrom(QByteArray(R"({"DeviceList": [{"GUID": "AAAAAAAAAA"}],
                                              "AutoSaveSeconds": 30})")));
    EXPECT_TRUE(prefs.DeviceList.isEmpty());
    EXPECT_EQ(prefs.AutoSaveSeconds, 30);
    EXPECT_EQ(prefs.GetJson().value(QLatin1String("DeviceList")), QJsonValue(QJsonArray()));

    int shade = 0;
    EXPECT_FALSE(prefs.DevGet(QLatin1StringView("GridShade"), shade));
    Preferences copy;
    copy = prefs;
    EXPECT_TRUE(copy.DeviceList.isEmpty());
    EXPECT_EQ(copy.AutoSaveSeconds, 30);
}
