#include "iconengine/VelsparIcon.h"

#include "IconTestKit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSvgRenderer>

namespace {

using IT = IconTheme;
using IconTestKit::EngineTest;

class VelsparIconTest : public EngineTest {
protected:
    // The Normal/Off context of a recolouring theme with default settings.
    VelsparThemeContext context(IT *theme, bool ignoreTransparent = true, int tolerance = 3)
    {
        VelsparThemeContext c;
        c.theme = theme;
        c.themeHash = theme ? theme->hash() : 0;
        c.group = IT::Normal;
        c.state = IT::Off;
        c.recolor = theme != nullptr;
        c.ignoreTransparent = ignoreTransparent;
        c.toleranceRed = c.toleranceGreen = c.toleranceBlue = tolerance;
        c.generation = VelsparIconStore::generation();
        return c;
    }
};

TEST_F(VelsparIconTest, PixelSizesKeepTheSourceShapeAndRatiosStayInRange)
{
    struct Case {
        const char *name;
        QSize source;
        QSize requested;
        double ratio;
        QSize target;
    };
    const Case cases[] = {
        { "wide source at ratio 2", { 64, 32 }, { 16, 16 }, 2.0, { 32, 16 } },
        { "no request takes the natural size", { 64, 32 }, { 0, 0 }, 1.0, { 64, 32 } },
        { "halves round away from zero", { -1, -1 }, { 5, 3 }, 1.5, { 8, 5 } },
        { "no source: the box", { 0, 0 }, { 10, 20 }, 2.0, { 20, 40 } },
        { "nothing at all", { 0, 0 }, { 0, 0 }, 1.0, { -1, -1 } },
        { "thin source keeps a pixel", { 1000, 1 }, { 10, 10 }, 1.0, { 10, 1 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VelsparIcon::_targetPixelSize(c.source, c.requested, c.ratio), c.target);
    }
    EXPECT_EQ(VelsparIcon::_clampDpr(25.0), 10.0);
    EXPECT_EQ(VelsparIcon::_clampDpr(0.0), 0.1);
    EXPECT_EQ(VelsparIcon::_clampDpr(1.25), 1.25);
}

TEST_F(VelsparIconTest, RasterPixmapsTakeTheTargetSizeAndRatio)
{
    VelsparRasterIcon icon;
    ASSERT_TRUE(icon.setEncodedData(
        IconTestKit::pngBytes(IconTestKit::filledImage(QSize(64, 32), 0xff123456))));
    const QPixmap twice = icon.getPixmap(QSize(16, 16), 2.0, context(nullptr));
    EXPECT_EQ(twice.size(), QSize(32, 16));
    EXPECT_EQ(twice.devicePixelRatio(), 2.0);
    EXPECT_EQ(icon.getPixmap(QSize(0, 0), 1.0, context(nullptr)).size(), QSize(64, 32));
    EXPECT_EQ(icon.getPixmap(QSize(16, 16), 25.0, context(nullptr)).devicePixelRatio(), 10.0);
    EXPECT_TRUE(VelsparRasterIcon().getPixmap(QSize(16, 16), 1.0, context(nullptr)).isNull());
}

TEST_F(VelsparIconTest, SourcesKnowTheirKeysAndEncoding)
{
    VelsparRasterIcon raster;
    EXPECT_FALSE(raster.setEncodedData("no image"));
    {
        // Past the icon budget an encoded picture is refused, not decoded.
        QImage huge(4200, 4200, QImage::Format_Grayscale8);
        huge.fill(0);
        EXPECT_FALSE(VelsparRasterIcon().setEncodedData(IconTestKit::pngBytes(huge)));
    }
    EXPECT_FALSE(raster.setPixmap(QPixmap()));
    EXPECT_TRUE(raster.isNull());
    EXPECT_FALSE(raster.loadFile(path(QStringLiteral("missing.png"))));

    QPixmap pixmap(5, 4);
    pixmap.fill(QColor(10, 20, 30));
    ASSERT_TRUE(raster.setPixmap(pixmap));
    EXPECT_EQ(raster.sourceKey(), QStringLiteral("px:%1").arg(pixmap.cacheKey()));
    EXPECT_TRUE(raster.sourcePath().isEmpty());
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(raster.encodedData(), "PNG"));
    EXPECT_EQ(decoded.size(), QSize(5, 4));
    EXPECT_EQ(decoded.pixel(2, 2), qRgb(10, 20, 30));

    VelsparRasterIcon first;
    VelsparVectorIcon second;
    ASSERT_TRUE(first.setEncodedData(raster.encodedData()));
    ASSERT_TRUE(second.setEncodedData("<svg/>"));
    // One counter numbers data sources of both kinds.
    EXPECT_TRUE(first.sourceKey().startsWith(QStringLiteral("img:")));
    EXPECT_TRUE(second.sourceKey().startsWith(QStringLiteral("svg:")));
    EXPECT_EQ(second.sourceKey().mid(4).toULongLong(), first.sourceKey().mid(4).toULongLong() + 1);
    EXPECT_EQ(second.encodedData(), QByteArray("<svg/>"));
    EXPECT_FALSE(second.setEncodedData(QByteArray()));

    const QString file = path(QStringLiteral("a.png"));
    ASSERT_TRUE(IconTestKit::filledImage(QSize(2, 2), 0xff000000).save(file));
    ASSERT_TRUE(first.loadFile(file));
    EXPECT_EQ(first.sourceKey(), file);
    EXPECT_EQ(first.sourcePath(), file);
}

TEST_F(VelsparIconTest, VectorSourcesWithoutASizeRenderAt128)
{
    for (const QByteArray &data :
         { QByteArray("not svg at all"),
           QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='0' height='0'/>") }) {
        SCOPED_TRACE(data.constData());
        VelsparVectorIcon icon;
        ASSERT_TRUE(icon.setEncodedData(data));
        const QPixmap pixmap = icon.getPixmap(QSize(0, 0), 1.0, context(nullptr));
        EXPECT_EQ(pixmap.size(), QSize(128, 128));
        EXPECT_EQ(qAlpha(IconTestKit::centre(pixmap)), 0) << "invalid SVG draws nothing";
    }
}

// The recolouring rule on single pixels: tolerance 3 on each channel, the
// first matching role wins, the pixel keeps its alpha.
TEST_F(VelsparIconTest, PixelsNearAnAuthoringColourTakeTheThemeColour)
{
    IT theme = IconTestKit::distinctTheme();
    const QRgb foreground = theme.color(IT::IconForeground, IT::Normal, IT::Off).rgb();
    const QRgb base = theme.color(IT::IconBase, IT::Normal, IT::Off).rgb();
    const QRgb alt = theme.color(IT::IconForegroundAlt, IT::Normal, IT::Off).rgb();
    const auto withAlpha = [](QRgb rgb, int alpha) {
        return qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), alpha));
    };
    struct Case {
        const char *name;
        QRgb source; // not premultiplied
        bool ignoreTransparent;
        int tolerance;
        QRgb expected; // premultiplied
    };
    const Case cases[] = {
        { "within 3 of black", 0xff020303, true, 3, withAlpha(foreground, 255) },
        { "the bound is included", 0xff030000, true, 3, withAlpha(foreground, 255) },
        { "red 4 away is kept", 0xff040000, true, 3, 0xff040000 },
        { "half-transparent black", 0x80000000, true, 3, withAlpha(foreground, 128) },
        { "grey base is kept while transparency is left alone", 0xff888888, true, 3, 0xff888888 },
        { "grey base takes the base colour otherwise", 0xff888888, false, 3, withAlpha(base, 255) },
        { "transparent stays", 0x00000000, true, 3, 0x00000000 },
        { "near the alternate foreground", 0xff171818, true, 3, withAlpha(alt, 255) },
        { "the earlier role wins", 0xff0c0c0c, true, 30, withAlpha(foreground, 255) },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage source = IconTestKit::filledImage(QSize(1, 1), c.source);
        const QImage result = VelsparRasterIcon::_applyThemeColors(
            source, context(&theme, c.ignoreTransparent, c.tolerance));
        EXPECT_EQ(result.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(QString::number(result.pixel(0, 0), 16), QString::number(c.expected, 16));
        ++ran;
    }
    EXPECT_EQ(ran, 9);
    const QImage untouched = IconTestKit::filledImage(QSize(1, 1), 0xff000000);
    EXPECT_EQ(VelsparRasterIcon::_applyThemeColors(untouched, context(nullptr)).pixel(0, 0),
              0xff000000u);
}

// An antialiased image of every authoring colour at many alphas, recoloured
// here and by an independent model of the rule; the premultiplied results
// must agree byte for byte.
TEST_F(VelsparIconTest, RecolouringMatchesAnIndependentModel)
{
    QImage image(48, 40, QImage::Format_ARGB32);
    QRandomGenerator random(53);
    const int alphas[] = { 0, 1, 2, 3, 5, 17, 64, 127, 128, 129, 200, 254, 255 };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb authored = IT::AuthoringColor(int(random.bounded(12)));
            const auto jitter
                = [&random](int c) { return qBound(0, c + int(random.bounded(9)) - 4, 255); };
            image.setPixel(x, y,
                           qRgba(jitter(qRed(authored)), jitter(qGreen(authored)),
                                 jitter(qBlue(authored)),
                                 alphas[random.bounded(int(std::size(alphas)))]));
        }
    }
    const QString input = path(QStringLiteral("in.png"));
    ASSERT_TRUE(image.save(input));

    IT theme = IconTestKit::distinctTheme(3);
    QStringList colours;
    for (int role = 0; role < IT::RoleCount; ++role)
        colours.append(
            IT::HexStringFromColor(theme.color(IT::IconThemeRole(role), IT::Normal, IT::Off))
                .mid(1));

    for (const bool ignore : { true, false }) {
        SCOPED_TRACE(ignore ? "transparency left alone" : "every pixel");
        const QString output = path(QStringLiteral("model.raw"));
        QByteArray log;
        ASSERT_TRUE(IconTestKit::runIconModel(
            { QStringLiteral("recolor"), input, output, colours.join(QLatin1Char(',')),
              QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("3"),
              ignore ? QStringLiteral("1") : QStringLiteral("0") },
            &log))
            << log.constData();
        const QByteArray model = readFile(output);
        ASSERT_EQ(model.size(), qsizetype(image.width()) * image.height() * 4);

        VelsparRasterIcon icon;
        ASSERT_TRUE(icon.loadFile(input));
        const QImage recoloured = VelsparRasterIcon::_applyThemeColors(
            VelsparIconStore::loadImage(input), context(&theme, ignore));
        int differing = 0;
        for (int y = 0; y < recoloured.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(recoloured.constScanLine(y));
            for (int x = 0; x < recoloured.width(); ++x) {
                const char *word = model.constData() + (y * recoloured.width() + x) * 4;
                const quint32 expected = quint8(word[0]) | quint8(word[1]) << 8
                    | quint8(word[2]) << 16 | quint32(quint8(word[3])) << 24;
                if (line[x] != expected && differing++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << line[x]
                                  << " where the model has " << expected;
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(VelsparIconTest, PlaceholdersBecomeThemeColours)
{
    IT theme;
    theme.setColor(QColor(0xfa, 0xfa, 0xfa), IT::IconForeground, IT::Normal, IT::Off);
    const QByteArray info
        = IT::HexStringFromColor(theme.color(IT::IconInfo, IT::Normal, IT::Off)).toUtf8();
    const QByteArray warning
        = IT::HexStringFromColor(theme.color(IT::IconWarning, IT::Disabled, IT::On)).toUtf8();
    struct Case {
        const char *name;
        QByteArray text;
        QByteArray expected;
    };
    const Case cases[] = {
        { "attribute", "fill=\"$IconForeground$\"", "fill=\"#fafafa\"" },
        { "unknown name first", "$Unknown$IconInfo$", "$Unknown" + info },
        { "empty name first", "$$IconInfo$", "$" + info },
        { "lone dollar at the end", "cost 5$", "cost 5$" },
        { "unclosed", "$IconInfo", "$IconInfo" },
        { "full key", "<$IconWarning:Disabled:On$>", "<" + warning + ">" },
        { "plain text", "<svg/>", "<svg/>" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VelsparVectorIcon::_applyThemeColors(c.text, &theme, IT::Normal, IT::Off),
                  c.expected);
    }
    EXPECT_EQ(VelsparVectorIcon::_applyThemeColors("$IconInfo$", nullptr, IT::Normal, IT::Off),
              QByteArray("$IconInfo$"));
}

TEST_F(VelsparIconTest, OnlyFileSourcesKeepTheirRecolouredImage)
{
    IT theme = IconTestKit::distinctTheme();
    const VelsparThemeContext c = context(&theme);
    const QImage black = IconTestKit::filledImage(QSize(4, 4), 0xff000000);

    VelsparRasterIcon data;
    ASSERT_TRUE(data.setEncodedData(IconTestKit::pngBytes(black)));
    EXPECT_EQ(IconTestKit::centre(data.getPixmap(QSize(4, 4), 1.0, c)),
              theme.color(IT::IconForeground, IT::Normal, IT::Off).rgb());
    EXPECT_TRUE(VelsparIconStore::themedImage({ data.sourceKey(), c.group, c.state, c.themeHash })
                    .isNull());

    const QString file = path(QStringLiteral("black.png"));
    ASSERT_TRUE(black.save(file));
    VelsparRasterIcon fromFile;
    ASSERT_TRUE(fromFile.loadFile(file));
    fromFile.getPixmap(QSize(4, 4), 1.0, c);
    EXPECT_FALSE(VelsparIconStore::themedImage({ file, c.group, c.state, c.themeHash }).isNull());

    VelsparVectorIcon vector;
    const QString svg = writeFile(QStringLiteral("a.vsv"),
                                  "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>"
                                  "<rect width='4' height='4' fill='$IconInfo$'/></svg>");
    ASSERT_TRUE(vector.loadFile(svg));
    EXPECT_EQ(IconTestKit::centre(vector.getPixmap(QSize(4, 4), 1.0, c)),
              theme.color(IT::IconInfo, IT::Normal, IT::Off).rgb());
    EXPECT_FALSE(VelsparIconStore::themedSvg({ svg, c.group, c.state, c.themeHash }).isEmpty());
}

// Outside check: each vector icon, its placeholders resolved, drawn by
// rsvg-convert and by the toolkit's renderer; ImageMagick's compare counts
// the pixels that differ beyond a fuzz.
TEST_F(VelsparIconTest, VectorIconsDrawAsAnotherRendererDrawsThem)
{
    QStringList sources;
    QDirIterator resources(QStringLiteral(":/res/icons"), { QStringLiteral("*.vsv") }, QDir::Files,
                           QDirIterator::Subdirectories);
    while (resources.hasNext())
        sources.append(resources.next());
    QDirIterator art(QStringLiteral(OSTRANE_ICON_SOURCES_DIR), { QStringLiteral("*.vsv") },
                     QDir::Files);
    while (art.hasNext())
        sources.append(art.next());
    ASSERT_GE(sources.size(), 10);

    IT theme = IconTestKit::distinctTheme(1);
    constexpr int Size = 96;
    int checked = 0;
    for (const QString &source : std::as_const(sources)) {
        SCOPED_TRACE(source.toStdString());
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray resolved
            = VelsparVectorIcon::_applyThemeColors(file.readAll(), &theme, IT::Normal, IT::Off);
        EXPECT_FALSE(resolved.contains("$Icon")) << "a placeholder was left";
        const QString svg = writeFile(QStringLiteral("icon.svg"), resolved);
        const QString theirs = path(QStringLiteral("rsvg.png"));
        const QString ours = path(QStringLiteral("qt.png"));

        // Both sides draw at the icon's own aspect: the two renderers fill a
        // mismatched box differently (stretch against centre).
        const QSize drawn
            = QSvgRenderer(resolved).defaultSize().scaled(Size, Size, Qt::KeepAspectRatio);
        QProcess rsvg;
        rsvg.start(QStringLiteral("rsvg-convert"),
                   { QStringLiteral("-w"), QString::number(drawn.width()), QStringLiteral("-h"),
                     QString::number(drawn.height()), QStringLiteral("-o"), theirs, svg });
        ASSERT_TRUE(rsvg.waitForFinished(60000) && rsvg.exitCode() == 0)
            << "rsvg-convert failed (install the Debian package librsvg2-bin): "
            << rsvg.readAllStandardError().constData();
        ASSERT_TRUE(VelsparVectorIcon::_renderPixmap(resolved, drawn).save(ours));

        QProcess compare;
        compare.start(QStringLiteral("compare"),
                      { QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-fuzz"),
                        QStringLiteral("12%"), theirs, ours, QStringLiteral("null:") });
        ASSERT_TRUE(compare.waitForFinished(60000) && compare.exitCode() != 2)
            << "compare failed (install the Debian package imagemagick): "
            << compare.readAllStandardError().constData();
        const double differing = compare.readAllStandardError().trimmed().toDouble();
        // Edges antialias a little differently; shapes and colours must agree.
        EXPECT_LE(differing, Size * Size * 0.01) << differing << " pixels differ";
        ++checked;
    }
    EXPECT_EQ(checked, sources.size());
}

} // namespace
