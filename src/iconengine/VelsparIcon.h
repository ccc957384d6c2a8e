#pragma once

#include "VelsparIconStore.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

// One picture an icon engine holds for one mode and state: a raster image or
// an SVG text with "$Role$" placeholders. A source is loaded once and then
// only read, so engines share it; every pixmap it makes goes into the
// toolkit's pixmap cache under a key of the store.
class VelsparIcon {
public:
    enum Type { Raster = 0, Vector = 1 };

    virtual ~VelsparIcon() = default;

    virtual QSize sourceSize() const = 0;
    virtual bool loadFile(const QString &path) = 0;
    virtual bool setEncodedData(const QByteArray &data) = 0;
    // PNG bytes for raster sources, the SVG text for vector ones.
    virtual QByteArray encodedData() const = 0;
    // A pixmap of the logical size at the ratio, recoloured as the context
    // says; null when there is nothing to draw.
    virtual QPixmap getPixmap(const QSize &size, double devicePixelRatio,
                              const VelsparThemeContext &context) const = 0;
    virtual Type type() const = 0;
    virtual QString imageType() const = 0;
    virtual bool isNull() const = 0;

    QString sourcePath() const { return m_sourcePath; }
    QString sourceKey() const { return m_sourceKey; }

    // Pixmap-cache look-ups of all sources of this deliverable, for the
    // benchmarks' hit rate.
    struct CacheCounts {
        quint64 hits = 0;
        quint64 misses = 0;
    };
    static CacheCounts cacheCounts();
    static void resetCacheCounts();

    static const QString _ENC_PREFIX_IMAGE;
    static const QString _ENC_PREFIX_PIXMAP;
    static const QString _ENC_PREFIX_SVG;
    static constexpr char _CACHE_PREFIX_RASTER = 'r';
    static constexpr char _CACHE_PREFIX_VECTOR = 'v';

    // The pixel size for a logical size at a ratio: the source's shape fitted
    // into the box, or (-1, -1) when there is no size at all.
    static QSize _targetPixelSize(const QSize &source, const QSize &requested, double ratio);
    // "<prefix><n>" with a process-wide counter, first n 1.
    static QString _uniqueSourceKey(const char *prefix);
    // Ratios are kept within 0.1 to 10.
    static double _clampDpr(double ratio);

protected:
    static bool _findCached(const QString &key, QPixmap *pixmap);

    QString m_sourcePath; // empty for data and pixmap sources
    QString m_sourceKey;
};

class VelsparRasterIcon : public VelsparIcon {
public:
    static const QString _IMAGE_TYPE;

    QSize sourceSize() const override { return m_image.size(); }
    bool loadFile(const QString &path) override;
    bool setEncodedData(const QByteArray &data) override;
    QByteArray encodedData() const override;
    QPixmap getPixmap(const QSize &size, double devicePixelRatio,
                      const VelsparThemeContext &context) const override;
    Type type() const override { return Raster; }
    QString imageType() const override { return _IMAGE_TYPE; }
    bool isNull() const override { return m_image.isNull(); }

    bool setPixmap(const QPixmap &pixmap);

    // Every pixel within the tolerances of an authoring colour takes the
    // theme's colour of that role at the pixel's own alpha.
    static QImage _applyThemeColors(const QImage &source, const VelsparThemeContext &context);

private:
    QImage _themedImage(const VelsparThemeContext &context) const;

    QImage m_image; // premultiplied ARGB32 once set
};

class VelsparVectorIcon : public VelsparIcon {
public:
    static const QString _IMAGE_TYPE;
    static constexpr QSize _SIZE_FALLBACK { 128, 128 };
    static constexpr char _THEME_KEY_TERM = '$';

    QSize sourceSize() const override { return m_defaultSize; }
    bool loadFile(const QString &path) override;
    bool setEncodedData(const QByteArray &data) override;
    QByteArray encodedData() const override { return m_data; }
    QPixmap getPixmap(const QSize &size, double devicePixelRatio,
                      const VelsparThemeContext &context) const override;
    Type type() const override { return Vector; }
    QString imageType() const override { return _IMAGE_TYPE; }
    bool isNull() const override { return m_data.isEmpty(); }

    // Each "$name$" the theme knows becomes "#rrggbb"; other text passes
    // through byte for byte.
    static QByteArray _applyThemeColors(const QByteArray &data, IconTheme *theme,
                                        IconTheme::IconThemeGroup group,
                                        IconTheme::IconThemeState state);
    // The text drawn into a transparent pixmap of the size, fitted and
    // centred; invalid SVG leaves it transparent.
    static QPixmap _renderPixmap(const QByteArray &data, const QSize &size);

private:
    QByteArray _themedData(const VelsparThemeContext &context) const;

    QByteArray m_data;
    QSize m_defaultSize { -1, -1 };
};
