#include "BitmapCache.h"

#include "core/PrefsReader.h"
#include "core/Globs.h"

#include <QByteArrayView>
#include <QImage>

namespace {

BitmapCache *s_currentBitmapCache = nullptr;

// Bytes of pixel data in one row, without the padding to the stride.
qsizetype bitmapCacheRowBytes(const QImage &image)
{
    return (qsizetype(image.width()) * image.depth() + 7) / 8;
}

} // namespace

BitmapCache::BitmapCache()
    : hasher(QCryptographicHash::Md5)
{
}

BitmapCache::~BitmapCache() = default;

BitmapCache *BitmapCache::Current() { return s_currentBitmapCache; }

void BitmapCache::SetCurrent(BitmapCache *cache) { s_currentBitmapCache = cache; }

bool BitmapCache::CachingEnabled() { return PrefsReader::CacheBitmaps(); }

QString BitmapCache::GenHash(const QImage *image)
{
    if (!image)
        return QString();
    hasher.reset();
    // Size, ratio and format first, so that equal bytes in another shape or
    // another pixel format (8 against 16 bits) never give the same key.
    const QString header = QString::number(image->width()) + QString::number(image->height())
        + QString::number(image->devicePixelRatio(), 'g', 6) + QLatin1Char('#')
        + QString::number(int(image->format()));
    hasher.addData(header.toUtf8());
    // Two palette images with equal indices are different pictures.
    const QList<QRgb> colours = image->colorTable();
    if (!colours.isEmpty())
        hasher.addData(QByteArrayView(reinterpret_cast<const char *>(colours.constData()),
                                      colours.size() * qsizetype(sizeof(QRgb))));
    const qsizetype rowBytes = bitmapCacheRowBytes(*image);
    for (int y = 0; y < image->height(); ++y)
        hasher.addData(
            QByteArrayView(reinterpret_cast<const char *>(image->constScanLine(y)), rowBytes));
    const QString key = QString::fromLatin1(hasher.result().toHex());
    hasher.reset();
    return key;
}

QString BitmapCache::ReverseLookup(const QImage *image) const { return imageToHash.value(image); }

QImage *BitmapCache::CacheOrGetCached(QImage *image, QString &key)
{
    key = GenHash(image);
    if (QImage *cached = hashToImage.value(key))
        return cached;
    hashToImage.insert(key, image);
    imageToHash.insert(image, key);
    refCount.insert(key, 1);
    return image;
}

QImage *BitmapCache::AddImage(QImage *image, QString &key, bool extraReference)
{
    if (!CachingEnabled())
        return image;
    QImage *result = CacheOrGetCached(image, key);
    if (result != image || extraReference)
        ++refCount[key];
    return result;
}

QImage *BitmapCache::GetImage(const QString &key)
{
    QImage *cached = hashToImage.value(key);
    if (cached)
        ++refCount[key];
    return cached;
}

void BitmapCache::RemoveImage(const QString &key)
{
    if (key.isEmpty())
        return;
    const auto found = hashToImage.constFind(key);
    if (found == hashToImage.constEnd())
        return;
    int &count = refCount[key];
    if (--count != 0)
        return;
    QImage *image = found.value();
    imageToHash.remove(image);
    hashToImage.remove(key);
    refCount.remove(key);
    delete image;
}

bool BitmapCache::RemoveImage(QImage *image)
{
    const QString key = imageToHash.value(image);
    if (key.isEmpty())
        return false;
    RemoveImage(key);
    return true;
}

bool BitmapCache::TakeSoleImage(const QImage *image)
{
    const QString key = imageToHash.value(image);
    if (key.isEmpty() || refCount.value(key, 0) != 1)
        return false;
    imageToHash.remove(image);
    hashToImage.remove(key);
    refCount.remove(key);
    return true;
}

void BitmapCache::Clear()
{
    hashToImage.clear();
    imageToHash.clear();
    refCount.clear();
}

void BitmapCache::ClearPrevSaved()
{
    savedKeys.clear();
    savedOrdinal.clear();
    loadedKey.clear();
    int ordinal = 0;
    for (auto it = hashToImage.constBegin(); it != hashToImage.constEnd(); ++it)
        savedOrdinal.insert(it.key(), QString::number(ordinal++));
}
