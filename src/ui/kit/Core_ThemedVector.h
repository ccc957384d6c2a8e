#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

class Core_Theme;

// An SVG whose colours are theme placeholders ("$Highlight$"), drawn in the
// current theme's colours at a size and device pixel ratio. An instance keeps
// the text and caches its last picture and image, each stamped with the
// application theme's hash: a new theme re-resolves and re-renders. Only
// requests with a valid size at ratio 1.0 can be answered from the cache.
//
//     Core_ThemedVector key(QStringLiteral(":/res/icons/keycap.vsv"));
//     label->setPixmap(key.toPixmap(QSize(32, 32), label->devicePixelRatioF()));
//
// Failures draw nothing: a missing or empty file, an empty source or an
// unloaded theme give an unpainted picture of the size asked (128 x 128
// without one). GUI thread only.
class Core_ThemedVector {
public:
    explicit Core_ThemedVector(const QString &path);
    explicit Core_ThemedVector(QByteArray &svg);

    QPixmap toPixmap(QSize size, double ratio);
    QPixmap toPixmap() { return toPixmap(QSize(-1, -1), 1.0); }
    QImage toImage(QSize size, double ratio);
    QImage toImage() { return toImage(QSize(-1, -1), 1.0); }

    // One render of a file, without caching. A null theme resolves against
    // the application style's theme, with its font styles.
    static QPixmap toPixmap(const QString &path, Core_Theme *theme, QSize size, double ratio);
    static QPixmap toPixmap(const QString &path, QSize size, double ratio);
    static QPixmap toPixmap(const QString &path);
    static QImage toImage(const QString &path, Core_Theme *theme, QSize size, double ratio);
    static QImage toImage(const QString &path, QSize size, double ratio);
    static QImage toImage(const QString &path);

    static bool _loadFrom(const QString &path, QByteArray &out);
    static QByteArray _applyThemeColors(const QByteArray &svg);
    static QByteArray _applyThemeColors(const QByteArray &svg, Core_Theme *theme);
    static QPixmap _renderPixmap(const QByteArray &svg, QSize size, double ratio);
    static QImage _renderImage(const QByteArray &svg, QSize size, double ratio);

    // SVG renders done in this run (a test and benchmark seam: caches that
    // promise to render once can be counted).
    static quint64 _renderCount();

    // SVG sources are small; larger files are not read.
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;

private:
    static quint64 _currentThemeHash();

    QByteArray m_source;
    QByteArray m_themed;
    QPixmap m_pixmap;
    QImage m_image;
    quint64 m_pixmapHash = 67;
    quint64 m_imageHash = 7;
    quint64 m_themedHash = 42;
};
