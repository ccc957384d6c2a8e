#include "Project.h"

#include "LoadingErrors.h"
#include "ProjectFileState.h"

#include "core/Matrix3.h"
#include "shapes/GroupModelShape.h"
#include "shapes/ModelShape.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QtEndian>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zlib.h>

#include <cmath>
#include <cstring>

namespace {

constexpr qint64 MeshFaceBytes = 26;
constexpr qint64 MeshVertexBytes = 12;

QString meshMatrixText(const Matrix3 &m)
{
    const float *f = &m.m00;
    QStringList parts;
    for (int i = 0; i < 12; ++i)
        parts.append(QString::number(double(f[i]), 'g', 6));
    return parts.join(QLatin1Char(' '));
}

// Inflates a qCompress block (4-byte big-endian length, then a zlib
// stream) into at most `limit` bytes; the length header is not trusted.
bool meshInflate(const QByteArray &packed, qint64 limit, QByteArray &out)
{
    out.clear();
    if (packed.size() < 4)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(packed.constData());
    const quint32 declared
        = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
    if (qint64(declared) > limit)
        return false;
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = const_cast<Bytef *>(p + 4);
    zs.avail_in = uInt(packed.size() - 4);
    out.resize(qsizetype(declared));
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(declared);
    const int result = inflate(&zs, Z_FINISH);
    const bool ok = result == Z_STREAM_END && zs.total_out == declared;
    inflateEnd(&zs);
    if (!ok)
        out.clear();
    return ok;
}

// A new mesh invalidates everything derived from the old one.
void meshMarkChanged(ModelShape *m)
{
    m->vertexIndex.clear();
    m->rawBoundsDirty = true;
    m->centerDirty = true;
    m->fullXFormDirty = true;
    m->bounds3dDirty = true;
    m->normalsDirty = true;
    m->depthDirty = true;
    m->MarkTransformChanged();
}

template<typename T> T meshRead(const char *&cursor)
{
    T value;
    std::memcpy(&value, cursor, sizeof value);
    cursor += sizeof value;
    return qFromLittleEndian(value);
}

// Parses a mesh block; false for a damaged one.
bool meshParseBlock(const QByteArray &block, ProjMeshData &mesh)
{
    if (block.size() < 8)
        return false;
    const char *cursor = block.constData();
    const quint32 vertexCount = meshRead<quint32>(cursor);
    const quint32 faceCount = meshRead<quint32>(cursor);
    if (vertexCount > quint32(Project::MaxMeshVertices)
        || faceCount > quint32(Project::MaxMeshFaces))
        return false;
    const qint64 needed = 8 + MeshVertexBytes * vertexCount + MeshFaceBytes * faceCount;
    if (block.size() < needed)
        return false;
    mesh.vertices.resize(vertexCount);
    for (quint32 i = 0; i < vertexCount; ++i) {
        Point3 &v = mesh.vertices[i];
        for (float *c : { &v.x, &v.y, &v.z }) {
            const quint32 bits = meshRead<quint32>(cursor);
            std::memcpy(c, &bits, sizeof *c);
            if (!std::isfinite(*c))
                return false;
        }
    }
    mesh.faces.reserve(faceCount);
    for (quint32 i = 0; i < faceCount; ++i) {
        Face f;
        f.a = meshRead<qint32>(cursor);
        f.b = meshRead<qint32>(cursor);
        f.c = meshRead<qint32>(cursor);
        float n[3];
        for (float &c : n) {
            const quint32 bits = meshRead<quint32>(cursor);
            std::memcpy(&c, &bits, sizeof c);
        }
        f.normal = Point3(std::isfinite(n[0]) ? n[0] : 0.0f, std::isfinite(n[1]) ? n[1] : 0.0f,
                          std::isfinite(n[2]) ? n[2] : 0.0f);
        f.colour = meshRead<quint16>(cursor);
        const qint64 v = vertexCount;
        if (f.a < 0 || f.a >= v || f.b < 0 || f.b >= v || f.c < 0 || f.c >= v)
            return false;
        mesh.faces.append(f);
    }
    return true;
}

} // namespace

QByteArray Project::MeshBlock(const QList<Point3> &vertices, const QList<Face> &faces)
{
    QByteArray block;
    block.reserve(qsizetype(26 * faces.size() + 12 * vertices.size() + 8));
    QDataStream out(&block, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << quint32(vertices.size()) << quint32(faces.size());
    for (const Point3 &v : vertices)
        out << v.x << v.y << v.z;
    for (const Face &f : faces)
        out << qint32(f.a) << qint32(f.b) << qint32(f.c) << f.normal.x << f.normal.y << f.normal.z
            << quint16(f.colour);
    return block;
}

void Project::WriteMeshDataTo(QXmlStreamWriter &w, const ModelShape *shape)
{
    const QByteArray block = MeshBlock(shape->vertices, shape->faces);
    const QByteArray digest = QCryptographicHash::hash(block, QCryptographicHash::Md5);
    ProjectFileState &st = fileState();
    w.writeStartElement(QStringLiteral("MeshData"));
    const auto found = st.meshIds.constFind(digest);
    if (found != st.meshIds.cend() && found.value() >= 0) {
        w.writeAttribute(QStringLiteral("ID"), QString::number(found.value()));
    } else {
        const int number = int(st.meshIds.size());
        st.meshIds.insert(digest, number);
        w.writeAttribute(QStringLiteral("ID"), QString::number(number));
        w.writeCharacters(QString::fromLatin1(qCompress(block).toBase64()));
    }
    w.writeEndElement();
}

void Project::ReadMeshDataFor(QXmlStreamReader &r, ModelShape *shape)
{
    bool ok = false;
    int number = r.attributes().value(QLatin1StringView("ID")).toInt(&ok);
    if (!ok)
        number = 0;
    const QByteArray data
        = QByteArray::fromBase64(r.readElementText(QXmlStreamReader::SkipChildElements).toLatin1());
    const qint64 line = r.lineNumber();
    ProjectFileState &st = fileState();
    QSharedPointer<ProjMeshData> mesh;
    if (!data.isEmpty()) {
        mesh = QSharedPointer<ProjMeshData>::create();
        QByteArray block;
        const qint64 limit = 8 + MeshVertexBytes * MaxMeshVertices + MeshFaceBytes * MaxMeshFaces;
        if (!meshInflate(data, limit, block) || !meshParseBlock(block, *mesh)) {
            Core_LoadingErrors::Add(QStringLiteral("Error: damaged 3D model data (line %0)")
                                        .replace(QLatin1String("%0"), QString::number(line)));
            mesh->vertices.clear();
            mesh->faces.clear();
        }
        st.meshCache.insert(number, mesh);
    } else {
        mesh = st.meshCache.value(number);
        if (!mesh) {
            Core_LoadingErrors::Add(QStringLiteral("Error: missing 3D model data (line %0)")
                                        .replace(QLatin1String("%0"), QString::number(line)));
            return;
        }
    }
    shape->vertices = mesh->vertices;
    shape->faces = mesh->faces;
    meshMarkChanged(shape);
}

void Project::Read3dVertListFor(QXmlStreamReader &r, ModelShape *shape)
{
    const QByteArray text = r.readElementText(QXmlStreamReader::SkipChildElements).toLatin1();
    auto isEnd = [](char c) { return c == ' ' || c == 'S' || c == 'T' || c == 'V' || c == 'c'; };
    qsizetype pos = 0;
    const qsizetype n = text.size();
    auto number = [&]() {
        const qsizetype start = pos;
        while (pos < n && !isEnd(text.at(pos)))
            ++pos;
        const QByteArray token = text.mid(start, std::min<qsizetype>(pos - start, 31));
        if (pos < n && text.at(pos) == ' ')
            ++pos;
        bool ok = false;
        const float v = token.toFloat(&ok);
        return ok && std::isfinite(v) ? v : 0.0f;
    };
    while (pos < n && shape->vertices.size() < MaxMeshVertices) {
        if (text.at(pos) != 'V') {
            ++pos;
            continue;
        }
        ++pos;
        if (pos < n && text.at(pos) == ' ')
            ++pos;
        const float x = number();
        const float y = number();
        const float z = number();
        shape->vertices.append(Point3(x, y, z));
    }
    meshMarkChanged(shape);
}

void Project::ReadFaceListFor(QXmlStreamReader &r, ModelShape *shape)
{
    const QByteArray text = r.readElementText(QXmlStreamReader::SkipChildElements).toLatin1();
    const qsizetype n = text.size();
    qsizetype pos = 0;
    auto token = [&](auto isEnd) {
        const qsizetype start = pos;
        while (pos < n && !isEnd(text.at(pos)))
            ++pos;
        QByteArray t = text.mid(start, std::min<qsizetype>(pos - start, 31));
        if (pos < n && text.at(pos) == ' ')
            ++pos;
        return t;
    };
    auto indexEnd = [](char c) { return c == ' ' || c == 'B' || c == 'L' || c == 'N' || c == 'V'; };
    auto realEnd = [](char c) { return c == ' ' || c == 'S' || c == 'T' || c == 'V' || c == 'c'; };
    const int vertexCount = int(shape->vertices.size());
    while (pos < n && shape->faces.size() < MaxMeshFaces) {
        const char c = text.at(pos);
        if (c != 'T' && c != 'P') {
            ++pos;
            continue;
        }
        ++pos;
        if (pos < n && text.at(pos) == ' ')
            ++pos;
        int idx[3] = { 0, 0, 0 };
        int count = 0;
        // Indices up to N; a list cut off by another letter or the end is dropped.
        while (pos < n && text.at(pos) != 'N' && text.at(pos) != 'B' && text.at(pos) != 'L'
               && text.at(pos) != 'V') {
            const QByteArray t = token(indexEnd);
            if (t.isEmpty() && pos < n && text.at(pos) != 'N')
                ++pos;
            if (!t.isEmpty() && count < 3)
                idx[count] = t.toInt();
            if (!t.isEmpty())
                ++count;
        }
        if (pos >= n || text.at(pos) != 'N')
            continue;
        ++pos;
        if (pos < n && text.at(pos) == ' ')
            ++pos;
        float normal[3];
        for (float &v : normal) {
            bool ok = false;
            v = token(realEnd).toFloat(&ok);
            if (!ok || !std::isfinite(v))
                v = 0.0f;
        }
        quint16 colour = 0;
        if (pos < n && text.at(pos) == 'c') {
            ++pos;
            while (pos < n && text.at(pos) >= '0' && text.at(pos) <= '9')
                colour = quint16(colour * 10 + (text.at(pos++) - '0'));
        }
        // Faces that name vertices outside the list are dropped.
        if (count < 3 || idx[0] < 0 || idx[0] >= vertexCount || idx[1] < 0 || idx[1] >= vertexCount
            || idx[2] < 0 || idx[2] >= vertexCount)
            continue;
        shape->faces.append(
            Face(idx[0], idx[1], idx[2], Point3(normal[0], normal[1], normal[2]), colour));
    }
    meshMarkChanged(shape);
}

void Project::ReadGroupMeshFrom(QXmlStreamReader &r, GroupModelShape *group)
{
    auto *mesh = new ModelShape;
    Matrix3 xform;
    while (r.readNextStartElement()) {
        const QStringView name = r.name();
        if (name == u"MeshXForm") {
            const QString text = r.readElementText(QXmlStreamReader::SkipChildElements);
            float *f = &xform.m00;
            const QList<QStringView> parts = QStringView(text).split(QLatin1Char(' '));
            for (int i = 0; i < 12 && i < parts.size(); ++i) {
                bool ok = false;
                const float v = parts.at(i).toFloat(&ok);
                f[i] = ok && std::isfinite(v) ? v : 0.0f;
            }
        } else if (name == u"Vert3List") {
            Read3dVertListFor(r, mesh);
        } else if (name == u"FaceList") {
            ReadFaceListFor(r, mesh);
        } else if (name == u"MeshData") {
            ReadMeshDataFor(r, mesh);
        } else {
            r.skipCurrentElement();
        }
    }
    if (!group || group->meshes.size() >= MaxGroupMeshes) {
        delete mesh;
        return;
    }
    group->AddMesh(mesh, xform);
}

void Project::writeModelContent(ModelShape *m, QXmlStreamWriter &w)
{
    w.writeTextElement(QStringLiteral("XForm3d"), meshMatrixText(m->XForm3d()));
    if (m->IsModelGroup()) {
        auto *g = static_cast<GroupModelShape *>(m);
        for (int i = 0; i < g->meshes.size(); ++i) {
            if (!g->meshes.at(i))
                continue;
            w.writeStartElement(QStringLiteral("Mesh"));
            w.writeTextElement(QStringLiteral("MeshXForm"),
                               meshMatrixText(g->meshXForms.value(i, Matrix3())));
            WriteMeshDataTo(w, g->meshes.at(i));
            w.writeEndElement();
        }
    } else {
        WriteMeshDataTo(w, m);
    }
}

void Project::readModelChild(ModelShape *m, QXmlStreamReader &r)
{
    const QStringView name = r.name();
    if (name == u"XForm3d") {
        const QString text = r.readElementText(QXmlStreamReader::SkipChildElements);
        Matrix3 xform;
        float *f = &xform.m00;
        const QList<QStringView> parts
            = QStringView(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int i = 0; i < 12 && i < parts.size(); ++i) {
            bool ok = false;
            const float v = parts.at(i).toFloat(&ok);
            f[i] = ok && std::isfinite(v) ? v : 0.0f;
        }
        m->SetXForm3d(xform);
    } else if (name == u"MeshData") {
        ReadMeshDataFor(r, m);
    } else if (name == u"Vert3List") {
        Read3dVertListFor(r, m);
    } else if (name == u"FaceList") {
        ReadFaceListFor(r, m);
    } else if (name == u"Mesh" && m->IsModelGroup()) {
        ReadGroupMeshFrom(r, static_cast<GroupModelShape *>(m));
    } else {
        r.skipCurrentElement();
    }
}
