#include "Core_ThemedVector.h"

#include "BoundedFileRead.h"
#include "Core_Style.h"
#include "core/Core_Theme.h"
#include "core/Globs.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

std::atomic<quint64> s_renderCount { 0 };

const QSize PlaceholderSize(128, 128);

bool isValidSize(QSize size) { return size.width() > 0 && size.height() > 0; }

QSize blankSize(QSize size) { return isValidSize(size) ? size : PlaceholderSize; }

QPixmap blankPixmap(QSize size)
{
    QPixmap pixmap(blankSize(size));
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QImage blankImage(QSize size)
{
    QImage image(blankSize(size), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The pixel size and ratio of a render; an empty size when the document
// has none and none was asked for.
QSize pixelSize(QSvgRenderer &renderer, QSize size, double ratio)
{
    const QSize logical = isValidSize(size) ? size : renderer.defaultSize();
    return QSize(int(std::lround(logical.width() * ratio)),
                 int(std::lround(logical.height() * ratio)));
}

template<typename Device> void renderInto(Device &device, QSvgRenderer &renderer)
{
    s_renderCount.fetch_add(1, std::memory_order_relaxed);
    device.fill(Qt::transparent);
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing, true);
    renderer.render(&painter);
}

} // namespace

Core_ThemedVector::Core_ThemedVector(const QString &path) { _loadFrom(path, m_source); }

Core_ThemedVector::Core_ThemedVector(QByteArray &svg)
    : m_source(svg)
{
}

quint64 Core_ThemedVector::_renderCount() { return s_renderCount.load(std::memory_order_relaxed); }

quint64 Core_ThemedVector::_currentThemeHash()
{
    Core_Theme *theme = Globs::Theme();
    return theme ? theme->hash() : 0;
}

QPixmap Core_ThemedVector::toPixmap(QSize size, double ratio)
{
    const quint64 hash = _currentThemeHash();
    if (!m_pixmap.isNull() && m_themedHash == hash && m_pixmapHash == hash
        && m_pixmap.size() == size && m_pixmap.devicePixelRatio() == ratio)
        return m_pixmap;
    if (m_source.isEmpty())
        return blankPixmap(size);
    if (m_themedHash != hash) {
        m_themed = _applyThemeColors(m_source);
        m_themedHash = hash;
    }
    m_pixmap = _renderPixmap(m_themed, size, ratio);
    m_pixmapHash = hash;
    return m_pixmap;
}

QImage Core_ThemedVector::toImage(QSize size, double ratio)
{
    const quint64 hash = _currentThemeHash();
    if (!m_image.isNull() && m_themedHash == hash && m_imageHash == hash && m_image.size() == size
        && m_image.devicePixelRatio() == ratio)
        return m_image;
    if (m_source.isEmpty())
        return blankImage(size);
    if (m_themedHash != hash) {
        m_themed = _applyThemeColors(m_source);
        m_themedHash = hash;
    }
    m_image = _renderImage(m_themed, size, ratio);
    m_imageHash = hash;
    return m_image;
}

QPixmap Core_ThemedVector::toPixmap(const QString &path, Core_Theme *theme, QSize size,
                                    double ratio)
{
    QByteArray bytes;
    if (!_loadFrom(path, bytes) || bytes.isEmpty())
        return blankPixmap(size);
    return _renderPixmap(theme ? _applyThemeColors(bytes, theme) : _applyThemeColors(bytes), size,
                         ratio);
}

QPixmap Core_ThemedVector::toPixmap(const QString &path, QSize size, double ratio)
{
    return toPixmap(path, nullptr, size, ratio);
}

QPixmap Core_ThemedVector::toPixmap(const QString &path)
{
    return toPixmap(path, nullptr, QSize(-1, -1), 1.0);
}

QImage Core_ThemedVector::toImage(const QString &path, Core_Theme *theme, QSize size, double ratio)
{
    QByteArray bytes;
    if (!_loadFrom(path, bytes) || bytes.isEmpty())
        return blankImage(size);
    return _renderImage(theme ? _applyThemeColors(bytes, theme) : _applyThemeColors(bytes), size,
                        ratio);
}

QImage Core_ThemedVector::toImage(const QString &path, QSize size, double ratio)
{
    return toImage(path, nullptr, size, ratio);
}

QImage Core_ThemedVector::toImage(const QString &path)
{
    return toImage(path, nullptr, QSize(-1, -1), 1.0);
}

bool Core_ThemedVector::_loadFrom(const QString &path, QByteArray &out)
{
    QFile file(path);
    if (!QFileInfo::exists(path) || file.size() > MaxFileBytes || !file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = ReadAtMost(file, MaxFileBytes);
    if (bytes.size() > MaxFileBytes)
        return false;
    out = std::move(bytes);
    return true;
}

QByteArray Core_ThemedVector::_applyThemeColors(const QByteArray &svg)
{
    Core_Style *style = Globs::Style();
    if (!style)
        return QByteArray();
    return style->applyThemeToQss(QString::fromLatin1(svg), true).toLatin1();
}

QByteArray Core_ThemedVector::_applyThemeColors(const QByteArray &svg, Core_Theme *theme)
{
    return Core_Style::applyThemeToQss(theme, QString::fromLatin1(svg), true).toLatin1();
}

QPixmap Core_ThemedVector::_renderPixmap(const QByteArray &svg, QSize size, double ratio)
{
    if (svg.isEmpty())
        return blankPixmap(size);
    QSvgRenderer renderer(svg);
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    const double r = ratio > 1.0 ? ratio : 1.0; // NaN too
    QPixmap pixmap(pixelSize(renderer, size, r));
    if (pixmap.isNull())
        return pixmap;
    renderInto(pixmap, renderer);
    pixmap.setDevicePixelRatio(r);
    return pixmap;
}

QImage Core_ThemedVector::_renderImage(const QByteArray &svg, QSize size, double ratio)
{
    if (svg.isEmpty())
        return blankImage(size);
    QSvgRenderer renderer(svg);
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    const double r = ratio > 1.0 ? ratio : 1.0; // NaN too
    QImage image(pixelSize(renderer, size, r), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    renderInto(image, renderer);
    image.setDevicePixelRatio(r);
    return image;
}
