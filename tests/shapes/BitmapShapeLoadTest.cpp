#include "BitmapTestKit.h"

#include "MessageResponder.h"
#include "shapes/BitmapShape.h"
#include "ui/kit/Core_Message.h"

#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <memory>

using namespace BitmapTestKit;

namespace {

class BitmapShapeLoadTest : public BitmapFixture {
protected:
    // A shape whose source is image, placed at the origin.
    std::unique_ptr<BitmapShape> ShapeFrom(const QImage &image)
    {
        auto shape = std::make_unique<BitmapShape>();
        EXPECT_TRUE(shape->SetupFrom(image, false, false, false, false));
        shape->SetXForm(Matrix2());
        return shape;
    }

    static QImage WithDpm(QImage image, int dpm)
    {
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        return image;
    }
};

// --- Decoding and resolution ------------------------------------------------------

struct ExifCase {
    const char *name;
    unsigned numerator;
    unsigned denominator;
    unsigned short unit;
    int expectedDpm; // 0: the decoder's own value stays
};

const ExifCase kExifCases[] = {
    { "PerInch300", 300, 1, 2, 11811 },        { "PerCentimetre118", 118, 1, 3, 11800 },
    { "PerInchFraction", 6000, 20, 2, 11811 }, { "UnitNone", 300, 1, 1, 0 },
    { "ZeroDenominator", 300, 0, 2, 0 },
};

class BitmapExifTest : public BitmapShapeLoadTest, public testing::WithParamInterface<ExifCase> { };

TEST_P(BitmapExifTest, ExifResolutionOverridesTheDecoder)
{
    const ExifCase &c = GetParam();
    // The JPEG's own header says 72 per inch.
    const QImage picture = WithDpm(Grey8(24, 16, Pattern), 2835);
    QByteArray bytes = JpegWithExif(picture, c.numerator, c.denominator, c.unit);
    QImage decoded;
    ASSERT_TRUE(BitmapShape::LoadImageData(bytes, decoded));
    const int expected = c.expectedDpm
        ? c.expectedDpm
        : QImage::fromData(Encode(picture, "JPEG", 95)).dotsPerMeterX();
    EXPECT_EQ(decoded.dotsPerMeterX(), expected);
    EXPECT_EQ(decoded.dotsPerMeterY(), expected);
    EXPECT_FALSE(decoded.colorSpace().isValid());
}

INSTANTIATE_TEST_SUITE_P(All, BitmapExifTest, testing::ValuesIn(kExifCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(BitmapShapeLoadTest, PngWithoutExifKeepsItsResolution)
{
    QByteArray bytes = Encode(WithDpm(Grey8(10, 10, Pattern), 3937), "PNG");
    QImage decoded;
    ASSERT_TRUE(BitmapShape::LoadImageData(bytes, decoded));
    EXPECT_EQ(decoded.dotsPerMeterX(), 3937);
    float xDpi = 0.0f;
    float yDpi = 0.0f;
    BitmapShape::ParseExif(bytes, xDpi, yDpi);
    EXPECT_EQ(xDpi, 0.0f);
    EXPECT_EQ(yDpi, 0.0f);
}

TEST_F(BitmapShapeLoadTest, UnusableResolutionSizesAtSeventyTwoPerInch)
{
    auto shape = ShapeFrom(WithDpm(Grey8(283, 100, Pattern), 10));
    EXPECT_EQ(shape->sourceImage->dotsPerMeterX(), 2834);
    EXPECT_EQ(shape->sourceImage->dotsPerMeterY(), 2834);
    EXPECT_NEAR(shape->imageSize.x, 283.0 / 2834 * 1000, 1e-3);
    EXPECT_NEAR(shape->imageSize.y, 100.0 / 2834 * 1000, 1e-3);
    EXPECT_FLOAT_EQ(shape->halfSize.x, shape->imageSize.x * 0.5f);
}

TEST_F(BitmapShapeLoadTest, ImagesBeyondTheAllocationLimitFailCleanly)
{
    const int savedLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(256);
    QByteArray bytes = PngHeaderOnly(30000, 30000);
    QImage image = Grey8(2, 2, Pattern);
    QString error;
    EXPECT_FALSE(BitmapShape::LoadImageData(bytes, image, &error));
    QImageReader::setAllocationLimit(savedLimit);
    EXPECT_TRUE(error.contains(QStringLiteral("30000 × 30000"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("256 MB"))) << error.toStdString();
    EXPECT_EQ(image.width(), 2) << "the image is left alone";

    auto shape = ShapeFrom(Grey8(4, 4, Pattern));
    QImage *before = shape->sourceImage;
    EXPECT_FALSE(shape->LoadFrom(bytes, false, true, &error));
    EXPECT_EQ(shape->sourceImage, before);
}

// Tiny files declaring a side of millions of pixels once decoded and then
// crashed (or took gigabytes in) the screen copies: the side is refused
// before decoding, whichever reader would take the file.
TEST_F(BitmapShapeLoadTest, ImagesWithAHugeSideAreRefused)
{
    auto badInput = [](const char *name) {
        QFile file(QStringLiteral(OSTRANE_TEST_DATA_DIR "/bad-inputs/") + QLatin1String(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return file.readAll();
    };
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        { "wide-16775431x5.bmp", badInput("wide-16775431x5.bmp") },
        { "tall-2x16777211-topdown.bmp", badInput("tall-2x16777211-topdown.bmp") },
        { "tall-7x16777221.bmp", badInput("tall-7x16777221.bmp") },
        { "png-just-too-wide", PngHeaderOnly(BitmapShape::MaxImageSidePx + 1, 1) },
        { "png-just-too-tall", PngHeaderOnly(2, BitmapShape::MaxImageSidePx + 1) },
    };
    int checked = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto shape = ShapeFrom(Grey8(4, 4, Pattern));
        QImage *before = shape->sourceImage;
        QByteArray bytes = c.bytes;
        ASSERT_FALSE(bytes.isEmpty());
        QString error;
        EXPECT_FALSE(shape->LoadFrom(bytes, true, false, &error));
        EXPECT_TRUE(error.contains(QString::number(BitmapShape::MaxImageSidePx)))
            << error.toStdString();
        EXPECT_EQ(shape->sourceImage, before);
        ++checked;
    }
    EXPECT_EQ(checked, 5);

    // The bound itself is allowed.
    QByteArray edge = Encode(Grey8(BitmapShape::MaxImageSidePx, 1, Pattern), "PNG");
    BitmapShape shape;
    QString error;
    EXPECT_TRUE(shape.LoadFrom(edge, true, false, &error)) << error.toStdString();
}

TEST_F(BitmapShapeLoadTest, UndecodableBytesKeepThePreviousImage)
{
    auto shape = ShapeFrom(Grey8(4, 4, Pattern));
    QImage *before = shape->sourceImage;
    QByteArray junk("this is not an image at all");
    QString error;
    EXPECT_FALSE(shape->LoadFrom(junk, false, true, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(shape->sourceImage, before);

    EXPECT_FALSE(shape->SetupFrom(QImage(), true, false, false, false));
    EXPECT_FALSE(shape->ReplaceBitmapWith(QImage(), Point2(1, 1), false, false, false, false));
    EXPECT_EQ(shape->sourceImage, before);
}

TEST_F(BitmapShapeLoadTest, OtherFileFormatsLoad)
{
    const QImage picture = Grey8(12, 9, Pattern);
    // A hand-made uncompressed true-colour TGA, top row first. TGA has no
    // signature: the file's suffix names the plug-in.
    QByteArray tga(18, '\0');
    tga[2] = 2;
    tga[12] = 12;
    tga[14] = 9;
    tga[16] = 24;
    tga[17] = 0x20;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            tga.append(QByteArray(3, char(Pattern(x, y))));
    tga.append(QByteArray(8, '\0'));
    tga.append("TRUEVISION-XFILE.", 17);
    tga.append('\0');
    const struct {
        const char *suffix;
        QByteArray bytes;
        int tolerance;
    } cases[] = {
        { "tif", Encode(picture, "TIFF"), 0 },        { "tga", tga, 0 },
        { "webp", Encode(picture, "WEBP", 100), 24 }, { "png", Encode(picture, "PNG"), 0 },
        { "bmp", Encode(picture, "BMP"), 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.suffix);
        const QString file = writeFile(QStringLiteral("pic.") + QLatin1String(c.suffix), c.bytes);
        BitmapShape shape;
        QString error;
        ASSERT_TRUE(shape.LoadFrom(file, QString(), &error)) << error.toStdString();
        const QImage &source = *shape.sourceImage;
        ASSERT_EQ(source.size(), picture.size());
        // Grey (the TGA plug-in decodes to a format with alpha: grey ARGB32).
        EXPECT_EQ(qBitsPerChannel(source), 8);
        EXPECT_TRUE(source.isGrayscale());
        // Flipped: file row y is source row 8 - y.
        EXPECT_NEAR(qGray(source.pixel(5, 8 - 4)), Pattern(5, 4), c.tolerance);
        EXPECT_NEAR(qGray(source.pixel(11, 0)), Pattern(11, 8), c.tolerance);
    }
}

TEST_F(BitmapShapeLoadTest, OneBitBmpThePluginsRefuseUsesTheFallbackReader)
{
    // Colours-used 1000 makes the plug-in refuse an otherwise plain file.
    const int width = 10;
    const int height = 3;
    const int stride = 4;
    QByteArray bmp(62 + stride * height, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    qToLittleEndian<quint32>(quint32(bmp.size()), bmp.data() + 2);
    qToLittleEndian<quint32>(62, bmp.data() + 10);
    qToLittleEndian<quint32>(40, bmp.data() + 14);
    qToLittleEndian<qint32>(width, bmp.data() + 18);
    qToLittleEndian<qint32>(height, bmp.data() + 22);
    qToLittleEndian<quint16>(1, bmp.data() + 26);
    qToLittleEndian<quint16>(1, bmp.data() + 28);
    qToLittleEndian<quint32>(1000, bmp.data() + 46);
    bmp[62] = char(0x80); // bottom file row: first pixel set
    ASSERT_TRUE(QImage::fromData(bmp).isNull());
    QImage decoded;
    ASSERT_TRUE(BitmapShape::LoadImageData(bmp, decoded));
    EXPECT_EQ(decoded.size(), QSize(width, height));
    EXPECT_EQ(decoded.pixelIndex(0, 2), 1);
    EXPECT_EQ(decoded.pixelIndex(1, 2), 0);
    EXPECT_EQ(decoded.pixelIndex(0, 0), 0);
}

// --- The source image -----------------------------------------------------------------

TEST_F(BitmapShapeLoadTest, LoadedImagesBecomeGreyWithTheirAlpha)
{
    // Colour, 8 bits: grey.
    QImage colour(6, 4, QImage::Format_RGB32);
    colour.fill(qRgb(200, 40, 10));
    auto fromColour = ShapeFrom(colour);
    EXPECT_EQ(fromColour->sourceImage->format(), QImage::Format_Grayscale8);
    EXPECT_EQ(fromColour->sourceImage->constScanLine(0)[0],
              colour.convertToFormat(QImage::Format_Grayscale8).constScanLine(0)[0]);

    // Colour, 16 bits: 16-bit grey.
    QImage deep(6, 4, QImage::Format_RGBX64);
    deep.fill(QColor::fromRgba64(30000, 30000, 30000));
    QByteArray deepPng = Encode(deep, "PNG");
    QImage decodedDeep;
    ASSERT_TRUE(BitmapShape::LoadImageData(deepPng, decodedDeep));
    auto fromDeep = ShapeFrom(decodedDeep);
    EXPECT_EQ(fromDeep->sourceImage->format(), QImage::Format_Grayscale16);

    // With alpha: ARGB32, grey colour bytes, the file's alpha.
    QImage translucent(6, 4, QImage::Format_ARGB32);
    translucent.fill(qRgba(90, 90, 90, 255));
    translucent.setPixel(2, 1, qRgba(250, 20, 20, 77));
    auto fromTranslucent = ShapeFrom(translucent);
    const QImage &source = *fromTranslucent->sourceImage;
    ASSERT_EQ(source.format(), QImage::Format_ARGB32);
    const QRgb pixel = source.pixel(2, 1);
    EXPECT_EQ(qAlpha(pixel), 77);
    EXPECT_EQ(qRed(pixel), qGreen(pixel));
    EXPECT_EQ(qGreen(pixel), qBlue(pixel));
    EXPECT_EQ(qAlpha(source.pixel(0, 0)), 255);
    EXPECT_EQ(qRed(source.pixel(0, 0)), 90);
    EXPECT_EQ(qGreen(source.pixel(0, 0)), 90);

    // 16 bits with alpha: RGBA64 whose alpha is the alpha byte × 257.
    QImage deepAlpha(3, 2, QImage::Format_RGBA64);
    deepAlpha.fill(QColor::fromRgba64(40000, 40000, 40000, 65535));
    reinterpret_cast<QRgba64 *>(deepAlpha.scanLine(1))[2]
        = QRgba64::fromRgba64(1000, 1000, 1000, 0x8080);
    auto fromDeepAlpha = ShapeFrom(deepAlpha);
    ASSERT_EQ(fromDeepAlpha->sourceImage->format(), QImage::Format_RGBA64);
    const QRgba64 deepPixel
        = reinterpret_cast<const QRgba64 *>(fromDeepAlpha->sourceImage->constScanLine(1))[2];
    EXPECT_EQ(deepPixel.alpha(), 0x80 * 257);
    EXPECT_EQ(deepPixel.red(), deepPixel.blue());
}

TEST_F(BitmapShapeLoadTest, OrientFlipsFileImagesForTheWorkspace)
{
    const QImage rows = Grey8(3, 4, [](int x, int y) { return y * 10 + x; });
    const struct {
        const char *name;
        bool mirrorX;
        bool mirrorY;
        int rowOfFileRow0; // where file row 0 ends up
        bool flippedX;
    } cases[] = {
        { "Plain", false, false, 3, false },
        { "MirrorX", true, false, 3, true },
        { "MirrorY", false, true, 0, false },
        { "Both", true, true, 0, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        prefs().MirrorX = c.mirrorX;
        prefs().MirrorY = c.mirrorY;
        BitmapShape shape;
        ASSERT_TRUE(shape.SetupFrom(rows, true, false, false, false));
        const uchar *row = shape.sourceImage->constScanLine(c.rowOfFileRow0);
        EXPECT_EQ(row[0], c.flippedX ? 2 : 0);
        EXPECT_EQ(row[2], c.flippedX ? 0 : 2);
    }
}

TEST_F(BitmapShapeLoadTest, MissingFilesAreLookedForBesideTheProject)
{
    writeFile(QStringLiteral("project/pic.png"), Encode(Grey8(8, 8, Pattern), "PNG"));
    const QString projectFile = path(QStringLiteral("project/job.rane"));
    const QString elsewhere = path(QStringLiteral("gone/pic.png"));

    BitmapShape found;
    EXPECT_TRUE(found.LoadFrom(elsewhere, projectFile));
    EXPECT_EQ(QFileInfo(found.File).canonicalFilePath(),
              QFileInfo(path(QStringLiteral("project/pic.png"))).canonicalFilePath());
    ASSERT_NE(found.sourceImage, nullptr);

    OstraneTest::MessageResponder responder;
    responder.Answer(QStringLiteral("Image not found"), QStringLiteral("OK"));
    BitmapShape missing;
    const QString nowhere = path(QStringLiteral("gone/other.png"));
    QString error;
    EXPECT_FALSE(missing.LoadFrom(nowhere, projectFile, &error));
    ASSERT_EQ(responder.Shown().size(), 1);
    EXPECT_EQ(responder.Shown().first().kind, Core_Message::Kind::Error);
    EXPECT_EQ(
        responder.Shown().first().body,
        QStringLiteral("Image not found\n\nThe image file '%1' could not be found").arg(nowhere));
    EXPECT_TRUE(responder.Unexpected().isEmpty());
    EXPECT_EQ(QFileInfo(missing.File).fileName(), QStringLiteral("other.png"));
    EXPECT_TRUE(missing.File.startsWith(path(QStringLiteral("project"))));
    EXPECT_EQ(missing.sourceImage, nullptr);
}

TEST_F(BitmapShapeLoadTest, OneFileLoadedTwiceIsOneCachedImageFreedAtTheLastRelease)
{
    const QString file
        = writeFile(QStringLiteral("pic.png"), Encode(Grey8(16, 16, Pattern), "PNG"));
    auto first = std::make_unique<BitmapShape>();
    auto second = std::make_unique<BitmapShape>();
    ASSERT_TRUE(first->LoadFrom(file, QString()));
    ASSERT_TRUE(second->LoadFrom(file, QString()));
    EXPECT_EQ(first->sourceImage, second->sourceImage);
    EXPECT_EQ(cache.ImageCount(), 1);
    EXPECT_EQ(cache.ReferenceCount(first->sourceKey), 2);

    const QString key = second->sourceKey;
    first.reset();
    EXPECT_EQ(cache.ReferenceCount(key), 1);
    EXPECT_EQ(second->sourceImage->width(), 16);
    EXPECT_EQ(second->GetProcessed().width(), 16);
    second.reset();
    EXPECT_EQ(cache.ImageCount(), 0);
}

TEST_F(BitmapShapeLoadTest, ACachedTwinOfAnotherResolutionKeepsThePhysicalSize)
{
    auto coarse = ShapeFrom(WithDpm(Grey8(100, 50, Pattern), 2835));
    auto fine = std::make_unique<BitmapShape>();
    ASSERT_TRUE(
        fine->SetupFrom(WithDpm(Grey8(100, 50, Pattern), 5670), false, false, false, false));
    EXPECT_EQ(fine->sourceImage, coarse->sourceImage);
    EXPECT_NEAR(fine->GetBounds()->w, 100.0 / 5670 * 1000, 1e-3);
    EXPECT_NEAR(fine->GetBounds()->h, 50.0 / 5670 * 1000, 1e-3);
}

TEST_F(BitmapShapeLoadTest, ReadShapesKeepTheirStoredSizeAndEncoding)
{
    QByteArray bytes = Encode(WithDpm(Grey8(40, 40, Pattern), 11811), "PNG");
    BitmapShape shape;
    shape.halfSize = Point2(50, 25); // "W" 100, "H" 50
    ASSERT_TRUE(shape.LoadFrom(bytes, false, true));
    EXPECT_EQ(shape.imageSize, Point2(100, 50));
    EXPECT_EQ(shape.halfSize, Point2(50, 25));
    EXPECT_TRUE(shape.encodedValid);
    EXPECT_EQ(shape.encodedSource, bytes);

    // Any replacement invalidates the stored encoding.
    ASSERT_TRUE(
        shape.ReplaceBitmapWith(Grey8(10, 10, Pattern), Point2(1, 1), false, false, false, false));
    EXPECT_FALSE(shape.encodedValid);
    EXPECT_TRUE(shape.encodedSource.isEmpty());
}

TEST_F(BitmapShapeLoadTest, KeepAsLoadedKeepsTheFormat)
{
    QImage colour(5, 5, QImage::Format_RGB32);
    colour.fill(qRgb(10, 200, 30));
    BitmapShape shape;
    ASSERT_TRUE(shape.SetupFrom(colour, false, false, false, true));
    EXPECT_EQ(shape.sourceImage->format(), QImage::Format_RGB32);
    EXPECT_EQ(shape.sourceImage->pixel(1, 1), qRgb(10, 200, 30));
}

// --- Replacing ---------------------------------------------------------------------------

TEST_F(BitmapShapeLoadTest, ReplacingWithFitScalesTheNewImageIntoTheOldBounds)
{
    auto shape = ShapeFrom(WithDpm(Grey8(1000, 500, Pattern), 10000)); // 100 × 50 mm
    ASSERT_NEAR(shape->GetBounds()->w, 100.0f, 1e-3);
    const QImage square = WithDpm(Grey8(300, 300, Pattern), 11811); // 25.4 mm
    ASSERT_TRUE(shape->ReplaceBitmapWith(square, Point2(1, 1), true, false, true, false));
    const float height = 300.0f / 11811.0f * 1000.0f;
    EXPECT_NEAR(shape->XForm.m11, 50.0f / height, 1e-4);
    EXPECT_NEAR(shape->XForm.m22, 50.0f / height, 1e-4);
    EXPECT_NEAR(shape->imageSize.x, height, 1e-3);
    EXPECT_NEAR(shape->GetBounds()->h, 50.0f, 1e-3);
}

TEST_F(BitmapShapeLoadTest, ReplacingWithoutFitTakesTheGivenScale)
{
    auto shape = ShapeFrom(WithDpm(Grey8(100, 100, Pattern), 10000));
    ASSERT_TRUE(shape->ReplaceBitmapWith(WithDpm(Grey8(200, 100, Pattern), 10000), Point2(2, 3),
                                         false, false, false, false));
    EXPECT_EQ(shape->XForm.m11, 2.0f);
    EXPECT_EQ(shape->XForm.m22, 3.0f);
    EXPECT_NEAR(shape->imageSize.x, 20.0f, 1e-4);
    EXPECT_NEAR(shape->GetBounds()->w, 40.0f, 1e-3);

    // A fit with an unusable resolution measures at 72 per inch, never at 0.
    QImage noResolution = Grey8(100, 100, Pattern);
    noResolution.setDotsPerMeterX(1);
    noResolution.setDotsPerMeterY(1);
    ASSERT_TRUE(shape->ReplaceBitmapWith(noResolution, Point2(1, 1), true, false, true, false));
    EXPECT_GT(shape->XForm.m11, 0.0f);
    EXPECT_NEAR(shape->GetBounds()->h, 30.0f, 1e-2);
}

TEST_F(BitmapShapeLoadTest, ReadReplacementDecodesAFileOrGivesANullImage)
{
    EXPECT_TRUE(BitmapShape::ReadReplacement(path(QStringLiteral("absent.png"))).isNull());
    EXPECT_TRUE(
        BitmapShape::ReadReplacement(writeFile(QStringLiteral("junk.png"), "junk")).isNull());

    const QString file = writeFile(QStringLiteral("rows.png"),
                                   Encode(Grey8(4, 3, [](int, int y) { return y * 50; }), "PNG"));
    const QImage image = BitmapShape::ReadReplacement(file);
    ASSERT_EQ(image.size(), QSize(4, 3));
    EXPECT_EQ(qGray(image.pixel(0, 0)), 0) << "as stored: flipping is the replacement's part";
    EXPECT_EQ(qGray(image.pixel(0, 2)), 100);
}

// --- Ownership --------------------------------------------------------------------------------

TEST_F(BitmapShapeLoadTest, CopiesShareTheCachedImage)
{
    auto original = ShapeFrom(Grey8(20, 10, Pattern));
    original->Gamma = 1.5f;
    std::unique_ptr<BitmapShape> copy(static_cast<BitmapShape *>(original->Copy(nullptr)));
    EXPECT_EQ(copy->sourceImage, original->sourceImage);
    EXPECT_EQ(cache.ReferenceCount(copy->sourceKey), 2);
    EXPECT_EQ(copy->Gamma, 1.5f);
    EXPECT_EQ(copy->halfSize, original->halfSize);
    original.reset();
    EXPECT_EQ(copy->sourceImage->constScanLine(3)[4], uchar(Pattern(4, 3)));
    copy.reset();
    EXPECT_EQ(cache.ImageCount(), 0);
}

TEST_F(BitmapShapeLoadTest, CopiesMadeWhileCachingIsOffOwnTheirImage)
{
    prefs().CacheBitmaps = false;
    auto original = std::make_unique<BitmapShape>();
    ASSERT_TRUE(original->cacheDisabled);
    ASSERT_TRUE(original->SetupFrom(Grey8(20, 10, Pattern), false, false, false, false));
    std::unique_ptr<BitmapShape> copy(static_cast<BitmapShape *>(original->Copy(nullptr)));
    ASSERT_NE(copy->sourceImage, nullptr);
    EXPECT_NE(copy->sourceImage, original->sourceImage);
    EXPECT_EQ(cache.ImageCount(), 0);
    // Each shape frees its own image once; a shared one would be freed twice.
    original.reset();
    EXPECT_EQ(copy->sourceImage->constScanLine(3)[4], uchar(Pattern(4, 3)));
    copy.reset();
}

TEST_F(BitmapShapeLoadTest, AShapeOwnedImageThatEnteredTheCacheIsReleasedThroughIt)
{
    // The renderers keep their image out of the cache until EnsureCached;
    // a copy or EnsureCached may enter it while cacheDisabled stays set.
    auto rendered = std::make_unique<BitmapShape>();
    rendered->DisableCache(true, false);
    ASSERT_TRUE(rendered->SetupFrom(Grey8(12, 12, Pattern), false, false, false, false));
    EXPECT_EQ(cache.ImageCount(), 0);
    std::unique_ptr<BitmapShape> copy(static_cast<BitmapShape *>(rendered->Copy(nullptr)));
    EXPECT_EQ(copy->sourceImage, rendered->sourceImage);
    EXPECT_EQ(cache.ReferenceCount(copy->sourceKey), 2);

    ASSERT_TRUE(rendered->ReplaceBitmapWith(Grey8(5, 5, Pattern), Point2(1, 1), false, false, false,
                                            false));
    EXPECT_EQ(cache.ReferenceCount(copy->sourceKey), 1);
    EXPECT_EQ(copy->sourceImage->constScanLine(7)[2], uchar(Pattern(2, 7)));

    auto late = std::make_unique<BitmapShape>();
    late->DisableCache(true, false);
    ASSERT_TRUE(late->SetupFrom(Grey8(12, 12, Pattern), false, false, false, false));
    EXPECT_NE(late->sourceImage, copy->sourceImage);
    late->EnsureCached();
    EXPECT_EQ(late->sourceImage, copy->sourceImage);
    EXPECT_EQ(cache.ReferenceCount(copy->sourceKey), 2);
    late.reset();
    copy.reset();
    rendered.reset();
    EXPECT_EQ(cache.ImageCount(), 0);
}

TEST_F(BitmapShapeLoadTest, SetupFromCacheTakesAReference)
{
    auto owner = ShapeFrom(Grey8(8, 8, Pattern));
    BitmapShape reader;
    EXPECT_FALSE(reader.SetupFromCache(QStringLiteral("ffffffffffffffffffffffffffffffff")));
    EXPECT_EQ(reader.sourceImage, nullptr);
    EXPECT_TRUE(reader.SetupFromCache(owner->sourceKey));
    EXPECT_EQ(reader.sourceImage, owner->sourceImage);
    EXPECT_EQ(cache.ReferenceCount(owner->sourceKey), 2);
    EXPECT_GT(reader.imageSize.x, 0.0f);
}

TEST_F(BitmapShapeLoadTest, NewImagesLandCentredOnTheWorkspace)
{
    const WorkspaceProperties saved = ENG.workspace;
    ENG.workspace.SetWorkpieceSize(Point2(300, 200));
    ENG.workspace.ShowWorkpieceView();
    BitmapShape shape;
    ASSERT_TRUE(
        shape.SetupFrom(WithDpm(Grey8(100, 100, Pattern), 10000), false, false, false, false));
    const Point2 centre = shape.GetBounds()->GetCenter();
    ENG.workspace = saved;
    EXPECT_NEAR(centre.x, 150.0f, 1e-3);
    EXPECT_NEAR(centre.y, 100.0f, 1e-3);
}

} // namespace
