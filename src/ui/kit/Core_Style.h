#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>

class Core_Theme;
class Core_EventPolishFilter;

// The application's one style (Globs::Style()): the nine user-interface
// fonts, the tool-bar and dock icon sizes, a library of named style-sheet
// snippets written with "$Name$" placeholders, and the loaded style file
// (name, feature switches, theme paths, the whole-application sheet).
//
// Placeholders name theme colours ("$WindowText$", "$Base:Disabled$"),
// theme gradients ("$BrandColorBase-Brush$") and font styles ("$H3$"). The
// resolved snippets are cached and stamped with the theme's hash, so asking
// for one costs a comparison and a look-up; a new hash rebuilds them all.
//
//     label->setStyleSheet(Globs::Style()->getStyleSheet("LabelError"));
//
// Font and icon-size changes are announced through the application object's
// fontsChanged() and iconSizesChanged() signals when it is a CZApplication.
// The theme is not owned. GUI thread only.
class Core_Style {
public:
    enum AppFontType {
        AppFontNormal = 0,
        AppFontTitle,
        AppFontH1,
        AppFontH2,
        AppFontH3,
        AppFontH4,
        AppFontH5,
        AppFontSmall,
        AppFontCode,
    };
    static constexpr int AppFontCount = 9;

    // Feature switches a style file may turn on, tested with hasFeature().
    static constexpr char FeatureDockTabsOnTop[] = "DockTabsOnTop";
    static constexpr char FeatureDockTabsOnSide[] = "DockTabsOnSide";
    static constexpr char FeatureDockTabIcons[] = "DockTabIcons";
    static constexpr char FeatureTabsReplaceDockTitles[] = "TabsReplaceDockTitles";
    static constexpr char FeatureDragTabsToFloat[] = "DragTabsToFloat";
    static constexpr char FeatureThemedFloatingDockTitles[] = "ThemedFloatingDockTitles";
    static constexpr char FeatureTabCloseFirst[] = "TabCloseFirst";
    static constexpr char FeatureToastNotifications[] = "ToastNotifications";
    static constexpr char FeatureFieldLabelsLeft[] = "FieldLabelsLeft";
    static constexpr char FeatureFieldLabelsRight[] = "FieldLabelsRight";
    static constexpr char FeatureBrandMenuTriangles[] = "BrandMenuTriangles";
    static constexpr char FeatureSoftLayerPalette[] = "SoftLayerPalette";
    static constexpr char FeatureEnableEventPolish[] = "EnableEventPolish";

    static const char *const _font_style_names[AppFontCount];
    static const double _font_style_size_multipliers[AppFontCount];
    static const int _icon_sizes_toolbar[7];
    static const int _icon_sizes_dockwidget[7];

    static const QString _theme_path_classic_dark;
    static const QString _theme_path_classic_light;
    static const QString _json_key_themes;
    static const QString _json_key_theme_dark;
    static const QString _json_key_theme_light;
    // The sheet without a loaded style: no placeholders, it relies on the palette.
    static const QString _global_style_classic;

    Core_Style();
    ~Core_Style();
    Core_Style(const Core_Style &) = delete;
    Core_Style &operator=(const Core_Style &) = delete;

    // Fonts ---------------------------------------------------------------------
    // Heights below 6 px are stored as 6; a changed height rebuilds the
    // sheets and announces the fonts. The application font stays.
    void setFontHeight(float height);
    float fontHeight() const { return m_fontHeight; }
    // The first call always takes effect; later ones only on a change.
    void setUseSystemFont(bool on);
    bool useSystemFont() const { return m_useSystemFont; }
    // Values out of range give the "Normal" font.
    QFont font(AppFontType type);
    int fontPixelHeight(AppFontType type);
    void _notifyFontsChanged();
    void _notifyIconSizesChanged();

    // Icon sizes ----------------------------------------------------------------
    void setIconSize(QSize size, bool dockWidget);
    void setIconSizeFromIndex(int index);
    QSize getIconSizeFromIndex(int index, bool dockWidget) const;
    QSize _getToolbarIconSizeFromIndex(int index) const;
    QSize _getDockWidgetIconSizeFromIndex(int index) const;
    QSize iconSize(bool dockWidget) const
    {
        return dockWidget ? m_iconSizeDock : m_iconSizeToolbar;
    }
    QSize iconSizeToolbars() const { return m_iconSizeToolbar; }
    QSize iconSizeDockWidgets() const { return m_iconSizeDock; }
    // Changes what later index calls compute; recomputes nothing.
    void setHighDPIScaling(bool on) { m_highDpiScaling = on; }

    // Theme and named sheets ----------------------------------------------------
    // Null allowed; a new hash rebuilds the sheets.
    void setTheme(Core_Theme *theme);
    Core_Theme *theme() const { return m_theme; }
    // Rebuilds what depends on the theme or the fonts; nothing without a theme.
    void updateStyles();
    // The resolved snippet; empty without a theme or for an unknown name.
    QString getStyleSheet(const QString &name);
    // Font styles, then theme placeholders against this style's theme;
    // empty without a theme.
    QString applyThemeToQss(const QString &qss, bool hexColours);
    // Theme placeholders only; empty for a null or unloaded theme. A name
    // neither table holds stays in the text as written.
    static QString applyThemeToQss(Core_Theme *theme, const QString &qss, bool hexColours);
    static QString _themeColorInsert(Core_Theme *theme, const QString &qss, bool hexColours);
    QString _themeColorInsert(const QString &qss, bool hexColours);
    QString _fontStyleInsert(const QString &qss) const;
    // "#rrggbb" (alpha dropped) or "rgba( r, g, b, a )".
    static QString _getQssColorString(const QColor &colour, bool hex);
    // A style-sheet gradient; empty for a brush without a supported gradient.
    static QString _getQssBrushString(const QBrush &brush);
    static QString _qssFromFont(const QFont &font, bool withFamily);

    // Style files -----------------------------------------------------------------
    // Loads a ".vsstyle" file: a JSON header, "STYLEBEGIN", the sheet. On any
    // failure false, and the previous style stays whole.
    bool loadStyleSheet(const QString &path);
    // Only the header's "Name"; empty when the file would not load.
    static QString loadStyleSheetName(const QString &path);
    // Back to the classic look; the style name stays.
    void clearStyleSheet();
    QString styleName() const { return m_styleName; }
    // The whole-application sheet, or the classic one when it is empty.
    QString getStyleSheet() const;
    QString ThemePathDark() const;
    QString ThemePathLight() const;
    static QString ThemePathClassicDark() { return _theme_path_classic_dark; }
    static QString ThemePathClassicLight() { return _theme_path_classic_light; }
    bool hasFeature(const char *name) const;
    // Whether the event-polish filter is installed (one at most).
    bool hasEventPolishFilter() const { return !m_polishFilter.isNull(); }
    // How often the sheets were rebuilt, for the tests of the cache.
    quint64 _rebuildCount() const { return m_rebuildCount; }

    void _setStyleDefaults();
    void _updateFonts();
    void _updateAppFont();
    void _updateFontStyles();
    void _updateEventPolishFilter();

private:
    // A style file split and checked; false leaves out untouched.
    struct ParsedStyle {
        QString name;
        QSet<QString> features;
        QString themeDark;
        QString themeLight;
        QString sheet;
    };
    static bool _parseStyleFile(const QString &path, ParsedStyle &out);

    QMap<QString, QString> m_templates;
    QMap<QString, QString> m_resolved;
    QMap<QString, QString> m_fontStyles;
    Core_Theme *m_theme = nullptr;
    quint64 m_themeHash = 0;
    bool m_themeHashValid = false;
    quint64 m_rebuildCount = 0;
    float m_fontHeight = 7.0f;
    QFont m_fonts[AppFontCount];
    bool m_fontsValid = false;
    QSize m_iconSizeToolbar { 24, 24 };
    QSize m_iconSizeDock { 18, 18 };
    bool m_highDpiScaling = false;
    bool m_useSystemFont = true;
    bool m_appFontInitialised = false;

    QString m_styleName;
    QString m_globalTemplate;
    QString m_globalResolved;
    QSet<QString> m_features;
    QString m_themePathDark;
    QString m_themePathLight;
    QPointer<Core_EventPolishFilter> m_polishFilter;
};
