#pragma once

// The keys by which theme files and the theme's look-up tables name roles,
// groups and gradient settings. Constant-initialised, so the themes the
// engine record builds before main can use them.

namespace Core_ThemeKeys {

inline constexpr const char *WorkspaceRoles[] = {
    "WorkspaceBackground",
    "WorkspaceForeground",
    "GridMinor",
    "GridMajor",
    "DrawLine",
    "DrawFill",
    "ConstructionNode",
    "ConstructionNodeAlt",
    "SelectLine",
    "SelectFill",
    "SelectExcLine",
    "SelectExcFill",
    "SelectIncLine",
    "SelectIncFill",
    "SelectedNodeLine",
    "SelectedNodeFill",
    "SelectedNodeSmoothLine",
    "SelectedNodeSmoothFill",
    "SelectedPrimLine",
    "SelectedPrimFill",
    "UnassignedLayerLine",
    "TextOverlayLine",
    "TextOverlayFill",
    "HandleLine",
    "HandleFill",
    "HandleFirstLine",
    "HandleFirstFill",
    "HandleRotateLine",
    "HandleRotateFill",
    "HandleBezierLine",
    "HandleBezierFill",
    "HandleDeformLine",
    "HandleDeformFill",
    "DragNodeLine",
    "DragNodeFill",
    "DragConstrainXLine",
    "DragConstrainXFill",
    "DragConstrainYLine",
    "DragConstrainYFill",
    "SnapGuideLine",
    "MeasurePrimLine",
    "MeasureSelectedLine",
    "IntersectAddLine",
    "IntersectAddFill",
    "IntersectSubLine",
    "IntersectSubFill",
    "Tabs",
    "TabsManual",
    "TabsError",
    "CutOriginLine",
    "CutOriginFill",
    "ToolLocationLine",
    "ToolLocationFill",
    "CursorLocationLine",
    "InfoLine",
    "InfoFill",
    "QuestionLine",
    "QuestionFill",
    "WarningLine",
    "WarningFill",
    "CriticalLine",
    "CriticalFill",
    "SuccessLine",
    "SuccessFill",
    "PreviewBackground",
    "PreviewCursor",
    "PreviewWorkpiece",
    "PreviewMove",
    "PreviewCut",
    "PreviewShapes",
    "PreviewProps",
    "PreviewRetractRapid",
    "PreviewRetractFeed",
    "PreviewPlungeRapid",
    "PreviewPlungeFeed",
    "PreviewBacklash",
    "PreviewBacklashLow",
    "PreviewBacklashHigh",
    "ImageTraceBackground",
    "ImageTraceLine",
    "BrandColorBase",
    "BrandColorHigh",
    "BrandColorLow",
    "GCodeSyntaxBackground",
    "GCodeSyntaxText",
    "GCodeSyntaxComment",
    "GCodeSyntaxG",
    "GCodeSyntaxG1",
    "GCodeSyntaxM",
    "GCodeSyntaxFS",
    "GCodeSyntaxT",
    "GCodeSyntaxX",
    "GCodeSyntaxY",
    "GCodeSyntaxZ",
    "GCodeSyntaxA",
    "GCodeSyntaxB",
    "GCodeSyntaxC",
    "GCodeSyntaxU",
    "GCodeSyntaxV",
    "GCodeSyntaxW",
    "GCodeSyntaxL",
    "GCodeSyntaxP",
    "GCodeSyntaxDOLLAR",
    "GCodeSyntaxESC",
};

inline constexpr const char *PaletteRoles[] = {
    "WindowText",
    "Button",
    "Light",
    "Midlight",
    "Dark",
    "Mid",
    "Text",
    "BrightText",
    "ButtonText",
    "Base",
    "Window",
    "Shadow",
    "Highlight",
    "HighlightedText",
    "Link",
    "LinkVisited",
    "AlternateBase",
    "NoRole",
    "ToolTipBase",
    "ToolTipText",
    "PlaceholderText",
};

inline constexpr const char *PaletteGroups[] = { "Active", "Disabled", "Inactive" };

// Icon roles as theme files name them; the look-up tables prefix "Icon".
inline constexpr const char *IconRoles[] = {
    "Base", "Foreground", "ForegroundAlt", "ForegroundContrast", "UIBase",  "UIFrame", "Highlight",
    "Info", "Question",   "Warning",       "Critical",           "Success",
};

inline constexpr const char *IconGroups[] = { "Normal", "Disabled", "Active", "Selected" };

inline constexpr const char *IconStates[] = { "On", "Off" };

// Indexed by QGradient::Spread and QGradient::CoordinateMode.
inline constexpr const char *Spreads[] = { "Pad", "Reflect", "Repeat" };
inline constexpr const char *CoordinateModes[]
    = { "Logical", "StretchToDevice", "ObjectBounding", "Object" };

inline constexpr const char Version[] = "Version";
inline constexpr const char Name[] = "Name";
inline constexpr const char Description[] = "Description";
inline constexpr const char ReadOnly[] = "ReadOnly";
inline constexpr const char ColorScheme[] = "ColorScheme";
inline constexpr const char FlatStyle[] = "FlatStyle";
inline constexpr const char Palette[] = "Palette";
inline constexpr const char IconTheme[] = "IconTheme";
inline constexpr const char Workspace[] = "Workspace";
inline constexpr const char Brushes[] = "Brushes";
inline constexpr const char LayerColors[] = "LayerColors";
inline constexpr const char LayerTextColors[] = "LayerTextColors";

} // namespace Core_ThemeKeys
