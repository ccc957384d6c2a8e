// The Preferences object: device overrides, unit systems, snapping and
// alignment, recent files, fonts, libraries and copying.

#include "TestSupport.h"

#include "settings/Preferences.h"
#include "core/Engine.h"
#include "core/Point2.h"
#include "machine/device/UserDeviceDef.h"
#include "operations/CutSetting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// Scratch preferences with no live object and, on request, a current device.
class PreferencesObjectTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_savedLive = ENG.prefs;
        m_savedDevice = ENG.userDevice;
        m_savedDesignUnits = ENG.designUnits.type;
        ENG.prefs = nullptr;
        ENG.userDevice = nullptr;
    }
    void TearDown() override
    {
        ENG.prefs = m_savedLive;
        ENG.userDevice = m_savedDevice;
        ENG.designUnits.SetUnits(m_savedDesignUnits);
        TempFolderTest::TearDown();
    }

    UserDeviceDef *selectDevice()
    {
        m_device = std::make_unique<UserDeviceDef>();
        ENG.userDevice = m_device.get();
        return m_device.get();
    }
    void deselectDevice() { ENG.userDevice = nullptr; }

    std::unique_ptr<UserDeviceDef> m_device;

private:
    Preferences *m_savedLive = nullptr;
    UserDeviceDef *m_savedDevice = nullptr;
    UNITS m_savedDesignUnits = UNITS_MM_SEC;
};

TEST_F(PreferencesObjectTest, DeviceValueOverridesAndStaysAfterDeselect)
{
    Preferences prefs;
    UserDeviceDef *device = selectDevice();
    device->Set(QLatin1StringView("GridSnap"), 0.5f);
    EXPECT_FLOAT_EQ(prefs.GridSnap(), 0.5f);
    EXPECT_FLOAT_EQ(prefs.GetJson().value(QLatin1String("GridSnap")).toDouble(), 0.5);

    deselectDevice();
    EXPECT_FLOAT_EQ(prefs.GridSnap(), 0.5f);
    prefs.GridSnap(2.0f);
    EXPECT_FLOAT_EQ(prefs.GridSnap(), 2.0f);
}

TEST_F(PreferencesObjectTest, DeviceValueOfAnotherKindIsIgnored)
{
    Preferences prefs;
    UserDeviceDef *device = selectDevice();
    device->Set(QLatin1StringView("GridShade"), QStringLiteral("dark"));
    device->Set(QLatin1StringView("ObjSnapEnabled"), 3);
    EXPECT_EQ(prefs.GridShade(), 224);
    EXPECT_TRUE(prefs.ObjSnapEnabled());
}

TEST_F(PreferencesObjectTest, WritingStoresInPreferencesAndDevice)
{
    Preferences prefs;
    UserDeviceDef *device = selectDevice();
    prefs.AlignH(ALIGN_LEFT);
    prefs.CutOrigin(CUT_ORIGIN_USER);
    prefs.SupportHeight(4.5f);
    prefs.GridSnapEnabled(false);

    int align = -1;
    EXPECT_TRUE(device->Get(QLatin1StringView("AlignH"), align));
    EXPECT_EQ(align, ALIGN_LEFT);
    int origin = -1;
    EXPECT_TRUE(device->Get(QLatin1StringView("CutOrigin"), origin));
    EXPECT_EQ(origin, CUT_ORIGIN_USER);
    float height = 0.0f;
    EXPECT_TRUE(device->Get(QLatin1StringView("SupportHeight"), height));
    EXPECT_FLOAT_EQ(height, 4.5f);

    const QJsonObject doc = prefs.GetJson();
    EXPECT_EQ(doc.value(QLatin1String("AlignH")), QJsonValue(0));
    EXPECT_EQ(doc.value(QLatin1String("CutOrigin")), QJsonValue(1));
    EXPECT_EQ(doc.value(QLatin1String("GridSnapEnabled")), QJsonValue(false));

    // Without a device only the preferences change, and DevGet says so.
    deselectDevice();
    prefs.ObjSnap(7.0f);
    EXPECT_FLOAT_EQ(prefs.ObjSnap(), 7.0f);
    float snap = -1.0f;
    EXPECT_FALSE(prefs.DevGet(QLatin1StringView("ObjSnap"), snap));
    EXPECT_FLOAT_EQ(snap, -1.0f);
}

TEST_F(PreferencesObjectTest, DeviceUnitsAreNeverPerSecondMillimetres)
{
    Preferences prefs;
    prefs.design_units(UNITS_MM_SEC);
    EXPECT_EQ(prefs.dev_units(), UNITS_MM_MIN);

    UserDeviceDef *device = selectDevice();
    EXPECT_EQ(prefs.dev_units(), UNITS_MM_MIN);
    int stored = -1;
    EXPECT_TRUE(device->Get(QLatin1StringView("Units"), stored));
    EXPECT_EQ(stored, UNITS_MM_MIN);

    // A device without units takes the design units.
    device->Clear(QLatin1StringView("Units"));
    prefs.design_units(UNITS_IN_SEC);
    EXPECT_EQ(prefs.dev_units(), UNITS_IN_SEC);
    EXPECT_TRUE(device->Get(QLatin1StringView("Units"), stored));
    EXPECT_EQ(stored, UNITS_IN_SEC);

    // The device's own value wins; setting stores it.
    prefs.dev_units(UNITS_IN_MM_MIN);
    prefs.design_units(UNITS_MM_MIN);
    EXPECT_EQ(prefs.dev_units(), UNITS_IN_MM_MIN);
}

TEST_F(PreferencesObjectTest, ControlUnitsCombineDesignDistanceWithDeviceTimeBase)
{
    struct UnitsCase {
        const char *name;
        UNITS design;
        int deviceUnits; // -1: no device
        UNITS expected;
    };
    const UnitsCase cases[] = {
        { "inch per minute design, mm per minute device", UNITS_IN_MIN, UNITS_MM_MIN,
          UNITS_IN_MIN },
        { "mm design, inch with mm per second device", UNITS_MM_SEC, UNITS_IN_MM_SEC,
          UNITS_MM_MIN },
        { "inch design, per second device", UNITS_IN_MIN, UNITS_IN_SEC, UNITS_IN_SEC },
        { "mm design, no device", UNITS_MM_SEC, -1, UNITS_MM_MIN },
        { "inch design, no device", UNITS_IN_SEC, -1, UNITS_IN_SEC },
    };
    for (const UnitsCase &c : cases) {
        SCOPED_TRACE(c.name);
        Preferences prefs;
        prefs.design_units(c.design);
        UserDeviceDef *device = nullptr;
        if (c.deviceUnits >= 0) {
            device = selectDevice();
            device->Set(QLatin1StringView("Units"), c.deviceUnits);
        } else {
            deselectDevice();
        }
        EXPECT_EQ(prefs.cont_units(), c.expected);
        if (device) {
            int stored = -1;
            EXPECT_TRUE(device->Get(QLatin1StringView("ControlUnits"), stored));
            EXPECT_EQ(stored, c.expected);
        }
    }
}

TEST_F(PreferencesObjectTest, SettingControlUnitsRemembersMetricAndImperial)
{
    Preferences prefs;
    UserDeviceDef *device = selectDevice();
    prefs.cont_units(UNITS_IN_MIN);
    prefs.cont_units(UNITS_MM_SEC);
    int value = -1;
    EXPECT_TRUE(device->Get(QLatin1StringView("LastControlUnits_Imperial"), value));
    EXPECT_EQ(value, UNITS_IN_MIN);
    EXPECT_TRUE(device->Get(QLatin1StringView("LastControlUnits_Metric"), value));
    EXPECT_EQ(value, UNITS_MM_SEC);
    // The device's stored control units are returned as they are.
    prefs.design_units(UNITS_IN_MIN);
    EXPECT_EQ(prefs.cont_units(), UNITS_MM_SEC);
}

TEST_F(PreferencesObjectTest, SnappingRoundsHalvesAwayFromZero)
{
    struct SnapCase {
        const char *name;
        float snap;
        bool enabled;
        Point2 in;
        Point2 out;
    };
    const SnapCase cases[] = {
        { "halves", 2.0f, true, { 3.0f, -3.0f }, { 4.0f, -4.0f } },
        { "nearest", 2.0f, true, { 2.9f, 1.1f }, { 2.0f, 2.0f } },
        { "zero snap", 0.0f, true, { 2.9f, 1.1f }, { 2.9f, 1.1f } },
        { "snapping off", 2.0f, false, { 2.9f, 1.1f }, { 2.9f, 1.1f } },
        { "fine grid", 0.5f, true, { 0.26f, -0.74f }, { 0.5f, -0.5f } },
    };
    for (const SnapCase &c : cases) {
        SCOPED_TRACE(c.name);
        Preferences prefs;
        prefs.GridSnap(c.snap);
        prefs.GridSnapEnabled(c.enabled);
        Point2 p = c.in;
        prefs.ApplySnapping(p);
        EXPECT_FLOAT_EQ(p.x, c.out.x);
        EXPECT_FLOAT_EQ(p.y, c.out.y);
    }
}

TEST_F(PreferencesObjectTest, SnappingFollowsTheDevice)
{
    Preferences prefs;
    UserDeviceDef *device = selectDevice();
    device->Set(QLatin1StringView("GridSnap"), 5.0f);
    Point2 p(7.6f, 2.4f);
    prefs.ApplySnapping(p);
    EXPECT_FLOAT_EQ(p.x, 10.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
}

TEST_F(PreferencesObjectTest, AlignedPointFromBounds)
{
    struct AlignCase {
        const char *name;
        ALIGN_H h;
        ALIGN_V v;
        bool mirrorX;
        bool mirrorY;
        Point2 expected;
    };
    const AlignCase cases[] = {
        { "right top", ALIGN_RIGHT, ALIGN_TOP, false, false, { 14.0f, 26.0f } },
        { "right top mirrored in x", ALIGN_RIGHT, ALIGN_TOP, true, false, { 10.0f, 26.0f } },
        { "right top mirrored in y", ALIGN_RIGHT, ALIGN_TOP, false, true, { 14.0f, 20.0f } },
        { "centre middle", ALIGN_HCENTER, ALIGN_VCENTER, true, true, { 12.0f, 23.0f } },
        { "left bottom", ALIGN_LEFT, ALIGN_BOTTOM, false, false, { 10.0f, 20.0f } },
    };
    const Rect2 box(Point2(10.0f, 20.0f), Point2(14.0f, 26.0f));
    for (const AlignCase &c : cases) {
        SCOPED_TRACE(c.name);
        Preferences prefs;
        prefs.AlignH(c.h);
        prefs.AlignV(c.v);
        prefs.MirrorX = c.mirrorX;
        prefs.MirrorY = c.mirrorY;
        const Point2 p = prefs.AlignedPointFromBounds(box);
        EXPECT_FLOAT_EQ(p.x, c.expected.x);
        EXPECT_FLOAT_EQ(p.y, c.expected.y);
    }
}

TEST_F(PreferencesObjectTest, MirroringSwapsSidesAndSigns)
{
    Preferences prefs;
    prefs.MirrorX = true;
    const Point2 p = prefs.ApplyMirroring(Point2(3.0f, -2.0f));
    EXPECT_FLOAT_EQ(p.x, -3.0f);
    EXPECT_FLOAT_EQ(p.y, -2.0f);

    ALIGN_H h = ALIGN_LEFT;
    ALIGN_V v = ALIGN_TOP;
    prefs.ApplyMirroring(h, v);
    EXPECT_EQ(h, ALIGN_RIGHT);
    EXPECT_EQ(v, ALIGN_TOP);
    prefs.MirrorY = true;
    h = ALIGN_HCENTER;
    prefs.ApplyMirroring(h, v);
    EXPECT_EQ(h, ALIGN_HCENTER);
    EXPECT_EQ(v, ALIGN_BOTTOM);
}

TEST_F(PreferencesObjectTest, RecentFilesAreNewestFirstWithoutDuplicates)
{
    Preferences prefs;
    prefs.RecentFiles
        = { QStringLiteral("/q.rane"), QStringLiteral("/p.rane"), QStringLiteral("/r.rane") };
    prefs.AddRecentProjectFile(QStringLiteral("/p.rane"));
    EXPECT_EQ(prefs.RecentFiles,
              (QStringList { QStringLiteral("/p.rane"), QStringLiteral("/q.rane"),
                             QStringLiteral("/r.rane") }));
    prefs.AddRecentProjectFile(QStringLiteral("/P.rane"));
    EXPECT_EQ(prefs.RecentFiles.size(), 4);
    EXPECT_EQ(prefs.RecentFiles.first(), QStringLiteral("/P.rane"));

    for (int i = 0; i < 30; ++i)
        prefs.AddRecentTemplateFile(QStringLiteral("/t%1.ozt").arg(i));
    ASSERT_EQ(prefs.RecentTemplates.size(), Preferences::MaxRecentFiles);
    EXPECT_EQ(prefs.RecentTemplates.first(), QStringLiteral("/t29.ozt"));
    EXPECT_EQ(prefs.RecentTemplates.last(), QStringLiteral("/t6.ozt"));
}

TEST_F(PreferencesObjectTest, RecentFileAccessChecksTheIndex)
{
    Preferences prefs;
    prefs.AddRecentProjectFile(QStringLiteral("/work/a/first.rane"));
    prefs.AddRecentTemplateFile(QStringLiteral("/work/b/plate.ozt"));

    QString text = QStringLiteral("unchanged");
    EXPECT_TRUE(prefs.GetRecentFileName(0, text));
    EXPECT_EQ(text, QStringLiteral("first.rane"));
    EXPECT_TRUE(prefs.GetRecentFilePath(0, text));
    EXPECT_EQ(text, QStringLiteral("/work/a/first.rane"));
    EXPECT_TRUE(prefs.GetRecentTemplateName(0, text));
    EXPECT_EQ(text, QStringLiteral("plate.ozt"));

    text = QStringLiteral("unchanged");
    EXPECT_FALSE(prefs.GetRecentFileName(1, text));
    EXPECT_FALSE(prefs.GetRecentTemplatePath(-1, text));
    EXPECT_EQ(text, QStringLiteral("unchanged"));
    EXPECT_FALSE(prefs.RemoveRecentFile(1));
    EXPECT_TRUE(prefs.RemoveRecentFile(0));
    EXPECT_TRUE(prefs.RecentFiles.isEmpty());
    EXPECT_TRUE(prefs.RemoveRecentTemplate(0));
}

TEST_F(PreferencesObjectTest, FontListsAreSortedByNameThenKind)
{
    Preferences prefs;
    prefs.SaveFontsFavorite({ { 0, QStringLiteral("beta") },
                              { 4, QStringLiteral("Alpha") },
                              { 1, QStringLiteral("alpha") },
                              { 0, QStringLiteral("ALPHA") } });
    const QList<CZFont> expected = { { 0, QStringLiteral("ALPHA") },
                                     { 1, QStringLiteral("alpha") },
                                     { 4, QStringLiteral("Alpha") },
                                     { 0, QStringLiteral("beta") } };
    EXPECT_EQ(prefs.FontFavorites, expected);
}

TEST_F(PreferencesObjectTest, HiddenFontNeedsExactNameAndKindBit)
{
    Preferences prefs;
    prefs.SaveHiddenFonts({ { 0, QStringLiteral("arial") },
                            { 2, QStringLiteral("Arial") },
                            { 0, QStringLiteral("Courier") },
                            { 0, QStringLiteral("Zapf") } });
    struct FontCase {
        const char *name;
        CZFont font;
        bool hidden;
    };
    const FontCase cases[] = {
        { "exact", { 0, QStringLiteral("Courier") }, true },
        { "other letter case", { 0, QStringLiteral("courier") }, false },
        { "kind bit differs", { 2, QStringLiteral("Courier") }, false },
        { "other bits do not count", { 1, QStringLiteral("Courier") }, true },
        { "second of a name shared ignoring case", { 2, QStringLiteral("Arial") }, true },
        { "first of a name shared ignoring case", { 0, QStringLiteral("arial") }, true },
        { "absent", { 0, QStringLiteral("Helvetica") }, false },
        { "after the last", { 0, QStringLiteral("Zzz") }, false },
    };
    for (const FontCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(prefs.IsFontHidden(c.font), c.hidden);
    }
}

TEST_F(PreferencesObjectTest, LibraryPathResolvesLinksAndMissingFiles)
{
    const QString realFolder = path(QStringLiteral("real"));
    ASSERT_TRUE(QDir().mkpath(realFolder));
    const QString linkFolder = path(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(realFolder, linkFolder));
    const QString canonicalReal = QFileInfo(realFolder).canonicalFilePath();

    EXPECT_EQ(Preferences::LibraryPath(QString()), QString());
    EXPECT_EQ(Preferences::LibraryPath(linkFolder + QStringLiteral("/missing.tools")),
              canonicalReal + QStringLiteral("/missing.tools"));
    EXPECT_EQ(Preferences::LibraryPath(path(QStringLiteral("nowhere/./x/../lib.tools"))),
              QDir::cleanPath(path(QStringLiteral("nowhere/lib.tools"))));

    writeFile(QStringLiteral("real/lib.tools"), "{}");
    QStringList libraries;
    EXPECT_TRUE(Preferences::AddLibrary(libraries, realFolder + QStringLiteral("/lib.tools")));
    EXPECT_FALSE(
        Preferences::AddLibrary(libraries, linkFolder + QStringLiteral("/../link/lib.tools")));
    EXPECT_FALSE(Preferences::AddLibrary(libraries, QString()));
    EXPECT_EQ(libraries, QStringList { canonicalReal + QStringLiteral("/lib.tools") });
}

TEST_F(PreferencesObjectTest, CopyKeepsHandlesUnlessTheirStatesAreSaved)
{
    Preferences source;
    source.ShowScaleHandles = false;
    source.GridSpacing(3.0f);
    Preferences target;
    target = source;
    EXPECT_TRUE(target.ShowScaleHandles);
    EXPECT_FLOAT_EQ(target.GridSpacing(), 3.0f);

    source.SaveDragHandleStates = true;
    target = source;
    EXPECT_FALSE(target.ShowScaleHandles);
}

TEST_F(PreferencesObjectTest, CopyIsDeepAndLeavesRunOnlyMembers)
{
    Preferences source;
    auto *device = new UserDeviceDef;
    device->DisplayName = QStringLiteral("Router");
    device->GUID = QStringLiteral("AbCdEfGhIj");
    source.DeviceList.append(device);
    source.RecentFiles = { QStringLiteral("/a.rane") };
    source.CalibrationAxis = QStringLiteral("Y");
    source.CacheBitmaps = false;
    source.MirrorX = true;
    source.TelemetryInstallId = QStringLiteral("id");
    source.Misc.Set(QLatin1StringView("Dialog"), 4);

    Preferences target;
    target.DeviceList.append(new UserDeviceDef); // released by the copy
    target = source;
    ASSERT_EQ(target.DeviceList.size(), 1);
    EXPECT_NE(target.DeviceList.first(), device);
    EXPECT_EQ(target.DeviceList.first()->DisplayName, QStringLiteral("Router"));
    EXPECT_EQ(target.DeviceList.first()->GUID, QStringLiteral("AbCdEfGhIj"));
    EXPECT_EQ(target.RecentFiles, source.RecentFiles);
    EXPECT_TRUE(target.MirrorX);
    EXPECT_EQ(target.TelemetryInstallId, QStringLiteral("id"));
    EXPECT_EQ(target.Misc.GetJsonObject(), source.Misc.GetJsonObject());
    EXPECT_EQ(target.CalibrationAxis, QStringLiteral("X"));
    EXPECT_TRUE(target.CacheBitmaps);
    EXPECT_EQ(target.GetJson(), source.GetJson());
}

TEST_F(PreferencesObjectTest, OnlyCopiesIntoTheLiveObjectReachTheApplication)
{
    CutSetting cut;
    cut.priority = 5;
    const QList<CutSetting *> savedPalette = ENG.cutSettingLists[0];
    ENG.cutSettingLists[0] = { &cut };
    ENG.designUnits.SetUnits(UNITS_MM_MIN);

    Preferences loaded;
    loaded.design_units(UNITS_IN_MIN);
    Preferences scratch;
    scratch = loaded;
    EXPECT_EQ(ENG.designUnits.type, UNITS_MM_MIN);
    EXPECT_EQ(cut.priority, 5);

    Preferences live;
    ENG.prefs = &live;
    live = loaded;
    EXPECT_EQ(ENG.designUnits.type, UNITS_IN_MIN);
    EXPECT_EQ(cut.priority, -1);

    ENG.prefs = nullptr;
    ENG.cutSettingLists[0] = savedPalette;
}

} // namespace
