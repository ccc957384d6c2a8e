#include "PreferencesKeys.h"

#include "Preferences.h"

// Keys are spelt from the member names, so a key and its member cannot drift
// apart; the eleven device-overridable members carry an "m_" prefix.
#define PREFKEY_B(name, section)                                                                   \
    PreferencesKey                                                                                 \
    {                                                                                              \
#name, T::Bool, section, R::Typed, &Preferences::name, nullptr, nullptr, nullptr           \
    }
#define PREFKEY_BR(name, section, rule)                                                            \
    PreferencesKey { #name, T::Bool, section, rule, &Preferences::name, nullptr, nullptr, nullptr }
#define PREFKEY_I(name, section)                                                                   \
    PreferencesKey                                                                                 \
    {                                                                                              \
#name, T::Int, section, R::Typed, nullptr, &Preferences::name, nullptr, nullptr            \
    }
#define PREFKEY_IR(name, section, rule)                                                            \
    PreferencesKey { #name, T::Int, section, rule, nullptr, &Preferences::name, nullptr, nullptr }
#define PREFKEY_F(name, section)                                                                   \
    PreferencesKey                                                                                 \
    {                                                                                              \
#name, T::Float, section, R::Typed, nullptr, nullptr, &Preferences::name, nullptr          \
    }
#define PREFKEY_S(name, section)                                                                   \
    PreferencesKey                                                                                 \
    {                                                                                              \
#name, T::String, section, R::Typed, nullptr, nullptr, nullptr, &Preferences::name         \
    }
#define PREFKEY_DEV_B(name)                                                                        \
    PreferencesKey                                                                                 \
    {                                                                                              \
#name, T::Bool, S0, R::Typed, &Preferences::m_##name, nullptr, nullptr, nullptr            \
    }
#define PREFKEY_DEV_I(name)                                                                        \
    PreferencesKey                                                                                 \
    {                                                                                              \
#name, T::Int, S0, R::Typed, nullptr, &Preferences::m_##name, nullptr, nullptr             \
    }
#define PREFKEY_DEV_F(name)                                                                        \
    PreferencesKey                                                                                 \
    {                                                                                              \
#name, T::Float, S0, R::Typed, nullptr, nullptr, &Preferences::m_##name, nullptr           \
    }

const std::vector<PreferencesKey> &Preferences::Keys()
{
    using T = PreferencesKey::Type;
    using R = PreferencesKey::Rule;
    constexpr PreferencesKey::Section S0 = PreferencesKey::Section_Settings;
    constexpr PreferencesKey::Section S1 = PreferencesKey::Section_Paths;
    constexpr PreferencesKey::Section S2 = PreferencesKey::Section_DefaultDevice;
    constexpr PreferencesKey::Section S3 = PreferencesKey::Section_Window;
    constexpr PreferencesKey::Section S4 = PreferencesKey::Section_Formats;
    constexpr PreferencesKey::Section S5 = PreferencesKey::Section_Last;

    static const std::vector<PreferencesKey> keys = {
        // Interface and display
        PREFKEY_B(SimpleMode, S0),
        PREFKEY_B(ShowDockWindowHelp, S0),
        PREFKEY_IR(units, S0, R::ZeroUnlessNumber),
        PREFKEY_DEV_I(AlignH),
        PREFKEY_DEV_I(AlignV),
        PREFKEY_I(AnchorH, S0),
        PREFKEY_I(AnchorV, S0),
        PREFKEY_B(LockAspect, S0),
        PREFKEY_I(NodeCursorSize, S0),
        PREFKEY_I(ToolButtonSize, S0),
        PREFKEY_I(ToolButtonSizeHDPI, S0),
        PREFKEY_F(DisplayFontHeight, S0),
        PREFKEY_F(DisplayFontOffsetHDPI, S0),
        PREFKEY_B(DPIDrawScaleEnabled, S0),
        PREFKEY_I(PaintDPIMode, S0),
        PREFKEY_B(UseSystemUIFont, S0),
        // Grid and snapping
        PREFKEY_DEV_I(GridShade),
        PREFKEY_DEV_F(GridSpacing),
        PREFKEY_DEV_F(GridSnap),
        PREFKEY_DEV_F(ObjSnap),
        PREFKEY_DEV_B(GridSnapEnabled),
        PREFKEY_DEV_B(ObjSnapEnabled),
        // Workspace view
        PREFKEY_B(Antialiasing, S0),
        PREFKEY_B(FilledView, S0),
        PREFKEY_B(ReduceMotion, S0),
        PREFKEY_B(ShowFullSpanCursor, S0),
        PREFKEY_B(DarkBackground, S0),
        PREFKEY_B(ShowPaletteLabels, S0),
        PREFKEY_B(InvertMouseZoom, S0),
        PREFKEY_B(UseGestures, S0),
        // Camera
        PREFKEY_B(UseDefaultCameraCapture, S0),
        PREFKEY_B(UseHighestCameraRes, S0),
        PREFKEY_B(ColorCameraView, S0),
        PREFKEY_B(CameraRotate90, S0),
        PREFKEY_F(CameraPreviewFps, S0),
        PREFKEY_I(CameraPreviewQuality, S0),
        PREFKEY_F(CameraModeFps, S0),
        PREFKEY_IR(CameraOverlayMaxMB, S0, R::ClampOverlayBudget),
        // System and colours
        PREFKEY_B(UseSystemClipboard, S0),
        PREFKEY_B(BypassSystemDialogs, S0),
        PREFKEY_B(UseExternalFileDialog, S0),
        PREFKEY_B(LooseColorMatch, S0),
        PREFKEY_B(MatchToolLayerColors, S0),
        PREFKEY_B(ShowRotaryOnMain, S0),
        PREFKEY_B(ShowCylinderCorrectionOnMain, S0),
        PREFKEY_B(DiscardOutOfBoundsShapes, S0),
        // Transform handles: the switch must come before the four handles
        PREFKEY_B(SaveDragHandleStates, S0),
        PREFKEY_BR(ShowScaleHandles, S0, R::HandleVisibility),
        PREFKEY_BR(ShowMoveHandles, S0, R::HandleVisibility),
        PREFKEY_BR(ShowRotateHandles, S0, R::HandleVisibility),
        PREFKEY_BR(ShowShearHandles, S0, R::HandleVisibility),
        // Editing, import and tolerances
        PREFKEY_BR(LoadDefaultCutLayers, S0, R::LegacyCutLayers),
        PREFKEY_B(RevertToSelectModeAfterShape, S0),
        PREFKEY_B(ShowPageTabs, S0),
        PREFKEY_I(DockTabPosition, S0),
        PREFKEY_B(GroupImportedShapes, S0),
        PREFKEY_B(SelectImportedShapes, S0),
        PREFKEY_B(CenterImportedShapes, S0),
        PREFKEY_B(ImportHiddenAILayers, S0),
        PREFKEY_F(FitStockMargin, S0),
        PREFKEY_F(DisplayTolerance, S0),
        PREFKEY_F(DragSelThreshold, S0),
        PREFKEY_DEV_F(ClickSelTolerance),
        PREFKEY_F(OutputTolerance, S0),
        PREFKEY_F(PrintLineWidth, S0),
        // File formats
        PREFKEY_I(DXFUnits, S0),
        PREFKEY_B(DXFAutoDetectUnits, S0),
        PREFKEY_F(DXFAutoClose, S0),
        PREFKEY_B(DXFExportArcs, S0),
        PREFKEY_B(DxfIgnoreText, S0),
        PREFKEY_B(Svg96dpi, S0),
        PREFKEY_B(SvgAutoDpi, S0),
        PREFKEY_B(Hpgl_1000, S0),
        // Job origin and text
        PREFKEY_DEV_I(CutOrigin),
        PREFKEY_S(DefaultFontName, S0),
        PREFKEY_F(DefaultFontHeight, S0),
        // Offset dialog
        PREFKEY_I(OffsetDirection, S0),
        PREFKEY_I(OffsetCorners, S0),
        PREFKEY_F(OffsetDistance, S0),
        PREFKEY_B(OffsetOuterOnly, S0),
        PREFKEY_B(OffsetSelectOutput, S0),
        PREFKEY_B(OffsetDeleteOriginals, S0),
        PREFKEY_B(OffsetOptimizeOutput, S0),
        // Docking, layers panel and nesting
        PREFKEY_B(DockMoveAsGroup, S0),
        PREFKEY_B(LayersDockShowObjects, S0),
        PREFKEY_B(LayersDockRevealSelection, S0),
        PREFKEY_I(LayersDockWarnings, S0),
        PREFKEY_B(DockLockInner, S0),
        PREFKEY_F(DockPadding, S0),
        PREFKEY_F(DockEdgeBuffer, S0),
        PREFKEY_B(DockQuickNestLockRotation, S0),
        PREFKEY_B(NestMultisheet, S0),
        PREFKEY_I(NestLastMode, S0),
        // Lidar
        PREFKEY_I(LidarIntervalX, S0),
        PREFKEY_I(LidarIntervalY, S0),
        PREFKEY_B(LidarSmooth, S0),
        PREFKEY_I(LidarOverlayOpacity, S0),
        // Grid array
        PREFKEY_F(GridArray_XSpace, S0),
        PREFKEY_F(GridArray_YSpace, S0),
        PREFKEY_B(GridArray_XReverse, S0),
        PREFKEY_B(GridArray_YReverse, S0),
        PREFKEY_B(GridArray_BetweenCentersX, S0),
        PREFKEY_B(GridArray_BetweenCentersY, S0),
        PREFKEY_B(GridArray_CreateVirtual, S0),
        PREFKEY_B(GridArray_XShiftByHalf, S0),
        PREFKEY_B(GridArray_YShiftByHalf, S0),
        PREFKEY_B(GridArray_RandomOrientation, S0),
        PREFKEY_I(GridArray_RandomSeed, S0),
        PREFKEY_B(GridArray_SelectResults, S0),
        PREFKEY_B(GridArray_GroupResults, S0),
        // Radial array
        PREFKEY_F(RadialArral_Start, S0),
        PREFKEY_F(RadialArral_End, S0),
        PREFKEY_I(RadialArray_NumCopies, S0),
        PREFKEY_B(RadialArray_RotateCopies, S0),
        PREFKEY_B(RadialArray_UseLastAsCenter, S0),
        PREFKEY_B(RadialArray_SelectResults, S0),
        PREFKEY_B(RadialArray_GroupResults, S0),
        // Preview
        PREFKEY_B(PreviewShowTraversals, S0),
        PREFKEY_B(PreviewShadeByPower, S0),
        PREFKEY_B(PreviewInverted, S0),
        PREFKEY_F(PreviewRapidRate, S0),
        PREFKEY_I(PreviewPlaySpeed, S0),
        PREFKEY_B(PreviewUseGpu3D, S0),
        // Framing
        PREFKEY_I(Frame_Mode, S0),
        PREFKEY_B(Frame_Individually, S0),
        PREFKEY_B(Frame_OutsideOnly, S0),
        PREFKEY_B(Frame_ImageBounds, S0),
        PREFKEY_B(Frame_ToolsOnly, S0),
        // Cut order
        PREFKEY_I(Optimize_ByLayer, S0),
        PREFKEY_I(Optimize_ByGroup, S0),
        PREFKEY_I(Optimize_ByPriority, S0),
        PREFKEY_I(Optimize_WhichDirection, S0),
        PREFKEY_B(Optimize_OptimizeCuts, S0),
        PREFKEY_B(Optimize_InnerToOuter, S0),
        PREFKEY_B(Optimize_CutPriority, S0),
        PREFKEY_B(Optimize_ByDirection, S0),
        PREFKEY_B(Optimize_ReduceTravel, S0),
        PREFKEY_B(Optimize_HideBacklash, S0),
        PREFKEY_B(Optimize_ReduceDirChanges, S0),
        PREFKEY_B(Optimize_OptimalEntryPoint, S0),
        PREFKEY_B(Optimize_ChooseCorners, S0),
        PREFKEY_B(Optimize_AllowReverse, S0),
        PREFKEY_B(Optimize_RemoveOverlaps, S0),
        PREFKEY_F(Optimize_OverlapDist, S0),
        PREFKEY_B(Optimize_CutSelected, S0),
        PREFKEY_B(Optimize_UseSelectedOrigin, S0),
        PREFKEY_B(SaveSelectionPrefsToProject, S0),
        PREFKEY_B(SaveJobOriginPrefsToProject, S0),
        // Machine and nudging
        PREFKEY_B(ShowLaserPosition, S0),
        PREFKEY_F(ControlMoveIncrement, S0),
        PREFKEY_F(NormalMoveIncrement, S0),
        PREFKEY_F(ShiftMoveIncrement, S0),
        PREFKEY_B(DeleteAfterTrace, S0),
        PREFKEY_B(PlayFailedTransferSound, S0),
        PREFKEY_DEV_F(SupportHeight),
        // Application behaviour
        PREFKEY_I(LastUpdateCheck, S0),
        PREFKEY_I(AutoSaveSeconds, S0),
        PREFKEY_B(AutoCheckForUpdates, S0),
        PREFKEY_B(SaveJobLog, S0),
        PREFKEY_B(IgnoreStartIfMonitorOff, S0),
        PREFKEY_B(NoStartKeyboardFocus, S0),
        PREFKEY_BR(EnableRTL, S0, R::RightToLeftFallback),
        PREFKEY_B(AlwaysTextDlg, S0),
        PREFKEY_B(ShowAlarm2Helper, S0),
        PREFKEY_B(ShowConnectionLostHelper, S0),
        PREFKEY_B(RestAllowNetwork, S0),
        PREFKEY_B(FirewallSetupDeclined, S0),
        // Last used paths
        PREFKEY_S(LastProjectPath, S1),
        PREFKEY_S(LastImportPath, S1),
        PREFKEY_S(LastLibraryPath, S1),
        PREFKEY_S(LastArtLibraryPath, S1),
        PREFKEY_S(LastCSVPath, S1),
        PREFKEY_S(LastExportPath, S1),
        PREFKEY_S(LastExportType, S1),
        PREFKEY_S(LastMachineSettingsPath, S1),
        // Devices
        PREFKEY_I(DefaultDevice, S2),
        // Window geometry
        PREFKEY_F(WindowPosX, S3),
        PREFKEY_F(WindowPosY, S3),
        PREFKEY_F(WindowSizeX, S3),
        PREFKEY_F(WindowSizeY, S3),
        PREFKEY_B(WindowIsMaximized, S3),
        PREFKEY_S(WindowScreenHash, S3),
        PREFKEY_F(WindowScale, S3),
        PREFKEY_B(WindowScaleIgnoreChecks, S3),
        PREFKEY_F(PreviewPosX, S3),
        PREFKEY_F(PreviewPosY, S3),
        PREFKEY_F(PreviewSizeX, S3),
        PREFKEY_F(PreviewSizeY, S3),
        PREFKEY_F(AdjustImgPosX, S3),
        PREFKEY_F(AdjustImgPosY, S3),
        PREFKEY_F(AdjustImgSizeX, S3),
        PREFKEY_F(AdjustImgSizeY, S3),
        PREFKEY_F(MachineSettingsPosX, S3),
        PREFKEY_F(MachineSettingsPosY, S3),
        PREFKEY_F(MachineSettingsSizeX, S3),
        PREFKEY_F(MachineSettingsSizeY, S3),
        PREFKEY_F(ToolLibSizeX, S3),
        PREFKEY_F(ToolLibSizeY, S3),
        PREFKEY_I(ToolLibListWidth, S3),
        PREFKEY_I(ToolLibPropsWidth, S3),
        PREFKEY_I(ToolLibRenderWidth, S3),
        PREFKEY_F(BoolHelpPosX, S3),
        PREFKEY_F(BoolHelpPosY, S3),
        PREFKEY_F(MeasurePosX, S3),
        PREFKEY_F(MeasurePosY, S3),
        // Language and fonts
        PREFKEY_S(Language, S3),
        PREFKEY_S(SHXPath, S3),
        // Usage data and problem reports
        PREFKEY_B(TelemetryEnabled, S3),
        PREFKEY_S(TelemetryLastMsgVersion, S3),
        PREFKEY_S(BugReportContactEmail, S3),
        PREFKEY_B(AskToSendCrashReports, S3),
        // Notices
        PREFKEY_B(ShowCenterCross, S3),
        PREFKEY_B(ShowWin32Warning, S3),
        PREFKEY_B(DesktopIntegrationOffered, S3),
        PREFKEY_B(ShowLockedShapesWarning, S3),
        // Theme and style
        PREFKEY_I(AppThemeMode, S3),
        PREFKEY_I(WorkspaceThemeMode, S3),
        PREFKEY_S(StyleName, S3),
        PREFKEY_S(StylePath, S3),
        PREFKEY_B(UseThemeLayerPalette, S3),
        // Bar-code memory
        PREFKEY_IR(LastBarCode_EvalType, S3, R::ZeroUnlessNumber),
        PREFKEY_I(LastBarCode_VarOffset, S3),
        PREFKEY_I(LastBarCode_CodeType, S3),
        PREFKEY_B(LastBarCode_ShowText, S3),
        PREFKEY_I(LastBarCode_Opt1, S3),
        PREFKEY_I(LastBarCode_Opt2, S3),
        PREFKEY_I(LastBarCode_Opt3, S3),
        PREFKEY_B(LastBarCode_ProcessControlChars, S3),
        PREFKEY_I(LastBarCode_InputMode, S3),
        // Other
        PREFKEY_I(ProjectSaveVersion, S4),
        PREFKEY_S(LastAcceptedEULA, S4),
        PREFKEY_S(CompatWarningHash, S4),
        PREFKEY_S(UpdateSkipVersion, S4),
        PREFKEY_B(HelpCard3DImportShown, S5),
        PREFKEY_BR(SimpleProjectSetting, S5, R::TrueUnlessBool),
    };
    return keys;
}

#undef PREFKEY_B
#undef PREFKEY_BR
#undef PREFKEY_I
#undef PREFKEY_IR
#undef PREFKEY_F
#undef PREFKEY_S
#undef PREFKEY_DEV_B
#undef PREFKEY_DEV_I
#undef PREFKEY_DEV_F
