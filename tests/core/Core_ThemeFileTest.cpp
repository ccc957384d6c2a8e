#include "core/Core_Theme.h"

#include "TestSupport.h"
#include "ThemeFileKit.h"

#include <QConicalGradient>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QRadialGradient>
#include <QRegularExpression>

namespace {

using IT = IconTheme;
using ThemeFileKit::builtIn;

class Core_ThemeFileTest : public OstraneTest::TempFolderTest {
protected:
    QString writeTheme(const QJsonObject &object, const QString &name = QStringLiteral("t.json"))
    {
        return writeFile(name, ThemeFileKit::bytesOf(object));
    }
};

struct BuiltIn {
    const char *file;
    const char *name;
    Core_Theme::ColorScheme scheme;
    QRgb window, windowText, highlight, background, gridMinor, gridMajor, drawLine, brand;
    bool gradients;
};

const BuiltIn BuiltIns[] = {
    { "clean_light", "Clean Light", Core_Theme::Light, 0xFFF5F6F8, 0xFF181818, 0xFF754D9F,
      0xFFFAFBFC, 0xFF7D7F82, 0xFF414242, 0xFF181818, 0xFF754D9F, true },
    { "clean_dark", "Clean Dark", Core_Theme::Dark, 0xFF222222, 0xFFEFEFEF, 0xFF754D9F, 0xFF222222,
      0xFF454545, 0xFF787878, 0xFFF1F1F1, 0xFF754D9F, true },
    { "classic_light", "Classic Light", Core_Theme::Light, 0xFFF0F0F0, 0xFF000000, 0xFF754D9F,
      0xFFE8E8E8, 0xFF8C8C8C, 0xFF262626, 0xFF000000, 0xFF754D9F, false },
    { "classic_dark", "Classic Dark", Core_Theme::Dark, 0xFF1E1E1E, 0xFFFFFFFF, 0xFF754D9F,
      0xFF484848, 0xFF3D3D3D, 0xFF0A0A0A, 0xFFFFFFFF, 0xFF754D9F, false },
    { "accessible_light", "Accessible Light", Core_Theme::Light, 0xFFFFFFFF, 0xFF000000, 0xFF002B9B,
      0xFFFFFFFF, 0xFF212121, 0xFF151515, 0xFF000000, 0xFFDC267F, false },
    { "accessible_dark", "Accessible Dark", Core_Theme::Dark, 0xFF000000, 0xFFFFFFFF, 0xFF648FFF,
      0xFF000000, 0xFF5E5E5E, 0xFF949494, 0xFFFFFFFF, 0xFFDC267F, false },
};

TEST_F(Core_ThemeFileTest, EveryBuiltInThemeLoadsWithItsTellingColours)
{
    for (const BuiltIn &b : BuiltIns) {
        SCOPED_TRACE(b.file);
        const QString resource = QStringLiteral(":/res/themes/%1.json").arg(QLatin1String(b.file));
        Core_Theme theme(Core_Theme::Light);
        ASSERT_TRUE(theme.loadTheme(resource));
        EXPECT_EQ(theme.name(), QString::fromLatin1(b.name));
        EXPECT_EQ(theme.schemeType(), b.scheme);
        EXPECT_EQ(theme.version(), 1);
        EXPECT_TRUE(theme.isReadOnly());
        EXPECT_FALSE(theme.isFlatStyle());
        EXPECT_FALSE(theme.description().isEmpty());
        EXPECT_EQ(theme.color(QPalette::Window, QPalette::Active).rgba(), b.window);
        EXPECT_EQ(theme.color(QPalette::WindowText, QPalette::Active).rgba(), b.windowText);
        EXPECT_EQ(theme.color(QPalette::Highlight, QPalette::Active).rgba(), b.highlight);
        EXPECT_EQ(theme.color(Core_Theme::WorkspaceBackground).rgba(), b.background);
        EXPECT_EQ(theme.color(Core_Theme::GridMinor).rgba(), b.gridMinor);
        EXPECT_EQ(theme.color(Core_Theme::GridMajor).rgba(), b.gridMajor);
        EXPECT_EQ(theme.color(Core_Theme::DrawLine).rgba(), b.drawLine);
        EXPECT_EQ(theme.color(Core_Theme::BrandColorBase).rgba(), b.brand);
        EXPECT_EQ(theme.hasBrush(Core_Theme::BrandColorBase), b.gradients);
        for (int role = 0; role < Core_Theme::PaletteRoleCount; ++role) {
            for (int group = 0; group < Core_Theme::PaletteGroupCount; ++group)
                EXPECT_FALSE(
                    theme.hasBrush(QPalette::ColorRole(role), QPalette::ColorGroup(group)));
        }
    }
}

TEST_F(Core_ThemeFileTest, TheCleanThemesCarryTheBrandGradients)
{
    Core_Theme theme(Core_Theme::Dark);
    const QBrush low = theme.brush(Core_Theme::BrandColorLow);
    ASSERT_NE(low.gradient(), nullptr);
    const auto *linear = static_cast<const QLinearGradient *>(low.gradient());
    EXPECT_EQ(linear->type(), QGradient::LinearGradient);
    EXPECT_EQ(linear->start(), QPointF(0, 0));
    EXPECT_EQ(linear->finalStop(), QPointF(1, 0));
    EXPECT_EQ(linear->coordinateMode(), QGradient::ObjectBoundingMode);
    EXPECT_EQ(linear->spread(), QGradient::PadSpread);
    const QGradientStops expected { { 0.0, QColor(0xff000000) },
                                    { 0.33, QColor(0xff3b235e) },
                                    { 0.66, QColor(0xff754d9f) },
                                    { 1.0, QColor(0xffce9ec9) } };
    EXPECT_EQ(linear->stops(), expected);
}

// The palettes the theme constructors load, role by role.
TEST_F(Core_ThemeFileTest, TheCleanPalettes)
{
    struct Row {
        QPalette::ColorRole role;
        QRgb light[3];
        QRgb dark[3];
    };
    const Row rows[] = {
        { QPalette::WindowText,
          { 0xFF181818, 0xFF303030, 0xFF242424 },
          { 0xFFEFEFEF, 0xFFA5A5A5, 0xFFEFEFEF } },
        { QPalette::Button,
          { 0xFFEDEFF2, 0xFFF3F4F6, 0xFFEDEFF2 },
          { 0xFF2E2E2E, 0xFF2E2E2E, 0xFF2E2E2E } },
        { QPalette::Light,
          { 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF },
          { 0xFF3A3A3A, 0xFF3A3A3A, 0xFF3A3A3A } },
        { QPalette::Midlight,
          { 0xFFCEBAE3, 0xFFB7A5C9, 0xFFCEBAE3 },
          { 0xFF333333, 0xFF333333, 0xFF333333 } },
        { QPalette::Dark,
          { 0xFF71667D, 0xFF766F7D, 0xFF71667D },
          { 0xFF181818, 0xFF181818, 0xFF181818 } },
        { QPalette::Mid,
          { 0xFFA9ACB0, 0xFFB4B5B8, 0xFFA9ACB0 },
          { 0xFF505050, 0xFF505050, 0xFF505050 } },
        { QPalette::Text,
          { 0xFF181818, 0xFF303030, 0xFF242424 },
          { 0xFFEFEFEF, 0xFFA5A5A5, 0xFFEFEFEF } },
        { QPalette::BrightText,
          { 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF },
          { 0xFFFFFFFF, 0xFFFFFFFF, 0xFFEFEFEF } },
        { QPalette::ButtonText,
          { 0xFF181818, 0xFF303030, 0xFF242424 },
          { 0xFFEFEFEF, 0xFFA5A5A5, 0xFFEFEFEF } },
        { QPalette::Base,
          { 0xFFFFFFFF, 0xFFF7F8F9, 0xFFFFFFFF },
          { 0xFF2A2A2A, 0xFF2A2A2A, 0xFF2A2A2A } },
        { QPalette::Window,
          { 0xFFF5F6F8, 0xFFF5F6F8, 0xFFF5F6F8 },
          { 0xFF222222, 0xFF222222, 0xFF222222 } },
        { QPalette::Shadow,
          { 0xFF181818, 0xFF303030, 0xFF262626 },
          { 0xFF181818, 0xFF181818, 0xFF181818 } },
        { QPalette::Highlight,
          { 0xFF754D9F, 0xFF3B235E, 0xFF754D9F },
          { 0xFF754D9F, 0xFF3B235E, 0xFF754D9F } },
        { QPalette::HighlightedText,
          { 0xFF181818, 0xFF303030, 0xFF242424 },
          { 0xFFEFEFEF, 0xFFEFEFEF, 0xFF222222 } },
        { QPalette::Link,
          { 0xFF4A4A77, 0xFF4A4A77, 0xFF4A4A77 },
          { 0xFF6976AB, 0xFF6976AB, 0xFF6976AB } },
        { QPalette::LinkVisited,
          { 0xFF8E3A8E, 0xFF8E3A8E, 0xFF8E3A8E },
          { 0xFF8F498F, 0xFF8F498F, 0xFF8F498F } },
        { QPalette::AlternateBase,
          { 0xFFF8F9FA, 0xFFF8F9FA, 0xFFF8F9FA },
          { 0xFF262626, 0xFF262626, 0xFF262626 } },
        { QPalette::NoRole,
          { 0xFF000000, 0xFF000000, 0xFF000000 },
          { 0xFF000000, 0xFF000000, 0xFF000000 } },
        { QPalette::ToolTipBase,
          { 0xFF242424, 0xFF242424, 0xFF242424 },
          { 0xFF2A2A2A, 0xFF2A2A2A, 0xFF2A2A2A } },
        { QPalette::ToolTipText,
          { 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF },
          { 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF } },
        { QPalette::PlaceholderText,
          { 0xFF4A4A4A, 0xFF4A4A4A, 0xFF4A4A4A },
          { 0xFF8C8C8C, 0xFFB7B7B7, 0xFF8C8C8C } },
    };
    ASSERT_EQ(std::size(rows), size_t(Core_Theme::PaletteRoleCount));
    Core_Theme light(Core_Theme::Light);
    Core_Theme dark(Core_Theme::Dark);
    const QPalette::ColorGroup groups[]
        = { QPalette::Active, QPalette::Disabled, QPalette::Inactive };
    for (const Row &row : rows) {
        SCOPED_TRACE(Core_Theme::getRoleKey(row.role).toStdString());
        for (int g = 0; g < 3; ++g) {
            EXPECT_EQ(light.color(row.role, groups[g]).rgba(), row.light[g]) << "group " << g;
            EXPECT_EQ(dark.color(row.role, groups[g]).rgba(), row.dark[g]) << "group " << g;
        }
    }
}

// The compiled-in files are the ones in the source tree, and jq reads them.
TEST_F(Core_ThemeFileTest, TheBuiltInFilesAreValidJson)
{
    for (const BuiltIn &b : BuiltIns) {
        SCOPED_TRACE(b.file);
        const QString source
            = QStringLiteral(OSTRANE_TEST_SOURCE_DIR "/../../resources/res/themes/%1.json")
                  .arg(QLatin1String(b.file));
        QFile resource(QStringLiteral(":/res/themes/%1.json").arg(QLatin1String(b.file)));
        ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
        EXPECT_EQ(resource.readAll(), readFile(source));
        QProcess jq;
        jq.start(QStringLiteral("jq"),
                 { QStringLiteral("-e"),
                   QStringLiteral(".Version == 1 and (.Workspace.LayerColors | length) == 32"),
                   source });
        ASSERT_TRUE(jq.waitForFinished(30000)) << "jq is needed: install the Debian package jq";
        EXPECT_EQ(jq.exitCode(), 0) << jq.readAllStandardError().constData();
    }
}

TEST_F(Core_ThemeFileTest, ColourStrings)
{
    struct Case {
        const char *text;
        bool valid;
        QRgb argb;
    };
    const Case cases[] = {
        { "#abc", true, 0xffaabbcc },
        { "abc", true, 0xffaabbcc },
        { "#AABBCC", true, 0xffaabbcc },
        { "#80112233", true, 0x80112233 },
        { "  #a b c  ", true, 0xffaabbcc },
        { "#12 456", true, 0xff120456 },
        { "#1 2 3 4", false, 0 },
        { "#abcg12", false, 0 },
        { "#1234567", false, 0 },
        { "##abc", false, 0 },
        { "", false, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QColor colour = Core_Theme::_colorFromHexString(QString::fromLatin1(c.text));
        EXPECT_EQ(colour.isValid(), c.valid);
        if (c.valid) {
            EXPECT_EQ(colour.rgba(), c.argb);
        }
    }
    EXPECT_EQ(Core_Theme::_hexStringFromColor(QColor(0x12, 0x34, 0x56, 0x78), true),
              QStringLiteral("#78123456"));
    EXPECT_EQ(Core_Theme::_hexStringFromColor(QColor(0x12, 0x34, 0x56, 0x78), false),
              QStringLiteral("#123456"));
}

// Reading is strict: one missing member refuses the whole file.
TEST_F(Core_ThemeFileTest, FilesWithAMemberMissingAreRefused)
{
    struct Case {
        const char *name;
        std::function<void(QJsonObject &)> edit;
    };
    const auto removeFrom = [](const char *object, const char *member) {
        return [=](QJsonObject &o) {
            QJsonObject inner = o.value(QLatin1String(object)).toObject();
            inner.remove(QLatin1String(member));
            o.insert(QLatin1String(object), inner);
        };
    };
    const auto layers = [](const char *member, int count) {
        return [=](QJsonObject &o) {
            QJsonObject workspace = o.value(QLatin1String("Workspace")).toObject();
            QJsonArray array = workspace.value(QLatin1String(member)).toArray();
            while (array.size() > count)
                array.removeLast();
            while (array.size() < count)
                array.append(QStringLiteral("#ff000000"));
            workspace.insert(QLatin1String(member), array);
            o.insert(QLatin1String("Workspace"), workspace);
        };
    };
    const Case cases[] = {
        { "Version", [](QJsonObject &o) { o.remove(QLatin1String("Version")); } },
        { "Name", [](QJsonObject &o) { o.remove(QLatin1String("Name")); } },
        { "ReadOnly", [](QJsonObject &o) { o.remove(QLatin1String("ReadOnly")); } },
        { "ColorScheme", [](QJsonObject &o) { o.remove(QLatin1String("ColorScheme")); } },
        { "Palette", [](QJsonObject &o) { o.remove(QLatin1String("Palette")); } },
        { "a palette role", removeFrom("Palette", "NoRole") },
        { "IconTheme", [](QJsonObject &o) { o.remove(QLatin1String("IconTheme")); } },
        { "an icon role", removeFrom("IconTheme", "Success") },
        { "Workspace", [](QJsonObject &o) { o.remove(QLatin1String("Workspace")); } },
        { "a workspace role", removeFrom("Workspace", "GCodeSyntaxESC") },
        { "31 layer colours", layers("LayerColors", 31) },
        { "33 layer colours", layers("LayerColors", 33) },
        { "no layer text colours", removeFrom("Workspace", "LayerTextColors") },
        { "31 layer text colours", layers("LayerTextColors", 31) },
        { "a palette group",
          [](QJsonObject &o) {
              QJsonObject palette = o.value(QLatin1String("Palette")).toObject();
              QJsonObject base = palette.value(QLatin1String("Base")).toObject();
              base.remove(QLatin1String("Inactive"));
              palette.insert(QLatin1String("Base"), base);
              o.insert(QLatin1String("Palette"), palette);
          } },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject object = builtIn(QStringLiteral("clean_dark"));
        c.edit(object);
        Core_Theme theme(Core_Theme::Light);
        const QRgb before = theme.color(Core_Theme::WorkspaceBackground).rgba();
        EXPECT_FALSE(theme.loadTheme(writeTheme(object)));
        EXPECT_FALSE(theme.isLoaded());
        EXPECT_EQ(theme.color(Core_Theme::WorkspaceBackground).rgba(), before);
        EXPECT_EQ(theme.filePath(), QStringLiteral(":/res/themes/clean_light.json"));
        ++ran;
    }
    EXPECT_EQ(ran, 15);
}

TEST_F(Core_ThemeFileTest, ARefusedFileStillLeavesItsLeadingValues)
{
    QJsonObject object = builtIn(QStringLiteral("clean_dark"));
    object.remove(QLatin1String("Description"));
    object.insert(QLatin1String("Version"), 7);
    object.insert(QLatin1String("Name"), QStringLiteral("  Other+"));
    Core_Theme theme(Core_Theme::Light);
    const QRgb before = theme.color(Core_Theme::WorkspaceBackground).rgba();
    EXPECT_FALSE(theme.loadTheme(writeTheme(object)));
    EXPECT_EQ(theme.version(), 7);
    EXPECT_EQ(theme.name(), QStringLiteral("  Other+")) << "names read from files are not cleaned";
    EXPECT_EQ(theme.schemeType(), Core_Theme::Light);
    EXPECT_EQ(theme.color(Core_Theme::WorkspaceBackground).rgba(), before);

    EXPECT_FALSE(theme.loadTheme(QString()));
    EXPECT_FALSE(theme.isLoaded());
    EXPECT_FALSE(theme.loadTheme(writeFile(QStringLiteral("array.json"), "[1, 2]")));
    EXPECT_FALSE(theme.loadTheme(writeFile(QStringLiteral("broken.json"), "{\"Version\": ")));
}

TEST_F(Core_ThemeFileTest, LenientValuesWithinAStrictShape)
{
    QJsonObject object = builtIn(QStringLiteral("clean_light"));
    object.insert(QLatin1String("ColorScheme"), QStringLiteral("Light"));
    object.insert(QLatin1String("Version"), QStringLiteral("two"));
    QJsonObject workspace = object.value(QLatin1String("Workspace")).toObject();
    workspace.insert(QLatin1String("GridMinor"), QStringLiteral("#abc"));
    workspace.insert(QLatin1String("GridMajor"), QStringLiteral("#abcg12"));
    QJsonObject brushes = workspace.value(QLatin1String("Brushes")).toObject();
    QJsonObject brand = brushes.value(QLatin1String("BrandColorBase")).toObject();
    brand.insert(QLatin1String("Stops"),
                 QJsonArray { QJsonArray { 0.0, QStringLiteral("#ff000000") },
                              QJsonArray { 1.5, QStringLiteral("#ffffffff") } });
    brushes.insert(QLatin1String("BrandColorBase"), brand);
    QJsonObject high = brushes.value(QLatin1String("BrandColorHigh")).toObject();
    high.insert(QLatin1String("Spread"), QStringLiteral("reflect"));
    high.remove(QLatin1String("CoordinateMode"));
    brushes.insert(QLatin1String("BrandColorHigh"), high);
    workspace.insert(QLatin1String("Brushes"), brushes);
    object.insert(QLatin1String("Workspace"), workspace);
    QJsonObject icons = object.value(QLatin1String("IconTheme")).toObject();
    QJsonObject info = icons.value(QLatin1String("Info")).toObject();
    info.remove(QLatin1String("Active"));
    info.remove(QLatin1String("ActiveOn"));
    info.remove(QLatin1String("SelectedOn"));
    icons.insert(QLatin1String("Info"), info);
    object.insert(QLatin1String("IconTheme"), icons);
    object.insert(QLatin1String("FlatMode"), true);

    Core_Theme theme(Core_Theme::Light);
    theme.setFlatStyle(true);
    ASSERT_TRUE(theme.loadTheme(writeTheme(object)));
    EXPECT_EQ(theme.schemeType(), Core_Theme::Dark) << "only \"light\" is light";
    EXPECT_EQ(theme.version(), 0);
    EXPECT_FALSE(theme.isFlatStyle()) << "FlatStyle absent; FlatMode is not read";
    EXPECT_EQ(theme.color(Core_Theme::GridMinor).rgba(), 0xffaabbccu);
    EXPECT_FALSE(theme.color(Core_Theme::GridMajor).isValid());
    EXPECT_FALSE(theme.hasBrush(Core_Theme::BrandColorBase)) << "a stop at 1.5 drops the gradient";
    ASSERT_TRUE(theme.hasBrush(Core_Theme::BrandColorHigh));
    EXPECT_EQ(theme.brush(Core_Theme::BrandColorHigh).gradient()->spread(), QGradient::PadSpread);
    EXPECT_EQ(theme.brush(Core_Theme::BrandColorHigh).gradient()->coordinateMode(),
              QGradient::ObjectBoundingMode);
    // A group with neither member keeps the default; one member missing reads black.
    EXPECT_EQ(theme.color(IT::IconInfo, IT::Active, IT::Off),
              IT().color(IT::IconInfo, IT::Active, IT::Off));
    EXPECT_EQ(theme.color(IT::IconInfo, IT::Selected, IT::On), QColor(0, 0, 0));
}

TEST_F(Core_ThemeFileTest, SavedThemesReadBackTheSame)
{
    Core_Theme theme(Core_Theme::Dark);
    theme.setName(QStringLiteral("Mine"));
    theme.setReadOnly(false);
    theme.setFlatStyle(true);
    QRadialGradient radial(QPointF(0.5, 0.5), 0.4, QPointF(0.25, 0.3), 0.1);
    radial.setStops({ { 0.0, QColor(1, 2, 3, 4) }, { 1.0, QColor(5, 6, 7) } });
    radial.setSpread(QGradient::RepeatSpread);
    radial.setCoordinateMode(QGradient::StretchToDeviceMode);
    theme.setBrush(QBrush(radial), QPalette::Base, QPalette::Disabled);
    QConicalGradient conical(QPointF(3, 4), 45.0);
    conical.setStops({ { 0.0, QColor(Qt::red) }, { 0.5, QColor(Qt::green) } });
    conical.setCoordinateMode(QGradient::LogicalMode);
    theme.setBrush(QBrush(conical), Core_Theme::DrawFill);
    theme.setColor(QColor(0x10, 0x20, 0x30, 0x40), Core_Theme::SelectFill);
    theme.setColor(QColor(0x0a, 0x0b, 0x0c), IT::IconSuccess, IT::Selected, IT::On);

    const QString file = path(QStringLiteral("themes/sub/mine.json"));
    ASSERT_TRUE(theme.saveTheme(file));
    const QByteArray text = readFile(file);
    EXPECT_FALSE(QRegularExpression(QStringLiteral("\"#[0-9a-f]*[A-F]"))
                     .match(QString::fromLatin1(text))
                     .hasMatch())
        << "colours are written in lower case";
    EXPECT_TRUE(text.contains("\"#40102030\"")) << "alpha first";

    Core_Theme back(Core_Theme::Light);
    ASSERT_TRUE(back.loadTheme(file));
    EXPECT_EQ(back.name(), QStringLiteral("Mine"));
    EXPECT_EQ(back.description(), theme.description());
    EXPECT_EQ(back.version(), theme.version());
    EXPECT_EQ(back.schemeType(), theme.schemeType());
    EXPECT_FALSE(back.isReadOnly());
    EXPECT_TRUE(back.isFlatStyle());
    for (int role = 0; role < Core_Theme::ThemeRoleCount; ++role) {
        const auto r = Core_Theme::ThemeRoleOpt(role);
        EXPECT_EQ(back.color(r), theme.color(r)) << Core_Theme::getRoleKey(r).toStdString();
        EXPECT_EQ(back.hasBrush(r), theme.hasBrush(r));
    }
    for (int role = 0; role < Core_Theme::PaletteRoleCount; ++role) {
        for (int group = 0; group < Core_Theme::PaletteGroupCount; ++group) {
            const auto r = QPalette::ColorRole(role);
            const auto g = QPalette::ColorGroup(group);
            EXPECT_EQ(back.color(r, g), theme.color(r, g));
            EXPECT_EQ(back.hasBrush(r, g), theme.hasBrush(r, g));
        }
    }
    for (int layer = 0; layer < Core_Theme::LayerCount; ++layer) {
        EXPECT_EQ(back.color(layer, true), theme.color(layer, true));
        EXPECT_EQ(back.color(layer, false), theme.color(layer, false));
    }
    EXPECT_EQ(back.iconTheme().hash(), theme.iconTheme().hash());
    EXPECT_EQ(*back.brush(QPalette::Base, QPalette::Disabled).gradient(), radial);
    EXPECT_EQ(*back.brush(Core_Theme::DrawFill).gradient(), conical);
    EXPECT_EQ(back.hash(), theme.hash());
}

TEST_F(Core_ThemeFileTest, AFailedSaveKeepsThePreviousFile)
{
    Core_Theme theme(Core_Theme::Light);
    const QString file = writeFile(QStringLiteral("kept.json"), "previous");
    // The writer cannot create its ".new" sibling where a folder stands.
    ASSERT_TRUE(QDir().mkpath(file + QStringLiteral(".new")));
    EXPECT_FALSE(theme.saveTheme(file));
    EXPECT_EQ(readFile(file), QByteArray("previous"));
    EXPECT_FALSE(theme.saveTheme(QString()));
}

} // namespace
