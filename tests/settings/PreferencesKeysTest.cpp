// Every scalar key of "prefs.ini": its JSON kind and default, the typed
// reading, and the keys with a reading rule of their own.

#include "TestSupport.h"

#include "settings/Preferences.h"
#include "core/Engine.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <limits>
#include <vector>

namespace {

enum class KeyKind { Bool, Int, Float, String };

struct KeyCase {
    const char *key;
    KeyKind kind;
    double number; // bool, int and float defaults
    const char *text; // string defaults
};

KeyCase B(const char *key, bool value) { return { key, KeyKind::Bool, value ? 1.0 : 0.0, "" }; }
KeyCase I(const char *key, int value) { return { key, KeyKind::Int, double(value), "" }; }
KeyCase F(const char *key, double value) { return { key, KeyKind::Float, value, "" }; }
KeyCase S(const char *key, const char *value) { return { key, KeyKind::String, 0.0, value }; }

// The keys as the file format lists them, with their defaults.
const std::vector<KeyCase> &keyCases()
{
    static const std::vector<KeyCase> cases = {
        B("SimpleMode", false),
        B("ShowDockWindowHelp", true),
        I("units", 0),
        I("AlignH", 2),
        I("AlignV", 0),
        I("AnchorH", 1),
        I("AnchorV", 1),
        B("LockAspect", true),
        I("NodeCursorSize", 0),
        I("ToolButtonSize", 2),
        I("ToolButtonSizeHDPI", 0),
        F("DisplayFontHeight", 7),
        F("DisplayFontOffsetHDPI", 0),
        B("DPIDrawScaleEnabled", false),
        I("PaintDPIMode", 0),
        B("UseSystemUIFont", false),
        // grid and snapping
        I("GridShade", 224),
        F("GridSpacing", 10),
        F("GridSnap", 1),
        F("ObjSnap", 10),
        B("GridSnapEnabled", true),
        B("ObjSnapEnabled", true),
        // workspace view
        B("Antialiasing", true),
        B("FilledView", false),
        B("ReduceMotion", false),
        B("ShowFullSpanCursor", false),
        B("DarkBackground", false),
        B("ShowPaletteLabels", true),
        B("InvertMouseZoom", true),
        B("UseGestures", true),
        // camera
        B("UseDefaultCameraCapture", false),
        B("UseHighestCameraRes", true),
        B("ColorCameraView", true),
        B("CameraRotate90", false),
        F("CameraPreviewFps", 2.5),
        I("CameraPreviewQuality", 0),
        F("CameraModeFps", 20),
        I("CameraOverlayMaxMB", 200),
        // system and colours
        B("UseSystemClipboard", true),
        B("BypassSystemDialogs", false),
        B("UseExternalFileDialog", false),
        B("LooseColorMatch", true),
        B("MatchToolLayerColors", false),
        B("ShowRotaryOnMain", false),
        B("ShowCylinderCorrectionOnMain", false),
        B("DiscardOutOfBoundsShapes", true),
        // transform handles
        B("SaveDragHandleStates", false),
        B("ShowScaleHandles", true),
        B("ShowMoveHandles", true),
        B("ShowRotateHandles", true),
        B("ShowShearHandles", true),
        // editing, import and tolerances
        B("LoadDefaultCutLayers", true),
        B("RevertToSelectModeAfterShape", false),
        B("ShowPageTabs", true),
        I("DockTabPosition", 0),
        B("GroupImportedShapes", false),
        B("SelectImportedShapes", true),
        B("CenterImportedShapes", false),
        B("ImportHiddenAILayers", false),
        F("FitStockMargin", 5),
        F("DisplayTolerance", 1),
        F("DragSelThreshold", 2),
        F("ClickSelTolerance", 3),
        F("OutputTolerance", 0.05),
        F("PrintLineWidth", 0.2),
        // file formats
        I("DXFUnits", 0),
        B("DXFAutoDetectUnits", true),
        F("DXFAutoClose", 0.01),
        B("DXFExportArcs", true),
        B("DxfIgnoreText", false),
        B("Svg96dpi", true),
        B("SvgAutoDpi", true),
        B("Hpgl_1000", false),
        // job origin and text
        I("CutOrigin", 2),
        S("DefaultFontName", "Arial"),
        F("DefaultFontHeight", 25),
        // offset dialog
        I("OffsetDirection", 0),
        I("OffsetCorners", 0),
        F("OffsetDistance", 5),
        B("OffsetOuterOnly", false),
        B("OffsetSelectOutput", false),
        B("OffsetDeleteOriginals", false),
        B("OffsetOptimizeOutput", false),
        // docking, layers panel and nesting
        B("DockMoveAsGroup", true),
        B("LayersDockShowObjects", true),
        B("LayersDockRevealSelection", true),
        I("LayersDockWarnings", 9),
        B("DockLockInner", true),
        F("DockPadding", 0),
        F("DockEdgeBuffer", 0),
        B("DockQuickNestLockRotation", true),
        B("NestMultisheet", true),
        I("NestLastMode", 0),
        // lidar
        I("LidarIntervalX", 5),
        I("LidarIntervalY", 5),
        B("LidarSmooth", true),
        I("LidarOverlayOpacity", 50),
        // grid array
        F("GridArray_XSpace", 5),
        F("GridArray_YSpace", 5),
        B("GridArray_XReverse", false),
        B("GridArray_YReverse", false),
        B("GridArray_BetweenCentersX", false),
        B("GridArray_BetweenCentersY", false),
        B("GridArray_CreateVirtual", false),
        B("GridArray_XShiftByHalf", false),
        B("GridArray_YShiftByHalf", false),
        B("GridArray_RandomOrientation", false),
        I("GridArray_RandomSeed", 0),
        B("GridArray_SelectResults", true),
        B("GridArray_GroupResults", true),
        // radial array
        F("RadialArral_Start", 0),
        F("RadialArral_End", 360),
        I("RadialArray_NumCopies", 8),
        B("RadialArray_RotateCopies", true),
        B("RadialArray_UseLastAsCenter", true),
        B("RadialArray_SelectResults", true),
        B("RadialArray_GroupResults", false),
        // preview
        B("PreviewShowTraversals", true),
        B("PreviewShadeByPower", false),
        B("PreviewInverted", false),
        F("PreviewRapidRate", 200),
        I("PreviewPlaySpeed", 0),
        B("PreviewUseGpu3D", true),
        // framing
        I("Frame_Mode", 1),
        B("Frame_Individually", true),
        B("Frame_OutsideOnly", true),
        B("Frame_ImageBounds", false),
        B("Frame_ToolsOnly", false),
        // cut order
        I("Optimize_ByLayer", 0),
        I("Optimize_ByGroup", -1),
        I("Optimize_ByPriority", 1),
        I("Optimize_WhichDirection", 0),
        B("Optimize_OptimizeCuts", true),
        B("Optimize_InnerToOuter", true),
        B("Optimize_CutPriority", true),
        B("Optimize_ByDirection", false),
        B("Optimize_ReduceTravel", true),
        B("Optimize_HideBacklash", false),
        B("Optimize_ReduceDirChanges", false),
        B("Optimize_OptimalEntryPoint", false),
        B("Optimize_ChooseCorners", false),
        B("Optimize_AllowReverse", true),
        B("Optimize_RemoveOverlaps", false),
        F("Optimize_OverlapDist", 0.025),
        B("Optimize_CutSelected", false),
        B("Optimize_UseSelectedOrigin", false),
        B("SaveSelectionPrefsToProject", false),
        B("SaveJobOriginPrefsToProject", false),
        // machine and nudging
        B("ShowLaserPosition", false),
        F("ControlMoveIncrement", 1),
        F("NormalMoveIncrement", 5),
        F("ShiftMoveIncrement", 20),
        B("DeleteAfterTrace", false),
        B("PlayFailedTransferSound", true),
        F("SupportHeight", 10),
        // application behaviour
        I("LastUpdateCheck", 0),
        I("AutoSaveSeconds", 120),
        B("AutoCheckForUpdates", true),
        B("SaveJobLog", false),
        B("IgnoreStartIfMonitorOff", false),
        B("NoStartKeyboardFocus", true),
        B("EnableRTL", false),
        B("AlwaysTextDlg", false),
        B("ShowAlarm2Helper", true),
        B("ShowConnectionLostHelper", true),
        B("RestAllowNetwork", false),
        B("FirewallSetupDeclined", false),
        // last used paths
        S("LastProjectPath", ""),
        S("LastImportPath", ""),
        S("LastLibraryPath", ""),
        S("LastArtLibraryPath", ""),
        S("LastCSVPath", ""),
        S("LastExportPath", ""),
        S("LastExportType", ""),
        S("LastMachineSettingsPath", ""),
        // devices
        I("DefaultDevice", -1),
        // window geometry
        F("WindowPosX", -1),
        F("WindowPosY", -1),
        F("WindowSizeX", -1),
        F("WindowSizeY", -1),
        B("WindowIsMaximized", false),
        S("WindowScreenHash", ""),
        F("WindowScale", 0),
        B("WindowScaleIgnoreChecks", false),
        F("PreviewPosX", -1),
        F("PreviewPosY", -1),
        F("PreviewSizeX", -1),
        F("PreviewSizeY", -1),
        F("AdjustImgPosX", -1),
        F("AdjustImgPosY", -1),
        F("AdjustImgSizeX", -1),
        F("AdjustImgSizeY", -1),
        F("MachineSettingsPosX", -1),
        F("MachineSettingsPosY", -1),
        F("MachineSettingsSizeX", -1),
        F("MachineSettingsSizeY", -1),
        F("ToolLibSizeX", -1),
        F("ToolLibSizeY", -1),
        I("ToolLibListWidth", -1),
        I("ToolLibPropsWidth", -1),
        I("ToolLibRenderWidth", -1),
        F("BoolHelpPosX", -1),
        F("BoolHelpPosY", -1),
        F("MeasurePosX", -1),
        F("MeasurePosY", -1),
        // language and fonts
        S("Language", ""),
        S("SHXPath", ""),
        // usage data and problem reports
        B("TelemetryEnabled", false),
        S("TelemetryLastMsgVersion", ""),
        S("BugReportContactEmail", ""),
        B("AskToSendCrashReports", true),
        // notices
        B("ShowCenterCross", false),
        B("ShowWin32Warning", true),
        B("DesktopIntegrationOffered", false),
        B("ShowLockedShapesWarning", true),
        // theme and style
        I("AppThemeMode", 0),
        I("WorkspaceThemeMode", 0),
        S("StyleName", "Modern Style"),
        S("StylePath", ":/res/styles/Clean.vsstyle"),
        B("UseThemeLayerPalette", true),
        // bar-code memory
        I("LastBarCode_EvalType", 0),
        I("LastBarCode_VarOffset", 0),
        I("LastBarCode_CodeType", 58),
        B("LastBarCode_ShowText", true),
        I("LastBarCode_Opt1", -1),
        I("LastBarCode_Opt2", 0),
        I("LastBarCode_Opt3", 0),
        B("LastBarCode_ProcessControlChars", false),
        I("LastBarCode_InputMode", 0),
        // other
        I("ProjectSaveVersion", 1),
        S("LastAcceptedEULA", ""),
        B("SimpleProjectSetting", true),
        S("CompatWarningHash", ""),
        S("UpdateSkipVersion", ""),
        B("HelpCard3DImportShown", false),
    };
    return cases;
}

bool isHandleKey(const QString &key)
{
    return key == QLatin1String("ShowScaleHandles") || key == QLatin1String("ShowMoveHandles")
        || key == QLatin1String("ShowRotateHandles") || key == QLatin1String("ShowShearHandles");
}

// The value a default has in the written document.
QJsonValue documentValue(const KeyCase &c)
{
    switch (c.kind) {
    case KeyKind::Bool:
        return c.number != 0.0;
    case KeyKind::Int:
        return int(c.number);
    case KeyKind::Float:
        return double(float(c.number)); // held as a 32-bit float, written widened
    case KeyKind::String:
        return QString::fromUtf8(c.text);
    }
    return {};
}

// A value of the key's kind that differs from its default.
QJsonValue otherValue(const KeyCase &c)
{
    switch (c.kind) {
    case KeyKind::Bool:
        return c.number == 0.0;
    case KeyKind::Int:
        return int(c.number) + 3;
    case KeyKind::Float:
        return double(float(c.number + 1.5));
    case KeyKind::String:
        return QStringLiteral("other \u00e9");
    }
    return {};
}

// A value of some other JSON kind.
QJsonValue wrongKindValue(const KeyCase &c)
{
    switch (c.kind) {
    case KeyKind::Bool:
        return QStringLiteral("true");
    case KeyKind::Int:
    case KeyKind::Float:
        return QStringLiteral("7");
    case KeyKind::String:
        return 5;
    }
    return {};
}

// Members of the document that are not scalar keys.
const QSet<QString> &compoundKeys()
{
    static const QSet<QString> keys = {
        QStringLiteral("RestAppAuths"),    QStringLiteral("RecentFiles"),
        QStringLiteral("RecentTemplates"), QStringLiteral("ToolLibraries"),
        QStringLiteral("ArtLibraries"),    QStringLiteral("SerialPortExcludes"),
        QStringLiteral("DeviceList"),      QStringLiteral("WindowState"),
        QStringLiteral("FontFavorites"),   QStringLiteral("FontRecents"),
        QStringLiteral("FontsHidden"),     QStringLiteral("Misc"),
        QStringLiteral("UserWebTools"),    QStringLiteral("Version"),
    };
    return keys;
}

bool inputLocaleIsRightToLeft()
{
    return QGuiApplication::inputMethod()->locale().textDirection() == Qt::RightToLeft;
}

class PreferencesKeysTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_savedLive = ENG.prefs;
        ENG.prefs = nullptr; // scratch objects only
    }
    void TearDown() override
    {
        ENG.prefs = m_savedLive;
        TempFolderTest::TearDown();
    }

    static QJsonObject read(const QJsonObject &doc)
    {
        Preferences prefs;
        prefs.ReadFrom(doc);
        return prefs.GetJson();
    }

private:
    Preferences *m_savedLive = nullptr;
};

TEST_F(PreferencesKeysTest, NewObjectWritesEveryKeyWithItsDefault)
{
    Preferences prefs;
    const QJsonObject doc = prefs.GetJson();
    QSet<QString> scalarKeys;
    for (auto it = doc.constBegin(); it != doc.constEnd(); ++it) {
        if (!compoundKeys().contains(it.key()))
            scalarKeys.insert(it.key());
    }

    int checked = 0;
    for (const KeyCase &c : keyCases()) {
        const QString key = QString::fromLatin1(c.key);
        SCOPED_TRACE(c.key);
        if (isHandleKey(key)) {
            // Written only while their states are kept.
            EXPECT_FALSE(doc.contains(key));
            ++checked;
            continue;
        }
        ASSERT_TRUE(doc.contains(key));
        EXPECT_EQ(doc.value(key), documentValue(c));
        scalarKeys.remove(key);
        ++checked;
    }
    EXPECT_EQ(checked, int(keyCases().size()));
    EXPECT_EQ(keyCases().size(), 235u);
    EXPECT_TRUE(scalarKeys.isEmpty()) << "keys written but not expected: "
                                      << scalarKeys.values().join(QLatin1Char(' ')).toStdString();
}

TEST_F(PreferencesKeysTest, EveryKeyReadsBackAValueOfItsKind)
{
    QJsonObject in;
    for (const KeyCase &c : keyCases())
        in.insert(QString::fromLatin1(c.key), otherValue(c));
    // "SaveDragHandleStates" (false by default) is true here, so the handles are read.

    const QJsonObject out = read(in);
    for (const KeyCase &c : keyCases()) {
        const QString key = QString::fromLatin1(c.key);
        SCOPED_TRACE(c.key);
        if (key == QLatin1String("LastLibraryPath")) {
            // Repaired into a normalised path after reading.
            EXPECT_EQ(out.value(key),
                      QJsonValue(Preferences::LibraryPath(otherValue(c).toString())));
            continue;
        }
        EXPECT_EQ(out.value(key), otherValue(c));
    }
}

TEST_F(PreferencesKeysTest, WrongKindsReadAsDefaults)
{
    Preferences fresh;
    const QJsonObject defaults = fresh.GetJson();

    QJsonObject in;
    for (const KeyCase &c : keyCases())
        in.insert(QString::fromLatin1(c.key), wrongKindValue(c));
    in.insert(QStringLiteral("SaveDragHandleStates"), QStringLiteral("yes"));
    // Compound members of the wrong kind as well.
    in.insert(QStringLiteral("RestAppAuths"), 5);
    in.insert(QStringLiteral("RecentFiles"), QJsonObject());
    in.insert(QStringLiteral("RecentTemplates"), QStringLiteral("a"));
    in.insert(QStringLiteral("ToolLibraries"), true);
    in.insert(QStringLiteral("ArtLibraries"), 1.5);
    in.insert(QStringLiteral("SerialPortExcludes"), QJsonObject());
    in.insert(QStringLiteral("DeviceList"), QStringLiteral("devices"));
    in.insert(QStringLiteral("FontFavorites"), QJsonObject());
    in.insert(QStringLiteral("FontRecents"), 3);
    in.insert(QStringLiteral("FontsHidden"), QJsonArray { 1, QStringLiteral("x"), QJsonArray() });
    in.insert(QStringLiteral("Misc"), QJsonArray { 1 });
    in.insert(QStringLiteral("UserWebTools"), QStringLiteral("tools"));
    in.insert(QStringLiteral("Version"), 2);

    QJsonObject out = read(in);
    // "EnableRTL" follows the input method when it is no boolean.
    EXPECT_EQ(out.value(QLatin1String("EnableRTL")), QJsonValue(inputLocaleIsRightToLeft()));
    out.insert(QStringLiteral("EnableRTL"), defaults.value(QLatin1String("EnableRTL")));
    EXPECT_EQ(out, defaults);
}

TEST_F(PreferencesKeysTest, NumbersAreTruncatedNarrowedAndMustBeFinite)
{
    struct NumberCase {
        const char *name;
        const char *key;
        QJsonValue given;
        QJsonValue written;
    };
    const NumberCase cases[] = {
        { "int 2.9", "AutoSaveSeconds", 2.9, 2 },
        { "int -2.9", "AutoSaveSeconds", -2.9, -2 },
        { "int beyond 32 bits", "AutoSaveSeconds", 1e10, 120 },
        { "int NaN", "AutoSaveSeconds", std::numeric_limits<double>::quiet_NaN(), 120 },
        { "float 0.1", "GridSpacing", 0.1, 0.10000000149011612 },
        { "float beyond 32 bits", "GridSpacing", 1e39, 10.0 },
        { "float infinite", "OutputTolerance", std::numeric_limits<double>::infinity(),
          double(0.05f) },
        { "alignment given as a string", "AlignH", QStringLiteral("0"), 2 },
    };
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QString::fromLatin1(c.key);
        const QJsonObject out = read(QJsonObject { { key, c.given } });
        EXPECT_EQ(out.value(key), c.written);
    }
}

TEST_F(PreferencesKeysTest, FloatIsWrittenWidenedFromThirtyTwoBits)
{
    Preferences prefs;
    QByteArray text;
    prefs.WriteTo(text);
    EXPECT_TRUE(text.contains("\"OutputTolerance\": 0.05000000074505806")) << text.constData();
}

TEST_F(PreferencesKeysTest, UnitsAndBarCodeEvalTypeStartFromZeroOnEveryRead)
{
    Preferences prefs;
    prefs.ReadFrom(QJsonObject { { QStringLiteral("units"), 3 },
                                 { QStringLiteral("LastBarCode_EvalType"), 3 },
                                 { QStringLiteral("LastBarCode_VarOffset"), 4 } });
    ASSERT_EQ(prefs.design_units(), UNITS_IN_MIN);

    prefs.ReadFrom(QJsonObject());
    EXPECT_EQ(prefs.design_units(), UNITS_MM_SEC);
    EXPECT_EQ(prefs.LastBarCode_EvalType, 0);
    EXPECT_EQ(prefs.LastBarCode_VarOffset, 4); // an ordinary key keeps the held value

    prefs.design_units(UNITS_IN_SEC);
    prefs.ReadFrom(QJsonObject { { QStringLiteral("units"), QStringLiteral("3") } });
    EXPECT_EQ(prefs.design_units(), UNITS_MM_SEC);
}

TEST_F(PreferencesKeysTest, CameraOverlayBudgetIsClamped)
{
    const std::pair<int, int> cases[] = { { 5, 10 }, { 5000, 1000 }, { 200, 200 }, { 10, 10 } };
    for (const auto &[given, held] : cases) {
        SCOPED_TRACE(given);
        Preferences prefs;
        prefs.ReadFrom(QJsonObject { { QStringLiteral("CameraOverlayMaxMB"), given } });
        EXPECT_EQ(prefs.CameraOverlayMaxMB, held);
    }
}

TEST_F(PreferencesKeysTest, HandleStatesAreReadAndWrittenOnlyWhenKept)
{
    Preferences prefs;
    prefs.ReadFrom(QJsonObject { { QStringLiteral("SaveDragHandleStates"), false },
                                 { QStringLiteral("ShowScaleHandles"), false } });
    EXPECT_TRUE(prefs.ShowScaleHandles);
    EXPECT_FALSE(prefs.GetJson().contains(QLatin1String("ShowScaleHandles")));

    prefs.ReadFrom(QJsonObject { { QStringLiteral("SaveDragHandleStates"), true },
                                 { QStringLiteral("ShowScaleHandles"), false },
                                 { QStringLiteral("ShowShearHandles"), QStringLiteral("no") } });
    EXPECT_FALSE(prefs.ShowScaleHandles);
    EXPECT_TRUE(prefs.ShowShearHandles);
    const QJsonObject doc = prefs.GetJson();
    EXPECT_EQ(doc.value(QLatin1String("ShowScaleHandles")), QJsonValue(false));
    EXPECT_EQ(doc.value(QLatin1String("ShowMoveHandles")), QJsonValue(true));
}

TEST_F(PreferencesKeysTest, LegacyLoadDefaultLayersTurnsCutLayersOff)
{
    struct LegacyCase {
        const char *name;
        QJsonObject doc;
        bool expected;
    };
    const QString legacy = QStringLiteral("LoadDefaultLayers");
    const QString current = QStringLiteral("LoadDefaultCutLayers");
    const LegacyCase cases[] = {
        { "legacy true over true", { { legacy, true }, { current, true } }, false },
        { "legacy of another kind", { { legacy, 0 } }, false },
        { "legacy null, current false",
          { { legacy, QJsonValue::Null }, { current, false } },
          false },
        { "legacy null, current true", { { legacy, QJsonValue::Null }, { current, true } }, true },
        { "neither", {}, true },
    };
    for (const LegacyCase &c : cases) {
        SCOPED_TRACE(c.name);
        Preferences prefs;
        prefs.ReadFrom(c.doc);
        EXPECT_EQ(prefs.LoadDefaultCutLayers, c.expected);
        EXPECT_FALSE(prefs.GetJson().contains(legacy));
    }
}

TEST_F(PreferencesKeysTest, FallbackKeysAreSetOnEveryRead)
{
    Preferences prefs;
    prefs.SimpleProjectSetting = false;
    prefs.EnableRTL = !inputLocaleIsRightToLeft();
    prefs.ReadFrom(QJsonObject { { QStringLiteral("SimpleProjectSetting"), 1 } });
    EXPECT_TRUE(prefs.SimpleProjectSetting);
    EXPECT_EQ(prefs.EnableRTL, inputLocaleIsRightToLeft());

    prefs.ReadFrom(QJsonObject { { QStringLiteral("SimpleProjectSetting"), false },
                                 { QStringLiteral("EnableRTL"), true } });
    EXPECT_FALSE(prefs.SimpleProjectSetting);
    EXPECT_TRUE(prefs.EnableRTL);
}

TEST_F(PreferencesKeysTest, ReduceMotionSurvivesAWriteAndARead)
{
    Preferences written;
    written.ReduceMotion = true;
    QByteArray text;
    written.WriteTo(text);
    Preferences read;
    ASSERT_TRUE(read.ReadFrom(text));
    EXPECT_TRUE(read.ReduceMotion);
}

} // namespace
