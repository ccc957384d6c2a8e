#include "BitmapShape.h"

#include "shapes/BitmapCache.h"
#include "shapes/PathShape.h"

int qBitsPerChannel(const QImage &image)
{
    int channels = 0;
    switch (image.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_Alpha8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
        channels = 1;
        break;
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
        channels = 3;
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        channels = 4;
        break;
    default:
        return -1;
    }
    return image.depth() / channels;
}

BitmapShape::BitmapShape()
    : cacheDisabled(!BitmapCache::CachingEnabled())
{
}

BitmapShape::~BitmapShape()
{
    // The outline may point to this shape's private layer; only the shape
    // deletes that.
    if (outline)
        outline->layer = nullptr;
    outline.reset();
    ReleaseSource();
}

void BitmapShape::ReleaseSource()
{
    if (!sourceImage)
        return;
    // Asking the cache first, whatever cacheDisabled says: a shape-owned
    // image may have entered the cache since (EnsureCached, a copy), and
    // deleting it here would leave the cache with a dangling entry.
    BitmapCache *cache = BitmapCache::Current();
    if (!cache || !cache->RemoveImage(sourceImage))
        delete sourceImage;
    sourceImage = nullptr;
    sourceKey.clear();
}

QImage *BitmapShape::AdoptSource(QImage *newSource)
{
    BitmapCache *cache = BitmapCache::Current();
    if (cacheDisabled || !cache || !BitmapCache::CachingEnabled()) {
        sourceImage = newSource;
        sourceKey.clear();
        return sourceImage;
    }
    QImage *cached = cache->CacheOrGetCached(newSource, sourceKey);
    if (cached != newSource) {
        // The same picture is cached already: share it, one holder more.
        cache->GetImage(sourceKey);
        delete newSource;
    }
    sourceImage = cached;
    return sourceImage;
}

void BitmapShape::DisableCache(bool disable, bool force)
{
    if (force)
        cacheDisabled = disable;
    else
        cacheDisabled = disable || !BitmapCache::CachingEnabled();
}

void BitmapShape::EnsureCached()
{
    BitmapCache *cache = BitmapCache::Current();
    if (!cache || !sourceKey.isEmpty() || !sourceImage)
        return;
    if (!BitmapCache::CachingEnabled())
        return;
    QImage *cached = cache->CacheOrGetCached(sourceImage, sourceKey);
    if (cached != sourceImage) {
        cache->GetImage(sourceKey);
        delete sourceImage;
        sourceImage = cached;
    }
}

Shape *BitmapShape::Copy(ShapeCopyCallback *callback) const
{
    auto *copy = new BitmapShape;
    copy->BaseCopy(this);
    copy->halfSize = halfSize;
    copy->File = File;

    if (sourceImage) {
        BitmapCache *cache = BitmapCache::Current();
        if (cache && BitmapCache::CachingEnabled()) {
            // Both shapes hold the cached image, each counted once. An image
            // this shape owned enters the cache here with both holders.
            copy->sourceImage = cache->CacheOrGetCached(sourceImage, copy->sourceKey);
            cache->GetImage(copy->sourceKey);
        } else {
            // Without the cache the copy owns an image of its own (sharing
            // the pixels until either is written), so nothing is freed twice.
            copy->sourceImage = new QImage(*sourceImage);
            copy->cacheDisabled = true;
        }
    }

    copy->fullMap = fullMap;
    copy->quarterMap = quarterMap;
    copy->eighthMap = eighthMap;
    copy->blurredImage = blurredImage;
    copy->imageSize = imageSize;
    copy->Contrast = Contrast;
    copy->Brightness = Brightness;
    copy->Gamma = Gamma;
    copy->EnhanceAmount = EnhanceAmount;
    copy->EnhanceRadius = EnhanceRadius;
    copy->EnhanceDenoise = EnhanceDenoise;
    copy->cropShape = cropShape;
    copy->cropDirty = cropDirty;
    copy->finalImage = finalImage;
    copy->adjustDirty = adjustDirty;
    copy->blurDirty = blurDirty;
    copy->mapsDirty = mapsDirty;
    copy->encodedSource = encodedSource;
    copy->encodedValid = encodedValid;

    if (callback)
        callback->Callback(copy, this);
    return copy;
}

bool BitmapShape::Is16Bit() { return qBitsPerChannel(GetProcessed()) == 16; }
