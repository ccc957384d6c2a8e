#pragma once

#include <QCryptographicHash>
#include <QMap>
#include <QSet>
#include <QString>

class QImage;

// The source images of one project's image shapes, keyed by a hash of their
// pixels, so that shapes showing the same picture share one QImage and a
// project file stores each distinct picture once. Each key counts its
// holders; the image is deleted when the last one lets go. For saving the
// cache numbers its images ("SourceHash" ordinals); for loading it maps
// those numbers back to keys.
//
// GUI thread only: the hasher is shared state.
class BitmapCache {
public:
    BitmapCache();
    // Forgets the images still listed without deleting them: the shapes
    // that hold them are destroyed before their project.
    ~BitmapCache();

    BitmapCache(const BitmapCache &) = delete;
    BitmapCache &operator=(const BitmapCache &) = delete;

    // The cache of the current project; null while no project is current.
    // The project registers its cache when it becomes current and clears
    // it when it stops being current.
    static BitmapCache *Current();
    static void SetCurrent(BitmapCache *cache);

    // Whether image shapes share their images through the cache: the
    // preferences' run-time switch; off without preferences.
    static bool CachingEnabled();

    // 32 lower-case hex digits: MD5 of the size, the device pixel ratio, the
    // pixel format, the colour table of an indexed image and every pixel byte
    // of every row (row padding excluded).
    QString GenHash(const QImage *image);
    // The key under which this very object is cached, or empty.
    QString ReverseLookup(const QImage *image) const;

    // Sets key to the image's key. Returns the image already cached under it
    // (count unchanged; image stays the caller's), or takes ownership of
    // image with a count of 1 and returns it.
    QImage *CacheOrGetCached(QImage *image, QString &key);
    // As CacheOrGetCached while caching is enabled, counting one more holder
    // when an earlier image was returned or extraReference is set. With
    // caching off, returns image untouched and leaves key alone.
    QImage *AddImage(QImage *image, QString &key, bool extraReference);
    // The cached image with one more holder, or null for an unknown key.
    QImage *GetImage(const QString &key);
    // One holder less; the image is deleted with its last holder. Empty and
    // unknown keys are ignored.
    void RemoveImage(const QString &key);
    // As above by image object; false when the object is not cached.
    bool RemoveImage(QImage *image);
    // Gives up an image that one holder alone holds: it leaves the cache
    // undeleted and belongs to the caller. False (nothing changes) for an
    // unknown image or one that others hold too.
    bool TakeSoleImage(const QImage *image);
    // Forgets every image without deleting any: whoever still points to one
    // keeps it alive, uncounted.
    void Clear();
    // Before a save: empties the save and load tables and numbers the
    // cached keys "0", "1", ... in key order.
    void ClearPrevSaved();

    // Images held, and the holders of one key (0 for an unknown key).
    int ImageCount() const { return int(hashToImage.size()); }
    int ReferenceCount(const QString &key) const { return refCount.value(key, 0); }

    // Tables of the project writer and reader. savedOrdinal: key -> ordinal
    // for this save; savedKeys: keys whose data this save has written;
    // loadedKey: ordinal read from a file -> key of the image read for it.
    QMap<QString, QString> savedOrdinal;
    QMap<QString, QString> loadedKey;
    QSet<QString> savedKeys;

private:
    QCryptographicHash hasher;
    QMap<QString, QImage *> hashToImage; // owns the images
    QMap<const QImage *, QString> imageToHash;
    QMap<QString, int> refCount;
};
