#include "SVGTranslator.h"

#include "core/Globs.h"
#include "core/Layer.h"
#include "geometry/PathTree.h"
#include "operations/CutSetting.h"
#include "settings/Preferences.h"
#include "shapes/ArrayShape.h"
#include "shapes/BitmapCropper.h"
#include "shapes/BitmapShape.h"
#include "shapes/EllipseShape.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "shapes/RectShape.h"
#include "shapes/ShapeWorldTransform.h"

#include <QBuffer>
#include <QFileDevice>
#include <QHash>
#include <QSet>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace {

// Flattened pieces whose ends are this close are closed before nesting.
constexpr float SvgExportCloseToleranceMm = 0.0001f;
// Strokes are this wide in design millimetres after the element's transform.
constexpr float SvgExportStrokeWidthMm = 0.05f;
constexpr float SvgExportMinScale = 0.0001f;
constexpr float SvgExportCircleTolerance = 0.00001f;

bool svgExportBakes(int type)
{
    switch (type) {
    case ShapeType::Path:
    case ShapeType::Text:
    case ShapeType::Polygon:
    case ShapeType::Star:
    case ShapeType::DualStar:
    case ShapeType::BarCode:
    case ShapeType::Braille:
        return true;
    default:
        return false;
    }
}

// The world transform followed by the flip of y (and the mirror flags) that
// turns design coordinates into the document's y-down millimetres.
Matrix2 svgExportMatrix(Shape *shape)
{
    const Preferences *prefs = Globs::Prefs();
    const float sx = prefs && prefs->MirrorX ? -1.0f : 1.0f;
    const float sy = prefs && prefs->MirrorY ? 1.0f : -1.0f;
    return GetShapeWorldTransform(shape) * Matrix2(sx, 0.0f, 0.0f, sy, 0.0f, 0.0f);
}

void svgExportPoint(QByteArray &d, const Point2 &p)
{
    d += SVGTranslator::FormatSvgNumber(p.x);
    d += ',';
    d += SVGTranslator::FormatSvgNumber(p.y);
}

} // namespace

QByteArray SVGTranslator::FormatSvgNumber(float value)
{
    // Plus zero: a negative zero would print as "-0".
    QByteArray text = QByteArray::number(double(value + 0.0f), 'f', 6);
    while (text.size() > 1 && text.endsWith('0'))
        text.chop(1);
    if (text.size() > 1 && text.endsWith('.'))
        text.chop(1);
    if (text == "-0")
        text = "0";
    return text;
}

bool SVGTranslator::Export(QList<Shape *> &shapes, QIODevice *device)
{
    if (shapes.isEmpty() || !device)
        return false;
    QXmlStreamWriter writer(device);
    if (!Export(shapes, writer))
        return false;
    if (writer.hasError())
        return false;
    if (auto *file = qobject_cast<QFileDevice *>(device)) {
        if (!file->flush() || file->error() != QFileDevice::NoError)
            return false;
    }
    return true;
}

bool SVGTranslator::Export(QList<Shape *> &shapes, QXmlStreamWriter &writer)
{
    if (shapes.isEmpty())
        return false;
    writer.setAutoFormatting(true);
    writer.writeStartDocument(QStringLiteral("1.0"), false);
    writer.writeStartElement(QStringLiteral("svg"));
    writer.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
    writer.writeNamespace(QStringLiteral("http://www.w3.org/1999/xlink"), QStringLiteral("xlink"));

    Rect2 bounds = *shapes.first()->GetBounds();
    for (Shape *shape : std::as_const(shapes))
        bounds.Include(*shape->GetBounds());

    nextElementIndex = 1;
    m_exportIndices.clear();
    std::vector<std::unique_ptr<Shape>> filled;
    std::vector<std::unique_ptr<Shape>> expanded; // array copies, owned here
    QList<Shape *> direct;
    m_expandedArrays = &expanded;
    for (Shape *shape : std::as_const(shapes))
        AddShapesToLists(shape, filled, direct);
    m_expandedArrays = nullptr;

    std::vector<std::unique_ptr<Shape>> baked;
    for (Shape *&entry : direct) {
        if (!svgExportBakes(entry->GetType()))
            continue;
        const Matrix2 world = GetShapeWorldTransform(entry);
        if (world.IsTranslationOnly())
            continue;
        PathShape *outline = entry->GetPath();
        if (!outline)
            continue;
        PathShape *copy = outline->CopyPath();
        copy->SetXForm(world);
        copy->BakeTransform(PathShape::BAKE_ALWAYS);
        m_exportIndices.insert(copy, m_exportIndices.value(entry));
        copy->SetLayer(entry->GetLayer());
        m_exportCuts.insert(copy, entry);
        baked.emplace_back(copy);
        entry = copy;
    }

    const Preferences *prefs = Globs::Prefs();
    const float tolerance = prefs ? prefs->OutputTolerance : 0.05f;
    std::vector<std::unique_ptr<PathShape>> pieces;
    QHash<const Shape *, PathShape *> mergeMap;
    QList<Shape *> treeInput;
    for (const std::unique_ptr<Shape> &filledShape : filled) {
        auto *filledPath = static_cast<PathShape *>(filledShape.get());
        std::unique_ptr<Shape> flat(filledPath->Flatten(tolerance));
        if (!flat || flat->GetType() != ShapeType::Path)
            continue;
        auto *flatPath = static_cast<PathShape *>(flat.get());
        std::vector<std::unique_ptr<PathShape>> parts;
        if (flatPath->IsCompound()) {
            parts = flatPath->CompoundToPaths2();
        } else {
            flat.release();
            parts.emplace_back(flatPath);
        }
        for (std::unique_ptr<PathShape> &part : parts) {
            part->Close(SvgExportCloseToleranceMm, false);
            mergeMap.insert(part.get(), filledPath);
            treeInput.append(part.get());
            pieces.push_back(std::move(part));
        }
    }
    PathTree tree;
    if (!treeInput.isEmpty())
        tree.BuildFrom(treeInput, true, false, false, nullptr, 0, 0);

    const float x0 = prefs && prefs->MirrorX ? -(bounds.x + bounds.w) : bounds.x;
    const float y0 = prefs && prefs->MirrorY ? bounds.y : -(bounds.y + bounds.h);
    writer.writeAttribute(QStringLiteral("width"), QString::asprintf("%.3fmm", double(bounds.w)));
    writer.writeAttribute(QStringLiteral("height"), QString::asprintf("%.3fmm", double(bounds.h)));
    writer.writeAttribute(QStringLiteral("viewBox"),
                          QString::asprintf("%f %f %f %f", double(x0), double(y0), double(bounds.w),
                                            double(bounds.h)));

    for (Shape *shape : std::as_const(direct))
        WriteShape(writer, shape);

    QList<PathShape *> merged;
    QSet<const PathShape *> mergedSet;
    for (PathTree::INFO *entry : std::as_const(tree.entries)) {
        if (entry->depth != 0 || !entry->shape)
            continue;
        PathShape *target = mergeMap.value(entry->shape, nullptr);
        if (!target)
            continue;
        // Depth first over the descendants, without recursion: rings nest deeply.
        QList<PathShape *> inside;
        QList<PathTree::INFO *> pending(entry->children.crbegin(), entry->children.crend());
        while (!pending.isEmpty()) {
            PathTree::INFO *descendant = pending.takeLast();
            if (PathShape *path = mergeMap.value(descendant->shape, nullptr);
                path && path != target)
                inside.append(path);
            for (auto child = descendant->children.crbegin(); child != descendant->children.crend();
                 ++child)
                pending.append(*child);
        }
        target->Append(inside);
        if (!mergedSet.contains(target)) {
            mergedSet.insert(target);
            merged.append(target);
        }
    }
    for (PathShape *path : std::as_const(merged))
        WriteShape(writer, path);

    writer.writeEndElement();
    writer.writeEndDocument();
    m_exportCuts.clear();
    return true;
}

void SVGTranslator::AddShapesToLists(Shape *shape, std::vector<std::unique_ptr<Shape>> &filled,
                                     QList<Shape *> &direct)
{
    if (shape->GetType() == ShapeType::Group) {
        for (Shape *child = static_cast<GroupShape *>(shape)->FirstChild(); child;
             child = GroupShape::NextSibling(child))
            AddShapesToLists(child, filled, direct);
        return;
    }
    if (shape->GetType() == ShapeType::VirtualArray) {
        std::vector<std::unique_ptr<Shape>> copies = static_cast<ArrayShape *>(shape)->BakeArray2();
        for (std::unique_ptr<Shape> &copy : copies) {
            Shape *kept = copy.get();
            if (m_expandedArrays)
                m_expandedArrays->push_back(std::move(copy));
            else
                copy.release();
            AddShapesToLists(kept, filled, direct);
        }
        return;
    }
    const CutSetting *cut = shape->GetCut();
    if (!keepFilledSeparate && cut && cut->IsFilled()) {
        PathShape *outline = shape->GetPath();
        if (!outline)
            return;
        std::unique_ptr<PathShape> copy(outline->CopyPath());
        copy->SetXForm(GetShapeWorldTransform(shape));
        copy->BakeTransform(PathShape::BAKE_ALWAYS);
        copy->SetLayer(shape->GetLayer());
        if (copy->IsCompound()) {
            for (std::unique_ptr<PathShape> &part : copy->CompoundToPaths2()) {
                part->SetLayer(shape->GetLayer());
                m_exportCuts.insert(part.get(), shape);
                filled.push_back(std::move(part));
            }
        } else {
            m_exportCuts.insert(copy.get(), shape);
            filled.push_back(std::move(copy));
        }
        return;
    }
    m_exportIndices.insert(shape, nextElementIndex++);
    direct.append(shape);
}

int SVGTranslator::ExportIndexOf(const Shape *shape) const
{
    return m_exportIndices.value(shape, 0);
}

void SVGTranslator::WriteShape(QXmlStreamWriter &writer, Shape *shape)
{
    switch (shape->GetType()) {
    case ShapeType::Path:
    case ShapeType::Polygon:
    case ShapeType::Star:
    case ShapeType::DualStar:
    case ShapeType::BarCode:
    case ShapeType::Braille:
        WritePath(writer, shape);
        break;
    case ShapeType::Text:
        WriteText(writer, shape);
        break;
    case ShapeType::Ellipse:
        WriteEllipse(writer, shape);
        break;
    case ShapeType::Rect:
        WriteRect(writer, shape);
        break;
    case ShapeType::Bitmap:
        WriteBitmap(writer, shape);
        break;
    case ShapeType::Group:
        WriteGroup(writer, shape);
        break;
    default:
        break;
    }
}

void SVGTranslator::WriteTransform(QXmlStreamWriter &writer, Shape *shape)
{
    const Matrix2 m = svgExportMatrix(shape);
    const bool linearIdentity = m.m11 == 1.0f && m.m12 == 0.0f && m.m21 == 0.0f && m.m22 == 1.0f;
    if (linearIdentity && m.dx == 0.0f && m.dy == 0.0f)
        return;
    QByteArray text;
    if (linearIdentity) {
        text = "translate(" + FormatSvgNumber(m.dx) + ',' + FormatSvgNumber(m.dy) + ')';
    } else {
        text = "matrix(" + FormatSvgNumber(m.m11) + ',' + FormatSvgNumber(m.m12) + ','
            + FormatSvgNumber(m.m21) + ',' + FormatSvgNumber(m.m22) + ',' + FormatSvgNumber(m.dx)
            + ',' + FormatSvgNumber(m.dy) + ')';
    }
    writer.writeAttribute(QStringLiteral("transform"), QString::fromLatin1(text));
}

void SVGTranslator::WriteStrokeOrFill(QXmlStreamWriter &writer, Shape *shape)
{
    // Copies made for the export stand for the shape they came from.
    Shape *source = m_exportCuts.value(shape, shape);
    const CutSetting *cut = source->GetCut();
    const bool isFilled = cut && cut->IsFilled();
    const bool stroked = !isFilled && (!cut || cut->IsCut() || cut->IsTool());
    const Layer *layer = shape->GetLayer() ? shape->GetLayer() : source->GetLayer();
    const QColor colour = layer ? layer->color : QColor(Qt::black);
    QString style = QStringLiteral("stroke:");
    if (stroked) {
        float angle = 0.0f;
        float shear = 0.0f;
        Point2 translation;
        Point2 scale;
        GetShapeWorldTransform(shape).Decompose(angle, translation, scale, shear);
        const float smaller
            = std::max(SvgExportMinScale, std::min(std::fabs(scale.x), std::fabs(scale.y)));
        // Unitless: the user unit is already a millimetre.
        style += QString::asprintf("#%02x%02x%02x;stroke-width:%f;", colour.red(), colour.green(),
                                   colour.blue(), double(SvgExportStrokeWidthMm / smaller));
        style += QStringLiteral("stroke-linecap:round;stroke-linejoin:round;");
    } else {
        style += QStringLiteral("none;");
    }
    style += QStringLiteral("fill:");
    if (isFilled)
        style += QString::asprintf("#%02x%02x%02x", colour.red(), colour.green(), colour.blue())
            + QStringLiteral(";fill-rule:evenodd");
    else
        style += QStringLiteral("none");
    if (!layer || layer->hidden)
        style += QStringLiteral(";display:none");
    writer.writeAttribute(QStringLiteral("style"), style);
}

void SVGTranslator::WritePath(QXmlStreamWriter &writer, Shape *shape)
{
    PathShape *path = shape->GetPath();
    writer.writeStartElement(QStringLiteral("path"));
    WriteTransform(writer, shape);
    WriteStrokeOrFill(writer, shape);
    if (writeElementIds)
        writer.writeAttribute(QStringLiteral("id"), QString::number(ExportIndexOf(shape)));
    // Built as bytes into room reserved once: merged fills hold thousands
    // of outlines.
    QByteArray d;
    if (path) {
        d.reserve(path->prims.size() * 64 + 16);
        int previousEnd = -1;
        int subpathStart = -1;
        const qsizetype vertexCount = path->verts.size();
        for (const PRIM &prim : std::as_const(path->prims)) {
            if (prim.p0 < 0 || prim.p1 < 0 || prim.p0 >= vertexCount || prim.p1 >= vertexCount)
                continue;
            const VERT &start = path->verts[prim.p0];
            const VERT &end = path->verts[prim.p1];
            if (prim.p0 != previousEnd) {
                d += 'M';
                svgExportPoint(d, start.Pos());
                subpathStart = prim.p0;
            }
            bool written = false;
            if (prim.T == PRIM_BEZIER) {
                d += 'C';
                svgExportPoint(d, start.Out());
                d += ',';
                svgExportPoint(d, end.In());
                d += ',';
                svgExportPoint(d, end.Pos());
                written = true;
            } else if (prim.p0 != prim.p1) {
                d += 'L';
                svgExportPoint(d, end.Pos());
                written = true;
            }
            if (written && prim.p1 == subpathStart)
                d += 'z';
            previousEnd = prim.p1;
        }
    }
    writer.writeAttribute(QStringLiteral("d"), QString::fromLatin1(d));
    writer.writeEndElement();
}

void SVGTranslator::WriteEllipse(QXmlStreamWriter &writer, Shape *shape)
{
    auto *ellipse = static_cast<EllipseShape *>(shape);
    const bool circle = std::fabs(ellipse->Rx - ellipse->Ry) < SvgExportCircleTolerance;
    writer.writeStartElement(circle ? QStringLiteral("circle") : QStringLiteral("ellipse"));
    WriteTransform(writer, shape);
    WriteStrokeOrFill(writer, shape);
    if (circle) {
        writer.writeAttribute(QStringLiteral("r"),
                              QString::fromLatin1(FormatSvgNumber(ellipse->Rx)));
    } else {
        writer.writeAttribute(QStringLiteral("rx"),
                              QString::fromLatin1(FormatSvgNumber(ellipse->Rx)));
        writer.writeAttribute(QStringLiteral("ry"),
                              QString::fromLatin1(FormatSvgNumber(ellipse->Ry)));
    }
    writer.writeAttribute(QStringLiteral("cx"), QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("cy"), QStringLiteral("0"));
    if (writeElementIds)
        writer.writeAttribute(QStringLiteral("id"), QString::number(ExportIndexOf(shape)));
    writer.writeEndElement();
}

void SVGTranslator::WriteRect(QXmlStreamWriter &writer, Shape *shape)
{
    auto *rect = static_cast<RectShape *>(shape);
    if (rect->Cr < 0.0f) {
        WritePath(writer, shape);
        return;
    }
    writer.writeStartElement(QStringLiteral("rect"));
    WriteTransform(writer, shape);
    WriteStrokeOrFill(writer, shape);
    if (writeElementIds)
        writer.writeAttribute(QStringLiteral("id"), QString::number(ExportIndexOf(shape)));
    writer.writeAttribute(QStringLiteral("x"), QString::fromLatin1(FormatSvgNumber(-rect->W)));
    writer.writeAttribute(QStringLiteral("y"), QString::fromLatin1(FormatSvgNumber(-rect->H)));
    writer.writeAttribute(QStringLiteral("width"),
                          QString::fromLatin1(FormatSvgNumber(rect->W * 2.0f)));
    writer.writeAttribute(QStringLiteral("height"),
                          QString::fromLatin1(FormatSvgNumber(rect->H * 2.0f)));
    if (rect->Cr != 0.0f)
        writer.writeAttribute(QStringLiteral("rx"), QString::fromLatin1(FormatSvgNumber(rect->Cr)));
    writer.writeEndElement();
}

void SVGTranslator::WriteText(QXmlStreamWriter &writer, Shape *shape) { WritePath(writer, shape); }

void SVGTranslator::WriteGroup(QXmlStreamWriter &writer, Shape *shape)
{
    writer.writeStartElement(QStringLiteral("g"));
    for (Shape *child = static_cast<GroupShape *>(shape)->FirstChild(); child;
         child = GroupShape::NextSibling(child))
        WriteShape(writer, child);
    writer.writeEndElement();
}

void SVGTranslator::WriteBitmap(QXmlStreamWriter &writer, Shape *shape)
{
    auto *bitmap = static_cast<BitmapShape *>(shape);
    writer.writeStartElement(QStringLiteral("image"));
    WriteTransform(writer, shape);
    writer.writeAttribute(QStringLiteral("x"),
                          QString::fromLatin1(FormatSvgNumber(-bitmap->halfSize.x)));
    writer.writeAttribute(QStringLiteral("y"),
                          QString::fromLatin1(FormatSvgNumber(-bitmap->halfSize.y)));
    writer.writeAttribute(QStringLiteral("width"),
                          QString::fromLatin1(FormatSvgNumber(bitmap->halfSize.x * 2.0f)));
    writer.writeAttribute(QStringLiteral("height"),
                          QString::fromLatin1(FormatSvgNumber(bitmap->halfSize.y * 2.0f)));
    if (writeElementIds)
        writer.writeAttribute(QStringLiteral("id"), QString::number(ExportIndexOf(shape)));
    QImage image = bitmap->sourceImage ? *bitmap->sourceImage : QImage();
    if (!image.isNull() && bitmap->cropShape) {
        BitmapCropper cropper;
        cropper.image = image;
        cropper.cropShape = bitmap->cropShape;
        cropper.resolution = 254;
        cropper.owner = bitmap;
        const QImage cropped = cropper.Crop(false);
        if (!cropped.isNull())
            image = cropped;
    }
    // The stored rows run up the shape, which the element's flip of y turns
    // back: the picture's top row stays at the top.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.isNull())
        image.save(&buffer, "PNG");
    writer.writeAttribute(QStringLiteral("xlink:href"),
                          QStringLiteral("data:image/png;base64,")
                              + QString::fromLatin1(png.toBase64()));
    writer.writeEndElement();
}
