#include "DXFWriter.h"

#include "io/DXFColors.h"
#include "io/DXFSpline.h"

#include "core/BezierGeometry.h"
#include "core/Globs.h"
#include "core/Layer.h"
#include "settings/Preferences.h"
#include "shapes/ArrayShape.h"
#include "shapes/EllipseShape.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "shapes/ShapeWorldTransform.h"

#include <QBuffer>
#include <QIODevice>
#include <QTextStream>
#include <QtDebug>

#include <cmath>

namespace {

constexpr int writerEntityPrecision = 8; // significant digits of ENTITIES reals
constexpr int writerSectionPrecision = 6; // and of every other section
constexpr float writerTwoPi = 6.2831855f;
constexpr int writerFirstHandle = 144; // handles below are the fixed objects'

void pair(QTextStream &s, int code, const QVariant &value)
{
    DXFWriter::WriteDxfProperty(s, code, value);
}

} // namespace

float DXFUnitScale(int units)
{
    switch (units) {
    case DXF_CM:
        return 10.0f;
    case DXF_M:
        return 1000.0f;
    case DXF_MICRON:
        return 0.001f;
    case DXF_INCH:
        return 25.4f;
    case DXF_FOOT:
        return 304.8f;
    case DXF_KM:
        return 1000000.0f;
    default:
        return 1.0f;
    }
}

int DXFInsUnitsForUnits(int units)
{
    switch (units) {
    case DXF_MM:
        return 4;
    case DXF_CM:
        return 5;
    case DXF_M:
        return 6;
    case DXF_MICRON:
        return 13;
    case DXF_INCH:
        return 1;
    case DXF_FOOT:
        return 2;
    case DXF_KM:
        return 7;
    default:
        return 0;
    }
}

int DXFUnitsForInsUnits(int insUnits)
{
    switch (insUnits) {
    case 1:
        return DXF_INCH;
    case 2:
        return DXF_FOOT;
    case 4:
        return DXF_MM;
    case 5:
        return DXF_CM;
    case 6:
        return DXF_M;
    case 7:
        return DXF_KM;
    case 13:
        return DXF_MICRON;
    default:
        return -1;
    }
}

bool DXFWriter::IsLegacyDxfExport(const QString &filterText)
{
    return filterText.contains(QLatin1String("AutoCAD Legacy DXF"));
}

void DXFWriter::WriteDxfProperty(QTextStream &stream, int code, const QVariant &value)
{
    stream << "  " << code << '\n';
    switch (value.typeId()) {
    case QMetaType::Double:
        stream << QString::number(value.toDouble(), 'g', stream.realNumberPrecision());
        break;
    case QMetaType::Float:
        stream << QString::number(double(value.toFloat()), 'g', stream.realNumberPrecision());
        break;
    case QMetaType::QString:
        stream << value.toString();
        break;
    case QMetaType::Int:
        stream << value.toInt();
        break;
    default:
        qDebug() << "Invalid DXF property type" << value.typeName();
        break;
    }
    stream << '\n';
}

QString DXFWriter::NextHandle()
{
    ++nextHandle;
    return QString::number(nextHandle, 16);
}

bool DXFWriter::WriteDxf(QList<Shape *> &shapes, QIODevice *device)
{
    const Preferences *prefs = Globs::Prefs();
    nextHandle = writerFirstHandle;
    SetUnits(DXF_UNITS(prefs ? prefs->DXFUnits : 0));
    m_legacy = prefs && IsLegacyDxfExport(prefs->LastExportType);
    m_exportArcs = !prefs || prefs->DXFExportArcs;
    m_outputTolerance = prefs ? prefs->OutputTolerance : 0.05f;
    scaleX = scaleY = 1.0f;
    offsetX = offsetY = 0.0f;
    if (Globs::MirrorX()) {
        scaleX = -1.0f;
        offsetX = Globs::CurrentSize().x;
    }
    if (Globs::MirrorY()) {
        scaleY = -1.0f;
        offsetY = Globs::CurrentSize().y;
    }
    m_leaves.clear();
    m_layers.clear();
    for (Shape *shape : std::as_const(shapes))
        BuildLayerInfo(shape, nullptr);
    if (!m_legacy)
        for (LayerRecord &layer : m_layers)
            layer.handle = NextHandle();

    // The entities take their handles before the header names the seed.
    QByteArray entities;
    {
        QBuffer buffer(&entities);
        buffer.open(QIODevice::WriteOnly);
        WriteShapeEntities(&buffer);
    }
    bool ok = WriteHeader(device) && WriteTables(device) && (m_legacy || WriteBlocks(device));
    ok = ok && device->write(entities) == entities.size();
    if (m_legacy) {
        QTextStream stream(device);
        pair(stream, 0, QStringLiteral("EOF"));
        stream.flush();
        ok = ok && stream.status() == QTextStream::Ok;
    } else {
        ok = ok && WriteObjectsAndTerminateFile(device);
    }
    return ok;
}

void DXFWriter::BuildLayerInfo(Shape *shape, const Shape *layerOwner)
{
    if (!shape)
        return;
    if (shape->GetLayer())
        layerOwner = shape;
    if (shape->GetType() == ShapeType::Group) {
        const auto *group = static_cast<GroupShape *>(shape);
        for (Shape *child = group->FirstChild(); child; child = GroupShape::NextSibling(child))
            BuildLayerInfo(child, layerOwner);
        return;
    }
    if (!layerOwner)
        return;
    const Layer *layer = layerOwner->GetLayer();
    LeafRecord leaf;
    leaf.shape = shape;
    leaf.layerIndex = layer->index;
    leaf.colour = layer->color;
    m_leaves.append(leaf);
    for (const LayerRecord &record : std::as_const(m_layers))
        if (record.layerIndex == layer->index)
            return;
    LayerRecord record;
    record.layerIndex = layer->index;
    record.name = QStringLiteral("Layer_%0").arg(layer->index);
    record.colourIndex = DXF_ColorToDXFIndex(layer->color);
    m_layers.append(record);
}

bool DXFWriter::WriteHeader(QIODevice *device)
{
    QTextStream s(device);
    s.setRealNumberPrecision(writerSectionPrecision);
    pair(s, 0, QStringLiteral("SECTION"));
    pair(s, 2, QStringLiteral("HEADER"));
    pair(s, 9, QStringLiteral("$ACADVER"));
    pair(s, 1, m_legacy ? QStringLiteral("AC1009") : QStringLiteral("AC1021"));
    pair(s, 9, QStringLiteral("$DWGCODEPAGE"));
    pair(s, 3, QStringLiteral("ansi_1252"));
    if (!m_legacy) {
        pair(s, 9, QStringLiteral("$HANDSEED"));
        pair(s, 5, QString::number(nextHandle + 1, 16));
    }
    const Preferences *prefs = Globs::Prefs();
    pair(s, 9, QStringLiteral("$INSUNITS"));
    pair(s, 70, DXFInsUnitsForUnits(prefs ? prefs->DXFUnits : 0));
    pair(s, 0, QStringLiteral("ENDSEC"));
    s.flush();
    return s.status() == QTextStream::Ok;
}

bool DXFWriter::WriteTables(QIODevice *device)
{
    QTextStream s(device);
    s.setRealNumberPrecision(writerSectionPrecision);
    const QString table = QStringLiteral("TABLE");
    const QString endTable = QStringLiteral("ENDTAB");
    pair(s, 0, QStringLiteral("SECTION"));
    pair(s, 2, QStringLiteral("TABLES"));
    if (m_legacy) {
        pair(s, 0, table);
        pair(s, 2, QStringLiteral("LAYER"));
        pair(s, 70, int(m_layers.size()));
        for (const LayerRecord &layer : std::as_const(m_layers)) {
            pair(s, 0, QStringLiteral("LAYER"));
            pair(s, 2, layer.name);
            pair(s, 70, 0);
            pair(s, 62, layer.colourIndex);
            pair(s, 6, QStringLiteral("CONTINUOUS"));
        }
        pair(s, 0, endTable);
        pair(s, 0, QStringLiteral("ENDSEC"));
        s.flush();
        return s.status() == QTextStream::Ok;
    }
    auto head = [&](const char *name, const char *handle, int count) {
        pair(s, 0, table);
        pair(s, 2, QString::fromLatin1(name));
        pair(s, 5, QString::fromLatin1(handle));
        pair(s, 330, QStringLiteral("0"));
        pair(s, 100, QStringLiteral("AcDbSymbolTable"));
        pair(s, 70, count);
    };
    auto lineType = [&](const char *handle, const char *name, const char *description) {
        pair(s, 0, QStringLiteral("LTYPE"));
        pair(s, 5, QString::fromLatin1(handle));
        pair(s, 330, QStringLiteral("5"));
        pair(s, 100, QStringLiteral("AcDbSymbolTableRecord"));
        pair(s, 100, QStringLiteral("AcDbLinetypeTableRecord"));
        pair(s, 2, QString::fromLatin1(name));
        pair(s, 70, 0);
        pair(s, 3, QString::fromLatin1(description));
        pair(s, 72, 65);
        pair(s, 73, 0);
        pair(s, 40, 0.0);
    };
    auto layerRecord = [&](const QString &name, int colour, const QString &handle) {
        pair(s, 0, QStringLiteral("LAYER"));
        pair(s, 5, handle);
        pair(s, 330, QStringLiteral("2"));
        pair(s, 100, QStringLiteral("AcDbSymbolTableRecord"));
        pair(s, 100, QStringLiteral("AcDbLayerTableRecord"));
        pair(s, 2, name);
        pair(s, 70, 0);
        pair(s, 62, colour);
        pair(s, 6, QStringLiteral("Continuous"));
        pair(s, 370, -3);
        pair(s, 390, QStringLiteral("F"));
    };
    auto blockRecord = [&](const char *name, const char *handle) {
        pair(s, 0, QStringLiteral("BLOCK_RECORD"));
        pair(s, 5, QString::fromLatin1(handle));
        pair(s, 330, QStringLiteral("1"));
        pair(s, 100, QStringLiteral("AcDbSymbolTableRecord"));
        pair(s, 100, QStringLiteral("AcDbBlockTableRecord"));
        pair(s, 2, QString::fromLatin1(name));
        pair(s, 70, 0);
        pair(s, 280, 1);
        pair(s, 281, 0);
    };
    head("VPORT", "8", 0);
    pair(s, 0, endTable);
    head("LTYPE", "5", 3);
    lineType("14", "ByBlock", "");
    lineType("15", "ByLayer", "");
    lineType("16", "Continuous", "Solid line");
    pair(s, 0, endTable);
    head("LAYER", "2", int(m_layers.size()) + 1);
    layerRecord(QStringLiteral("0"), 7, QStringLiteral("10"));
    for (const LayerRecord &layer : std::as_const(m_layers))
        layerRecord(layer.name, layer.colourIndex, layer.handle);
    pair(s, 0, endTable);
    head("STYLE", "3", 0);
    pair(s, 0, endTable);
    head("VIEW", "6", 0);
    pair(s, 0, endTable);
    head("UCS", "7", 0);
    pair(s, 0, endTable);
    head("APPID", "9", 1);
    pair(s, 0, QStringLiteral("APPID"));
    pair(s, 5, QStringLiteral("12"));
    pair(s, 330, QStringLiteral("9"));
    pair(s, 100, QStringLiteral("AcDbSymbolTableRecord"));
    pair(s, 100, QStringLiteral("AcDbRegAppTableRecord"));
    pair(s, 2, QStringLiteral("ACAD"));
    pair(s, 70, 0);
    pair(s, 0, endTable);
    head("DIMSTYLE", "A", 0);
    pair(s, 100, QStringLiteral("AcDbDimStyleTable"));
    pair(s, 71, 0);
    pair(s, 0, endTable);
    head("BLOCK_RECORD", "1", 2);
    blockRecord("*Model_Space", "1F");
    blockRecord("*Paper_Space", "1E");
    pair(s, 0, endTable);
    pair(s, 0, QStringLiteral("ENDSEC"));
    s.flush();
    return s.status() == QTextStream::Ok;
}

bool DXFWriter::WriteBlocks(QIODevice *device)
{
    QTextStream s(device);
    s.setRealNumberPrecision(writerSectionPrecision);
    auto begin = [&](const char *handle, const char *owner, const char *name) {
        pair(s, 0, QStringLiteral("BLOCK"));
        pair(s, 5, QString::fromLatin1(handle));
        pair(s, 330, QString::fromLatin1(owner));
        pair(s, 100, QStringLiteral("AcDbEntity"));
        pair(s, 8, QStringLiteral("0"));
        pair(s, 100, QStringLiteral("AcDbBlockBegin"));
        pair(s, 2, QString::fromLatin1(name));
        pair(s, 70, 0);
        pair(s, 10, 0.0);
        pair(s, 20, 0.0);
        pair(s, 30, 0.0);
        pair(s, 3, QString::fromLatin1(name));
        pair(s, 1, QString());
    };
    auto end = [&](const char *handle, const char *owner) {
        pair(s, 0, QStringLiteral("ENDBLK"));
        pair(s, 5, QString::fromLatin1(handle));
        pair(s, 330, QString::fromLatin1(owner));
        pair(s, 100, QStringLiteral("AcDbEntity"));
        pair(s, 8, QStringLiteral("0"));
        pair(s, 100, QStringLiteral("AcDbBlockEnd"));
    };
    pair(s, 0, QStringLiteral("SECTION"));
    pair(s, 2, QStringLiteral("BLOCKS"));
    begin("20", "1F", "*Model_Space");
    end("21", "1F");
    begin("1C", "1E", "*Paper_Space");
    end("1D", "1E");
    pair(s, 0, QStringLiteral("ENDSEC"));
    s.flush();
    return s.status() == QTextStream::Ok;
}

bool DXFWriter::WriteObjectsAndTerminateFile(QIODevice *device)
{
    QTextStream s(device);
    s.setRealNumberPrecision(writerSectionPrecision);
    auto dictionary = [&](const char *handle, const char *owner) {
        pair(s, 0, QStringLiteral("DICTIONARY"));
        pair(s, 5, QString::fromLatin1(handle));
        pair(s, 330, QString::fromLatin1(owner));
        pair(s, 100, QStringLiteral("AcDbDictionary"));
        pair(s, 281, 1);
    };
    pair(s, 0, QStringLiteral("SECTION"));
    pair(s, 2, QStringLiteral("OBJECTS"));
    dictionary("C", "0");
    pair(s, 3, QStringLiteral("ACAD_GROUP"));
    pair(s, 350, QStringLiteral("D"));
    dictionary("D", "C");
    pair(s, 0, QStringLiteral("ENDSEC"));
    pair(s, 0, QStringLiteral("EOF"));
    s.flush();
    return s.status() == QTextStream::Ok;
}

bool DXFWriter::WriteShapeEntities(QIODevice *device)
{
    QTextStream s(device);
    s.setRealNumberPrecision(writerEntityPrecision);
    pair(s, 0, QStringLiteral("SECTION"));
    pair(s, 2, QStringLiteral("ENTITIES"));
    for (const LeafRecord &leaf : std::as_const(m_leaves))
        WriteShapeEntity(leaf.shape, leaf, s);
    pair(s, 0, QStringLiteral("ENDSEC"));
    s.flush();
    return s.status() == QTextStream::Ok;
}

void DXFWriter::WriteShapeEntityBase(const LeafRecord &record, QTextStream &s)
{
    pair(s, 5, NextHandle());
    if (!m_legacy) {
        pair(s, 330, QStringLiteral("1F"));
        pair(s, 100, QStringLiteral("AcDbEntity"));
    }
    QString name;
    for (const LayerRecord &layer : std::as_const(m_layers))
        if (layer.layerIndex == record.layerIndex)
            name = layer.name;
    pair(s, 8, name);
    if (!m_legacy)
        pair(s, 6, QStringLiteral("Continuous"));
    pair(s, 62, DXF_ColorToDXFIndex(record.colour));
    if (!m_legacy)
        pair(s, 370, -1);
}

bool DXFWriter::WriteShapeEntity(Shape *shape, const LeafRecord &record, QTextStream &s)
{
    if (!shape)
        return false;
    const float u = GetUnitScale();
    switch (shape->GetType()) {
    case ShapeType::Ellipse: {
        auto *ellipse = static_cast<EllipseShape *>(shape);
        const Matrix2 world = GetShapeWorldTransform(shape);
        float angle = 0.0f;
        float shear = 0.0f;
        Point2 translation;
        Point2 scale;
        world.Decompose(angle, translation, scale, shear);
        const float rx = ellipse->Rx;
        const float ry = ellipse->Ry;
        const bool sheared = std::fabs(shear) >= 1e-5f;
        if (std::fabs(rx - ry) < 1e-4f && std::fabs(std::fabs(scale.x) - std::fabs(scale.y)) < 1e-6f
            && !sheared) {
            const Point2 centre = Mirrored(translation);
            pair(s, 0, QStringLiteral("CIRCLE"));
            WriteShapeEntityBase(record, s);
            if (!m_legacy)
                pair(s, 100, QStringLiteral("AcDbCircle"));
            pair(s, 10, centre.x / u);
            pair(s, 20, centre.y / u);
            pair(s, 30, 0.0f);
            pair(s, 40, std::fabs(scale.x) * rx / u);
            return true;
        }
        if (m_legacy)
            return WritePolyline(shape, record, s);
        if (sheared)
            return WriteShapesNative(shape, record, s);
        const Point2 origin(world.dx, world.dy);
        const Point2 a = world.Map(Point2(rx, 0.0f)) - origin;
        const Point2 b = world.Map(Point2(0.0f, ry)) - origin;
        const float la = a.Length();
        const float lb = b.Length();
        const Point2 major = la >= lb ? a : b;
        const float ratio = la >= lb ? (la > 0 ? lb / la : 1.0f) : (lb > 0 ? la / lb : 1.0f);
        const Point2 centre = Mirrored(origin);
        pair(s, 0, QStringLiteral("ELLIPSE"));
        WriteShapeEntityBase(record, s);
        pair(s, 100, QStringLiteral("AcDbEllipse"));
        pair(s, 10, centre.x / u);
        pair(s, 20, centre.y / u);
        pair(s, 30, 0.0f);
        pair(s, 11, major.x * scaleX / u);
        pair(s, 21, major.y * scaleY / u);
        pair(s, 31, 0.0f);
        pair(s, 40, ratio);
        pair(s, 41, 0.0f);
        pair(s, 42, writerTwoPi);
        return true;
    }
    case ShapeType::Bitmap:
    case ShapeType::Model:
        return true;
    case ShapeType::Group: {
        bool result = true;
        const auto *group = static_cast<GroupShape *>(shape);
        for (Shape *child = group->FirstChild(); child && result;
             child = GroupShape::NextSibling(child))
            result = WriteShapeEntity(child, record, s);
        return result;
    }
    case ShapeType::VirtualArray: {
        bool result = true;
        const std::vector<std::unique_ptr<Shape>> members
            = static_cast<ArrayShape *>(shape)->BakeArray2();
        for (const auto &member : members) {
            if (!result)
                break;
            result = WriteShapeEntity(member.get(), record, s);
        }
        return result;
    }
    default:
        return m_legacy ? WritePolyline(shape, record, s) : WriteShapesNative(shape, record, s);
    }
}

namespace {

// The points of a path's primitives in travel order: each start that does not
// continue the previous primitive, and each end that differs from its start.
QList<Point2> writerCollectPoints(const PathShape &path, const Matrix2 *matrix)
{
    QList<Point2> points;
    points.reserve(path.prims.size() + 1);
    int lastEnd = -1;
    for (qsizetype i = 0; i < path.prims.size(); ++i) {
        const PRIM &prim = path.prims[i];
        if (i == 0 || prim.p0 != lastEnd)
            points.append(path.verts[prim.p0].Pos());
        if (prim.p1 != prim.p0)
            points.append(path.verts[prim.p1].Pos());
        lastEnd = prim.p1;
    }
    if (matrix)
        for (Point2 &p : points)
            p = matrix->Map(p);
    return points;
}

} // namespace

QString DXFWriter::LayerName(const LeafRecord &record) const
{
    for (const LayerRecord &layer : std::as_const(m_layers))
        if (layer.layerIndex == record.layerIndex)
            return layer.name;
    return QString();
}

void DXFWriter::WriteDxfVertex(QTextStream &s, const QString &layerName, const Point2 &point,
                               double bulge)
{
    const double u = GetUnitScale();
    pair(s, 0, QStringLiteral("VERTEX"));
    pair(s, 5, NextHandle());
    pair(s, 8, layerName);
    pair(s, 10, double(point.x) / u);
    pair(s, 20, double(point.y) / u);
    pair(s, 30, 0.0);
    if (bulge != 0.0)
        pair(s, 42, bulge);
}

bool DXFWriter::WritePolyline(Shape *shape, const LeafRecord &record, QTextStream &s)
{
    PathShape *path = shape->GetPath();
    if (!path || path->verts.size() < 2 || path->prims.isEmpty())
        return false;
    if (m_exportArcs)
        return WritePolylineWithArcs(shape, record, s);
    const QString layerName = LayerName(record);
    const std::vector<std::unique_ptr<PathShape>> parts = shape->Flatten2(m_outputTolerance);
    for (const auto &part : parts) {
        if (part->prims.isEmpty())
            continue;
        const Matrix2 matrix = part->XForm;
        const QList<Point2> points
            = writerCollectPoints(*part, matrix.IsIdentity() ? nullptr : &matrix);
        pair(s, 0, QStringLiteral("POLYLINE"));
        WriteShapeEntityBase(record, s);
        pair(s, 70, part->IsClosed() ? 1 : 0);
        pair(s, 66, 1);
        pair(s, 10, 0.0f);
        pair(s, 20, 0.0f);
        pair(s, 30, 0.0f);
        for (const Point2 &point : points)
            WriteDxfVertex(s, layerName, Mirrored(point), 0.0);
        pair(s, 0, QStringLiteral("SEQEND"));
        NextHandle();
    }
    return true;
}

bool DXFWriter::WritePolylineWithArcs(Shape *shape, const LeafRecord &record, QTextStream &s)
{
    PathShape *path = shape->GetPath();
    if (!path || path->prims.isEmpty())
        return false;
    // A generated outline's vertices are in its shape's coordinates, like a path's.
    const Matrix2 w = GetShapeWorldTransform(shape);
    QList<DXF_POLY_VERT> list;
    int last = -1;
    int first = path->prims.first().p0;
    auto vertexAt = [&](const Point2 &p) {
        DXF_POLY_VERT v;
        v.x = p.x;
        v.y = p.y;
        return v;
    };
    auto mapped = [&](int index) { return w.Map(path->verts[index].Pos()); };
    for (const PRIM &prim : std::as_const(path->prims)) {
        if (last != -1 && last != prim.p0) {
            WritePolyline(record, list, last == first, s);
            list.clear();
            first = prim.p0;
        }
        if (prim.T == PRIM_BEZIER) {
            const VERT &a = path->verts[prim.p0];
            const VERT &b = path->verts[prim.p1];
            const auto d = [&](const Point2 &p) {
                const Point2 q = w.Map(p);
                return DPoint2(q.x, q.y);
            };
            const DPoint2 p0 = d(a.Pos()), p1 = d(a.Out()), p2 = d(b.In()), p3 = d(b.Pos());
            DPoint2 centre;
            double radius = 0.0;
            if (IsBezierArc(p0, p1, p2, p3, centre, radius)) {
                if (last != prim.p0)
                    list.append(vertexAt(mapped(prim.p0)));
                DPoint2 u0(p0.x - centre.x, p0.y - centre.y);
                DPoint2 u1(p3.x - centre.x, p3.y - centre.y);
                const double l0 = std::hypot(u0.x, u0.y);
                const double l1 = std::hypot(u1.x, u1.y);
                double angle = 0.0;
                if (l0 > 0 && l1 > 0) {
                    const double dot
                        = std::clamp((u0.x * u1.x + u0.y * u1.y) / (l0 * l1), -1.0, 1.0);
                    angle = std::acos(dot);
                    if (double(scaleX) * scaleY * (u0.x * u1.y - u0.y * u1.x) < 0)
                        angle = -angle;
                }
                list.last().bulge = std::tan(angle / 4.0);
                list.append(vertexAt(mapped(prim.p1)));
            } else {
                QList<DPoint2> points;
                SubdivideBezier(p0, p1, p2, p3, double(m_outputTolerance), points);
                for (qsizetype k = 0; k < points.size(); ++k) {
                    if (k == 0 && last == prim.p0)
                        continue;
                    list.append(vertexAt(Point2(float(points[k].x), float(points[k].y))));
                }
            }
        } else {
            if (last != prim.p0)
                list.append(vertexAt(mapped(prim.p0)));
            if (prim.p1 != prim.p0)
                list.append(vertexAt(mapped(prim.p1)));
        }
        last = prim.p1;
    }
    if (!list.isEmpty())
        WritePolyline(record, list, last == first, s);
    return true;
}

void DXFWriter::WritePolyline(const LeafRecord &record, QList<DXF_POLY_VERT> vertices, bool closed,
                              QTextStream &s)
{
    pair(s, 0, QStringLiteral("POLYLINE"));
    WriteShapeEntityBase(record, s);
    if (closed && vertices.size() > 1 && vertices.last().x == vertices.first().x
        && vertices.last().y == vertices.first().y)
        vertices.removeLast();
    pair(s, 70, closed ? 1 : 0);
    pair(s, 66, 1);
    pair(s, 10, 0.0f);
    pair(s, 20, 0.0f);
    pair(s, 30, 0.0f);
    const QString layerName = LayerName(record);
    for (const DXF_POLY_VERT &v : std::as_const(vertices))
        WriteDxfVertex(s, layerName, Mirrored(Point2(float(v.x), float(v.y))), v.bulge);
    pair(s, 0, QStringLiteral("SEQEND"));
    NextHandle();
}

bool DXFWriter::WriteShapesNative(Shape *shape, const LeafRecord &record, QTextStream &s)
{
    PathShape *path = shape->GetPath();
    if (!path || path->prims.isEmpty())
        return false;
    const Matrix2 w = GetShapeWorldTransform(shape);
    std::unique_ptr<PathShape> copy(path->CopyPath());
    copy->SetXForm(w);
    copy->BakeTransform(PathShape::BAKE_ALWAYS);
    std::vector<std::unique_ptr<PathShape>> parts;
    if (copy->IsCompound())
        parts = copy->CompoundToPaths2();
    else
        parts.push_back(std::move(copy));
    for (const auto &part : parts) {
        if (part->AllPrimsAreLines()) {
            WriteLWPolyline(*part, record, s);
            continue;
        }
        QList<std::array<Point2, 4>> segments;
        segments.reserve(part->prims.size());
        for (qsizetype i = 0; i < part->prims.size(); ++i) {
            std::array<Point2, 4> segment;
            if (!part->BezierPoints(int(i), segment.data())) {
                const Point2 a = part->verts[part->prims[i].p0].Pos();
                const Point2 b = part->verts[part->prims[i].p1].Pos();
                segment = { a, b, b, b };
            }
            segments.append(segment);
        }
        if (segments.isEmpty())
            continue;
        const std::unique_ptr<DXFSpline> spline
            = DXFSpline::MultiSpanBSplineFromBezierSegments(segments);
        WriteSpline(*spline, record, s);
    }
    return true;
}

bool DXFWriter::WriteLWPolyline(PathShape &part, const LeafRecord &record, QTextStream &s)
{
    if (part.verts.size() <= 1 || part.prims.isEmpty())
        return false;
    const float u = GetUnitScale();
    const Matrix2 matrix = part.XForm;
    const QList<Point2> points = writerCollectPoints(part, matrix.IsIdentity() ? nullptr : &matrix);
    pair(s, 0, QStringLiteral("LWPOLYLINE"));
    WriteShapeEntityBase(record, s);
    pair(s, 100, QStringLiteral("AcDbPolyline"));
    pair(s, 90, int(points.size()));
    pair(s, 70, part.IsClosed() ? 1 : 0);
    for (const Point2 &point : points) {
        const Point2 p = Mirrored(point);
        pair(s, 10, p.x / u);
        pair(s, 20, p.y / u);
        pair(s, 30, 0.0);
    }
    return true;
}

bool DXFWriter::WriteSpline(const DXFSpline &spline, const LeafRecord &record, QTextStream &s)
{
    const double u = GetUnitScale();
    pair(s, 0, QStringLiteral("SPLINE"));
    WriteShapeEntityBase(record, s);
    pair(s, 100, QStringLiteral("AcDbSpline"));
    pair(s, 70, 2 * int(spline.periodic) + 4 * int(spline.rational));
    pair(s, 71, spline.degree);
    pair(s, 72, int(spline.knots.size()));
    pair(s, 73, int(spline.controlPoints.size()));
    pair(s, 74, 0);
    for (double knot : spline.knots)
        pair(s, 40, knot);
    for (const DPoint2 &point : spline.controlPoints) {
        pair(s, 10, (point.x * scaleX + offsetX) / u);
        pair(s, 20, (point.y * scaleY + offsetY) / u);
        pair(s, 30, 0.0);
    }
    for (double weight : spline.weights)
        pair(s, 41, weight);
    return true;
}
