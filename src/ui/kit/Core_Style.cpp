#include "Core_Style.h"

#include "BoundedFileRead.h"
#include "Core_EventPolishFilter.h"
#include "Core_UiFonts.h"
#include "core/Core_Theme.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGradient>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>

#include <algorithm>
#include <cmath>

namespace {

// Built-in style files are about 20 kB; anything this large is not a style.
constexpr qint64 MaxStyleFileBytes = 4 * 1024 * 1024;
const QByteArray StyleMarker = QByteArrayLiteral("STYLEBEGIN");

// The signals are the application object's; naming them keeps this kit
// clear of the composition root's header.
void emitApplicationSignal(const char *signal)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app->inherits("CZApplication"))
        QMetaObject::invokeMethod(app, signal, Qt::DirectConnection);
}

} // namespace

const char *const Core_Style::_font_style_names[AppFontCount]
    = { "Normal", "Title", "H1", "H2", "H3", "H4", "H5", "Small", "Code" };
const double Core_Style::_font_style_size_multipliers[AppFontCount]
    = { 1.0, 2.5, 2.0, 1.75, 1.5, 1.2, 1.1, 0.85, 1.0 };
const int Core_Style::_icon_sizes_toolbar[7] = { 12, 18, 24, 32, 40, 52, 64 };
const int Core_Style::_icon_sizes_dockwidget[7] = { 12, 14, 18, 24, 28, 32, 40 };

const QString Core_Style::_theme_path_classic_dark
    = QStringLiteral(":/res/themes/classic_dark.json");
const QString Core_Style::_theme_path_classic_light
    = QStringLiteral(":/res/themes/classic_light.json");
const QString Core_Style::_json_key_themes = QStringLiteral("Themes");
const QString Core_Style::_json_key_theme_dark = QStringLiteral("Dark");
const QString Core_Style::_json_key_theme_light = QStringLiteral("Light");

const QString Core_Style::_global_style_classic = QStringLiteral(
    "QCheckBox { min-height: 1.25em; }\n"
    "QCheckBox::indicator { width: 16px; height: 16px; }\n"
    "QCheckBox::indicator:checked, QCheckBox::indicator:checked:hover, "
    "QCheckBox::indicator:checked:pressed { image: url(:/res/icons/switch-on-128-g.png); }\n"
    "QCheckBox::indicator:unchecked, QCheckBox::indicator:unchecked:hover, "
    "QCheckBox::indicator:unchecked:pressed { image: url(:/res/icons/switch-off-128-r.png); }\n"
    "QCheckBox::indicator:checked:disabled { image: url(:/res/icons/switch-on-128-disabled.png); "
    "}\n"
    "QCheckBox::indicator:unchecked:disabled { image: "
    "url(:/res/icons/switch-off-128-disabled.png); }\n"
    "QGroupBox::indicator { width: 16px; height: 16px; }\n"
    "QGroupBox::indicator:checked { image: url(:/res/icons/switch-on-128-g.png); }\n"
    "QGroupBox::indicator:unchecked { image: url(:/res/icons/switch-off-128-r.png); }\n"
    "QGroupBox::indicator:checked:disabled { image: url(:/res/icons/switch-on-128-disabled.png); "
    "}\n"
    "QGroupBox::indicator:unchecked:disabled { image: "
    "url(:/res/icons/switch-off-128-disabled.png); }\n"
    "QToolButton:checked { background: palette(highlight); }\n"
    "QToolButton:checked:disabled { background: palette(mid); }\n");

Core_Style::Core_Style() = default;

// The filter belongs to the application object, which may already be gone.
Core_Style::~Core_Style() = default;

// Fonts -------------------------------------------------------------------------------------

void Core_Style::setFontHeight(float height)
{
    const float previous = m_fontHeight;
    m_fontHeight = std::max(height, 6.0f);
    _updateFonts();
    if (m_fontHeight != previous) {
        updateStyles();
        _notifyFontsChanged();
    }
}

void Core_Style::setUseSystemFont(bool on)
{
    if (on != m_useSystemFont)
        m_useSystemFont = on;
    else if (m_appFontInitialised)
        return;
    _updateAppFont();
    updateStyles();
    _notifyFontsChanged();
}

QFont Core_Style::font(AppFontType type)
{
    if (!m_fontsValid)
        _updateFonts();
    const int index = type >= 0 && type < AppFontCount ? int(type) : 0;
    return m_fonts[index];
}

int Core_Style::fontPixelHeight(AppFontType type) { return font(type).pixelSize(); }

void Core_Style::_notifyFontsChanged() { emitApplicationSignal("fontsChanged"); }

void Core_Style::_notifyIconSizesChanged() { emitApplicationSignal("iconSizesChanged"); }

void Core_Style::_updateFonts()
{
    const QString monoFamily = Core_UiFonts::family(Core_UiFonts::Mono);
    for (int i = 0; i < AppFontCount; ++i) {
        QFont f = QGuiApplication::font();
        if (i == AppFontCode) {
            if (m_useSystemFont) {
                f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            } else if (QFontDatabase::families().contains(monoFamily)) {
                QFont mono
                    = QFontDatabase::font(monoFamily, Core_UiFonts::style(Core_UiFonts::Mono), 18);
                if (mono.family() == monoFamily) {
                    mono.setStyleStrategy(QFont::PreferAntialias);
                    mono.setHintingPreference(QFont::PreferNoHinting);
                    f = mono;
                }
            }
        }
        f.setWeight(i >= AppFontTitle && i <= AppFontH4 ? QFont::Bold : QFont::Normal);
        int pixels = int(std::lround(double(m_fontHeight) * _font_style_size_multipliers[i]));
        if (pixels < 2)
            pixels = 1;
        f.setPixelSize(pixels);
        m_fonts[i] = f;
    }
    m_fontsValid = true;
}

void Core_Style::_updateAppFont()
{
    QFont chosen;
    bool found = false;
    if (m_useSystemFont) {
        chosen = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        found = true;
    } else {
        const QString sans = Core_UiFonts::family(Core_UiFonts::Sans);
        if (QFontDatabase::families().contains(sans)) {
            chosen = QFontDatabase::font(sans, Core_UiFonts::style(Core_UiFonts::Sans), 18);
            found = chosen.family() == sans;
        }
    }
    if (found && QCoreApplication::instance()) {
        chosen.setPixelSize(std::max(1, int(m_fontHeight)));
        chosen.setStyleStrategy(QFont::PreferAntialias);
        chosen.setHintingPreference(QFont::PreferNoHinting);
        QApplication::setFont(chosen);
    }
    m_appFontInitialised = true;
}

void Core_Style::_updateFontStyles()
{
    _updateFonts();
    m_fontStyles.clear();
    for (int i = 0; i < AppFontCount; ++i)
        m_fontStyles.insert(QString::fromLatin1(_font_style_names[i]),
                            _qssFromFont(m_fonts[i], i == AppFontCode));
}

// Icon sizes --------------------------------------------------------------------------------

void Core_Style::setIconSize(QSize size, bool dockWidget)
{
    QSize &stored = dockWidget ? m_iconSizeDock : m_iconSizeToolbar;
    if (stored == size)
        return;
    stored = size;
    _notifyIconSizesChanged();
}

void Core_Style::setIconSizeFromIndex(int index)
{
    const QSize toolbar = _getToolbarIconSizeFromIndex(index);
    const QSize dock = _getDockWidgetIconSizeFromIndex(index);
    if (toolbar == m_iconSizeToolbar && dock == m_iconSizeDock)
        return;
    m_iconSizeToolbar = toolbar;
    m_iconSizeDock = dock;
    _notifyIconSizesChanged();
}

QSize Core_Style::getIconSizeFromIndex(int index, bool dockWidget) const
{
    return dockWidget ? _getDockWidgetIconSizeFromIndex(index)
                      : _getToolbarIconSizeFromIndex(index);
}

QSize Core_Style::_getToolbarIconSizeFromIndex(int index) const
{
    const int side = m_highDpiScaling ? 24 + std::clamp(index, -5, 5)
                                      : _icon_sizes_toolbar[std::clamp(index, 0, 6)];
    return QSize(side, side);
}

QSize Core_Style::_getDockWidgetIconSizeFromIndex(int index) const
{
    const int side = m_highDpiScaling ? 18 + std::clamp(index, -5, 5)
                                      : _icon_sizes_dockwidget[std::clamp(index, 0, 6)];
    return QSize(side, side);
}

// Theme and named sheets --------------------------------------------------------------------

void Core_Style::setTheme(Core_Theme *theme)
{
    m_theme = theme;
    if (theme && (!m_themeHashValid || theme->hash() != m_themeHash))
        updateStyles();
}

void Core_Style::updateStyles()
{
    if (!m_theme)
        return;
    if (m_templates.isEmpty())
        _setStyleDefaults();
    _updateFontStyles();
    m_resolved.clear();
    for (auto it = m_templates.cbegin(); it != m_templates.cend(); ++it)
        m_resolved.insert(it.key(), applyThemeToQss(it.value(), false));
    if (!m_globalTemplate.isEmpty())
        m_globalResolved = applyThemeToQss(m_globalTemplate, false);
    m_themeHash = m_theme->hash();
    m_themeHashValid = true;
    ++m_rebuildCount;
}

QString Core_Style::getStyleSheet(const QString &name)
{
    if (!m_theme)
        return QString();
    if (m_resolved.isEmpty() || !m_themeHashValid || m_theme->hash() != m_themeHash)
        updateStyles();
    return m_resolved.value(name);
}

QString Core_Style::applyThemeToQss(const QString &qss, bool hexColours)
{
    if (!m_theme)
        return QString();
    // Font styles are built with the sheets; text resolved before the first
    // rebuild still gets them.
    if (m_fontStyles.isEmpty())
        _updateFontStyles();
    return _themeColorInsert(m_theme, _fontStyleInsert(qss), hexColours);
}

QString Core_Style::applyThemeToQss(Core_Theme *theme, const QString &qss, bool hexColours)
{
    return _themeColorInsert(theme, qss, hexColours);
}

QString Core_Style::_themeColorInsert(const QString &qss, bool hexColours)
{
    if (!m_theme)
        return QString();
    return _themeColorInsert(m_theme, qss, hexColours);
}

QString Core_Style::_themeColorInsert(Core_Theme *theme, const QString &qss, bool hexColours)
{
    if (!theme || !theme->isLoaded())
        return QString();
    const QChar term = QLatin1Char('$');
    QString out;
    out.reserve(qss.size());
    qsizetype copied = 0; // end of the last replacement
    qsizetype open = qss.indexOf(term);
    while (open >= 0) {
        const qsizetype close = qss.indexOf(term, open + 1);
        if (close < 0)
            break;
        const QString name = qss.mid(open + 1, close - open - 1);
        QBrush brush;
        QColor colour;
        QString replacement;
        bool hit = false;
        if (theme->brush(name, brush)) {
            replacement = _getQssBrushString(brush);
            hit = true;
        } else if (theme->color(name, colour)) {
            replacement = _getQssColorString(colour, hexColours);
            hit = true;
        }
        if (hit) {
            out.append(QStringView(qss).mid(copied, open - copied));
            out.append(replacement);
            copied = close + 1;
            open = qss.indexOf(term, copied);
        } else {
            // The closing '$' may open the next placeholder.
            open = close;
        }
    }
    out.append(QStringView(qss).mid(copied));
    return out;
}

QString Core_Style::_fontStyleInsert(const QString &qss) const
{
    if (!qss.contains(QLatin1Char('$')))
        return qss;
    QString out = qss;
    for (auto it = m_fontStyles.cbegin(); it != m_fontStyles.cend(); ++it)
        out.replace(QLatin1Char('$') + it.key() + QLatin1Char('$'),
                    QLatin1Char(' ') + it.value() + QLatin1Char(' '));
    return out;
}

QString Core_Style::_getQssColorString(const QColor &colour, bool hex)
{
    if (hex)
        return QStringLiteral("#%1").arg(colour.rgb() & 0xffffffu, 6, 16, QLatin1Char('0'));
    return QStringLiteral("rgba( %1, %2, %3, %4 )")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

QString Core_Style::_getQssBrushString(const QBrush &brush)
{
    const QGradient *gradient = brush.gradient();
    if (!gradient)
        return QString();
    const auto n = [](qreal v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); };
    QString text;
    switch (gradient->type()) {
    case QGradient::LinearGradient: {
        const auto *g = static_cast<const QLinearGradient *>(gradient);
        text = QStringLiteral("qlineargradient(x1:%1, y1:%2, x2:%3, y2:%4")
                   .arg(n(g->start().x()), n(g->start().y()), n(g->finalStop().x()),
                        n(g->finalStop().y()));
        break;
    }
    case QGradient::RadialGradient: {
        const auto *g = static_cast<const QRadialGradient *>(gradient);
        text = QStringLiteral("qradialgradient(cx:%1, cy:%2, radius:%3, fx:%4, fy:%5")
                   .arg(n(g->center().x()), n(g->center().y()), n(g->centerRadius()),
                        n(g->focalPoint().x()), n(g->focalPoint().y()));
        break;
    }
    case QGradient::ConicalGradient: {
        const auto *g = static_cast<const QConicalGradient *>(gradient);
        text = QStringLiteral("qconicalgradient(cx:%1, cy:%2, angle:%3")
                   .arg(n(g->center().x()), n(g->center().y()), n(g->angle()));
        break;
    }
    default:
        return QString();
    }
    static const char *const spreads[] = { "pad", "reflect", "repeat" };
    static const char *const modes[] = { "logical", "stretchtodevice", "objectbounding", "object" };
    const int spread = std::clamp(int(gradient->spread()), 0, 2);
    const int mode = std::clamp(int(gradient->coordinateMode()), 0, 3);
    text += QStringLiteral(", spread:%1").arg(QLatin1String(spreads[spread]));
    text += QStringLiteral(", coordinatemode:%1").arg(QLatin1String(modes[mode]));
    for (const QGradientStop &stop : gradient->stops())
        text += QStringLiteral(", stop:%1 %2")
                    .arg(n(stop.first), _getQssColorString(stop.second, false));
    text += QLatin1Char(')');
    return text;
}

QString Core_Style::_qssFromFont(const QFont &font, bool withFamily)
{
    QString text = QStringLiteral("font-size: %1px;").arg(font.pixelSize());
    if (font.weight() > 500)
        text += QStringLiteral(" font-weight: bold;");
    if (withFamily)
        text += QStringLiteral(" font-family: %1;").arg(font.family());
    return text;
}

// Style files -------------------------------------------------------------------------------

bool Core_Style::_parseStyleFile(const QString &path, ParsedStyle &out)
{
    QFile file(path);
    if (!QFileInfo::exists(path) || file.size() > MaxStyleFileBytes
        || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = ReadAtMost(file, MaxStyleFileBytes);
    file.close();
    if (bytes.size() > MaxStyleFileBytes)
        return false;
    const qsizetype marker = bytes.indexOf(StyleMarker);
    if (marker < 0)
        return false;
    QJsonParseError error;
    const QJsonDocument header = QJsonDocument::fromJson(bytes.left(marker), &error);
    if (error.error != QJsonParseError::NoError || !header.isObject())
        return false;
    const QJsonObject root = header.object();
    const QJsonValue name = root.value(QStringLiteral("Name"));
    if (!name.isString())
        return false;
    ParsedStyle parsed;
    parsed.name = name.toString();
    const QJsonObject features = root.value(QStringLiteral("Features")).toObject();
    for (auto it = features.constBegin(); it != features.constEnd(); ++it) {
        if (it.value().isBool() && it.value().toBool())
            parsed.features.insert(it.key());
    }
    const QJsonObject themes = root.value(_json_key_themes).toObject();
    parsed.themeDark = themes.value(_json_key_theme_dark).toString();
    parsed.themeLight = themes.value(_json_key_theme_light).toString();
    parsed.sheet = QString::fromUtf8(bytes.mid(marker + StyleMarker.size()));
    out = std::move(parsed);
    return true;
}

bool Core_Style::loadStyleSheet(const QString &path)
{
    ParsedStyle parsed;
    if (!_parseStyleFile(path, parsed))
        return false;
    m_styleName = parsed.name;
    m_features = parsed.features;
    _updateEventPolishFilter();
    m_themePathDark = parsed.themeDark;
    m_themePathLight = parsed.themeLight;
    m_globalTemplate = parsed.sheet;
    m_globalResolved = applyThemeToQss(m_globalTemplate, false);
    return true;
}

QString Core_Style::loadStyleSheetName(const QString &path)
{
    ParsedStyle parsed;
    if (!_parseStyleFile(path, parsed))
        return QString();
    return parsed.name;
}

void Core_Style::clearStyleSheet()
{
    m_globalTemplate.clear();
    m_globalResolved.clear();
    m_features.clear();
    m_themePathDark.clear();
    m_themePathLight.clear();
    _updateEventPolishFilter();
}

QString Core_Style::getStyleSheet() const
{
    return m_globalResolved.isEmpty() ? _global_style_classic : m_globalResolved;
}

QString Core_Style::ThemePathDark() const
{
    return m_themePathDark.isEmpty() ? _theme_path_classic_dark : m_themePathDark;
}

QString Core_Style::ThemePathLight() const
{
    return m_themePathLight.isEmpty() ? _theme_path_classic_light : m_themePathLight;
}

bool Core_Style::hasFeature(const char *name) const
{
    return name && m_features.contains(QString::fromLatin1(name));
}

void Core_Style::_updateEventPolishFilter()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    const bool wanted = hasFeature(FeatureEnableEventPolish);
    if (wanted && m_polishFilter.isNull()) {
        m_polishFilter = new Core_EventPolishFilter(app);
        app->installEventFilter(m_polishFilter);
    } else if (!wanted && !m_polishFilter.isNull()) {
        delete m_polishFilter.data();
    }
}

// The named snippets. "%1".."%4" are the caller's to fill with QString::arg.
void Core_Style::_setStyleDefaults()
{
    struct Snippet {
        const char *name;
        const char *qss;
    };
    static const Snippet snippets[] = {
        { "LabelError", "QLabel { color : $CriticalFill$; }" },
        { "LabelStatusNormal", "QLabel { color : $WindowText$; background-color : $Window$; }" },
        { "LabelStatusInfo", "QLabel { color : $InfoLine$; background-color : $InfoFill$; }" },
        { "LabelStatusSuccess",
          "QLabel { color : $SuccessLine$; background-color : $SuccessFill$; }" },
        { "LabelStatusWarning",
          "QLabel { color : $WarningLine$; background-color : $WarningFill$; }" },
        { "LabelStatusCritical",
          "QLabel { color : $CriticalLine$; background-color : $CriticalFill$; }" },
        { "LabelLegendText", "QLabel { color : $PreviewCut$; }" },
        { "LabelLegendMarker",
          "QLabel { border-style: solid; border-width: 2px; border-radius: 2px; }" },
        { "KeySeqEditActive",
          "QLineEdit { color: $SuccessLine$; background: $SuccessFill$; border-style: solid; "
          "border-color: $Mid$; border-width: 2px; padding: 1px; }" },
        { "KeySeqEditInactive",
          "QLineEdit { border-style: solid; border-color: $Mid$; border-width: 2px; padding: 1px; "
          "}" },
        { "LabelImgPresetMsgNormal", "QLabel {  color : $WindowText$; font-size: 12px; }" },
        { "LabelImgPresetMsgWarning", "QLabel {  color : $CriticalFill$; font-size: 12px; }" },
        { "LabelSettingsItemName", "QLabel { $H3$ }" },
        { "ToolButtonSettingsItemSelect",
          "QToolButton { $H5$ } QToolButton::checked {font-weight: bold; border-style: solid; "
          "border-width: 5px; border-color: $Highlight$; }" },
        { "LabelWizardMoveWarning", "QLabel { $H4$ }" },
        { "CheckBoxLargeVariant",
          "QCheckBox { $H4$ } QCheckBox::indicator { width: 64px; height: 64px; }" },
        { "LabelBold", "QLabel { $H5$ font-weight: bold;}" },
        { "LabelCaption", "QLabel { $Small$ }" },
        { "SpinBoxInactiveValue", "QAbstractSpinBox { color: $PlaceholderText$; }" },
        { "SettingLabelHeadMinor", "QLabel { $H4$ }" },
        { "SettingLabelHeadGroup", "QLabel { $H5$ font-weight: bold; }" },
        { "SettingGridColumnHead", "QLabel { $H5$ }" },
        { "SettingsGrpBox", "QGroupBox { $H5$ font-weight: bold; }" },
        { "FontManagerCategory",
          "QListWidget { background: $Button$; border-right: 2px groove $Mid$; min-width: 150px; } "
          "QListWidget::item { border-bottom: 2px groove $Mid$; padding: 10px; "
          "text-overflow: ellipsis; overflow: hidden; } "
          "QListWidget::item:selected { background: $Highlight$; color: $HighlightedText$; }" },
        { "FontManagerItem",
          "QListView { border: 1px solid $Mid$; border-left: 2px solid $Mid$; } "
          "QListView::item { border-bottom: 1px solid $Mid$; padding: 15px; min-height: 55px; }" },
        { "Diagram",
          "QLabel { alignment: center; border-style: solid; border-color: $Midlight$; "
          "border-width: 2px; border-radius: 2px; }" },
        { "ToolLibPropertyDisabled",
          "* { background-color: #00000000; } QToolTip { color: $ToolTipText$; background: "
          "$ToolTipBase$; }" },
        { "LabelGCodeHighlighted", "QLabel { background-color: $GCodeSyntaxBackground$;}" },
        { "TextEditGCode",
          "QPlainTextEdit { $Code$ border-style: solid; border-color: $Mid$; border-width: 1px; "
          "border-radius: 3px;}" },
        { "LabelGCodeHighlightedExample",
          "<b>%1: </b><span style=\"$Code$ font-weight: normal;\">%2</span>" },
        { "ConsoleBackground",
          "QPlainTextEdit { background-color: $GCodeSyntaxBackground$; $Code$ }" },
        { "ConsoleTextPlain", "<span style=\"color:$GCodeSyntaxText$;\">%1</span>" },
        { "ConsoleTextError", "<span style=\"color:$GCodeSyntaxX$;\">%1</span>" },
        { "ConsoleTextOK", "<span style=\"color:$GCodeSyntaxY$;\">%1</span>" },
        { "ConsoleTextStatus", "<span style=\"color:$GCodeSyntaxComment$;\">%1</span>" },
        { "PanelLabelX", "QLabel { color : $GCodeSyntaxX$; $H4$ }" },
        { "PanelLabelY", "QLabel { color : $GCodeSyntaxY$; $H4$ }" },
        { "PanelLabelZ", "QLabel { color : $GCodeSyntaxZ$; $H4$ }" },
        { "EasyFloatWidgetMnuButton",
          "QPushButton::menu-indicator { width: 16px; height: 16px; subcontrol-position: center; "
          "}" },
        { "LabelLoading", "QLabel { color: $WorkspaceForeground$; $H3$ }" },
        { "ProgLoading", "QProgressBar { $H2$ height: 1.5em; }" },
        { "SizeWidgetTitleLabel", "QLabel { $H5$ font-weight: bold; }" },
        { "SizeWidgetAxisLabel", "QLabel { $Normal$ }" },
        { "SizeWidgetSpinBox", "" },
        { "SizeWidgetToolButton",
          "QToolButton { padding: 4px; border-radius: 3px; border-top: 1px solid $Light$; "
          "border-left: 1px solid $Light$; border-bottom: 1px solid $Mid$; border-right: 1px solid "
          "$Mid$; background: $Button$; } "
          "QToolButton:focus { border: 1px outset $Highlight$; } "
          "QToolButton:hover { background: $Midlight$; } "
          "QToolButton:checked:!focus { border-top: 1px solid $Shadow$; border-left: 1px solid "
          "$Shadow$; border-bottom: 1px solid $Light$; border-right: 1px solid $Light$; "
          "background: $Mid$; } "
          "QToolButton:checked:focus { border: 1px inset $Highlight$; } "
          "QToolButton:pressed { border-top: 1px solid $Dark$; border-left: 1px solid $Dark$; "
          "border-bottom: 1px solid $Light$; border-right: 1px solid $Light$; background: $Mid$; "
          "}" },
        { "DepthMapPreviewBg",
          "QLabel { background: $Window$; border-radius: 4px; border: 1px solid $Shadow$; }" },
        { "3DViewportBorder",
          "QFrame { background: $Window$; border-radius: 4px; border: 1px solid $Shadow$; }" },
        { "3DViewportMenu",
          "QMenu { margin: 4px 4px 4px 4px; } "
          "QMenu::item { margin-left: 15px; padding: 8px 20px 4px 2px; } "
          "QMenu::item:selected { background: $Highlight$; color: $HighlightedText$; }" },
        { "3DViewportHelpOverlay",
          "QWidget { background: rgba(%1, %2, %3, %4); border: 1px solid $Dark$; border-radius: "
          "4px; } QLabel { background: transparent; border: none; $H5$ }" },
        { "DialogToolButton", "QToolButton { padding: 4px; }" },
    };
    for (const Snippet &s : snippets)
        m_templates.insert(QString::fromLatin1(s.name), QString::fromLatin1(s.qss));
}
