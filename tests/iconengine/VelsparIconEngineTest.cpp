#include "iconengine/VelsparIconEngine.h"

#include "CapturedLog.h"
#include "IconTestKit.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPalette>

#include <memory>

#include <sys/stat.h>

namespace {

using IT = IconTheme;
using IconTestKit::EngineTest;

QPixmap solid(const QSize &size, QRgb rgb)
{
    QPixmap pixmap(size);
    pixmap.fill(QColor::fromRgb(rgb));
    return pixmap;
}

// Colours far from every authoring colour, so recolouring leaves them.
constexpr QRgb SlotColours[8] = { 0xff3a5f7b, 0xff7b3a5f, 0xff5f7b3a, 0xff4d6e90,
                                  0xff906e4d, 0xff6e904d, 0xff2d4f71, 0xff714f2d };

class VelsparIconEngineTest : public EngineTest {
protected:
    // The colour each mode and state draws in, in slot order.
    static QList<QRgb> drawnColours(VelsparIconEngine &engine)
    {
        QList<QRgb> colours;
        for (int state : { 0, 1 }) {
            for (int mode = 0; mode < 4; ++mode)
                colours.append(IconTestKit::centre(
                    engine.pixmap(QSize(8, 8), QIcon::Mode(mode), QIcon::State(state))));
        }
        return colours;
    }
    QString iconFolder()
    {
        const QString folder = path(QStringLiteral("icons"));
        QDir().mkpath(folder);
        return folder;
    }
};

TEST_F(VelsparIconEngineTest, RequestsFallBackToNormalThenToTheDefaultSlot)
{
    VelsparIconEngine engine;
    EXPECT_TRUE(engine.isNull());
    engine.addPixmap(solid(QSize(8, 8), SlotColours[4]), QIcon::Normal, QIcon::Off);
    EXPECT_FALSE(engine.isNull());
    // Disabled/On has no slot and neither has Normal/On: the default slot.
    EXPECT_EQ(IconTestKit::centre(engine.pixmap(QSize(8, 8), QIcon::Disabled, QIcon::On)),
              SlotColours[4]);
    // Selected/Off falls back to Normal/Off.
    EXPECT_EQ(IconTestKit::centre(engine.pixmap(QSize(8, 8), QIcon::Selected, QIcon::Off)),
              SlotColours[4]);

    VelsparIconEngine lowest;
    lowest.addPixmap(solid(QSize(8, 8), SlotColours[6]), QIcon::Active, QIcon::Off); // slot 6
    lowest.addPixmap(solid(QSize(8, 8), SlotColours[2]), QIcon::Active, QIcon::On); // slot 2
    lowest.addPixmap(solid(QSize(8, 8), SlotColours[5]), QIcon::Disabled, QIcon::Off); // slot 5
    // Normal/On has nothing: the lowest slot ever filled answers.
    EXPECT_EQ(IconTestKit::centre(lowest.pixmap(QSize(8, 8), QIcon::Normal, QIcon::On)),
              SlotColours[2]);
    EXPECT_EQ(IconTestKit::centre(lowest.pixmap(QSize(8, 8), QIcon::Disabled, QIcon::Off)),
              SlotColours[5]);

    // Without any source: red, of the size asked or 16 by 16.
    VelsparIconEngine empty;
    const QPixmap failed = empty.pixmap(QSize(0, 0), QIcon::Normal, QIcon::Off);
    EXPECT_EQ(failed.size(), QSize(16, 16));
    EXPECT_EQ(IconTestKit::centre(failed), qRgb(255, 0, 0));
    EXPECT_EQ(empty.pixmap(QSize(20, 10), QIcon::Normal, QIcon::Off).size(), QSize(20, 10));
}

TEST_F(VelsparIconEngineTest, ARepeatedRequestIsAnsweredFromTheMemo)
{
    VelsparIconEngine engine;
    engine.addPixmap(solid(QSize(32, 32), SlotColours[0]), QIcon::Normal, QIcon::Off);
    const QPixmap first = engine.scaledPixmap(QSize(16, 16), QIcon::Normal, QIcon::Off, 1.0);
    VelsparIcon::resetCacheCounts();
    const QPixmap again = engine.scaledPixmap(QSize(16, 16), QIcon::Normal, QIcon::Off, 1.0);
    EXPECT_EQ(again.cacheKey(), first.cacheKey());
    EXPECT_EQ(VelsparIcon::cacheCounts().hits + VelsparIcon::cacheCounts().misses, 0u)
        << "a memo hit builds no cache key";

    const QPixmap doubled = engine.scaledPixmap(QSize(32, 32), QIcon::Normal, QIcon::Off, 2.0);
    EXPECT_EQ(doubled.size(), QSize(32, 32));
    EXPECT_EQ(VelsparIcon::cacheCounts().misses, 1u);

    std::unique_ptr<QIconEngine> clone(engine.clone());
    EXPECT_EQ(static_cast<VelsparIconEngine *>(clone.get())
                  ->scaledPixmap(QSize(32, 32), QIcon::Normal, QIcon::Off, 2.0)
                  .cacheKey(),
              doubled.cacheKey())
        << "a clone shares the sources and the memo";

    // A theme change moves the generation on: rendered afresh.
    VelsparIconEngine::setTheme(IconTestKit::distinctTheme());
    EXPECT_NE(engine.scaledPixmap(QSize(32, 32), QIcon::Normal, QIcon::Off, 2.0).cacheKey(),
              doubled.cacheKey());
}

// Before Qt 6.8, QIcon::pixmap hands the engine a size already multiplied by
// the ratio; the pixmap must still be 16 logical pixels.
TEST_F(VelsparIconEngineTest, IconPixmapsAtARatioHaveTheLogicalSize)
{
    auto *engine = new VelsparIconEngine;
    engine->addPixmap(solid(QSize(64, 64), SlotColours[1]), QIcon::Normal, QIcon::Off);
    const QIcon icon(engine);
    const QPixmap twice = icon.pixmap(QSize(16, 16), 2.0);
    EXPECT_EQ(twice.size(), QSize(32, 32));
    EXPECT_EQ(twice.devicePixelRatio(), 2.0);
    const QPixmap once = icon.pixmap(QSize(16, 16), 1.0);
    EXPECT_EQ(once.size(), QSize(16, 16));
    EXPECT_EQ(once.devicePixelRatio(), 1.0);

    // Painting asks for the logical rectangle at the device's ratio.
    QImage target(32, 32, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(2.0);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    icon.paint(&painter, QRect(0, 0, 16, 16));
    painter.end();
    EXPECT_EQ(target.pixel(31, 31), SlotColours[1]);
}

TEST_F(VelsparIconEngineTest, NaturalSizes)
{
    VelsparIconEngine raster;
    raster.addPixmap(solid(QSize(256, 256), SlotColours[0]), QIcon::Normal, QIcon::Off);
    const QString svg
        = writeFile(QStringLiteral("a.VSV"),
                    "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24'/>");
    VelsparIconEngine vector;
    vector.addFile(svg, QSize(), QIcon::Normal, QIcon::Off);
    VelsparIconEngine empty;
    struct Case {
        const char *name;
        VelsparIconEngine *engine;
        QSize asked;
        QSize answer;
    };
    const Case cases[] = {
        { "raster shrinks", &raster, { 32, 32 }, { 32, 32 } },
        { "raster never grows", &raster, { 512, 512 }, { 256, 256 } },
        { "raster keeps its shape", &raster, { 64, 32 }, { 32, 32 } },
        { "no size asked", &raster, { 0, 0 }, { 256, 256 } },
        { "vector grows (suffix in capitals)", &vector, { 48, 48 }, { 48, 48 } },
        { "no source", &empty, { 20, 10 }, { 20, 10 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.engine->actualSize(c.asked, QIcon::Normal, QIcon::Off), c.answer);
    }

    // "svg" is not the vector suffix: a raster source, read by the image
    // reader (when it can decode SVG), which never grows.
    VelsparIconEngine wrongSuffix;
    wrongSuffix.addFile(
        writeFile(QStringLiteral("b.svg"),
                  "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='24'/>"),
        QSize(), QIcon::Normal, QIcon::Off);
    if (!wrongSuffix.isNull()) {
        EXPECT_EQ(wrongSuffix.actualSize(QSize(48, 48), QIcon::Normal, QIcon::Off), QSize(24, 24));
    }
    VelsparIconEngine noName;
    noName.addFile(QString(), QSize(), QIcon::Normal, QIcon::Off);
    EXPECT_TRUE(noName.isNull());
}

TEST_F(VelsparIconEngineTest, GroupsRecolourUnlessTheThemeIsTheDefaultOrRecolouringIsOff)
{
    const QString file = path(QStringLiteral("black.png"));
    ASSERT_TRUE(IconTestKit::filledImage(QSize(8, 8), 0xff000000).save(file));
    VelsparIconEngine engine;
    engine.addFile(file, QSize(), QIcon::Normal, QIcon::Off);

    // The default theme leaves Normal as authored but recolours the others.
    EXPECT_EQ(IconTestKit::centre(engine.pixmap(QSize(8, 8), QIcon::Normal, QIcon::Off)),
              0xff000000u);
    EXPECT_EQ(IconTestKit::centre(engine.pixmap(QSize(8, 8), QIcon::Disabled, QIcon::Off)),
              0xff666666u);

    IT theme = IconTestKit::distinctTheme();
    VelsparIconEngine::setTheme(theme);
    EXPECT_EQ(IconTestKit::centre(engine.pixmap(QSize(8, 8), QIcon::Normal, QIcon::Off)),
              theme.color(IT::IconForeground, IT::Normal, IT::Off).rgb());
    EXPECT_EQ(IconTestKit::centre(engine.pixmap(QSize(8, 8), QIcon::Selected, QIcon::On)),
              theme.color(IT::IconForeground, IT::Selected, IT::On).rgb());
    engine.setRecolorEnabled(false);
    EXPECT_EQ(IconTestKit::centre(engine.pixmap(QSize(8, 8), QIcon::Selected, QIcon::On)),
              0xff000000u);
}

TEST_F(VelsparIconEngineTest, TheCallersThemeIsFollowedAtTheNextRequest)
{
    const QString file = path(QStringLiteral("black.png"));
    ASSERT_TRUE(IconTestKit::filledImage(QSize(8, 8), 0xff000000).save(file));
    VelsparIconEngine engine;
    engine.addFile(file, QSize(), QIcon::Normal, QIcon::Off);

    IT theme = IconTestKit::distinctTheme();
    VelsparIconEngine::setTheme(theme); // kept by reference
    EXPECT_EQ(IconTestKit::centre(engine.pixmap(QSize(8, 8), QIcon::Normal, QIcon::Off)),
              theme.color(IT::IconForeground, IT::Normal, IT::Off).rgb());
    theme.setColor(QColor(0x12, 0x34, 0x56), IT::IconForeground, IT::Normal, IT::Off);
    EXPECT_EQ(IconTestKit::centre(engine.pixmap(QSize(8, 8), QIcon::Normal, QIcon::Off)),
              qRgb(0x12, 0x34, 0x56));
    VelsparIconEngine::setTheme(IT()); // before the local theme goes
}

TEST_F(VelsparIconEngineTest, SettingsAreBoundedAndPublished)
{
    VelsparIconEngine::setColorCompareTolerance(-5, 12, 99);
    EXPECT_EQ(VelsparIconEngine::colorCompareTolerance(VelsparIconEngine::Red), 0);
    EXPECT_EQ(VelsparIconEngine::colorCompareTolerance(VelsparIconEngine::Green), 12);
    EXPECT_EQ(VelsparIconEngine::colorCompareTolerance(VelsparIconEngine::Blue), 30);
    EXPECT_EQ(VelsparIconEngine::colorCompareTolerance(VelsparIconEngine::Alpha), 0);
    EXPECT_EQ(qApp->property("VsIconEngine/ColorMatchToleranceBlue").toInt(), 30);

    const quint64 generation = VelsparIconStore::generation();
    VelsparIconEngine::setColorCompareTolerance(0, 12, 30);
    EXPECT_EQ(VelsparIconStore::generation(), generation) << "unchanged tolerances keep the caches";
    VelsparIconEngine::setIgnoreTransparent(false);
    EXPECT_EQ(VelsparIconStore::generation(), generation + 1);
    EXPECT_EQ(qApp->property("VsIconEngine/IgnoreTransparent"), QVariant(false));
}

// What the other deliverable does: publish a theme with a new hash. The next
// query adopts it with every setting, advancing the generation once; the
// same hash again changes nothing.
TEST_F(VelsparIconEngineTest, APublishedThemeIsAdoptedWithTheSettings)
{
    for (const char *name :
         { "VsIconEngine/ColorMatchToleranceRed", "VsIconEngine/ColorMatchToleranceGreen",
           "VsIconEngine/ColorMatchToleranceBlue" })
        qApp->setProperty(name, QVariant());
    VelsparIconEngine::setColorCompareTolerance(7);
    qApp->setProperty("VsIconEngine/ColorMatchToleranceGreen", QStringLiteral("not a number"));
    qApp->setProperty("VsIconEngine/ColorMatchToleranceBlue", QVariant());
    qApp->setProperty("VsIconEngine/IgnoreTransparent", false);

    IT published = IconTestKit::distinctTheme(4);
    const quint64 generation = VelsparIconStore::generation();
    qApp->setProperty("VsIconEngine/IconTheme", QVariant::fromValue(published));
    qApp->setProperty("VsIconEngine/IconThemeHash", QVariant::fromValue(published.hash()));

    ASSERT_NE(VelsparIconEngine::theme(), nullptr);
    EXPECT_EQ(VelsparIconEngine::theme()->hash(), published.hash());
    EXPECT_EQ(VelsparIconEngine::colorCompareTolerance(VelsparIconEngine::Red), 7);
    EXPECT_EQ(VelsparIconEngine::colorCompareTolerance(VelsparIconEngine::Green), 3);
    EXPECT_EQ(VelsparIconEngine::colorCompareTolerance(VelsparIconEngine::Blue), 3);
    EXPECT_EQ(qApp->property("VsIconEngine/ColorMatchToleranceBlue").toInt(), 3)
        << "the tolerances read are written back";
    EXPECT_FALSE(VelsparIconEngine::ignoreTransparent());
    const quint64 adopted = VelsparIconStore::generation();
    EXPECT_GT(adopted, generation);

    qApp->setProperty("VsIconEngine/IconTheme", QVariant::fromValue(published));
    qApp->setProperty("VsIconEngine/IconThemeHash", QVariant::fromValue(published.hash()));
    VelsparIconEngine::theme();
    EXPECT_EQ(VelsparIconStore::generation(), adopted);
}

TEST_F(VelsparIconEngineTest, TheBaseThemeFollowsTheDefaultPalette)
{
    const QPalette saved = QGuiApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Active, QPalette::Window, QColor(0x20, 0x20, 0x20));
    QGuiApplication::setPalette(palette);
    IT dark = VelsparIconEngine::generateBaseTheme();
    EXPECT_EQ(dark.color(IT::IconForeground, IT::Normal, IT::Off), QColor(0xfa, 0xfa, 0xfa));
    EXPECT_EQ(dark.color(IT::IconUIBase, IT::Normal, IT::Off), QColor(0x20, 0x20, 0x20));
    EXPECT_EQ(dark.color(IT::IconBase, IT::Normal, IT::Off), QColor(0, 0, 0));
    EXPECT_EQ(dark.color(IT::IconInfo, IT::Disabled, IT::Off).rgb(),
              QColor::fromHsl(QColor(0x3b, 0x82, 0xf6).hslHue(), 30, 100, 255).rgb());
    EXPECT_EQ(dark.color(IT::IconInfo, IT::Normal, IT::On),
              dark.color(IT::IconInfo, IT::Disabled, IT::On));

    palette.setColor(QPalette::Active, QPalette::Window, QColor(0xf0, 0xf0, 0xf0));
    QGuiApplication::setPalette(palette);
    EXPECT_EQ(VelsparIconEngine::generateBaseTheme().hash(), IT().hash());
    QGuiApplication::setPalette(saved);
}

TEST_F(VelsparIconEngineTest, DebugLinesOnlyWhileDebugIsOn)
{
    VelsparIconEngine engine;
    engine.addPixmap(solid(QSize(8, 8), SlotColours[0]), QIcon::Normal, QIcon::Off);
    {
        CapturedLog log;
        engine.pixmap(QSize(8, 8), QIcon::Normal, QIcon::Off);
        engine.pixmap(QSize(8, 8), QIcon::Normal, QIcon::Off);
        EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
    }
    VelsparIconEngine::setDebugEnabled(true);
    CapturedLog log;
    engine.pixmap(QSize(8, 8), QIcon::Normal, QIcon::Off);
    VelsparIconEngine::setDebugEnabled(false);
    EXPECT_EQ(log.count(QStringLiteral("plugin Icon Engine - Returning Cached Icon")), 1)
        << log.lines().join(QLatin1Char('\n')).toStdString();
}

// The stream ------------------------------------------------------------------------

struct Record {
    qint32 slot;
    qint32 type;
    qint32 byPath;
    QString path;
    QByteArray data;
};

QByteArray streamOf(qint32 magic, qint8 version, qint32 count, const QList<Record> &records)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << magic << version << qint8(1) << count;
    for (const Record &r : records) {
        out << r.slot << r.type << r.byPath;
        if (r.byPath == 1)
            out << r.path;
        else
            out << r.data;
    }
    return bytes;
}

TEST_F(VelsparIconEngineTest, StreamsCarryFilesByPathAndPixmapsAsPng)
{
    const QString file = iconFolder() + QStringLiteral("/a.png");
    ASSERT_TRUE(IconTestKit::filledImage(QSize(8, 8), SlotColours[4]).save(file));
    VelsparIconEngine::setIconFolders({ iconFolder() });

    VelsparIconEngine engine;
    engine.addFile(file, QSize(), QIcon::Normal, QIcon::Off); // slot 4
    engine.addPixmap(solid(QSize(8, 8), SlotColours[1]), QIcon::Disabled, QIcon::On); // slot 1
    engine.setRecolorEnabled(false);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        ASSERT_TRUE(engine.write(out));
    }

    QDataStream in(bytes);
    qint32 magic = 0;
    qint8 version = 0;
    qint8 recolour = 1;
    qint32 count = 0;
    in >> magic >> version >> recolour >> count;
    EXPECT_EQ(magic, 0x56534945);
    EXPECT_EQ(version, 1);
    EXPECT_EQ(recolour, 0);
    ASSERT_EQ(count, 2);
    qint32 slot = 0;
    qint32 type = 0;
    qint32 byPath = 0;
    QByteArray data;
    in >> slot >> type >> byPath >> data;
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(byPath, 0);
    EXPECT_TRUE(data.startsWith("\x89PNG"));
    QString named;
    in >> slot >> type >> byPath >> named;
    EXPECT_EQ(slot, 4);
    EXPECT_EQ(byPath, 1);
    EXPECT_EQ(named, file);
    EXPECT_TRUE(in.atEnd());

    VelsparIconEngine read;
    QDataStream back(bytes);
    ASSERT_TRUE(read.read(back));
    EXPECT_FALSE(read.recolorEnabled());
    EXPECT_EQ(drawnColours(read), drawnColours(engine));

    VelsparIconEngine empty;
    QByteArray nothing;
    QDataStream none(&nothing, QIODevice::WriteOnly);
    EXPECT_FALSE(empty.write(none));
    EXPECT_TRUE(nothing.isEmpty());
}

TEST_F(VelsparIconEngineTest, StreamsThatBreakTheFormatOrNameOtherFilesAreRefused)
{
    const QString folder = iconFolder();
    VelsparIconEngine::setIconFolders({ folder });
    const QString inside = folder + QStringLiteral("/inside.png");
    const QString outside = path(QStringLiteral("outside.png"));
    const QImage image = IconTestKit::filledImage(QSize(4, 4), SlotColours[3]);
    ASSERT_TRUE(image.save(inside));
    ASSERT_TRUE(image.save(outside));
    const QString fifo = folder + QStringLiteral("/pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = folder + QStringLiteral("/link.png");
    ASSERT_TRUE(QFile::link(outside, link));
    QDir().mkpath(folder + QStringLiteral("/sub.png"));
    const QByteArray png = IconTestKit::pngBytes(image);
    const qint32 magic = 0x56534945;

    struct Case {
        const char *name;
        QByteArray stream;
        bool accepted;
    };
    const Case cases[] = {
        { "a file in the icon folder", streamOf(magic, 1, 1, { { 4, 0, 1, inside, {} } }), true },
        { "a resource",
          streamOf(magic, 1, 1,
                   { { 4, 0, 1, QStringLiteral(":/res/icons/icoAlertTick64.png"), {} } }),
          true },
        { "PNG bytes", streamOf(magic, 1, 1, { { 0, 0, 0, {}, png } }), true },
        { "vector bytes", streamOf(magic, 1, 1, { { 0, 1, 0, {}, "<svg/>" } }), true },
        { "no records", streamOf(magic, 1, 0, {}), false },
        { "nine records", streamOf(magic, 1, 9, { { 0, 0, 0, {}, png } }), false },
        { "version 2", streamOf(magic, 2, 1, { { 0, 0, 0, {}, png } }), false },
        { "another magic", streamOf(0x56534946, 1, 1, { { 0, 0, 0, {}, png } }), false },
        { "slot 8", streamOf(magic, 1, 1, { { 8, 0, 0, {}, png } }), false },
        { "type 2", streamOf(magic, 1, 1, { { 0, 2, 0, {}, png } }), false },
        { "by path 2", streamOf(magic, 1, 1, { { 0, 0, 2, {}, png } }), false },
        { "undecodable image", streamOf(magic, 1, 1, { { 0, 0, 0, {}, "junk" } }), false },
        { "empty vector", streamOf(magic, 1, 1, { { 0, 1, 0, {}, {} } }), false },
        { "empty path", streamOf(magic, 1, 1, { { 0, 0, 1, QString(), {} } }), false },
        { "a file outside the icon folders", streamOf(magic, 1, 1, { { 0, 0, 1, outside, {} } }),
          false },
        { "a link out of the icon folder", streamOf(magic, 1, 1, { { 0, 0, 1, link, {} } }),
          false },
        { "a FIFO", streamOf(magic, 1, 1, { { 0, 0, 1, fifo, {} } }), false },
        { "a folder",
          streamOf(magic, 1, 1, { { 0, 0, 1, folder + QStringLiteral("/sub.png"), {} } }), false },
        { "a relative path",
          streamOf(magic, 1, 1, { { 0, 0, 1, QStringLiteral("icons/inside.png"), {} } }), false },
        { "a record short", streamOf(magic, 1, 2, { { 0, 0, 0, {}, png } }), false },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VelsparIconEngine engine;
        QDataStream in(c.stream);
        EXPECT_EQ(engine.read(in), c.accepted);
        ++ran;
    }
    EXPECT_EQ(ran, 20);

    // A failed stream keeps the slots it set before the failure, and the
    // slots it never named.
    VelsparIconEngine engine;
    engine.addPixmap(solid(QSize(4, 4), SlotColours[7]), QIcon::Selected, QIcon::Off);
    QDataStream in(streamOf(magic, 1, 2, { { 0, 0, 0, {}, png }, { 1, 0, 1, outside, {} } }));
    EXPECT_FALSE(engine.read(in));
    EXPECT_EQ(IconTestKit::centre(engine.pixmap(QSize(4, 4), QIcon::Normal, QIcon::On)),
              SlotColours[3]);
    EXPECT_EQ(IconTestKit::centre(engine.pixmap(QSize(4, 4), QIcon::Selected, QIcon::Off)),
              SlotColours[7]);
}

} // namespace
