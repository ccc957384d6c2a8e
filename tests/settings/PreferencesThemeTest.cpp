#include "settings/Preferences.h"

#include "TestSupport.h"
#include "core/Core_Theme.h"
#include "core/Globs.h"
#include "settings/PlatformHelpers.h"
#include "ui/kit/Core_Style.h"

#include <QFile>
#include <QGuiApplication>

namespace {

const QString ClassicDark = QStringLiteral(":/res/themes/classic_dark.json");
const QString ClassicLight = QStringLiteral(":/res/themes/classic_light.json");
const QString CleanDark = QStringLiteral(":/res/themes/clean_dark.json");
const QString CleanLight = QStringLiteral(":/res/themes/clean_light.json");

// The theme choices act on the application's themes and style: each test
// starts from the clean light theme without a style and puts the palette,
// themes and style back afterwards. The platform scheme is forced light.
class PreferencesThemeTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_palette = QGuiApplication::palette();
        m_hadScheme = qEnvironmentVariableIsSet("OSTRANE_COLOR_SCHEME");
        m_scheme = qgetenv("OSTRANE_COLOR_SCHEME");
        qputenv("OSTRANE_COLOR_SCHEME", "light");
        reset();
    }
    void TearDown() override
    {
        if (m_hadScheme)
            qputenv("OSTRANE_COLOR_SCHEME", m_scheme);
        else
            qunsetenv("OSTRANE_COLOR_SCHEME");
        reset();
        QGuiApplication::setPalette(m_palette);
        TempFolderTest::TearDown();
    }
    static void reset()
    {
        Globs::Style()->clearStyleSheet();
        Globs::Theme()->loadTheme(CleanLight);
        Globs::WorkspaceTheme()->loadTheme(CleanLight);
        Globs::Style()->setTheme(Globs::Theme());
    }
    static QString themeChoiceFile()
    {
        QFile file(CZ_GetThemePrefFilePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QPalette m_palette;
    bool m_hadScheme = false;
    QByteArray m_scheme;
};

TEST_F(PreferencesThemeTest, ModesPickTheStylesThemeFiles)
{
    Preferences prefs;
    EXPECT_EQ(prefs.ThemePathForMode(Preferences::ThemeMode_Dark), ClassicDark);
    EXPECT_EQ(prefs.ThemePathForMode(Preferences::ThemeMode_Light), ClassicLight);
    EXPECT_EQ(prefs.ThemePathForMode(Preferences::ThemeMode_Auto), ClassicLight);
    qputenv("OSTRANE_COLOR_SCHEME", "dark");
    EXPECT_EQ(prefs.ThemePathForMode(Preferences::ThemeMode_Auto), ClassicDark);

    ASSERT_TRUE(Globs::Style()->loadStyleSheet(QStringLiteral(":/res/styles/Clean.vsstyle")));
    EXPECT_EQ(prefs.ThemePathForMode(Preferences::ThemeMode_Auto), CleanDark);
    EXPECT_EQ(prefs.ThemePathForMode(Preferences::ThemeMode_Light), CleanLight);
}

TEST_F(PreferencesThemeTest, ApplyingTheAppThemeLoadsAppliesAndRemembersIt)
{
    ASSERT_TRUE(Globs::Style()->loadStyleSheet(QStringLiteral(":/res/styles/Clean.vsstyle")));
    Preferences prefs;
    prefs.SetTheme(Preferences::ThemeMode_Dark);
    EXPECT_EQ(prefs.AppThemeMode, Preferences::ThemeMode_Dark);
    EXPECT_EQ(Globs::Theme()->filePath(), CleanDark);
    EXPECT_TRUE(Globs::Theme()->isApplied());
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Active, QPalette::Window),
              QColor(0x22, 0x22, 0x22));
    EXPECT_EQ(Globs::Style()->theme(), Globs::Theme());
    EXPECT_TRUE(
        Globs::Style()->getStyleSheet().contains(QStringLiteral("rgba( 34, 34, 34, 255 )")));
    EXPECT_EQ(themeChoiceFile(), CleanDark); // no line end
    // The workspace follows the application theme in automatic mode.
    EXPECT_EQ(Globs::WorkspaceTheme()->filePath(), CleanDark);

    // A style whose dark theme does not read keeps the colours in use and the
    // remembered choice.
    const QString broken
        = writeFile(QStringLiteral("broken.vsstyle"),
                    R"({"Name": "Broken", "Themes": {"Dark": "/no/such/theme.json"}})"
                    "STYLEBEGIN");
    ASSERT_TRUE(Globs::Style()->loadStyleSheet(broken));
    prefs.ApplyAppTheme();
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Active, QPalette::Window),
              QColor(0x22, 0x22, 0x22));
    EXPECT_EQ(themeChoiceFile(), CleanDark);
    EXPECT_TRUE(Globs::Theme()->isLoaded());
    EXPECT_EQ(Globs::Theme()->filePath(), CleanDark);
    EXPECT_FALSE(Globs::Style()->getStyleSheet(QStringLiteral("LabelError")).isEmpty());
}

TEST_F(PreferencesThemeTest, WorkspaceThemeFollowsItsModeAndTheLayerPalette)
{
    ASSERT_TRUE(Globs::Style()->loadStyleSheet(QStringLiteral(":/res/styles/Clean.vsstyle")));
    Preferences prefs;
    struct Step {
        const char *name;
        Preferences::ThemeMode mode;
        bool themePalette;
        QString path;
    };
    const Step steps[] = {
        { "dark", Preferences::ThemeMode_Dark, true, CleanDark },
        { "light", Preferences::ThemeMode_Light, true, CleanLight },
        { "autoFollowsApp", Preferences::ThemeMode_Auto, true, CleanLight },
        { "classicDark", Preferences::ThemeMode_Dark, false, ClassicDark },
        { "classicAutoLightApp", Preferences::ThemeMode_Auto, false, ClassicLight },
    };
    int ran = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        prefs.SetUseThemeLayerPalette(step.themePalette);
        prefs.SetWorkspaceTheme(step.mode);
        EXPECT_EQ(Globs::WorkspaceTheme()->filePath(), step.path);
        EXPECT_TRUE(Globs::WorkspaceTheme()->isLoaded());
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(steps)));
    // Nothing above touched the application theme.
    EXPECT_EQ(Globs::Theme()->filePath(), CleanLight);

    // A workspace file that does not read: the built-in theme of the
    // application theme's scheme.
    ASSERT_TRUE(Globs::Style()->loadStyleSheet(
        writeFile(QStringLiteral("broken.vsstyle"),
                  R"({"Name": "Broken", "Themes": {"Dark": "/no/such/theme.json"}})"
                  "STYLEBEGIN")));
    prefs.SetUseThemeLayerPalette(true);
    prefs.SetWorkspaceTheme(Preferences::ThemeMode_Dark);
    EXPECT_TRUE(Globs::WorkspaceTheme()->isLoaded());
    EXPECT_EQ(Globs::WorkspaceTheme()->schemeType(), Core_Theme::Light);
}

TEST_F(PreferencesThemeTest, ThemeAndStyleChoicesAreKept)
{
    Preferences prefs;
    prefs.SetTheme(Preferences::ThemeMode_Dark);
    prefs.SetWorkspaceTheme(Preferences::ThemeMode_Light);
    prefs.SetUseThemeLayerPalette(false);
    const QJsonObject doc = prefs.GetJson();
    EXPECT_EQ(doc.value(QLatin1String("AppThemeMode")), QJsonValue(2));
    EXPECT_EQ(doc.value(QLatin1String("WorkspaceThemeMode")), QJsonValue(1));
    EXPECT_EQ(doc.value(QLatin1String("UseThemeLayerPalette")), QJsonValue(false));
    EXPECT_EQ(prefs.CurrentStyleName(), QStringLiteral("Modern Style"));
    EXPECT_EQ(prefs.ClassicStyleName(), QStringLiteral("Legacy Style"));
}

} // namespace
