#include "core/Core_Theme.h"

#include "TestSupport.h"
#include "ThemeFileKit.h"
#include "core/PlatformColorScheme.h"
#include "iconengine/VelsparIconEngine.h"

#include <QGuiApplication>
#include <QLinearGradient>

namespace {

using IT = IconTheme;

// Sets OSTRANE_COLOR_SCHEME for one scope.
class SchemeOverride {
public:
    explicit SchemeOverride(const char *scheme)
        : m_had(qEnvironmentVariableIsSet("OSTRANE_COLOR_SCHEME"))
        , m_old(qgetenv("OSTRANE_COLOR_SCHEME"))
    {
        qputenv("OSTRANE_COLOR_SCHEME", scheme);
    }
    ~SchemeOverride()
    {
        if (m_had)
            qputenv("OSTRANE_COLOR_SCHEME", m_old);
        else
            qunsetenv("OSTRANE_COLOR_SCHEME");
    }

private:
    bool m_had;
    QByteArray m_old;
};

TEST(Core_ThemeTest, ThePlatformSchemePicksTheBuiltInTheme)
{
    {
        SchemeOverride dark("dark");
        EXPECT_TRUE(CZ_PlatformIsDark());
        Core_Theme theme;
        EXPECT_EQ(theme.name(), QStringLiteral("Clean Dark"));
        EXPECT_EQ(theme.schemeType(), Core_Theme::Dark);
        EXPECT_FALSE(theme.isDefault());
        EXPECT_TRUE(theme.isLoaded());
    }
    {
        SchemeOverride light("light");
        EXPECT_FALSE(CZ_PlatformIsDark());
        Core_Theme theme;
        EXPECT_EQ(theme.name(), QStringLiteral("Clean Light"));
        EXPECT_EQ(theme.schemeType(), Core_Theme::Light);
        EXPECT_TRUE(theme.isDefault());
    }
    Core_Theme dark(Core_Theme::Dark);
    EXPECT_EQ(dark.filePath(), QStringLiteral(":/res/themes/clean_dark.json"));
    EXPECT_FALSE(dark.isDefault());
    Core_Theme fallback(QStringLiteral("/no/such/theme.json"));
    EXPECT_EQ(fallback.name(), QStringLiteral("Clean Light"));
    EXPECT_TRUE(fallback.isDefault());
}

TEST(Core_ThemeTest, WithoutAnOverrideThePaletteDecides)
{
    SchemeOverride none("");
    const QPalette saved = QGuiApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    QGuiApplication::setPalette(palette);
    EXPECT_TRUE(CZ_PlatformIsDark());
    palette.setColor(QPalette::Window, QColor(0xf0, 0xf0, 0xf0));
    QGuiApplication::setPalette(palette);
    EXPECT_FALSE(CZ_PlatformIsDark());
    QGuiApplication::setPalette(saved);
}

TEST(Core_ThemeTest, QueriesClampOrFallBack)
{
    Core_Theme theme(Core_Theme::Light);
    EXPECT_EQ(theme.color(Core_Theme::ThemeRoleOpt(-5)),
              theme.color(Core_Theme::WorkspaceBackground));
    EXPECT_EQ(theme.color(Core_Theme::ThemeRoleOpt(500)), theme.color(Core_Theme::GCodeSyntaxESC));
    EXPECT_TRUE(Core_Theme::getRoleKey(Core_Theme::ThemeRoleOpt(104)).isEmpty());
    EXPECT_EQ(Core_Theme::getRoleKey(Core_Theme::GCodeSyntaxESC), QStringLiteral("GCodeSyntaxESC"));
    EXPECT_EQ(Core_Theme::getRoleKey(QPalette::PlaceholderText), QStringLiteral("PlaceholderText"));
    EXPECT_TRUE(Core_Theme::getRoleKey(QPalette::ColorRole(21)).isEmpty());
    EXPECT_EQ(Core_Theme::getGroupKey(QPalette::Inactive), QStringLiteral("Inactive"));
    EXPECT_EQ(theme.color(Core_Theme::GridMinor, 300).alpha(), 255);
    EXPECT_EQ(theme.color(Core_Theme::GridMinor, -1).alpha(), 0);
    EXPECT_EQ(theme.color(40, false), theme.color(0, true));
    EXPECT_EQ(theme.layerColorCount(), 32);

    // No palette gradients: a solid brush of the colour.
    EXPECT_FALSE(theme.hasBrush(QPalette::Base, QPalette::Active));
    EXPECT_EQ(theme.brush(QPalette::Base, QPalette::Active).style(), Qt::SolidPattern);
    EXPECT_EQ(theme.brush(QPalette::Base, QPalette::Active).color(),
              theme.color(QPalette::Base, QPalette::Active));
    EXPECT_FALSE(theme.hasBrush(Core_Theme::ThemeRoleOpt(200)));
}

TEST(Core_ThemeTest, LayerTextColoursFollowTheLayerLightness)
{
    Core_Theme theme(Core_Theme::Light);
    theme.setColor(QColor(200, 200, 200), 3);
    EXPECT_EQ(theme.color(3, false), QColor(Qt::black));
    theme.setColor(QColor(0, 0, 255), 3);
    EXPECT_EQ(theme.color(3, false), QColor(Qt::white)) << "lightness 0.1";
    theme.setColor(QColor(1, 2, 3), QColor(4, 5, 6), 31);
    EXPECT_EQ(theme.color(31, true), QColor(1, 2, 3));
    EXPECT_EQ(theme.color(31, false), QColor(4, 5, 6));
    const QColor before = theme.color(0, true);
    theme.setColor(QColor(9, 9, 9), 32);
    EXPECT_EQ(theme.color(0, true), before);
}

TEST(Core_ThemeTest, NamesAreCleaned)
{
    struct Case {
        const char *given;
        const char *stored;
    };
    const Case cases[] = {
        { "  My+Theme.", "MyTheme" },
        { "  Dark (v2).", "Dark (v2)" },
        { "a=b", "ab" },
        { "...", "" },
        { "zz_top-1", "zz_top-1" },
        { "Été", "t" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        Core_Theme theme(Core_Theme::Light);
        theme.setName(QString::fromUtf8(c.given));
        EXPECT_EQ(theme.name(), QString::fromUtf8(c.stored));
    }
    Core_Theme theme(Core_Theme::Light);
    theme.setName(QString());
    EXPECT_EQ(theme.name(), QStringLiteral("Clean Light"));
}

// Every byte of every colour enters the hash, and so does the name.
TEST(Core_ThemeTest, TheHashSeesEveryChange)
{
    Core_Theme reference(Core_Theme::Light);
    const quint64 base = reference.hash();
    const QColor grid = reference.color(Core_Theme::GridMinor);
    struct Case {
        const char *name;
        std::function<void(Core_Theme &)> change;
    };
    const Case cases[] = {
        { "workspace red",
          [&](Core_Theme &t) {
              t.setColor(QColor(grid.red() ^ 1, grid.green(), grid.blue(), grid.alpha()),
                         Core_Theme::GridMinor);
          } },
        { "workspace green",
          [&](Core_Theme &t) {
              t.setColor(QColor(grid.red(), grid.green() ^ 1, grid.blue(), grid.alpha()),
                         Core_Theme::GridMinor);
          } },
        { "workspace blue",
          [&](Core_Theme &t) {
              t.setColor(QColor(grid.red(), grid.green(), grid.blue() ^ 1, grid.alpha()),
                         Core_Theme::GridMinor);
          } },
        { "workspace alpha",
          [&](Core_Theme &t) {
              t.setColor(QColor(grid.red(), grid.green(), grid.blue(), grid.alpha() ^ 1),
                         Core_Theme::GridMinor);
          } },
        { "palette red",
          [](Core_Theme &t) {
              t.setColor(QColor(0x11, 0, 0), QPalette::Window, QPalette::Disabled);
          } },
        { "layer green",
          [](Core_Theme &t) { t.setColor(QColor(0, 0x11, 0), QColor(0, 0, 0), 5); } },
        { "icon red",
          [](Core_Theme &t) {
              t.setColor(QColor(0x21, 0x22, 0x23), IT::IconInfo, IT::Active, IT::On);
          } },
        { "name", [](Core_Theme &t) { t.setName(QStringLiteral("Other")); } },
        { "gradient",
          [](Core_Theme &t) {
              QLinearGradient g(0, 0, 1, 1);
              g.setColorAt(0, Qt::red);
              t.setBrush(QBrush(g), Core_Theme::DrawFill);
          } },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Core_Theme theme(Core_Theme::Light);
        EXPECT_EQ(theme.hash(), base);
        c.change(theme);
        EXPECT_NE(theme.hash(), base);
        ++ran;
    }
    EXPECT_EQ(ran, 9);
}

TEST(Core_ThemeTest, LookUpTablesHoldTheLoadedColours)
{
    Core_Theme theme(Core_Theme::Dark);
    struct Case {
        const char *key;
        QColor colour;
    };
    const Case cases[] = {
        { "GridMinor", theme.color(Core_Theme::GridMinor) },
        { "GridMinor-Brush", theme.color(Core_Theme::GridMinor) },
        { "Base", theme.color(QPalette::Base, QPalette::Active) },
        { "Base:Disabled", theme.color(QPalette::Base, QPalette::Disabled) },
        { "IconForeground", theme.color(IT::IconForeground, IT::Normal, IT::Off) },
        { "IconForeground:Selected:On", theme.color(IT::IconForeground, IT::Selected, IT::On) },
        { "Layer7", theme.color(7, true) },
        { "LayerText7", theme.color(7, false) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        QColor found;
        EXPECT_TRUE(theme.color(QString::fromLatin1(c.key), found));
        EXPECT_EQ(found, c.colour);
    }
    QColor untouched(1, 2, 3);
    EXPECT_FALSE(theme.color(QStringLiteral("Layer32"), untouched));
    EXPECT_EQ(untouched, QColor(1, 2, 3));
    QBrush brand;
    EXPECT_TRUE(theme.brush(QStringLiteral("BrandColorBase-Brush"), brand));
    EXPECT_EQ(brand.gradient()->type(), QGradient::LinearGradient);
    EXPECT_FALSE(theme.brush(QStringLiteral("GridMinor-Brush"), brand));

    // Setters leave the tables as loaded.
    const QColor loaded = theme.color(Core_Theme::GridMinor);
    theme.setColor(QColor(1, 2, 3), Core_Theme::GridMinor);
    EXPECT_EQ(theme.color(Core_Theme::GridMinor), QColor(1, 2, 3));
    QColor table;
    ASSERT_TRUE(theme.color(QStringLiteral("GridMinor"), table));
    EXPECT_EQ(table, loaded);
    EXPECT_FALSE(theme.isApplied());
}

TEST(Core_ThemeTest, ApplyingSetsThePaletteAndPublishesTheIconColours)
{
    const QPalette saved = QGuiApplication::palette();
    Core_Theme theme(Core_Theme::Dark);
    theme.applyTheme();
    EXPECT_TRUE(theme.isApplied());
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Active, QPalette::Window),
              QColor(0x22, 0x22, 0x22));
    const QVariant published = qApp->property("VsIconEngine/IconTheme");
    ASSERT_EQ(published.metaType(), QMetaType::fromName("VsIconTheme"));
    IT icons = published.value<IT>();
    EXPECT_EQ(icons.color(IT::IconForeground, IT::Disabled, IT::Off),
              theme.color(IT::IconForeground, IT::Disabled, IT::Off));
    EXPECT_EQ(qApp->property("VsIconEngine/IconThemeHash").toULongLong(), theme.iconTheme().hash());

    // A change afterwards needs applying again.
    theme.setColor(QColor(1, 2, 3), Core_Theme::DrawLine);
    EXPECT_FALSE(theme.isApplied());
    VelsparIconEngine::setTheme(IT()); // before the theme goes
    QGuiApplication::setPalette(saved);
}

} // namespace
