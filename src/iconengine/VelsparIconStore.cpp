#include "VelsparIconStore.h"

#include "imaging/BoundedImageReader.h"

#include <QFile>
#include <QImageReader>
#include <QSvgRenderer>

QHash<QString, QImage> VelsparIconStore::_raw_images;
QHash<QString, VelsparVectorSource> VelsparIconStore::_raw_svgs;
QHash<VelsparThemedKey, QImage> VelsparIconStore::_themed_images;
QHash<VelsparThemedKey, QByteArray> VelsparIconStore::_themed_svgs;
quint64 VelsparIconStore::_generation = 1;

size_t qHash(const VelsparThemedKey &key, size_t seed)
{
    return qHashMulti(seed, key.sourceKey, key.group, key.state, key.themeHash);
}

QImage VelsparIconStore::loadImage(const QString &path)
{
    const auto it = _raw_images.constFind(path);
    if (it != _raw_images.cend())
        return it.value();
    QImage image = BoundedImageReader::FromFile(path, BoundedImageReader::IconMaxPixels);
    if (image.isNull())
        return QImage();
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    _raw_images.insert(path, image);
    return image;
}

VelsparVectorSource VelsparIconStore::loadVector(const QString &path)
{
    const auto it = _raw_svgs.constFind(path);
    if (it != _raw_svgs.cend())
        return it.value();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return VelsparVectorSource();
    VelsparVectorSource source;
    source.data = file.readAll();
    if (source.data.isEmpty())
        return VelsparVectorSource();
    source.defaultSize = svgDefaultSize(source.data);
    _raw_svgs.insert(path, source);
    return source;
}

QSize VelsparIconStore::svgDefaultSize(const QByteArray &data)
{
    QSvgRenderer renderer(data);
    return renderer.isValid() ? renderer.defaultSize() : QSize(-1, -1);
}

QImage VelsparIconStore::themedImage(const VelsparThemedKey &key)
{
    return _themed_images.value(key);
}

void VelsparIconStore::insertThemedImage(const VelsparThemedKey &key, const QImage &image)
{
    _themed_images.insert(key, image);
}

QByteArray VelsparIconStore::themedSvg(const VelsparThemedKey &key)
{
    return _themed_svgs.value(key);
}

void VelsparIconStore::insertThemedSvg(const VelsparThemedKey &key, const QByteArray &svg)
{
    _themed_svgs.insert(key, svg);
}

QString VelsparIconStore::pixmapKey(char kind, const QString &sourceKey,
                                    const VelsparThemeContext &context, const QSize &pixelSize)
{
    QString key;
    key.reserve(sourceKey.size() + 64);
    key += QLatin1String("vsi:");
    key += QLatin1Char(kind);
    key += QLatin1Char(':');
    key += QString::number(context.generation);
    key += QLatin1Char(':');
    if (context.recolor) {
        key += QString::number(context.themeHash);
        key += QLatin1Char(':');
        key += QString::number(context.group);
        key += QLatin1Char(':');
        key += QString::number(context.state);
    } else {
        key += QLatin1String("0:-1:-1");
    }
    key += QLatin1Char(':');
    key += QString::number(pixelSize.width());
    key += QLatin1Char('x');
    key += QString::number(pixelSize.height());
    key += QLatin1Char(':');
    key += sourceKey;
    return key;
}

quint64 VelsparIconStore::generation() { return _generation; }

void VelsparIconStore::clearThemed()
{
    _themed_images.clear();
    _themed_svgs.clear();
    ++_generation;
}

void VelsparIconStore::clearAll()
{
    _raw_images.clear();
    _raw_svgs.clear();
    clearThemed();
}
