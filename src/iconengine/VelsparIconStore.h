#pragma once

#include "IconTheme.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>

// What an icon request knows of the theme; the engine fills it, the icon
// sources read it.
struct VelsparThemeContext {
    IconTheme *theme = nullptr; // not owned; null without a theme
    quint64 themeHash = 0; // the theme's hash(); 0 without a theme
    qint32 group = IconTheme::Normal;
    qint32 state = IconTheme::Off;
    bool recolor = false;
    bool ignoreTransparent = true;
    qint32 toleranceRed = 3; // 0 to 30 each
    qint32 toleranceGreen = 3;
    qint32 toleranceBlue = 3;
    quint64 generation = 0; // the store's generation when the context was made
};

// The key of the recoloured caches.
struct VelsparThemedKey {
    QString sourceKey; // the file path for cached entries
    qint32 group = 0;
    qint32 state = 0;
    quint64 themeHash = 0;

    friend bool operator==(const VelsparThemedKey &a, const VelsparThemedKey &b)
    {
        return a.sourceKey == b.sourceKey && a.group == b.group && a.state == b.state
            && a.themeHash == b.themeHash;
    }
};

size_t qHash(const VelsparThemedKey &key, size_t seed = 0);

// An SVG file as read: its bytes and the default size its renderer reports,
// (-1, -1) when the bytes are no valid SVG.
struct VelsparVectorSource {
    QByteArray data;
    QSize defaultSize { -1, -1 };
};

// The memory of the icon engine of one deliverable, shared by all its
// engines: decoded files by path, recoloured sources by themed key, and the
// generation that is part of every pixmap-cache key. Static only; GUI thread
// only, like the toolkit's pixmap cache it feeds. Nothing is evicted:
// clearThemed() drops the recoloured tables and, through the generation,
// makes every pixmap cached before unreachable.
class VelsparIconStore {
public:
    VelsparIconStore() = delete;

    // The decoded file in premultiplied ARGB32; null when unreadable
    // (failures are not remembered, so a later call tries again).
    static QImage loadImage(const QString &path);
    // The file's bytes; empty when it cannot be read.
    static VelsparVectorSource loadVector(const QString &path);
    static QSize svgDefaultSize(const QByteArray &data);

    static QImage themedImage(const VelsparThemedKey &key);
    static void insertThemedImage(const VelsparThemedKey &key, const QImage &image);
    static QByteArray themedSvg(const VelsparThemedKey &key);
    static void insertThemedSvg(const VelsparThemedKey &key, const QByteArray &svg);

    // "vsi:<kind>:<generation>:<hash>:<group>:<state>:<w>x<h>:<source key>";
    // hash, group and state read 0, -1, -1 when the context does not recolour.
    static QString pixmapKey(char kind, const QString &sourceKey,
                             const VelsparThemeContext &context, const QSize &pixelSize);

    static quint64 generation();
    static void clearThemed();
    static void clearAll();

private:
    static QHash<QString, QImage> _raw_images;
    static QHash<QString, VelsparVectorSource> _raw_svgs;
    static QHash<VelsparThemedKey, QImage> _themed_images;
    static QHash<VelsparThemedKey, QByteArray> _themed_svgs;
    static quint64 _generation;
};
