#include "VelsparIcon.h"

#include "VelsparIconEngine.h"
#include "imaging/BoundedImageReader.h"

#include <QBuffer>
#include <QDebug>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>
#include <QtAlgorithms>

#include <cmath>

namespace {

quint64 s_sourceKeyCounter = 0;
VelsparIcon::CacheCounts s_cacheCounts;

// Recolouring time, for the metrics line.
qint64 s_recolorNanoseconds = 0;
qint64 s_recolorCount = 0;

// For each value of one channel, the roles whose authoring colour lies within
// the tolerance of it, as bits; a colour matches the roles in all three
// channels' sets. Built again only when the tolerances change.
struct RoleMatchTable {
    int toleranceRed = -1;
    int toleranceGreen = -1;
    int toleranceBlue = -1;
    quint16 red[256];
    quint16 green[256];
    quint16 blue[256];

    void prepare(int tolRed, int tolGreen, int tolBlue)
    {
        if (tolRed == toleranceRed && tolGreen == toleranceGreen && tolBlue == toleranceBlue)
            return;
        toleranceRed = tolRed;
        toleranceGreen = tolGreen;
        toleranceBlue = tolBlue;
        for (int value = 0; value < 256; ++value) {
            red[value] = green[value] = blue[value] = 0;
            for (int role = 0; role < IconTheme::RoleCount; ++role) {
                const QRgb a = IconTheme::AuthoringColor(role);
                const quint16 bit = quint16(1u << role);
                if (std::abs(value - qRed(a)) <= tolRed)
                    red[value] |= bit;
                if (std::abs(value - qGreen(a)) <= tolGreen)
                    green[value] |= bit;
                if (std::abs(value - qBlue(a)) <= tolBlue)
                    blue[value] |= bit;
            }
        }
    }
};

RoleMatchTable s_roleMatch;

struct RecolorRule {
    QRgb theme[IconTheme::RoleCount];
    unsigned roles = 0; // the roles that may match, as bits
    const RoleMatchTable *match = nullptr;

    QRgb apply(QRgb premultiplied) const
    {
        const QRgb c = qUnpremultiply(premultiplied);
        const unsigned matching
            = roles & match->red[qRed(c)] & match->green[qGreen(c)] & match->blue[qBlue(c)];
        if (!matching)
            return premultiplied;
        // The first role in order wins.
        const QRgb t = theme[qCountTrailingZeroBits(matching)];
        return qPremultiply(qRgba(qRed(t), qGreen(t), qBlue(t), qAlpha(c)));
    }
};

} // namespace

const QString VelsparIcon::_ENC_PREFIX_IMAGE = QStringLiteral("img:");
const QString VelsparIcon::_ENC_PREFIX_PIXMAP = QStringLiteral("px:");
const QString VelsparIcon::_ENC_PREFIX_SVG = QStringLiteral("svg:");
const QString VelsparRasterIcon::_IMAGE_TYPE = QStringLiteral("VSRaster");
const QString VelsparVectorIcon::_IMAGE_TYPE = QStringLiteral("VSVector");

VelsparIcon::CacheCounts VelsparIcon::cacheCounts() { return s_cacheCounts; }

void VelsparIcon::resetCacheCounts() { s_cacheCounts = CacheCounts(); }

bool VelsparIcon::_findCached(const QString &key, QPixmap *pixmap)
{
    if (QPixmapCache::find(key, pixmap)) {
        ++s_cacheCounts.hits;
        return true;
    }
    ++s_cacheCounts.misses;
    return false;
}

double VelsparIcon::_clampDpr(double ratio)
{
    if (ratio > 10.0)
        return 10.0;
    if (ratio <= 0.1 || std::isnan(ratio))
        return 0.1;
    return ratio;
}

QSize VelsparIcon::_targetPixelSize(const QSize &source, const QSize &requested, double ratio)
{
    const QSize logical = requested.width() > 0 && requested.height() > 0 ? requested : source;
    if (logical.width() <= 0 || logical.height() <= 0)
        return QSize(-1, -1);
    const QSize box(int(std::round(logical.width() * ratio)),
                    int(std::round(logical.height() * ratio)));
    if (source.width() > 0 && source.height() > 0) {
        const QSize fitted = source.scaled(box, Qt::KeepAspectRatio);
        return QSize(qMax(1, fitted.width()), qMax(1, fitted.height()));
    }
    return box;
}

QString VelsparIcon::_uniqueSourceKey(const char *prefix)
{
    ++s_sourceKeyCounter;
    return QLatin1String(prefix) + QString::number(s_sourceKeyCounter);
}

// Raster ------------------------------------------------------------------------

bool VelsparRasterIcon::loadFile(const QString &path)
{
    const QImage image = VelsparIconStore::loadImage(path);
    if (image.isNull())
        return false;
    m_image = image;
    m_sourcePath = path;
    m_sourceKey = path;
    return true;
}

bool VelsparRasterIcon::setEncodedData(const QByteArray &data)
{
    const QImage image = BoundedImageReader::FromData(data, BoundedImageReader::IconMaxPixels);
    if (image.isNull())
        return false;
    m_image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_sourcePath.clear();
    m_sourceKey = _uniqueSourceKey("img:");
    return true;
}

bool VelsparRasterIcon::setPixmap(const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return false;
    QImage image = pixmap.toImage();
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    m_image = image;
    m_sourcePath.clear();
    m_sourceKey = QStringLiteral("px:") + QString::number(pixmap.cacheKey());
    return true;
}

QByteArray VelsparRasterIcon::encodedData() const
{
    if (m_image.isNull())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    m_image.save(&buffer, "PNG");
    return bytes;
}

QPixmap VelsparRasterIcon::getPixmap(const QSize &size, double devicePixelRatio,
                                     const VelsparThemeContext &context) const
{
    if (m_image.isNull())
        return QPixmap();
    const double ratio = _clampDpr(devicePixelRatio);
    const QSize target = _targetPixelSize(m_image.size(), size, ratio);
    if (!target.isValid())
        return QPixmap();
    const QString key
        = VelsparIconStore::pixmapKey(_CACHE_PREFIX_RASTER, m_sourceKey, context, target);
    QPixmap pixmap;
    if (_findCached(key, &pixmap))
        return pixmap;
    QImage image = _themedImage(context);
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QImage VelsparRasterIcon::_themedImage(const VelsparThemeContext &context) const
{
    if (!context.recolor)
        return m_image;
    if (m_sourcePath.isEmpty())
        return _applyThemeColors(m_image, context);
    const VelsparThemedKey key { m_sourceKey, context.group, context.state, context.themeHash };
    QImage themed = VelsparIconStore::themedImage(key);
    if (themed.isNull()) {
        themed = _applyThemeColors(m_image, context);
        VelsparIconStore::insertThemedImage(key, themed);
    }
    return themed;
}

QImage VelsparRasterIcon::_applyThemeColors(const QImage &source,
                                            const VelsparThemeContext &context)
{
    const bool metrics = VelsparIconEngine::metricsEnabled();
    QElapsedTimer timer;
    if (metrics)
        timer.start();
    if (!context.theme)
        return source;

    const auto group = IconTheme::IconThemeGroup(context.group);
    const auto state = IconTheme::IconThemeState(context.state);
    RecolorRule rule;
    for (int role = 0; role < IconTheme::RoleCount; ++role)
        rule.theme[role]
            = context.theme->color(IconTheme::IconThemeRole(role), group, state).rgba();
    // Leaving transparency alone also leaves the grey base colour alone.
    rule.roles = context.ignoreTransparent ? 0xffeu : 0xfffu;
    s_roleMatch.prepare(context.toleranceRed, context.toleranceGreen, context.toleranceBlue);
    rule.match = &s_roleMatch;

    const QImage input = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Written pixel by pixel: no copy of the source first.
    QImage image(input.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(input.devicePixelRatio());
    // The memo of the call is the last pixel value and its result: icons
    // are runs of one value, and the values between them (antialiased
    // edges) seldom repeat, where a table would only add a look-up.
    const bool skipTransparent = context.ignoreTransparent;
    QRgb lastPixel = 0;
    QRgb lastResult = skipTransparent ? 0 : rule.apply(0);
    const int width = input.width();
    const int height = input.height();
    const uchar *inBits = input.constBits();
    uchar *outBits = image.bits();
    const qsizetype inStride = input.bytesPerLine();
    const qsizetype outStride = image.bytesPerLine();
    for (int y = 0; y < height; ++y) {
        const auto *in = reinterpret_cast<const QRgb *>(inBits + y * inStride);
        auto *out = reinterpret_cast<QRgb *>(outBits + y * outStride);
        for (int x = 0; x < width; ++x) {
            const QRgb p = in[x];
            if (p != lastPixel) {
                lastPixel = p;
                lastResult = skipTransparent && qAlpha(p) == 0 ? p : rule.apply(p);
            }
            out[x] = lastResult;
        }
    }

    if (metrics) {
        s_recolorNanoseconds += timer.nsecsElapsed();
        ++s_recolorCount;
        if (s_recolorCount % 8 == 0)
            qDebug() << "Avg recolor:" << s_recolorNanoseconds / (s_recolorCount * 1000) << "uSec x"
                     << s_recolorCount << "icons";
    }
    return image;
}

// Vector ------------------------------------------------------------------------

bool VelsparVectorIcon::loadFile(const QString &path)
{
    const VelsparVectorSource source = VelsparIconStore::loadVector(path);
    if (source.data.isEmpty())
        return false;
    m_data = source.data;
    m_defaultSize = source.defaultSize;
    m_sourcePath = path;
    m_sourceKey = path;
    return true;
}

bool VelsparVectorIcon::setEncodedData(const QByteArray &data)
{
    if (data.isEmpty())
        return false;
    m_data = data;
    m_defaultSize = VelsparIconStore::svgDefaultSize(data);
    m_sourcePath.clear();
    m_sourceKey = _uniqueSourceKey("svg:");
    return true;
}

QPixmap VelsparVectorIcon::getPixmap(const QSize &size, double devicePixelRatio,
                                     const VelsparThemeContext &context) const
{
    if (m_data.isEmpty())
        return QPixmap();
    const double ratio = _clampDpr(devicePixelRatio);
    const QSize source
        = m_defaultSize.width() > 0 && m_defaultSize.height() > 0 ? m_defaultSize : _SIZE_FALLBACK;
    const QSize target = _targetPixelSize(source, size, ratio);
    if (!target.isValid())
        return QPixmap();
    const QString key
        = VelsparIconStore::pixmapKey(_CACHE_PREFIX_VECTOR, m_sourceKey, context, target);
    QPixmap pixmap;
    if (_findCached(key, &pixmap))
        return pixmap;
    pixmap = _renderPixmap(_themedData(context), target);
    pixmap.setDevicePixelRatio(ratio);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QByteArray VelsparVectorIcon::_themedData(const VelsparThemeContext &context) const
{
    const auto group = IconTheme::IconThemeGroup(context.group);
    const auto state = IconTheme::IconThemeState(context.state);
    if (!context.recolor)
        return m_data;
    if (m_sourcePath.isEmpty())
        return _applyThemeColors(m_data, context.theme, group, state);
    const VelsparThemedKey key { m_sourceKey, context.group, context.state, context.themeHash };
    QByteArray themed = VelsparIconStore::themedSvg(key);
    if (themed.isEmpty()) {
        themed = _applyThemeColors(m_data, context.theme, group, state);
        VelsparIconStore::insertThemedSvg(key, themed);
    }
    return themed;
}

QByteArray VelsparVectorIcon::_applyThemeColors(const QByteArray &data, IconTheme *theme,
                                                IconTheme::IconThemeGroup group,
                                                IconTheme::IconThemeState state)
{
    if (!theme)
        return data;
    QByteArray out;
    out.reserve(data.size());
    qsizetype read = 0;
    qsizetype copied = 0;
    const qsizetype size = data.size();
    while (read < size) {
        const qsizetype first = data.indexOf(_THEME_KEY_TERM, read);
        if (first < 0 || first == size - 1)
            break;
        const qsizetype second = data.indexOf(_THEME_KEY_TERM, first + 1);
        if (second < 0)
            break;
        const QString name = QString::fromLatin1(data.constData() + first + 1, second - first - 1);
        QColor colour;
        if (theme->color(name, group, colour, state)) {
            out.append(data.constData() + copied, first - copied);
            out.append(IconTheme::HexStringFromColor(colour).toUtf8());
            read = copied = second + 1;
        } else {
            // The closing '$' may open the next placeholder.
            read = second;
        }
    }
    out.append(data.constData() + copied, size - copied);
    return out;
}

QPixmap VelsparVectorIcon::_renderPixmap(const QByteArray &data, const QSize &size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(data);
    if (renderer.isValid()) {
        renderer.setAspectRatioMode(Qt::KeepAspectRatio);
        QPainter painter(&pixmap);
        if (painter.isActive()) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            renderer.render(&painter);
        }
    }
    return pixmap;
}
