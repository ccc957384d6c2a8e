#include "app/StartUpTheme.h"

#include "TestSupport.h"

#include "settings/PlatformHelpers.h"
#include "core/Core_Theme.h"
#include "core/Globs.h"
#include "ui/kit/Core_Style.h"

#include <QGuiApplication>

namespace {

// The settings folder is the test's own; the platform scheme is forced, and
// the application palette is put back afterwards.
class StartUpThemeTest : public OstraneTest::TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_palette = QGuiApplication::palette();
        m_hadScheme = qEnvironmentVariableIsSet("OSTRANE_COLOR_SCHEME");
        m_scheme = qgetenv("OSTRANE_COLOR_SCHEME");
    }
    void TearDown() override
    {
        if (m_hadScheme)
            qputenv("OSTRANE_COLOR_SCHEME", m_scheme);
        else
            qunsetenv("OSTRANE_COLOR_SCHEME");
        QGuiApplication::setPalette(m_palette);
        TempFolderTest::TearDown();
    }
    void chooseThemeFile(const QString &themeFile)
    {
        QFile file(CZ_GetThemePrefFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(themeFile.toUtf8());
    }

    QPalette m_palette;
    bool m_hadScheme = false;
    QByteArray m_scheme;
};

TEST_F(StartUpThemeTest, WithoutAThemeFileThePlatformSchemeChooses)
{
    qputenv("OSTRANE_COLOR_SCHEME", "dark");
    EXPECT_EQ(CZ_ApplyStartUpTheme(), QStringLiteral("Clean Dark"));
    EXPECT_EQ(Globs::Theme()->schemeType(), Core_Theme::Dark);
    EXPECT_TRUE(Globs::Theme()->isApplied());
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Active, QPalette::Window),
              QColor(0x22, 0x22, 0x22));
    EXPECT_TRUE(Globs::WorkspaceTheme()->isLoaded());
    // The style's sheets follow the applied theme.
    EXPECT_EQ(Globs::Style()->theme(), Globs::Theme());
    EXPECT_EQ(Globs::Style()->getStyleSheet(QStringLiteral("LabelStatusNormal")),
              "QLabel { color : rgba( 239, 239, 239, 255 ); background-color : rgba( 34, 34, 34, "
              "255 ); }");

    qputenv("OSTRANE_COLOR_SCHEME", "light");
    EXPECT_EQ(CZ_ApplyStartUpTheme(), QStringLiteral("Clean Light"));
    EXPECT_EQ(Globs::Theme()->schemeType(), Core_Theme::Light);
}

TEST_F(StartUpThemeTest, TheCurrentThemeFileComesFirst)
{
    qputenv("OSTRANE_COLOR_SCHEME", "dark");
    Core_Theme mine(Core_Theme::Light);
    mine.setName(QStringLiteral("Mine"));
    mine.setColor(QColor(0x12, 0x34, 0x56), QPalette::Window, QPalette::Active);
    const QString file = path(QStringLiteral("mine.json"));
    ASSERT_TRUE(mine.saveTheme(file));
    chooseThemeFile(file);
    EXPECT_EQ(CZ_ApplyStartUpTheme(), QStringLiteral("Mine"));
    EXPECT_EQ(Globs::Theme()->filePath(), file);
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Active, QPalette::Window),
              QColor(0x12, 0x34, 0x56));

    // A chosen file that no longer reads: the platform's built-in theme.
    writeFile(QStringLiteral("mine.json"), "{}");
    EXPECT_EQ(CZ_ApplyStartUpTheme(), QStringLiteral("Clean Dark"));
    EXPECT_TRUE(Globs::Theme()->isApplied());
}

TEST_F(StartUpThemeTest, ThePluginFolderIsBesideTheProgramsFolder)
{
    EXPECT_EQ(
        CZ_IconEnginePluginFolder(),
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../plugins")));
}

} // namespace
