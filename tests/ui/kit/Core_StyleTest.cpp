#include "ui/kit/Core_Style.h"

#include "TestSupport.h"
#include "core/Core_Theme.h"
#include "ui/kit/Core_EventPolishFilter.h"
#include "ui/kit/Core_UiFonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLinearGradient>
#include <QProxyStyle>
#include <QPushButton>
#include <QSpinBox>

#include <iterator>

namespace {

// A style of its own over a loaded light theme, so the tests never share
// the application's.
class CoreStyleTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        ASSERT_TRUE(m_theme.isLoaded());
    }
    void TearDown() override
    {
        m_style.clearStyleSheet(); // removes an installed polish filter
        TempFolderTest::TearDown();
    }

    QString styleFile(const QString &name, const QByteArray &bytes)
    {
        return writeFile(name, bytes);
    }

    static int polishFilterCount()
    {
        return int(qApp->findChildren<Core_EventPolishFilter *>(Qt::FindDirectChildrenOnly).size());
    }

    Core_Theme m_theme { Core_Theme::Light };
    Core_Style m_style;
};

TEST_F(CoreStyleTest, FontSizesFollowTheHeight)
{
    const int expected[] = { 7, 18, 14, 12, 11, 8, 8, 6, 7 };
    const int bold[] = { 0, 1, 1, 1, 1, 1, 0, 0, 0 };
    m_style.setFontHeight(7);
    for (int i = 0; i < Core_Style::AppFontCount; ++i) {
        SCOPED_TRACE(Core_Style::_font_style_names[i]);
        const auto type = Core_Style::AppFontType(i);
        EXPECT_EQ(m_style.fontPixelHeight(type), expected[i]);
        EXPECT_EQ(m_style.font(type).weight() > 500, bool(bold[i]));
    }
    EXPECT_EQ(m_style.font(Core_Style::AppFontType(12)), m_style.font(Core_Style::AppFontNormal));

    m_style.setFontHeight(3);
    EXPECT_EQ(m_style.fontHeight(), 6.0f);
    EXPECT_EQ(m_style.fontPixelHeight(Core_Style::AppFontSmall), 5);
    m_style.setFontHeight(40);
    EXPECT_EQ(m_style.fontPixelHeight(Core_Style::AppFontTitle), 100);
}

TEST_F(CoreStyleTest, WithoutTheSystemFontTheTablesFamiliesAreUsed)
{
    const QFont appFont = QApplication::font();
    ASSERT_TRUE(Core_UiFonts::registerFonts());
    m_style.setTheme(&m_theme);
    m_style.setUseSystemFont(false);
    EXPECT_EQ(QApplication::font().family(), Core_UiFonts::family(Core_UiFonts::Sans));
    EXPECT_EQ(QApplication::font().pixelSize(), 7);
    EXPECT_EQ(m_style.font(Core_Style::AppFontCode).family(),
              Core_UiFonts::family(Core_UiFonts::Mono));
    EXPECT_EQ(m_style.applyThemeToQss(QStringLiteral("QLabel { $Code$ }"), false),
              "QLabel {  font-size: 7px; font-family: " + Core_UiFonts::family(Core_UiFonts::Mono)
                  + ";  }");
    // The system font again: the fixed-pitch font of the platform for code.
    m_style.setUseSystemFont(true);
    EXPECT_EQ(m_style.font(Core_Style::AppFontCode).family(),
              QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    QApplication::setFont(appFont);
}

TEST_F(CoreStyleTest, IconSizesFromAnIndex)
{
    struct Case {
        bool highDpi;
        int index;
        int toolbar;
        int dock;
    };
    const Case cases[] = {
        { false, 9, 64, 40 }, { false, -3, 12, 12 }, { false, 2, 24, 18 },
        { true, -3, 21, 15 }, { true, 9, 29, 23 },   { true, -9, 19, 13 },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "highDpi " << c.highDpi << " index " << c.index);
        m_style.setHighDPIScaling(c.highDpi);
        m_style.setIconSizeFromIndex(c.index);
        EXPECT_EQ(m_style.iconSizeToolbars(), QSize(c.toolbar, c.toolbar));
        EXPECT_EQ(m_style.iconSizeDockWidgets(), QSize(c.dock, c.dock));
        EXPECT_EQ(m_style.getIconSizeFromIndex(c.index, true), QSize(c.dock, c.dock));
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}

TEST_F(CoreStyleTest, PlaceholdersResolveByNameAndUnknownOnesStay)
{
    QColor window;
    ASSERT_TRUE(m_theme.color(QStringLiteral("Window"), window));
    const QString w = Core_Style::_getQssColorString(window, false);
    struct Case {
        const char *in;
        QString out;
    };
    const Case cases[] = {
        { "a $Unknown$ b", QStringLiteral("a $Unknown$ b") },
        { "$Unknown$$Window$", QStringLiteral("$Unknown$") + w },
        { "10$ $Window$", QStringLiteral("10$ ") + w },
        { "no placeholders", QStringLiteral("no placeholders") },
        { "one lone $ here", QStringLiteral("one lone $ here") },
        { "$Window$$Window$ $", w + w + QStringLiteral(" $") },
        { "", QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Core_Style::applyThemeToQss(&m_theme, QString::fromLatin1(c.in), false), c.out);
    }
    EXPECT_EQ(Core_Style::applyThemeToQss(nullptr, QStringLiteral("$Window$"), false), QString());
}

TEST_F(CoreStyleTest, ColourAndGradientTexts)
{
    EXPECT_EQ(Core_Style::_getQssColorString(QColor(255, 255, 255, 128), true), "#ffffff");
    EXPECT_EQ(Core_Style::_getQssColorString(QColor(0x1e, 0x09, 0xff), true), "#1e09ff");
    EXPECT_EQ(Core_Style::_getQssColorString(QColor(1, 2, 3, 4), false), "rgba( 1, 2, 3, 4 )");

    QLinearGradient linear(0, 0, 0, 1);
    linear.setCoordinateMode(QGradient::ObjectBoundingMode);
    linear.setColorAt(0, Qt::red);
    linear.setColorAt(1, Qt::blue);
    const QString expected = QStringLiteral(
        "qlineargradient(x1:0, y1:0, x2:0, y2:1, spread:pad, coordinatemode:objectbounding, "
        "stop:0 rgba( 255, 0, 0, 255 ), stop:1 rgba( 0, 0, 255, 255 ))");
    EXPECT_EQ(Core_Style::_getQssBrushString(QBrush(linear)), expected);
    EXPECT_EQ(Core_Style::_getQssBrushString(QBrush(Qt::red)), QString());

    // A theme gradient wins over the colour of the same name.
    EXPECT_EQ(
        Core_Style::applyThemeToQss(&m_theme, QStringLiteral("b: $BrandColorBase-Brush$;"), false),
        "b: qlineargradient(x1:0, y1:0, x2:1, y2:0, spread:pad, "
        "coordinatemode:objectbounding, stop:0 rgba( 117, 77, 159, 255 ), "
        "stop:1 rgba( 59, 35, 94, 255 ));");
    EXPECT_EQ(Core_Style::applyThemeToQss(&m_theme, QStringLiteral("$BrandColorBase$"), true),
              "#754d9f");

    QRadialGradient radial(QPointF(0.5, 0.5), 0.5, QPointF(0.25, 0.75));
    radial.setSpread(QGradient::ReflectSpread);
    radial.setColorAt(0.461, Qt::black);
    EXPECT_EQ(Core_Style::_getQssBrushString(QBrush(radial)),
              "qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.25, fy:0.75, spread:reflect, "
              "coordinatemode:logical, stop:0.461 rgba( 0, 0, 0, 255 ))");
}

TEST_F(CoreStyleTest, NamedSheetsResolveFontsAndColoursAndFollowTheTheme)
{
    EXPECT_EQ(m_style.getStyleSheet(QStringLiteral("LabelError")), QString()); // no theme yet
    m_style.setTheme(&m_theme);
    EXPECT_EQ(m_style.getStyleSheet(QStringLiteral("LabelSettingsItemName")),
              "QLabel {  font-size: 11px; font-weight: bold;  }");
    EXPECT_EQ(m_style.getStyleSheet(QStringLiteral("NoSuchSnippet")), QString());
    EXPECT_FALSE(m_style.getStyleSheet(QStringLiteral("SettingsGrpBox")).contains('$'));

    const QString light
        = Core_Style::_getQssColorString(m_theme.color(QPalette::Window, QPalette::Active), false);
    EXPECT_TRUE(m_style.getStyleSheet(QStringLiteral("LabelStatusNormal"))
                    .endsWith("background-color : " + light + "; }"));
    const QString before = m_style.getStyleSheet(QStringLiteral("LabelError"));
    EXPECT_EQ(
        before,
        QStringLiteral("QLabel { color : %1; }")
            .arg(Core_Style::_getQssColorString(m_theme.color(Core_Theme::CriticalFill), false)));
    // A new hash of the same theme object shows at the next request.
    ASSERT_TRUE(m_theme.loadTheme(Core_Theme::Dark));
    const QString window
        = Core_Style::_getQssColorString(m_theme.color(QPalette::Window, QPalette::Active), false);
    EXPECT_NE(window, light);
    EXPECT_TRUE(m_style.getStyleSheet(QStringLiteral("LabelStatusNormal"))
                    .endsWith("background-color : " + window + "; }"));

    // The font height reaches the sheets.
    m_style.setFontHeight(10);
    EXPECT_EQ(m_style.getStyleSheet(QStringLiteral("LabelCaption")),
              "QLabel {  font-size: 9px;  }");
    EXPECT_TRUE(m_style.applyThemeToQss(QStringLiteral("$Code$"), true).contains("font-family"));
}

TEST_F(CoreStyleTest, SheetsRebuildOnlyWhenTheThemeHashOrFontsMove)
{
    m_style.setTheme(&m_theme);
    const quint64 first = m_style._rebuildCount();
    EXPECT_EQ(first, 1u);
    m_style.getStyleSheet(QStringLiteral("LabelError"));
    m_style.getStyleSheet(QStringLiteral("PanelLabelX"));
    m_style.setTheme(&m_theme); // same hash
    m_style.setFontHeight(m_style.fontHeight()); // same height
    m_style.setIconSizeFromIndex(4);
    EXPECT_EQ(m_style._rebuildCount(), first);

    ASSERT_TRUE(m_theme.loadTheme(Core_Theme::Dark)); // a new hash, found lazily
    EXPECT_EQ(m_style._rebuildCount(), first);
    m_style.getStyleSheet(QStringLiteral("LabelError"));
    EXPECT_EQ(m_style._rebuildCount(), first + 1);
    m_style.getStyleSheet(QStringLiteral("LabelError"));
    EXPECT_EQ(m_style._rebuildCount(), first + 1);

    m_style.setFontHeight(9);
    EXPECT_EQ(m_style._rebuildCount(), first + 2);
}

TEST_F(CoreStyleTest, StyleFilesLoadAndRefusalsKeepTheOldStyle)
{
    m_style.setTheme(&m_theme);
    for (const char *name : { Core_Style::FeatureToastNotifications,
                              Core_Style::FeatureEnableEventPolish, "DockTabsOnTop" })
        EXPECT_FALSE(m_style.hasFeature(name)) << name;
    EXPECT_EQ(m_style.getStyleSheet(), Core_Style::_global_style_classic);

    const QString good
        = styleFile("good.vsstyle",
                    R"({"Name": "Good", "Features": {"DockTabsOnTop": true, "ToastNotifications": 1,
            "FieldLabelsLeft": false}, "Themes": {"Dark": ":/d.json"}})"
                    "STYLEBEGINQLabel { color: $WindowText$; }\nSTYLEBEGIN");
    ASSERT_TRUE(m_style.loadStyleSheet(good));
    EXPECT_EQ(m_style.styleName(), "Good");
    EXPECT_EQ(Core_Style::loadStyleSheetName(good), "Good");
    EXPECT_TRUE(m_style.hasFeature(Core_Style::FeatureDockTabsOnTop));
    EXPECT_FALSE(m_style.hasFeature(Core_Style::FeatureToastNotifications));
    EXPECT_FALSE(m_style.hasFeature(Core_Style::FeatureFieldLabelsLeft));
    EXPECT_EQ(m_style.ThemePathDark(), ":/d.json");
    EXPECT_EQ(m_style.ThemePathLight(), ":/res/themes/classic_light.json");
    const QString text = Core_Style::_getQssColorString(
        m_theme.color(QPalette::WindowText, QPalette::Active), false);
    // Only the first marker splits.
    EXPECT_EQ(m_style.getStyleSheet(), "QLabel { color: " + text + "; }\nSTYLEBEGIN");

    struct Refusal {
        const char *name;
        QByteArray bytes;
    };
    const Refusal refusals[] = {
        { "noName",
          R"({"Features": {"DockTabsOnSide": true}})"
          "STYLEBEGIN* {}" },
        { "nameNotText",
          R"({"Name": 3})"
          "STYLEBEGIN" },
        { "noMarker", R"({"Name": "X", "Features": {"DockTabsOnSide": true}})" },
        { "badJson",
          R"({"Name": "X", )"
          "STYLEBEGIN" },
        { "array", "[1]STYLEBEGIN" },
        { "empty", "" },
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        const QString path = styleFile(QString::fromLatin1(r.name), r.bytes);
        EXPECT_FALSE(m_style.loadStyleSheet(path));
        EXPECT_EQ(Core_Style::loadStyleSheetName(path), QString());
        EXPECT_EQ(m_style.styleName(), "Good");
        EXPECT_TRUE(m_style.hasFeature(Core_Style::FeatureDockTabsOnTop));
        EXPECT_FALSE(m_style.hasFeature(Core_Style::FeatureDockTabsOnSide));
        EXPECT_EQ(m_style.ThemePathDark(), ":/d.json");
    }
    EXPECT_FALSE(m_style.loadStyleSheet(path("missing.vsstyle")));

    // A style with an empty body answers the classic sheet; snippets still work.
    ASSERT_TRUE(m_style.loadStyleSheet(styleFile("bare.vsstyle",
                                                 R"({"Name": "Bare"})"
                                                 "STYLEBEGIN")));
    EXPECT_EQ(m_style.getStyleSheet(), Core_Style::_global_style_classic);
    EXPECT_FALSE(m_style.hasFeature(Core_Style::FeatureDockTabsOnTop));
    EXPECT_EQ(m_style.ThemePathDark(), ":/res/themes/classic_dark.json");
    EXPECT_FALSE(m_style.getStyleSheet(QStringLiteral("LabelError")).isEmpty());

    m_style.clearStyleSheet();
    EXPECT_EQ(m_style.styleName(), "Bare");
    EXPECT_EQ(m_style.getStyleSheet(), Core_Style::_global_style_classic);
}

TEST_F(CoreStyleTest, WholeSheetFollowsThemeChanges)
{
    ASSERT_TRUE(m_style.loadStyleSheet(styleFile("s.vsstyle",
                                                 R"({"Name": "S"})"
                                                 "STYLEBEGINQWidget { c: $Mid$; }")));
    // Without a theme the sheet cannot resolve: the classic one stands in.
    EXPECT_EQ(m_style.getStyleSheet(), Core_Style::_global_style_classic);
    const auto mid = [this] {
        return QStringLiteral("QWidget { c: %1; }")
            .arg(Core_Style::_getQssColorString(m_theme.color(QPalette::Mid, QPalette::Active),
                                                false));
    };
    m_style.setTheme(&m_theme);
    EXPECT_EQ(m_style.getStyleSheet(), mid());
    ASSERT_TRUE(m_theme.loadTheme(Core_Theme::Dark));
    m_style.setTheme(&m_theme);
    EXPECT_EQ(m_style.getStyleSheet(), mid());
}

TEST_F(CoreStyleTest, PolishFilterFollowsTheFeature)
{
    const QString accessible
        = styleFile("a.vsstyle",
                    R"({"Name": "Accessible Style", "Features": {"EnableEventPolish": true}})"
                    "STYLEBEGIN");
    const QString modern
        = styleFile("m.vsstyle",
                    R"({"Name": "Modern Style", "Features": {"EnableEventPolish": false}})"
                    "STYLEBEGIN");
    const int before = polishFilterCount();
    ASSERT_TRUE(m_style.loadStyleSheet(accessible));
    EXPECT_TRUE(m_style.hasEventPolishFilter());
    ASSERT_TRUE(m_style.loadStyleSheet(accessible));
    EXPECT_EQ(polishFilterCount(), before + 1);
    ASSERT_TRUE(m_style.loadStyleSheet(modern));
    EXPECT_FALSE(m_style.hasEventPolishFilter());
    EXPECT_EQ(polishFilterCount(), before);
}

// Counts polish calls per widget.
class PolishCounter : public QProxyStyle {
public:
    using QProxyStyle::polish;
    void polish(QWidget *widget) override
    {
        ++polished;
        QProxyStyle::polish(widget);
    }
    int polished = 0;
};

TEST_F(CoreStyleTest, DisablingAnEntryFieldRepolishesIt)
{
    ASSERT_TRUE(
        m_style.loadStyleSheet(styleFile("a.vsstyle",
                                         R"({"Name": "A", "Features": {"EnableEventPolish": true}})"
                                         "STYLEBEGIN")));
    PolishCounter spinStyle;
    PolishCounter buttonStyle;
    QSpinBox spin;
    QPushButton button;
    spin.setStyle(&spinStyle);
    button.setStyle(&buttonStyle);
    const int spinBefore = spinStyle.polished;
    const int buttonBefore = buttonStyle.polished;
    spin.setEnabled(false);
    button.setEnabled(false);
    EXPECT_GT(spinStyle.polished, spinBefore);
    EXPECT_EQ(buttonStyle.polished, buttonBefore);

    // Without the feature nothing re-polishes.
    m_style.clearStyleSheet();
    const int spinAfter = spinStyle.polished;
    spin.setEnabled(true);
    EXPECT_EQ(spinStyle.polished, spinAfter);
}

} // namespace
