#include "Project.h"

#include "Core_ProjectXml.h"
#include "LoadingErrors.h"
#include "ProjectFileState.h"
#include "imaging/BoundedImageReader.h"

#include "shapes/BitmapShape.h"
#include "shapes/GroupModelShape.h"
#include "shapes/ModelShape.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

using namespace Core_ProjectXml;

namespace {

// Image files a project names are read only up to this size.
constexpr qint64 ImageFileMaxBytes = 256ll * 1024 * 1024;

QByteArray imagesPng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString imagesBitmapName(const BitmapShape *b, const QXmlStreamReader &r)
{
    return QStringLiteral("(File: \"%1\" , line %2 )").arg(b->File).arg(r.lineNumber());
}

} // namespace

void Project::writeBitmapAttributes(BitmapShape *b, int version, QXmlStreamWriter &w)
{
    if (b->HasFlag(ShapeFlag::usesOther) && b->cropShape) {
        const int id = associationIndices.value(b->cropShape, -1);
        if (id >= 0)
            w.writeAttribute(QStringLiteral("MaskID"), QString::number(id));
    }
    w.writeAttribute(QStringLiteral("W"), RealG8(double(b->halfSize.x) * 2.0));
    w.writeAttribute(QStringLiteral("H"), RealG8(double(b->halfSize.y) * 2.0));
    w.writeAttribute(QStringLiteral("Gamma"), RealG8(b->Gamma));
    w.writeAttribute(QStringLiteral("Contrast"), RealG8(b->Contrast));
    w.writeAttribute(QStringLiteral("Brightness"), RealG8(b->Brightness));
    w.writeAttribute(QStringLiteral("EnhanceAmount"), RealG8(b->EnhanceAmount));
    w.writeAttribute(QStringLiteral("EnhanceRadius"), QString::number(b->EnhanceRadius));
    w.writeAttribute(QStringLiteral("EnhanceDenoise"), QString::number(b->EnhanceDenoise));
    w.writeAttribute(QStringLiteral("File"), b->File);

    const bool caching = BitmapCache::CachingEnabled();
    const QString key = b->sourceImage ? bitmapCache.ReverseLookup(b->sourceImage) : QString();
    const QString shortNumber = key.isEmpty() ? QString() : bitmapCache.savedOrdinal.value(key);
    if (version > 0 && caching && !shortNumber.isEmpty())
        w.writeAttribute(QStringLiteral("SourceHash"), shortNumber);
    const bool written = !key.isEmpty() && bitmapCache.savedKeys.contains(key);
    if (version != 0 && caching && written)
        return;
    if (caching && !key.isEmpty())
        bitmapCache.savedKeys.insert(key);
    if (!b->encodedValid || b->encodedSource.isEmpty()) {
        b->encodedSource = b->sourceImage ? imagesPng(*b->sourceImage) : QByteArray();
        b->encodedValid = true;
    }
    w.writeAttribute(QStringLiteral("Data"), QString::fromLatin1(b->encodedSource.toBase64()));
}

QString Project::projectFileForImage(const QString &file) const
{
    const ProjectFileState &st = fileState();
    // Only the user's own project file may name images to load, and only
    // regular files in its folder: a pasted or dropped document never.
    if (!st.readUserFile || st.readFolder.isEmpty() || file.isEmpty())
        return QString();
    const QDir folder(st.readFolder);
    const QString candidate
        = QDir::cleanPath(QFileInfo(file).isAbsolute() ? folder.filePath(QFileInfo(file).fileName())
                                                       : folder.filePath(file));
    const QFileInfo info(candidate);
    const QString root = QFileInfo(st.readFolder).canonicalFilePath();
    const QString resolved = info.canonicalFilePath();
    if (root.isEmpty() || resolved.isEmpty() || !resolved.startsWith(root + QLatin1Char('/')))
        return QString();
    if (!info.isFile() || info.size() > ImageFileMaxBytes)
        return QString();
    return resolved;
}

void Project::readBitmapAttributes(BitmapShape *b, const QXmlStreamAttributes &a,
                                   QXmlStreamReader &r)
{
    ProjectFileState &st = fileState();
    if (a.hasAttribute(QLatin1StringView("MaskID")))
        loadedShapeLinks.insert(b, Int(a, "MaskID", 0));
    b->halfSize = Point2(Float(a, "W", 0.0f, &r) * 0.5f, Float(a, "H", 0.0f, &r) * 0.5f);
    b->Gamma = Float(a, "Gamma", b->Gamma, &r);
    b->Contrast = Float(a, "Contrast", b->Contrast, &r);
    b->Brightness = Float(a, "Brightness", b->Brightness, &r);
    b->EnhanceAmount = Float(a, "EnhanceAmount", b->EnhanceAmount, &r);
    b->EnhanceRadius = Int(a, "EnhanceRadius", b->EnhanceRadius);
    b->EnhanceDenoise = Int(a, "EnhanceDenoise", b->EnhanceDenoise);
    b->File = a.value(QLatin1StringView("File")).toString();
    const Point2 halfSize = b->halfSize;

    bool loaded = false;
    if (a.hasAttribute(QLatin1StringView("Data"))) {
        QByteArray data = a.value(QLatin1StringView("Data")).toLatin1();
        if (!data.isEmpty()) {
            QByteArray bytes = QByteArray::fromBase64(data);
            b->LoadFrom(bytes, false, true);
            loaded = true;
        } else {
            const QString path = projectFileForImage(b->File);
            loaded = !path.isEmpty() && b->LoadFrom(path, QString());
        }
    }
    const QString shortNumber = a.value(QLatin1StringView("SourceHash")).toString();
    if (!shortNumber.isEmpty()) {
        if (loaded) {
            const QString key
                = b->sourceImage ? bitmapCache.ReverseLookup(b->sourceImage) : QString();
            if (!key.isEmpty())
                bitmapCache.loadedKey.insert(shortNumber, key);
        } else if (bitmapCache.loadedKey.contains(shortNumber)) {
            const QString key = bitmapCache.loadedKey.value(shortNumber);
            if (BitmapCache::CachingEnabled() && st.cacheWasOn) {
                if (!b->SetupFromCache(key))
                    qDebug() << "Failed to load image from cache: " << key;
            } else if (QImage *image = bitmapCache.GetImage(key)) {
                const QImage copy = *image;
                bitmapCache.RemoveImage(key);
                b->SetupFrom(copy, false, true, true, true);
            }
        }
    } else if (!loaded) {
        qDebug() << "Failed to load image from data or image cache!";
    }
    // Loading sizes the image from its resolution; the file's size wins.
    if (halfSize.x > 0.0f && halfSize.y > 0.0f)
        b->halfSize = halfSize;
}

bool Project::checkReadBitmap(BitmapShape *b, const QXmlStreamReader &r)
{
    if (!b->sourceImage || b->sourceImage->isNull() || b->sourceImage->width() == 0
        || b->sourceImage->height() == 0) {
        qDebug().noquote() << "Skipping bitmap on project load: image has no data"
                           << imagesBitmapName(b, r);
        return false;
    }
    const Matrix2 &m = b->XForm;
    const float f[6] = { m.m11, m.m12, m.m21, m.m22, m.dx, m.dy };
    bool broken = m.m11 == 0.0f && m.m12 == 0.0f && m.m21 == 0.0f && m.m22 == 0.0f;
    for (float v : f)
        broken = broken || !std::isfinite(v);
    if (broken) {
        const float dx = std::isfinite(m.dx) ? m.dx : 0.0f;
        const float dy = std::isfinite(m.dy) ? m.dy : 0.0f;
        b->SetXForm(Matrix2(1.0f, 0.0f, 0.0f, 1.0f, dx, dy));
        qDebug().noquote() << "Invalid XFORM for bitmap on project load" << imagesBitmapName(b, r);
    }
    return true;
}

void Project::writeModelAttributes(ModelShape *m, QXmlStreamWriter &w)
{
    const ModelDepthSettings &d = m->DepthSettings();
    auto flag = [&](const char *name, bool on) {
        w.writeAttribute(QLatin1StringView(name), on ? QStringLiteral("1") : QStringLiteral("0"));
    };
    auto real
        = [&](const char *name, float v) { w.writeAttribute(QLatin1StringView(name), RealG6(v)); };
    flag("AsWireframe", m->AsWireframe);
    real("Ppmm", m->Ppmm);
    w.writeAttribute(QStringLiteral("DepthBitDepth"), QString::number(d.DepthBitDepth));
    real("DepthDpmm", d.DepthDpmm);
    flag("DepthInvert", d.DepthInvert);
    flag("DepthEqualize", d.DepthEqualize);
    flag("DepthTransparent", d.DepthTransparent);
    flag("DepthAutoCutoff", d.DepthAutoCutoff);
    real("DepthCutoff", d.DepthCutoff);
    flag("DepthOutline", d.DepthOutline);
    if (!m->DepthBase.isNull()) {
        real("DepthBaseZMin", m->DepthBaseZMin);
        real("DepthBaseZMax", m->DepthBaseZMax);
        real("DepthBaseVisZMin", m->DepthBaseVisZMin);
        real("DepthBaseVisZMax", m->DepthBaseVisZMax);
        real("DepthBaseDpmm", m->DepthBaseDpmm);
        const QByteArray png = imagesPng(m->DepthBase);
        const QString hash
            = QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Md5).toHex());
        w.writeAttribute(QStringLiteral("DepthBaseHash"), hash);
        ProjectFileState &st = fileState();
        if (!st.writtenDepthHashes.contains(hash)) {
            st.writtenDepthHashes.insert(hash);
            w.writeAttribute(QStringLiteral("DepthBaseData"), QString::fromLatin1(png.toBase64()));
        }
    }
    if (m->IsModelGroup()) {
        auto *g = static_cast<GroupModelShape *>(m);
        w.writeAttribute(QStringLiteral("ModelGroup"), QStringLiteral("1"));
        w.writeAttribute(QStringLiteral("MeshMode"), QString::number(g->MeshMode));
        flag("CloseGaps", g->CloseGaps);
    }
}

void Project::readModelAttributes(ModelShape *m, const QXmlStreamAttributes &a, QXmlStreamReader &r)
{
    if (m->IsModelGroup()) {
        auto *g = static_cast<GroupModelShape *>(m);
        g->MeshMode = Int(a, "MeshMode", -1);
        g->CloseGaps = IntFlag(a, "CloseGaps", true);
    }
    ModelDepthSettings d;
    d.DepthBitDepth = Int(a, "DepthBitDepth", 16);
    d.DepthDpmm = Float(a, "DepthDpmm", 10.0f, &r);
    d.DepthInvert = IntFlag(a, "DepthInvert", false);
    d.DepthEqualize = IntFlag(a, "DepthEqualize", false);
    d.DepthTransparent = IntFlag(a, "DepthTransparent", false);
    d.DepthAutoCutoff = IntFlag(a, "DepthAutoCutoff", false);
    d.DepthCutoff = Float(a, "DepthCutoff", 0.0f, &r);
    d.DepthOutline = IntFlag(a, "DepthOutline", false);
    m->SetDepthSettings(d);
}

void Project::finishReadModel(ModelShape *m, const QXmlStreamAttributes &a, QXmlStreamReader &r)
{
    if (m->IsModelGroup())
        static_cast<GroupModelShape *>(m)->RebuildComposite();
    ProjectFileState &st = fileState();
    const QString hash = a.value(QLatin1StringView("DepthBaseHash")).toString();
    QImage image;
    if (a.hasAttribute(QLatin1StringView("DepthBaseData"))) {
        const QByteArray png
            = QByteArray::fromBase64(a.value(QLatin1StringView("DepthBaseData")).toLatin1());
        image = BoundedImageReader::FromData(png, BoundedImageReader::PictureMaxPixels, "PNG");
        if (!image.isNull() && !hash.isEmpty())
            st.depthImages.insert(hash, image);
    } else if (!hash.isEmpty()) {
        image = st.depthImages.value(hash);
    }
    if (image.isNull() || !a.hasAttribute(QLatin1StringView("DepthBaseZMin")))
        return;
    m->DepthBase = image;
    m->DepthBaseZMin = Float(a, "DepthBaseZMin", 0.0f, &r);
    m->DepthBaseZMax = Float(a, "DepthBaseZMax", 0.0f, &r);
    m->DepthBaseVisZMin = Float(a, "DepthBaseVisZMin", 0.0f, &r);
    m->DepthBaseVisZMax = Float(a, "DepthBaseVisZMax", 0.0f, &r);
    m->DepthBaseDpmm = Float(a, "DepthBaseDpmm", m->DepthSettings().DepthDpmm, &r);
}

bool Project::ReadImageCacheFrom(QXmlStreamReader &r)
{
    bool more = false;
    while ((more = r.readNextStartElement())) {
        if (r.name() != u"Image") {
            r.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes a = r.attributes();
        QString key = a.value(QLatin1StringView("Key")).toString();
        QByteArray data
            = QByteArray::fromBase64(a.value(QLatin1StringView("Value")).toString().toLatin1());
        r.skipCurrentElement();
        QImage image;
        if (data.isEmpty() || !BitmapShape::LoadImageData(data, image))
            continue; // an image that does not load is skipped, not the rest of the list
        auto *copy = new QImage(image);
        QImage *held = bitmapCache.AddImage(copy, key, false);
        if (!bitmapCache.ReverseLookup(held).isEmpty())
            m_imageListKeys.append(key);
        // The cache keeps the copy only when it took it in.
        if (held != copy || bitmapCache.ReverseLookup(copy).isEmpty())
            delete copy;
    }
    return more;
}
