#pragma once

#include "core/Rect2.h"
#include "core/SettingsObject.h"
#include "core/UnitConv.h"
#include "core/CutOrigin.h"
#include "rest/RestServer.h"
#include "core/CZFont.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class Point2;
class UserDeviceDef;
struct PreferencesKey;

// The application's settings outside a project: display, grid and snapping,
// import options, last choices of the tool dialogs, window geometry, themes,
// recent files, fonts, libraries, and the list of machine definitions. One
// live instance (Globs::Prefs()); scratch instances are read from files and
// assigned over it. GUI thread only.
//
// The persisted scalar settings are public members named after their key in
// "prefs.ini" and hold their default after construction; the eleven that the
// current machine definition can override are private behind accessors.
class Preferences {
public:
    enum ThemeMode : int32_t {
        ThemeMode_Auto = 0,
        ThemeMode_Light = 1,
        ThemeMode_Dark = 2,
    };

    // Result of reading a preferences file.
    enum ReadStatus : int {
        ReadOk = 0,
        ReadNoFile = 1,
        ReadFailed = 2, // not opened, or not valid JSON
    };

    // The member of "UserWebTools" listing the official web tools the user hid.
    static constexpr QLatin1StringView HiddenWebToolsKey = QLatin1StringView("HiddenOfficialTools");
    static constexpr int MaxRecentFiles = 24;

    Preferences();
    ~Preferences();
    Preferences(const Preferences &) = delete;
    // Deep copy of the device list; run-only members stay. When this is the
    // live object, the design units and palette priorities follow at once.
    Preferences &operator=(const Preferences &other);

    // Free-form settings of the current device ---------------------------------
    bool DevGet(QLatin1StringView key, bool &value) const;
    bool DevGet(QLatin1StringView key, float &value) const;
    bool DevGet(QLatin1StringView key, int &value) const;
    bool DevGet(QLatin1StringView key, QString &value) const;
    bool DevGet(QLatin1StringView key, QList<double> &value) const;
    void DevSet(QLatin1StringView key, bool value);
    void DevSet(QLatin1StringView key, float value);
    void DevSet(QLatin1StringView key, int value);
    void DevSet(QLatin1StringView key, const QString &value);
    void DevSet(QLatin1StringView key, const QList<double> &value);
    void DevClear(QLatin1StringView key);

    // Settings the current device may override. Reading copies the device's
    // value into the preferences; writing stores into both.
    int GridShade();
    void GridShade(int value);
    float GridSpacing();
    void GridSpacing(float value);
    float GridSnap();
    void GridSnap(float value);
    float ObjSnap();
    void ObjSnap(float value);
    bool GridSnapEnabled();
    void GridSnapEnabled(bool value);
    bool ObjSnapEnabled();
    void ObjSnapEnabled(bool value);
    float ClickSelTolerance();
    void ClickSelTolerance(float value);
    CUT_ORIGIN CutOrigin();
    void CutOrigin(CUT_ORIGIN value);
    ALIGN_H AlignH();
    void AlignH(ALIGN_H value);
    ALIGN_V AlignV();
    void AlignV(ALIGN_V value);
    float SupportHeight();
    void SupportHeight(float value);

    // Unit systems -------------------------------------------------------------
    UNITS dev_units(); // never millimetres per second
    void dev_units(UNITS value);
    UNITS cont_units();
    void cont_units(UNITS value);
    UNITS design_units() const { return UNITS(units); }
    // Stores the setting only; the application's design unit system is not touched.
    void design_units(UNITS value) { units = value; }

    // Themes and styles. The theme files come from the current style: its dark
    // or light file, or the classic ones.
    // Stores the mode, then applies the application and workspace themes.
    void SetTheme(ThemeMode mode);
    // These two store, then apply the workspace theme.
    void SetWorkspaceTheme(ThemeMode mode);
    void SetUseThemeLayerPalette(bool use);
    // Loads the application theme of "AppThemeMode" when it is not the one
    // in use, applies it and remembers its file for the next start; a file
    // that does not load keeps the theme in use.
    void ApplyAppTheme();
    // Loads the workspace theme of "WorkspaceThemeMode" (the classic one when
    // the layer palette is not the theme's); a file that does not load gives
    // the built-in theme of the application theme's scheme. Not applied to
    // widgets.
    void ApplyWorkspaceTheme();
    // The style's theme file for the mode; automatic follows the platform.
    QString ThemePathForMode(ThemeMode mode) const;
    QString CurrentStyleName() const { return StyleName; }
    QString ClassicStyleName() const { return m_classicStyleName; }

    // Geometry -----------------------------------------------------------------
    // Rounds each coordinate to the snap grid, halves away from zero.
    void ApplySnapping(Point2 &p);
    // The point of r that the job alignment refers to.
    Point2 AlignedPointFromBounds(const Rect2 &r);
    Point2 ApplyMirroring(const Point2 &p) const;
    void ApplyMirroring(ALIGN_H &h, ALIGN_V &v) const;

    // Recent files: newest first, at most MaxRecentFiles, case-sensitive.
    void AddRecentProjectFile(const QString &path);
    void AddRecentTemplateFile(const QString &path);
    bool GetRecentFileName(int index, QString &name) const;
    bool GetRecentTemplateName(int index, QString &name) const;
    bool GetRecentFilePath(int index, QString &path) const;
    bool GetRecentTemplatePath(int index, QString &path) const;
    bool RemoveRecentFile(int index);
    bool RemoveRecentTemplate(int index);

    // Font lists, kept sorted by name ignoring case, then by kind.
    void SaveFontsFavorite(const QList<CZFont> &fonts);
    void SaveFontsRecent(const QList<CZFont> &fonts);
    void SaveHiddenFonts(const QList<CZFont> &fonts);
    bool IsFontHidden(const CZFont &font) const;

    // Library lists.
    static QString LibraryPath(const QString &path);
    static bool AddLibrary(QStringList &list, const QString &path);
    // The path, or empty (with a warning naming key) when it holds a control
    // character: no file a user chose has one.
    static QString CleanLibraryPath(const QString &path, const char *key);

    // The "prefs.ini" document (PreferencesFile.cpp) ----------------------------
    // Builds the document; stamps "Version" into the live preferences after.
    QJsonObject GetJson();
    void WriteTo(QByteArray &out);
    // Writes "telemetry.json" beside path, then path itself, crash-safe. False
    // when the file could not be written (the previous file stays in place).
    bool WriteTo(const QString &path);
    // Always true. Effects on the application (design units, palette
    // priorities) happen only when this is the live object.
    bool ReadFrom(const QJsonObject &doc);
    // False, the object unchanged, when text is not valid JSON or not a
    // preferences document (a top level other than an object, a "DeviceList"
    // other than an array): such a file counts as damaged.
    bool ReadFrom(const QByteArray &text);
    // Larger "prefs.ini" files are damaged, not read.
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;
    ReadStatus ReadFrom(const QString &path);
    bool WriteTelemetrySetup(const QString &folder);
    void ReadTelemetrySetup(const QString &folder);

    // How often and how far apart opening a settings file for reading is tried.
    struct OpenRetryPolicy {
        int attempts = 10;
        int delayMs = 500;
    };
    static OpenRetryPolicy OpenRetries();
    static void SetOpenRetries(const OpenRetryPolicy &policy); // for tests

    // The keyring item that holds the secret of one REST record.
    static QString RestSecretKey(const RestServer::AuthRecord &record);
    // Removes from a preferences document every secret that older versions
    // kept in clear: those of the authorised REST apps and, per device, of the
    // pendant and the device's app API. True when one was there.
    static bool StripClearSecrets(QJsonObject &root);

    // Persisted compound members ---------------------------------------------------
    QList<RestServer::AuthRecord> RestAppAuths;
    QStringList RecentFiles;
    QStringList RecentTemplates;
    QStringList ToolLibraries;
    QStringList ArtLibraries;
    QStringList SerialPortExcludes;
    // Owned. The definitions are copied and deleted through PreferencesHooks,
    // as only the folders above settings/ see their type.
    QList<UserDeviceDef *> DeviceList;
    QByteArray WindowState;
    QList<CZFont> FontFavorites;
    QList<CZFont> FontRecents;
    QList<CZFont> FontsHidden;
    SettingsObject Misc;
    SettingsObject UserWebTools;
    SettingsObject Version;

    // Kept in "telemetry.json".
    QString TelemetryInstallId;

    // Kept only for the run ------------------------------------------------------
    bool MirrorX = false; // the current device's mirror flags
    bool MirrorY = false;
    // 0 standard, 1 high-DPI: which entry of each two-entry size setting
    // (such as "ToolButtonSize" and "ToolButtonSizeHDPI") applies.
    int32_t DisplayDensityIndex = 0;
    // Limits of a font offset in pixels (the high-DPI font entry).
    int32_t DisplayFontOffsetMin = -4;
    int32_t DisplayFontOffsetMax = 4;
    QStringList StyleNames;
    QMap<QString, QString> StylePaths;
    QString CalibrationAxis = QStringLiteral("X");
    QMap<QString, double> CalibrationValues;
    bool CacheBitmaps = true;

    // Persisted scalar settings, by key ---------------------------------------------
    // Interface and display
    bool SimpleMode = false;
    bool ShowDockWindowHelp = true;
    int32_t units = UNITS_MM_SEC; // design units, a UNITS code
    int32_t AnchorH = ALIGN_HCENTER;
    int32_t AnchorV = ALIGN_VCENTER;
    bool LockAspect = true;
    int32_t NodeCursorSize = 0;
    int32_t ToolButtonSize = 2;
    int32_t ToolButtonSizeHDPI = 0;
    float DisplayFontHeight = 7.0f;
    float DisplayFontOffsetHDPI = 0.0f;
    bool DPIDrawScaleEnabled = false;
    int32_t PaintDPIMode = 0;
    bool UseSystemUIFont = false;
    // Workspace view
    bool Antialiasing = true;
    bool FilledView = false;
    bool ReduceMotion = false;
    bool ShowFullSpanCursor = false;
    bool DarkBackground = false;
    bool ShowPaletteLabels = true;
    bool InvertMouseZoom = true;
    bool UseGestures = true;
    // Camera
    bool UseDefaultCameraCapture = false;
    bool UseHighestCameraRes = true;
    bool ColorCameraView = true;
    bool CameraRotate90 = false;
    float CameraPreviewFps = 2.5f;
    int32_t CameraPreviewQuality = 0;
    float CameraModeFps = 20.0f;
    int32_t CameraOverlayMaxMB = 200;
    // System and colours
    bool UseSystemClipboard = true;
    bool BypassSystemDialogs = false;
    bool UseExternalFileDialog = false;
    bool LooseColorMatch = true;
    bool MatchToolLayerColors = false;
    bool ShowRotaryOnMain = false;
    bool ShowCylinderCorrectionOnMain = false;
    bool DiscardOutOfBoundsShapes = true;
    // Transform handles
    bool SaveDragHandleStates = false;
    bool ShowScaleHandles = true;
    bool ShowMoveHandles = true;
    bool ShowRotateHandles = true;
    bool ShowShearHandles = true;
    // Editing, import and tolerances
    bool LoadDefaultCutLayers = true;
    bool RevertToSelectModeAfterShape = false;
    bool ShowPageTabs = true;
    int32_t DockTabPosition = 0;
    bool GroupImportedShapes = false;
    bool SelectImportedShapes = true;
    bool CenterImportedShapes = false;
    bool ImportHiddenAILayers = false;
    float FitStockMargin = 5.0f;
    float DisplayTolerance = 1.0f;
    float DragSelThreshold = 2.0f;
    float OutputTolerance = 0.05f;
    float PrintLineWidth = 0.2f;
    // File formats
    int32_t DXFUnits = 0;
    bool DXFAutoDetectUnits = true;
    float DXFAutoClose = 0.01f;
    bool DXFExportArcs = true;
    bool DxfIgnoreText = false;
    bool Svg96dpi = true;
    bool SvgAutoDpi = true;
    bool Hpgl_1000 = false;
    // Text
    QString DefaultFontName = QStringLiteral("Arial");
    float DefaultFontHeight = 25.0f;
    // Offset dialog
    int32_t OffsetDirection = 0;
    int32_t OffsetCorners = 0;
    float OffsetDistance = 5.0f;
    bool OffsetOuterOnly = false;
    bool OffsetSelectOutput = false;
    bool OffsetDeleteOriginals = false;
    bool OffsetOptimizeOutput = false;
    // Docking, layers panel and nesting
    bool DockMoveAsGroup = true;
    bool LayersDockShowObjects = true;
    bool LayersDockRevealSelection = true;
    int32_t LayersDockWarnings = 9;
    bool DockLockInner = true;
    float DockPadding = 0.0f;
    float DockEdgeBuffer = 0.0f;
    bool DockQuickNestLockRotation = true;
    bool NestMultisheet = true;
    int32_t NestLastMode = 0;
    // Lidar
    int32_t LidarIntervalX = 5;
    int32_t LidarIntervalY = 5;
    bool LidarSmooth = true;
    int32_t LidarOverlayOpacity = 50;
    // Grid array
    float GridArray_XSpace = 5.0f;
    float GridArray_YSpace = 5.0f;
    bool GridArray_XReverse = false;
    bool GridArray_YReverse = false;
    bool GridArray_BetweenCentersX = false;
    bool GridArray_BetweenCentersY = false;
    bool GridArray_CreateVirtual = false;
    bool GridArray_XShiftByHalf = false;
    bool GridArray_YShiftByHalf = false;
    bool GridArray_RandomOrientation = false;
    int32_t GridArray_RandomSeed = 0;
    bool GridArray_SelectResults = true;
    bool GridArray_GroupResults = true;
    // Radial array (the key spelling "Arral" is the file's)
    float RadialArral_Start = 0.0f;
    float RadialArral_End = 360.0f;
    int32_t RadialArray_NumCopies = 8;
    bool RadialArray_RotateCopies = true;
    bool RadialArray_UseLastAsCenter = true;
    bool RadialArray_SelectResults = true;
    bool RadialArray_GroupResults = false;
    // Preview
    bool PreviewShowTraversals = true;
    bool PreviewShadeByPower = false;
    bool PreviewInverted = false;
    float PreviewRapidRate = 200.0f;
    int32_t PreviewPlaySpeed = 0;
    bool PreviewUseGpu3D = true;
    // Framing
    int32_t Frame_Mode = 1;
    bool Frame_Individually = true;
    bool Frame_OutsideOnly = true;
    bool Frame_ImageBounds = false;
    bool Frame_ToolsOnly = false;
    // Cut order
    int32_t Optimize_ByLayer = 0;
    int32_t Optimize_ByGroup = -1;
    int32_t Optimize_ByPriority = 1;
    int32_t Optimize_WhichDirection = 0;
    bool Optimize_OptimizeCuts = true;
    bool Optimize_InnerToOuter = true;
    bool Optimize_CutPriority = true;
    bool Optimize_ByDirection = false;
    bool Optimize_ReduceTravel = true;
    bool Optimize_HideBacklash = false;
    bool Optimize_ReduceDirChanges = false;
    bool Optimize_OptimalEntryPoint = false;
    bool Optimize_ChooseCorners = false;
    bool Optimize_AllowReverse = true;
    bool Optimize_RemoveOverlaps = false;
    float Optimize_OverlapDist = 0.025f;
    bool Optimize_CutSelected = false;
    bool Optimize_UseSelectedOrigin = false;
    bool SaveSelectionPrefsToProject = false;
    bool SaveJobOriginPrefsToProject = false;
    // Machine and nudging
    bool ShowLaserPosition = false;
    float ControlMoveIncrement = 1.0f;
    float NormalMoveIncrement = 5.0f;
    float ShiftMoveIncrement = 20.0f;
    bool DeleteAfterTrace = false;
    bool PlayFailedTransferSound = true;
    // Application behaviour
    int32_t LastUpdateCheck = 0;
    int32_t AutoSaveSeconds = 120;
    bool AutoCheckForUpdates = true;
    bool SaveJobLog = false;
    bool IgnoreStartIfMonitorOff = false;
    bool NoStartKeyboardFocus = true;
    bool EnableRTL = false;
    bool AlwaysTextDlg = false;
    bool ShowAlarm2Helper = true;
    bool ShowConnectionLostHelper = true;
    bool RestAllowNetwork = false;
    bool FirewallSetupDeclined = false;
    // Last used paths
    QString LastProjectPath;
    QString LastImportPath;
    QString LastLibraryPath;
    QString LastArtLibraryPath;
    QString LastCSVPath;
    QString LastExportPath;
    QString LastExportType;
    QString LastMachineSettingsPath;
    // Devices
    int32_t DefaultDevice = -1; // index into DeviceList, -1 for none
    // Window geometry
    float WindowPosX = -1.0f;
    float WindowPosY = -1.0f;
    float WindowSizeX = -1.0f;
    float WindowSizeY = -1.0f;
    bool WindowIsMaximized = false;
    QString WindowScreenHash;
    float WindowScale = 0.0f;
    bool WindowScaleIgnoreChecks = false;
    float PreviewPosX = -1.0f;
    float PreviewPosY = -1.0f;
    float PreviewSizeX = -1.0f;
    float PreviewSizeY = -1.0f;
    float AdjustImgPosX = -1.0f;
    float AdjustImgPosY = -1.0f;
    float AdjustImgSizeX = -1.0f;
    float AdjustImgSizeY = -1.0f;
    float MachineSettingsPosX = -1.0f;
    float MachineSettingsPosY = -1.0f;
    float MachineSettingsSizeX = -1.0f;
    float MachineSettingsSizeY = -1.0f;
    float ToolLibSizeX = -1.0f;
    float ToolLibSizeY = -1.0f;
    int32_t ToolLibListWidth = -1;
    int32_t ToolLibPropsWidth = -1;
    int32_t ToolLibRenderWidth = -1;
    float BoolHelpPosX = -1.0f;
    float BoolHelpPosY = -1.0f;
    float MeasurePosX = -1.0f;
    float MeasurePosY = -1.0f;
    // Language and fonts
    QString Language;
    QString SHXPath;
    // Usage data and problem reports
    bool TelemetryEnabled = false;
    QString TelemetryLastMsgVersion;
    QString BugReportContactEmail;
    bool AskToSendCrashReports = true;
    // Notices
    bool ShowCenterCross = false;
    bool ShowWin32Warning = true;
    bool DesktopIntegrationOffered = false;
    bool ShowLockedShapesWarning = true;
    // Theme and style
    int32_t AppThemeMode = ThemeMode_Auto;
    int32_t WorkspaceThemeMode = ThemeMode_Auto;
    QString StyleName = QStringLiteral("Modern Style");
    QString StylePath = QStringLiteral(":/res/styles/Clean.vsstyle");
    bool UseThemeLayerPalette = true;
    // Bar-code memory
    int32_t LastBarCode_EvalType = 0;
    int32_t LastBarCode_VarOffset = 0;
    int32_t LastBarCode_CodeType = 58; // QR Code
    bool LastBarCode_ShowText = true;
    int32_t LastBarCode_Opt1 = -1;
    int32_t LastBarCode_Opt2 = 0;
    int32_t LastBarCode_Opt3 = 0;
    bool LastBarCode_ProcessControlChars = false;
    int32_t LastBarCode_InputMode = 0;
    // Other
    int32_t ProjectSaveVersion = 1;
    QString LastAcceptedEULA;
    bool SimpleProjectSetting = true;
    QString CompatWarningHash;
    QString UpdateSkipVersion;
    bool HelpCard3DImportShown = false;

private:
    // Every persisted scalar setting with its key, type and read rule, in
    // reading order (PreferencesKeys.cpp).
    static const std::vector<PreferencesKey> &Keys();

    void readScalars(const QJsonObject &doc, int section);
    void writeScalars(QJsonObject &doc) const;
    void readRestAppAuths(const QJsonObject &doc);
    QJsonArray writeRestAppAuths() const;
    void storeRestSecrets() const;
    void releaseDevices();
    void repairLibraryPaths();
    void applyToApplication() const;
    bool isLive() const;

    // The settings the device may override, by key.
    int32_t m_GridShade = 224;
    float m_GridSpacing = 10.0f;
    float m_GridSnap = 1.0f;
    float m_ObjSnap = 10.0f;
    bool m_GridSnapEnabled = true;
    bool m_ObjSnapEnabled = true;
    float m_ClickSelTolerance = 3.0f;
    int32_t m_CutOrigin = CUT_ORIGIN_ABSOLUTE;
    int32_t m_AlignH = ALIGN_RIGHT;
    int32_t m_AlignV = ALIGN_TOP;
    float m_SupportHeight = 10.0f;

    UNITS m_devUnits = UNITS_MM_SEC; // last result of dev_units()
    UNITS m_contUnits = UNITS_MM_SEC; // last result of cont_units()
    QString m_classicStyleName;
    // Set when a document still carried clear REST secrets: the next write
    // also scrubs them from the files that copied the old document.
    bool m_clearSecretsRead = false;
};
