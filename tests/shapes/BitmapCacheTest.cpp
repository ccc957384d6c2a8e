#include "BitmapTestKit.h"

#include "shapes/BitmapCache.h"

#include <QRegularExpression>

#include <cstring>
#include <memory>
#include <vector>

using namespace BitmapTestKit;

namespace {

class BitmapCacheTest : public BitmapFixture { };

QImage *NewGrey(int width, int height, int seed)
{
    return new QImage(Grey8(width, height, [seed](int x, int y) { return Pattern(x + seed, y); }));
}

TEST_F(BitmapCacheTest, KeyIsMd5HexOfSizeRatioFormatAndEveryPixelByte)
{
    const QImage base = Grey8(64, 32, Pattern);
    const QString key = cache.GenHash(&base);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(key).hasMatch())
        << key.toStdString();

    // Resolution and colour space do not enter the key.
    QImage otherResolution = base.copy();
    otherResolution.setDotsPerMeterX(11811);
    otherResolution.setDotsPerMeterY(11811);
    EXPECT_EQ(cache.GenHash(&otherResolution), key);

    // One byte anywhere changes it: the rows are hashed whole, not sampled.
    QImage oneByte = base.copy();
    oneByte.scanLine(17)[41] ^= 1;
    EXPECT_NE(cache.GenHash(&oneByte), key);

    QImage otherRatio = base.copy();
    otherRatio.setDevicePixelRatio(2.0);
    EXPECT_NE(cache.GenHash(&otherRatio), key);

    // Row padding is not pixel data.
    const int stride = 80;
    std::vector<uchar> padded(size_t(stride) * 32, 0xEE);
    for (int y = 0; y < 32; ++y)
        std::memcpy(padded.data() + y * stride, base.constScanLine(y), 64);
    const QImage paddedView(padded.data(), 64, 32, stride, QImage::Format_Grayscale8);
    EXPECT_EQ(cache.GenHash(&paddedView), key);
}

TEST_F(BitmapCacheTest, SixteenBitImagesDifferingLateInEachRowGetDifferentKeys)
{
    // Two depth maps equal in the first width bytes of every row: before the
    // whole row was hashed they shared a key and showed one picture.
    const QImage first
        = MakeImage(50, 20, QImage::Format_Grayscale16, [](int x, int y) { return x * 1000 + y; });
    QImage second = first.copy();
    for (int y = 0; y < second.height(); ++y)
        reinterpret_cast<quint16 *>(second.scanLine(y))[45] = 7;
    EXPECT_NE(cache.GenHash(&first), cache.GenHash(&second));

    const QImage rgba
        = MakeImage(50, 20, QImage::Format_RGBA64, [](int x, int) { return x * 100; });
    QImage rgbaLate = rgba.copy();
    reinterpret_cast<QRgba64 *>(rgbaLate.scanLine(3))[49].setAlpha(0);
    EXPECT_NE(cache.GenHash(&rgba), cache.GenHash(&rgbaLate));

    // The same bytes in another pixel format are another picture.
    const QImage grey = Grey8(30, 10, Pattern);
    QImage alpha = grey.copy();
    ASSERT_TRUE(alpha.reinterpretAsFormat(QImage::Format_Alpha8));
    EXPECT_NE(cache.GenHash(&grey), cache.GenHash(&alpha));
}

TEST_F(BitmapCacheTest, PaletteImagesWithEqualIndicesButOtherColoursDiffer)
{
    QImage indexed(8, 8, QImage::Format_Indexed8);
    indexed.setColorTable({ qRgb(0, 0, 0), qRgb(255, 255, 255) });
    indexed.fill(1);
    QImage recoloured = indexed.copy();
    recoloured.setColorTable({ qRgb(0, 0, 0), qRgb(40, 40, 40) });
    EXPECT_NE(cache.GenHash(&indexed), cache.GenHash(&recoloured));
}

TEST_F(BitmapCacheTest, HoldersAreCountedAndTheLastReleaseDeletes)
{
    QImage *image = NewGrey(16, 16, 0);
    QString key;
    ASSERT_EQ(cache.CacheOrGetCached(image, key), image);
    EXPECT_EQ(cache.ReferenceCount(key), 1);
    EXPECT_EQ(cache.ReverseLookup(image), key);

    EXPECT_EQ(cache.GetImage(key), image);
    EXPECT_EQ(cache.GetImage(key), image);
    EXPECT_EQ(cache.ReferenceCount(key), 3);

    cache.RemoveImage(key);
    EXPECT_TRUE(cache.RemoveImage(image));
    EXPECT_EQ(cache.ImageCount(), 1);
    EXPECT_EQ(cache.ReferenceCount(key), 1);
    cache.RemoveImage(key); // the third release deletes
    EXPECT_EQ(cache.ImageCount(), 0);
    EXPECT_EQ(cache.ReferenceCount(key), 0);
    EXPECT_TRUE(cache.ReverseLookup(image).isEmpty());
    EXPECT_EQ(cache.GetImage(key), nullptr);
}

TEST_F(BitmapCacheTest, EqualPicturesShareTheFirstObject)
{
    QImage *first = NewGrey(16, 16, 3);
    std::unique_ptr<QImage> second(NewGrey(16, 16, 3));
    second->setDotsPerMeterX(5000); // resolution does not count
    QString firstKey;
    QString secondKey;
    ASSERT_EQ(cache.CacheOrGetCached(first, firstKey), first);
    EXPECT_EQ(cache.CacheOrGetCached(second.get(), secondKey), first);
    EXPECT_EQ(secondKey, firstKey);
    EXPECT_EQ(cache.ReferenceCount(firstKey), 1) << "CacheOrGetCached leaves the count alone";
    EXPECT_TRUE(cache.ReverseLookup(second.get()).isEmpty());
    cache.RemoveImage(firstKey);
    EXPECT_EQ(cache.ImageCount(), 0);
}

TEST_F(BitmapCacheTest, AddImageCountsOnlyWhileCachingIsOn)
{
    prefs().CacheBitmaps = false;
    std::unique_ptr<QImage> loose(NewGrey(8, 8, 1));
    QString key = QStringLiteral("unchanged");
    EXPECT_EQ(cache.AddImage(loose.get(), key, true), loose.get());
    EXPECT_EQ(key, QStringLiteral("unchanged"));
    EXPECT_EQ(cache.ImageCount(), 0);

    prefs().CacheBitmaps = true;
    QImage *owned = loose.release();
    QString ownedKey;
    EXPECT_EQ(cache.AddImage(owned, ownedKey, false), owned);
    EXPECT_EQ(cache.ReferenceCount(ownedKey), 1);
    EXPECT_EQ(cache.AddImage(owned, ownedKey, true), owned);
    EXPECT_EQ(cache.ReferenceCount(ownedKey), 2);

    std::unique_ptr<QImage> twin(NewGrey(8, 8, 1));
    QString twinKey;
    EXPECT_EQ(cache.AddImage(twin.get(), twinKey, false), owned);
    EXPECT_EQ(cache.ReferenceCount(ownedKey), 3);
    for (int i = 0; i < 3; ++i)
        cache.RemoveImage(ownedKey);
    EXPECT_EQ(cache.ImageCount(), 0);
}

TEST_F(BitmapCacheTest, UnknownKeysAndObjectsAreIgnored)
{
    QImage *image = NewGrey(8, 8, 2);
    QString key;
    cache.CacheOrGetCached(image, key);
    cache.RemoveImage(QString());
    cache.RemoveImage(QStringLiteral("0123456789abcdef0123456789abcdef"));
    QImage stranger = Grey8(8, 8, Pattern);
    EXPECT_FALSE(cache.RemoveImage(&stranger));
    EXPECT_EQ(cache.ReferenceCount(key), 1);
    EXPECT_TRUE(cache.ReverseLookup(&stranger).isEmpty());
    cache.RemoveImage(key);
}

TEST_F(BitmapCacheTest, SavePreparationNumbersKeysInKeyOrder)
{
    QStringList keys;
    for (int seed = 0; seed < 3; ++seed) {
        QString key;
        cache.CacheOrGetCached(NewGrey(8, 8, seed * 5), key);
        keys.append(key);
    }
    cache.savedKeys.insert(keys.first());
    cache.loadedKey.insert(QStringLiteral("7"), keys.first());
    cache.ClearPrevSaved();
    EXPECT_TRUE(cache.savedKeys.isEmpty());
    EXPECT_TRUE(cache.loadedKey.isEmpty());
    QStringList sorted = keys;
    sorted.sort();
    ASSERT_EQ(cache.savedOrdinal.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cache.savedOrdinal.value(sorted.at(i)), QString::number(i)) << i;
    for (const QString &key : keys)
        cache.RemoveImage(key);
}

TEST_F(BitmapCacheTest, ClearForgetsWithoutDeleting)
{
    QImage *image = NewGrey(8, 8, 4);
    QString key;
    cache.CacheOrGetCached(image, key);
    cache.Clear();
    EXPECT_EQ(cache.ImageCount(), 0);
    EXPECT_EQ(cache.ReferenceCount(key), 0);
    // Still a valid image: whoever held it keeps it.
    EXPECT_EQ(image->width(), 8);
    EXPECT_EQ(image->constScanLine(0)[1], uchar(Pattern(5, 0)));
    EXPECT_FALSE(cache.RemoveImage(image));
    delete image;
}

} // namespace
