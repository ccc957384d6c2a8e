#pragma once

#include "iconengine/IconTheme.h"

#include <QBrush>
#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QMap>
#include <QPalette>
#include <QString>

class QGradient;

// One colour theme: the toolkit palette, the icon colours, the colours of the
// design workspace, previews and G-code view, the 32 cut-layer colours with
// their text colours, and optional gradients. A plain value (no widgets): the
// engine record holds the application theme and the workspace theme for the
// whole run. Themes are read from and written to strict JSON theme files;
// colours are looked up by role, or by key through the tables a load builds
// (what style sheets' "$Name$" placeholders resolve against).
class Core_Theme {
public:
    enum ColorScheme { Light = 0, Dark = 1 };

    // The workspace roles; each is known by its key, the enumerator's name.
    enum ThemeRoleOpt {
        WorkspaceBackground = 0,
        WorkspaceForeground,
        GridMinor,
        GridMajor,
        DrawLine,
        DrawFill,
        ConstructionNode,
        ConstructionNodeAlt,
        SelectLine,
        SelectFill,
        SelectExcLine,
        SelectExcFill,
        SelectIncLine,
        SelectIncFill,
        SelectedNodeLine,
        SelectedNodeFill,
        SelectedNodeSmoothLine,
        SelectedNodeSmoothFill,
        SelectedPrimLine,
        SelectedPrimFill,
        UnassignedLayerLine,
        TextOverlayLine,
        TextOverlayFill,
        HandleLine,
        HandleFill,
        HandleFirstLine,
        HandleFirstFill,
        HandleRotateLine,
        HandleRotateFill,
        HandleBezierLine,
        HandleBezierFill,
        HandleDeformLine,
        HandleDeformFill,
        DragNodeLine,
        DragNodeFill,
        DragConstrainXLine,
        DragConstrainXFill,
        DragConstrainYLine,
        DragConstrainYFill,
        SnapGuideLine,
        MeasurePrimLine,
        MeasureSelectedLine,
        IntersectAddLine,
        IntersectAddFill,
        IntersectSubLine,
        IntersectSubFill,
        Tabs,
        TabsManual,
        TabsError,
        CutOriginLine,
        CutOriginFill,
        ToolLocationLine,
        ToolLocationFill,
        CursorLocationLine,
        InfoLine,
        InfoFill,
        QuestionLine,
        QuestionFill,
        WarningLine,
        WarningFill,
        CriticalLine,
        CriticalFill,
        SuccessLine,
        SuccessFill,
        PreviewBackground,
        PreviewCursor,
        PreviewWorkpiece,
        PreviewMove,
        PreviewCut,
        PreviewShapes,
        PreviewProps,
        PreviewRetractRapid,
        PreviewRetractFeed,
        PreviewPlungeRapid,
        PreviewPlungeFeed,
        PreviewBacklash,
        PreviewBacklashLow,
        PreviewBacklashHigh,
        ImageTraceBackground,
        ImageTraceLine,
        BrandColorBase,
        BrandColorHigh,
        BrandColorLow,
        GCodeSyntaxBackground,
        GCodeSyntaxText,
        GCodeSyntaxComment,
        GCodeSyntaxG,
        GCodeSyntaxG1,
        GCodeSyntaxM,
        GCodeSyntaxFS,
        GCodeSyntaxT,
        GCodeSyntaxX,
        GCodeSyntaxY,
        GCodeSyntaxZ,
        GCodeSyntaxA,
        GCodeSyntaxB,
        GCodeSyntaxC,
        GCodeSyntaxU,
        GCodeSyntaxV,
        GCodeSyntaxW,
        GCodeSyntaxL,
        GCodeSyntaxP,
        GCodeSyntaxDOLLAR,
        GCodeSyntaxESC,
    };

    static constexpr int ThemeRoleCount = 104;
    static constexpr int PaletteRoleCount = 21; // QPalette roles 0 to 20, no accent
    static constexpr int PaletteGroupCount = 3; // Active, Disabled, Inactive
    static constexpr int LayerCount = 32;

    static constexpr char PathCleanLight[] = ":/res/themes/clean_light.json";
    static constexpr char PathCleanDark[] = ":/res/themes/clean_dark.json";

    // The built-in theme of the platform's colour scheme; default when light.
    Core_Theme();
    // The built-in theme of the scheme; default when light.
    explicit Core_Theme(ColorScheme scheme);
    // The file, else the light built-in theme (then default).
    explicit Core_Theme(const QString &path);

    // Nothing copies a theme, and a copy would share the icon theme in use.
    Core_Theme(const Core_Theme &) = delete;
    Core_Theme &operator=(const Core_Theme &) = delete;
    ~Core_Theme();

    bool isLoaded() const { return m_loaded; }
    bool isDefault() const { return m_default; }
    bool isReadOnly() const { return m_readOnly; }
    bool isFlatStyle() const { return m_flatStyle; }
    bool isApplied() const { return m_applied; }
    bool debugEnabled() const { return m_debug; }
    int version() const { return m_version; }
    QString name() const { return m_name; }
    QString description() const { return m_description; }
    QString filePath() const { return m_filePath; }
    QPalette palette() const { return m_palette; }
    IconTheme iconTheme() const { return *m_iconThemeInUse; }
    ColorScheme schemeType() const { return m_scheme; }
    int layerColorCount() const { return LayerCount; }
    // The content digest, cached until the next change.
    quint64 hash();

    QColor color(QPalette::ColorRole role, QPalette::ColorGroup group) const;
    // Roles out of range read the nearest role.
    QColor color(ThemeRoleOpt role) const;
    QColor color(ThemeRoleOpt role, int alpha) const;
    QColor color(IconTheme::IconThemeRole role, IconTheme::IconThemeGroup group,
                 IconTheme::IconThemeState state) const;
    // fill: the layer colour, else its text colour; a layer out of range
    // reads layer colour 0.
    QColor color(int layer, bool fill) const;
    // By key of the look-up table ("GridMinor", "Base:Disabled",
    // "IconForeground:Selected:On", "Layer7"); out is written only on a hit.
    bool color(const QString &key, QColor &out) const;
    QBrush brush(QPalette::ColorRole role, QPalette::ColorGroup group) const;
    bool hasBrush(QPalette::ColorRole role, QPalette::ColorGroup group) const;
    QBrush brush(ThemeRoleOpt role) const;
    bool hasBrush(ThemeRoleOpt role) const;
    bool brush(const QString &key, QBrush &out) const;

    static int getThemeRoleCount() { return ThemeRoleCount; }
    static int getPaletteRoleCount() { return PaletteRoleCount; }
    // Empty out of range.
    static QString getRoleKey(ThemeRoleOpt role);
    static QString getRoleKey(QPalette::ColorRole role);
    static QString getGroupKey(QPalette::ColorGroup group);

    // Keeps only letters, digits and "_-.() ", then trims spaces and full
    // stops at both ends; an empty argument leaves the name alone.
    void setName(const QString &name);
    void setReadOnly(bool readOnly);
    void setPalette(const QPalette &palette);
    // Uses the caller's icon theme, which must outlive this theme's use.
    void setIconTheme(IconTheme &iconTheme);
    void setSchemeType(ColorScheme scheme);
    void setFlatStyle(bool flat);
    void setColor(QColor colour, QPalette::ColorRole role, QPalette::ColorGroup group);
    void setColor(QColor colour, ThemeRoleOpt role);
    void setBrush(const QBrush &brush, QPalette::ColorRole role, QPalette::ColorGroup group);
    void setBrush(const QBrush &brush, ThemeRoleOpt role);
    void setColor(QColor colour, IconTheme::IconThemeRole role, IconTheme::IconThemeGroup group,
                  IconTheme::IconThemeState state);
    // The layer colour and a text colour readable on it.
    void setColor(QColor colour, int layer);
    void setColor(QColor fill, QColor text, int layer);
    void setDebugEnabled(bool enabled) { m_debug = enabled; }

    // Reads a theme file; strict: one missing member refuses the file.
    bool loadTheme(const QString &path);
    // The built-in clean theme of the scheme.
    bool loadTheme(ColorScheme scheme);
    // Writes the theme crash-safe; a failure keeps the previous file.
    bool saveTheme(const QString &path);
    // Sets the application palette and publishes the icon colours to the
    // icon engines. The style is the caller's to update.
    void applyTheme();

    // The cleaning of setName, in place; false for an empty input.
    static bool _validateName(QString &name);
    // "#abc", "aabbcc", "#AARRGGBB"; an invalid colour for anything else.
    static QColor _colorFromHexString(const QString &text);
    static QString _hexStringFromColor(const QColor &colour, bool withAlpha);

private:
    void _setDefaults();
    void _afterConstruction(bool defaultFlag);
    void _contentChanged(); // clears default, applied and hash valid
    void _updateMaps();
    quint64 _generateThemeHash() const;

    bool _deserializeTheme(const QByteArray &bytes);
    bool _deserializePalette(QPalette *palette, QBrush *brushes, QJsonObject &object);
    bool _setPaletteColorRole(QPalette *palette, QPalette::ColorRole role, QJsonObject &object);
    bool _deserializeIconTheme(IconTheme *iconTheme, QJsonObject &object);
    bool _setIconThemeColorRole(IconTheme *iconTheme, IconTheme::IconThemeRole role,
                                QJsonObject &object);
    bool _deserializeWorkspace(QColor *colours, QBrush *brushes, QColor *layerColours,
                               QColor *layerTextColours, QJsonObject &object);
    void _copyWorkspaceColors(QColor *colours, QBrush *brushes, QColor *layerColours,
                              QColor *layerTextColours);
    bool _brushFromJson(const QJsonObject &object, QBrush &brush) const;
    static QJsonObject _jsonFromGradient(const QGradient *gradient);

    bool _serializeTheme(QByteArray &bytes);
    bool _serializePalette(QJsonObject &object);
    bool _serializeIconTheme(QJsonObject &object);
    bool _serializeWorkspace(QJsonObject &object);

    bool m_debug = false;
    int m_version = 1;
    QString m_name;
    QString m_description;
    QString m_filePath;
    bool m_default = false;
    bool m_loaded = false;
    bool m_readOnly = false;
    bool m_flatStyle = false;
    bool m_applied = false;
    bool m_hashValid = false;
    quint64 m_hash = 0;
    QPalette m_palette;
    QBrush m_paletteBrushes[PaletteRoleCount * PaletteGroupCount]; // role × 3 + group
    IconTheme m_iconTheme;
    IconTheme *m_iconThemeInUse = &m_iconTheme;
    ColorScheme m_scheme = Light;
    QMap<QString, QColor> m_colorByName;
    QMap<QString, QBrush> m_brushByName;
    QColor m_workspace[ThemeRoleCount];
    QBrush m_workspaceBrushes[ThemeRoleCount];
    QColor m_layerColors[LayerCount];
    QColor m_layerTextColors[LayerCount];
};
