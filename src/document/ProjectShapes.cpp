#include "Project.h"

#include "Core_ProjectXml.h"
#include "LoadingErrors.h"
#include "ProjectFileState.h"

#include "settings/Preferences.h"
#include "core/Engine.h"
#include "core/Globs.h"
#include "core/MinList.h"
#include "document/OperationsManager.h"
#include "shapes/ArrayShape.h"
#include "shapes/BarCodeShape.h"
#include "shapes/BitmapShape.h"
#include "shapes/BrailleShape.h"
#include "shapes/DualStarShape.h"
#include "shapes/EllipseShape.h"
#include "shapes/GroupModelShape.h"
#include "shapes/GroupShape.h"
#include "shapes/ModelShape.h"
#include "shapes/PathShape.h"
#include "shapes/PolygonShape.h"
#include "shapes/RectShape.h"
#include "shapes/StarShape.h"
#include "shapes/TextShape.h"
#include "core/Layer.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDebug>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

using namespace Core_ProjectXml;

namespace {

// Counts in parametric and barcode elements that size memory or loops.
constexpr int32_t MaxPolygonSides = 10000;
constexpr int MaxTextLength = 100000;

void shapesWriteReal(QXmlStreamWriter &w, const char *name, double value, int digits = 8)
{
    w.writeAttribute(QLatin1StringView(name), Real(value, digits));
}

void shapesWriteInt(QXmlStreamWriter &w, const char *name, int value)
{
    w.writeAttribute(QLatin1StringView(name), QString::number(value));
}

QString shapesXFormText(const Matrix2 &m)
{
    return QStringList { RealG8(m.m11), RealG8(m.m12), RealG8(m.m21),
                         RealG8(m.m22), RealG8(m.dx),  RealG8(m.dy) }
        .join(QLatin1Char(' '));
}

QString shapesMatrix3Text(const Matrix3 &m)
{
    const float *f = &m.m00;
    QStringList parts;
    for (int i = 0; i < 12; ++i)
        parts.append(RealG6(f[i]));
    return parts.join(QLatin1Char(' '));
}

// The numbers of a space-separated text; non-numbers give 0, non-finite
// ones 0 and nonFinite set.
QList<float> shapesNumbers(const QString &text, bool &nonFinite, Qt::SplitBehavior behaviour)
{
    QList<float> numbers;
    const QList<QStringView> parts = QStringView(text).split(QLatin1Char(' '), behaviour);
    for (QStringView part : parts) {
        bool ok = false;
        float v = part.toFloat(&ok);
        if (ok && !std::isfinite(v)) {
            nonFinite = true;
            v = 0.0f;
        }
        numbers.append(ok ? v : 0.0f);
        if (numbers.size() >= 16)
            break;
    }
    return numbers;
}

int shapesClampLayerIndex(int index)
{
    if (index < 0)
        return 0;
    if (index >= 31)
        return (index % 2) ? 31 : 30;
    return index;
}

QByteArray shapesDigest(const QList<VERT> &v) { return ProjectShareCache<VERT>::Digest(v); }

QByteArray shapesDigest(const QList<PRIM> &p) { return ProjectShareCache<PRIM>::Digest(p); }

Shape *shapesCreate(const QString &type, const QXmlStreamAttributes &a)
{
    if (type == u"Path")
        return new PathShape;
    if (type == u"Ellipse")
        return new EllipseShape;
    if (type == u"Rect")
        return new RectShape;
    if (type == u"Polygon")
        return new PolygonShape;
    if (type == u"Star")
        return new StarShape;
    if (type == u"DualStar")
        return new DualStarShape;
    if (type == u"Group" || type.isEmpty())
        return new GroupShape;
    if (type == u"Bitmap")
        return new BitmapShape;
    if (type == u"Text")
        return new TextShape;
    if (type == u"QrCode" || type == u"BarCode") {
        auto *barcode = new BarCodeShape;
        barcode->BarCodeType = 58;
        return barcode;
    }
    if (type == u"Braille")
        return new BrailleShape;
    if (type == u"Model") {
        if (Int(a, "ModelGroup", 0) == 1)
            return new GroupModelShape;
        return new ModelShape;
    }
    if (type == u"VirtualArray")
        return new ArrayShape;
    return nullptr;
}

} // namespace

// --- Per-write preparation ----------------------------------------------------------

void Project::prepareWriteTables(const QList<Shape *> &roots)
{
    ProjectFileState &st = fileState();
    st.opIndex.clear();
    st.opCounter = 0;
    // A linked shape that this write leaves out (an empty text, say) must not
    // keep the number an earlier write or read gave it: its operation would
    // list that number, which now names another shape.
    const OperationsManager &operations = *ENG.operations;
    for (const CutSetting *op : operations.GetOperations()) {
        for (Shape *shape : operations.GetShapesForOperation(op))
            shape->OpIndex = -1;
    }
    st.writtenVertIds.clear();
    st.writtenPrimIds.clear();
    st.vertShareIds.clear();
    st.primShareIds.clear();
    st.pathShareIds.clear();
    st.writtenDepthHashes.clear();
    st.meshIds.clear();
    bitmapCache.ClearPrevSaved();

    // Share numbers: every distinct list held by more than one path gets a
    // number in digest order, so two saves of one project number alike.
    using VertDigest = ProjectShareCache<VERT>::DigestBytes;
    using PrimDigest = ProjectShareCache<PRIM>::DigestBytes;
    struct PathDigests {
        const Shape *path;
        VertDigest verts;
        PrimDigest prims;
    };
    std::vector<PathDigests> paths;
    QList<Shape *> stack = roots;
    while (!stack.isEmpty()) {
        Shape *shape = stack.takeLast();
        if (shape->GetType() == ShapeType::Group) {
            auto *g = static_cast<GroupShape *>(shape);
            for (Shape *c = g->FirstChild(); c; c = GroupShape::NextSibling(c))
                stack.append(c);
        } else if (shape->GetType() == ShapeType::Path) {
            paths.push_back({ shape, {}, {} });
        }
    }
    // Digesting every list is most of a large save's preparation: the
    // paths are split over the processors.
    auto digestRange = [&paths](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            const auto *p = static_cast<const PathShape *>(paths[k].path);
            paths[k].verts = ProjectShareCache<VERT>::DigestOf(p->verts);
            paths[k].prims = ProjectShareCache<PRIM>::DigestOf(p->prims);
        }
    };
    const size_t workers
        = paths.size() < 20000 ? 1 : std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 16);
    std::vector<std::thread> threads;
    const size_t slice = (paths.size() + workers - 1) / workers;
    for (size_t w = 1; w < workers; ++w)
        threads.emplace_back(digestRange, std::min(w * slice, paths.size()),
                             std::min((w + 1) * slice, paths.size()));
    digestRange(0, std::min(slice, paths.size()));
    for (std::thread &t : threads)
        t.join();
    // Sorted digests, counted by runs: no node per path, whatever the count.
    auto numberShared = [&](auto digestOfPath, QMap<QByteArray, int> &ids) {
        using Digest = std::decay_t<decltype(digestOfPath(paths.front()))>;
        std::vector<Digest> sorted;
        sorted.reserve(paths.size());
        for (const PathDigests &entry : paths)
            sorted.push_back(digestOfPath(entry));
        std::sort(sorted.begin(), sorted.end());
        std::vector<std::pair<Digest, int>> shared;
        int n = 0;
        for (size_t k = 0; k < sorted.size();) {
            size_t end = k + 1;
            while (end < sorted.size() && sorted[end] == sorted[k])
                ++end;
            if (end - k > 1) {
                shared.emplace_back(sorted[k], n);
                ids.insert(QByteArray(reinterpret_cast<const char *>(sorted[k].data()),
                                      qsizetype(sorted[k].size())),
                           n);
                ++n;
            }
            k = end;
        }
        return shared;
    };
    const auto sharedVerts
        = numberShared([](const PathDigests &e) { return e.verts; }, st.vertShareIds);
    const auto sharedPrims
        = numberShared([](const PathDigests &e) { return e.prims; }, st.primShareIds);
    auto shareId = [](const auto &shared, const auto &digest) {
        auto found = std::lower_bound(shared.begin(), shared.end(), digest,
                                      [](const auto &a, const auto &d) { return a.first < d; });
        return found != shared.end() && found->first == digest ? found->second : -1;
    };
    st.pathShareIds.reserve(qsizetype(paths.size()));
    for (const PathDigests &entry : paths) {
        st.pathShareIds.insert(
            entry.path, { shareId(sharedVerts, entry.verts), shareId(sharedPrims, entry.prims) });
    }
}

int Project::writeNumberOf(const Shape *shape)
{
    ProjectFileState &st = fileState();
    auto found = st.opIndex.constFind(shape);
    if (found != st.opIndex.cend())
        return found.value();
    const int n = st.opCounter++;
    st.opIndex.insert(shape, n);
    return n;
}

// --- Writing one element -------------------------------------------------------------

void Project::WriteShapeTo(Shape *shape, int version, QXmlStreamWriter &w,
                           const QString &elementName, bool sharingAllowed)
{
    if (!shape)
        return;
    const int type = shape->GetType();
    if (type == ShapeType::Group && !static_cast<GroupShape *>(shape)->FirstChild())
        return;
    if (type == ShapeType::Text && static_cast<TextShape *>(shape)->text.isEmpty())
        return;

    w.writeStartElement(elementName);
    w.writeAttribute(QStringLiteral("Type"), shape->GetTypeAsString());
    const int number = writeNumberOf(shape);
    shape->OpIndex = number;
    const Layer *layer = shape->layer;
    if (layer && layer->kind != Layer::ToolKind)
        shapesWriteInt(w, "OpIndex", number);
    if (layer && type != ShapeType::VirtualArray)
        shapesWriteInt(w, "LayerIndex", layer->index);
    if (shape->CutOrder != 0)
        shapesWriteInt(w, "CutOrder", int(shape->CutOrder));
    if (shape->PowerScale != 1.0f)
        shapesWriteReal(w, "PowerScale", double(shape->PowerScale) * 100.0, 6);
    if (!shape->parent && shape->HasFlag(ShapeFlag::locked))
        w.writeAttribute(QStringLiteral("Locked"), QStringLiteral("1"));
    if (!shape->Name.isEmpty())
        w.writeAttribute(QStringLiteral("Name"), shape->Name);
    const int shapeId = associationIndices.value(shape, -1);
    if (shapeId >= 0)
        shapesWriteInt(w, "ShapeID", shapeId);
    if (shape->HasFlag(ShapeFlag::isUsed) && shape->usedBy) {
        const int user = associationIndices.value(shape->usedBy, -1);
        if (user >= 0)
            shapesWriteInt(w, "UsedByID", user);
    }
    if (type == ShapeType::VirtualArray)
        shapesWriteInt(w, "VArrayID", arrayIndices.value(shape, -1));
    else if (shape->array && arrayIndices.contains(shape->array))
        shapesWriteInt(w, "VArrayID", arrayIndices.value(shape->array));
    if (type <= ShapeType::DualStar && type != ShapeType::Text) {
        if (PathShape *path = shape->GetPath()) {
            if (path->StartV != -1)
                shapesWriteInt(w, "StartV", path->StartV);
            if (path->Direction != 0)
                shapesWriteInt(w, "Direction", path->Direction);
        }
    }

    int vertId = -1;
    int primId = -1;
    if (type == ShapeType::Path && sharingAllowed && version == 1) {
        auto *path = static_cast<PathShape *>(shape);
        const ProjectFileState &st = fileState();
        auto prepared = st.pathShareIds.constFind(shape);
        if (prepared != st.pathShareIds.cend()) {
            vertId = prepared.value().first;
            primId = prepared.value().second;
        } else {
            vertId = st.vertShareIds.value(shapesDigest(path->verts), -1);
            primId = st.primShareIds.value(shapesDigest(path->prims), -1);
        }
        if (vertId >= 0)
            shapesWriteInt(w, "VertID", vertId);
        if (primId >= 0)
            shapesWriteInt(w, "PrimID", primId);
    }
    writeKindAttributes(shape, version, w);

    w.writeTextElement(QStringLiteral("XForm"), shapesXFormText(shape->XForm));
    if (shape->HasFlag(ShapeFlag::customTabs)) {
        const QList<Point2> tabs = shape->Tabs(true, false);
        if (!tabs.isEmpty()) {
            QString text;
            for (const Point2 &p : tabs)
                text += RealG8(p.x) + QLatin1Char(',') + RealG8(p.y) + QLatin1Char(' ');
            w.writeTextElement(QStringLiteral("Tabs"), text);
        }
    }

    if (type == ShapeType::Group) {
        w.writeStartElement(QStringLiteral("Children"));
        WriteShapeListTo(static_cast<GroupShape *>(shape)->children, version, w);
        w.writeEndElement();
    } else if (type == ShapeType::Model) {
        writeModelContent(static_cast<ModelShape *>(shape), w);
    } else if (type == ShapeType::Path) {
        auto *path = static_cast<PathShape *>(shape);
        if (version == 1) {
            ProjectFileState &st = fileState();
            if (vertId < 0 || !st.writtenVertIds.contains(vertId)) {
                w.writeTextElement(QStringLiteral("VertList"), VertListText(path->verts));
                if (vertId >= 0)
                    st.writtenVertIds.insert(vertId);
            }
            if (primId < 0 || !st.writtenPrimIds.contains(primId)) {
                w.writeTextElement(QStringLiteral("PrimList"),
                                   PrimListText(path->prims, int(path->verts.size())));
                if (primId >= 0)
                    st.writtenPrimIds.insert(primId);
            }
        } else if (version == 0) {
            for (const VERT &v : std::as_const(path->verts)) {
                w.writeStartElement(QStringLiteral("V"));
                shapesWriteReal(w, "vx", v.vx);
                shapesWriteReal(w, "vy", v.vy);
                if (v.c0x != 1.0f)
                    shapesWriteReal(w, "c0x", v.c0x);
                if (v.c0y != 0.0f)
                    shapesWriteReal(w, "c0y", v.c0y);
                if (v.c1x != 1.0f)
                    shapesWriteReal(w, "c1x", v.c1x);
                if (v.c1y != 0.0f)
                    shapesWriteReal(w, "c1y", v.c1y);
                if (v.sm)
                    w.writeAttribute(QStringLiteral("sm"), QStringLiteral("1"));
                w.writeEndElement();
            }
            for (const PRIM &p : std::as_const(path->prims)) {
                w.writeStartElement(QStringLiteral("P"));
                if (p.T == PRIM_LINE)
                    w.writeAttribute(QStringLiteral("T"), QStringLiteral("L"));
                else if (p.T == PRIM_BEZIER)
                    w.writeAttribute(QStringLiteral("T"), QStringLiteral("B"));
                shapesWriteInt(w, "p0", p.p0);
                shapesWriteInt(w, "p1", p.p1);
                w.writeEndElement();
            }
        }
    }
    w.writeEndElement();
}

void Project::WriteShapeListTo(MinList &shapes, int version, QXmlStreamWriter &w)
{
    for (MinNode *n = shapes.head; n; n = n->next) {
        auto *shape = static_cast<Shape *>(n);
        if (!skippedOnWrite(shape)) {
            reportWriteProgress();
            WriteShapeTo(shape, version, w, QStringLiteral("Shape"), true);
        }
        ++outputIndex;
    }
}

bool Project::skippedOnWrite(Shape *shape)
{
    if (shape->GetType() == ShapeType::Path && static_cast<PathShape *>(shape)->prims.isEmpty())
        return true;
    return shape->GetType() == ShapeType::VirtualArray
        && static_cast<ArrayShape *>(shape)->sources.isEmpty();
}

void Project::writeKindAttributes(Shape *shape, int version, QXmlStreamWriter &w)
{
    switch (shape->GetType()) {
    case ShapeType::Ellipse: {
        auto *e = static_cast<EllipseShape *>(shape);
        shapesWriteReal(w, "Rx", e->Rx);
        shapesWriteReal(w, "Ry", e->Ry);
        break;
    }
    case ShapeType::Rect: {
        auto *r = static_cast<RectShape *>(shape);
        shapesWriteReal(w, "W", double(r->W) * 2.0);
        shapesWriteReal(w, "H", double(r->H) * 2.0);
        shapesWriteReal(w, "Cr", r->Cr);
        break;
    }
    case ShapeType::Polygon: {
        auto *p = static_cast<PolygonShape *>(shape);
        shapesWriteReal(w, "Rx", p->Rx);
        shapesWriteReal(w, "Ry", p->Ry);
        shapesWriteInt(w, "N", p->N);
        break;
    }
    case ShapeType::Star: {
        auto *s = static_cast<StarShape *>(shape);
        shapesWriteReal(w, "Rx", s->Rx);
        shapesWriteReal(w, "Ry", s->Ry);
        shapesWriteInt(w, "N", s->N);
        shapesWriteReal(w, "Bu", s->Bu);
        shapesWriteReal(w, "Ra", s->Ra);
        break;
    }
    case ShapeType::DualStar: {
        auto *s = static_cast<DualStarShape *>(shape);
        shapesWriteReal(w, "Rx", s->Rx);
        shapesWriteReal(w, "Ry", s->Ry);
        shapesWriteInt(w, "N", s->N);
        shapesWriteReal(w, "Bu", s->Bu);
        shapesWriteReal(w, "Ra", s->Ra);
        shapesWriteReal(w, "Ra2", s->Ra2);
        break;
    }
    case ShapeType::BarCode: {
        auto *b = static_cast<BarCodeShape *>(shape);
        shapesWriteReal(w, "W", double(b->halfSize.x) * 2.0);
        shapesWriteReal(w, "H", double(b->halfSize.y) * 2.0);
        w.writeAttribute(QStringLiteral("Content"), QString::fromUtf8(b->Content));
        if (b->VariableTextEval != 0) {
            shapesWriteInt(w, "VariableTextEval", b->VariableTextEval);
            shapesWriteInt(w, "VariableOffset", b->VariableOffset);
        }
        shapesWriteInt(w, "BarCodeType", b->BarCodeType);
        const auto &kinds = BarCodeShape::Barcodes();
        const auto kind = kinds.constFind(b->BarCodeType);
        if (kind != kinds.cend() && kind->hasText)
            shapesWriteInt(w, "ShowText", b->ShowText ? 1 : 0);
        if (kind != kinds.cend() && kind->option1.enabled)
            shapesWriteInt(w, "Option_1", b->Option_1);
        if (kind != kinds.cend() && kind->option2.enabled)
            shapesWriteInt(w, "Option_2", b->Option_2);
        if (kind != kinds.cend() && kind->option3.enabled)
            shapesWriteInt(w, "Option_3", b->Option_3);
        shapesWriteInt(w, "ProcessControlChars", b->ProcessControlChars ? 1 : 0);
        shapesWriteInt(w, "InputMode", b->InputMode);
        if (b->logo) {
            if (PathShape *outline = b->logo->GetPath())
                WriteShapeTo(outline, version, w, QStringLiteral("LogoPath"), true);
        }
        break;
    }
    case ShapeType::Braille: {
        auto *b = static_cast<BrailleShape *>(shape);
        w.writeAttribute(QStringLiteral("Text"), b->Text);
        w.writeAttribute(QStringLiteral("Table"), b->Table);
        shapesWriteReal(w, "DotDiameter", b->DotDiameter);
        shapesWriteReal(w, "DotPitch", b->DotPitch);
        shapesWriteReal(w, "CellPitch", b->CellPitch);
        shapesWriteReal(w, "LinePitch", b->LinePitch);
        break;
    }
    case ShapeType::VirtualArray:
        static_cast<ArrayShape *>(shape)->layout.WriteTo(w);
        break;
    case ShapeType::Text:
        writeTextAttributes(static_cast<TextShape *>(shape), version, w);
        break;
    case ShapeType::Bitmap:
        writeBitmapAttributes(static_cast<BitmapShape *>(shape), version, w);
        break;
    case ShapeType::Model:
        writeModelAttributes(static_cast<ModelShape *>(shape), w);
        break;
    default:
        break;
    }
}

// --- Reading one element -------------------------------------------------------------

Shape *Project::ReadShapeFrom(QXmlStreamReader &r, GroupShape *parentGroup)
{
    ProjectFileState &st = fileState();
    if (++st.readDepth > ProjectFileState::MaxNesting) {
        --st.readDepth;
        Core_LoadingErrors::Add(
            QStringLiteral("Error: shapes nested too deeply (line %1)").arg(r.lineNumber()));
        r.skipCurrentElement();
        return nullptr;
    }
    if (st.loadCounter >= ProjectFileState::shapeLimit) {
        --st.readDepth;
        if (!st.shapeLimitReached) {
            st.shapeLimitReached = true;
            Core_LoadingErrors::Add(QStringLiteral("Error: more than %1 shapes (line %2)")
                                        .arg(ProjectFileState::shapeLimit)
                                        .arg(r.lineNumber()));
        }
        // Nothing more is read: the rest of the document is not needed to
        // refuse it.
        r.raiseError(QStringLiteral("more than %1 shapes").arg(ProjectFileState::shapeLimit));
        return nullptr;
    }
    reportReadProgress(r);
    const QXmlStreamAttributes a = r.attributes();
    const QString type = a.value(QLatin1StringView("Type")).toString();
    Shape *shape = shapesCreate(type, a);
    if (!shape) {
        Core_LoadingErrors::Add(QStringLiteral("bad shape type %0 in file at line %1")
                                    .replace(QLatin1String("%0"), type)
                                    .arg(r.lineNumber()));
        r.skipCurrentElement();
        --st.readDepth;
        return nullptr;
    }
    shape->loadSerial = st.loadCounter++;
    const int kind = shape->GetType();

    shape->CutOrder = uint32_t(Int(a, "CutOrder", int32_t(shape->CutOrder)));
    int layerIndex = Present(a, "CutIndex") ? Int(a, "CutIndex", 0) : Int(a, "LayerIndex", 0);
    layerIndex = shapesClampLayerIndex(layerIndex);
    const int opIndex = Int(a, "OpIndex", -1);
    applyReadLayer(shape, layerIndex, opIndex);

    if (a.hasAttribute(QLatin1StringView("PowerScale")))
        shape->PowerScale = Float(a, "PowerScale", 100.0f, &r) / 100.0f;
    shape->Name = a.value(QLatin1StringView("Name")).toString();
    if (!parentGroup && Int(a, "Locked", 0) != 0)
        shape->SetFlags(ShapeFlag::locked);
    if (a.hasAttribute(QLatin1StringView("ShapeID"))) {
        const int id = Int(a, "ShapeID", 0);
        associationIndices.insert(shape, id);
        loadedShapeIds.insert(id, shape);
    }
    if (a.hasAttribute(QLatin1StringView("UsedByShape")))
        RegisterLegacyPair(shape, Int(a, "UsedByShape", 0));
    if (a.hasAttribute(QLatin1StringView("UsesShape"))) {
        shape->SetFlags(ShapeFlag::usesOther);
        RegisterLegacyPair(shape, Int(a, "UsesShape", 0));
    }
    const int arrayId = Int(a, "VArrayID", -1);

    int vertId = -1;
    int primId = -1;
    if (kind == ShapeType::Path) {
        vertId = Int(a, "VertID", -1);
        primId = Int(a, "PrimID", -1);
        auto found = st.readVertLists.constFind(vertId);
        if (vertId >= 0 && found != st.readVertLists.cend())
            static_cast<QList<VERT> &>(static_cast<PathShape *>(shape)->verts) = found.value();
    }
    readKindAttributes(shape, a, r);
    if (kind == ShapeType::VirtualArray) {
        if (arrayId >= 0)
            arrayIndices.insert(shape, arrayId);
    } else if (arrayId >= 0) {
        loadedArrayMembers[arrayId].append(shape);
    }
    if (kind <= ShapeType::DualStar) {
        if (PathShape *path = shape->GetPath()) {
            path->StartV = Int(a, "StartV", path->StartV);
            path->Direction = Int(a, "Direction", path->Direction);
        }
    }

    readShapeChildren(shape, r, vertId, primId);
    if (kind == ShapeType::Path && primId >= 0) {
        auto *path = static_cast<PathShape *>(shape);
        if (path->prims.isEmpty()) {
            auto found = st.readPrimLists.constFind(primId);
            if (found != st.readPrimLists.cend())
                static_cast<QList<PRIM> &>(path->prims) = found.value();
        }
    }
    if (kind == ShapeType::Path) {
        auto *path = static_cast<PathShape *>(shape);
        DropBadPrimitives(path, r.lineNumber());
        if (m_vertPrimCacheEnabled)
            SharePrimVert(path);
    }
    finishKind(shape, a, r);

    shape->MarkTransformChanged();
    shape->SetFlags(ShapeFlag::ContentChangedMask);

    bool keep = true;
    if (kind == ShapeType::Path) {
        auto *path = static_cast<PathShape *>(shape);
        keep = !path->prims.isEmpty() && !path->verts.isEmpty();
    } else if (kind == ShapeType::Bitmap) {
        keep = checkReadBitmap(static_cast<BitmapShape *>(shape), r);
    }
    --st.readDepth;
    if (!keep) {
        forgetReadShape(shape);
        delete shape;
        return nullptr;
    }
    return shape;
}

void Project::applyReadLayer(Shape *shape, int layerIndex, int opIndex)
{
    ProjectFileState &st = fileState();
    if (shape->GetType() == ShapeType::VirtualArray) {
        shape->OpIndex = opIndex;
    } else {
        Layer *layer = layerIndex < ENG.layers.size() ? ENG.layers.at(layerIndex) : nullptr;
        shape->SetLayer(layer);
        if (layer && layer->kind == Layer::ToolKind) {
            shape->OpIndex = -1;
            return;
        }
        shape->OpIndex = opIndex;
    }
    if (shape->OpIndex >= 0)
        st.readOpIndex.insert(shape->OpIndex, shape);
}

void Project::forgetReadShape(Shape *shape)
{
    // No map may keep a pointer to a shape that is gone; a group takes its
    // members with it.
    QList<Shape *> gone { shape };
    if (shape->GetType() == ShapeType::Group) {
        const QList<Shape *> all = static_cast<GroupShape *>(shape)->GetAllChildren();
        gone += all;
    }
    ProjectFileState &st = fileState();
    for (Shape *s : std::as_const(gone)) {
        for (auto it = st.readOpIndex.begin(); it != st.readOpIndex.end();)
            it = it.value() == s ? st.readOpIndex.erase(it) : std::next(it);
        for (auto it = loadedShapeIds.begin(); it != loadedShapeIds.end();)
            it = it.value() == s ? loadedShapeIds.erase(it) : std::next(it);
        associationIndices.remove(s);
        loadedShapeLinks.remove(s);
        arrayIndices.remove(s);
        associations.remove(s);
        for (auto it = associations.begin(); it != associations.end();)
            it = it.value() == s ? associations.erase(it) : std::next(it);
        for (QList<Shape *> &members : loadedArrayMembers)
            members.removeAll(s);
        st.textBackups.removeAll(s);
    }
    ForgetLegacyPairsOf(gone);
}

void Project::readShapeChildren(Shape *shape, QXmlStreamReader &r, int vertId, int primId)
{
    ProjectFileState &st = fileState();
    const int version = st.readFormatVersion;
    if (version != 0 && version != 1) {
        r.skipCurrentElement();
        return;
    }
    const int kind = shape->GetType();
    while (r.readNextStartElement()) {
        const QStringView name = r.name();
        if (name == u"XForm") {
            bool nonFinite = false;
            const QList<float> n
                = shapesNumbers(r.readElementText(QXmlStreamReader::SkipChildElements), nonFinite,
                                Qt::SkipEmptyParts);
            Matrix2 m;
            float *f = &m.m11;
            for (int i = 0; i < 6 && i < n.size(); ++i)
                f[i] = n.at(i);
            if (nonFinite && kind != ShapeType::Bitmap)
                Core_LoadingErrors::Add(
                    QStringLiteral("Error: non-finite transform replaced by 0 (line %1)")
                        .arg(r.lineNumber()));
            shape->SetXForm(m);
        } else if (name == u"Tabs") {
            QList<Point2> tabs;
            const QString text = r.readElementText(QXmlStreamReader::SkipChildElements);
            for (QStringView part : QStringView(text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QList<QStringView> xy = part.split(QLatin1Char(','), Qt::SkipEmptyParts);
                if (xy.size() != 2)
                    continue;
                bool okX = false, okY = false;
                const float x = ParseFiniteFloat(xy.at(0), &okX);
                const float y = ParseFiniteFloat(xy.at(1), &okY);
                Q_UNUSED(okX);
                Q_UNUSED(okY);
                tabs.append(Point2(x, y));
                if (tabs.size() >= 100000)
                    break;
            }
            shape->SetTabs(tabs, true);
        } else if (name == u"Children" && kind == ShapeType::Group) {
            ReadGroupChildrenFrom(r, static_cast<GroupShape *>(shape));
        } else if ((name == u"CutIndex" || name == u"LayerIndex") && !r.attributes().isEmpty()
                   && r.attributes().first().name() == u"Value") {
            bool ok = false;
            const int index = r.attributes().first().value().toInt(&ok);
            r.skipCurrentElement();
            if (kind != ShapeType::VirtualArray && shape->GetType() != ShapeType::VirtualArray) {
                Layer *layer = ENG.layers.value(shapesClampLayerIndex(ok ? index : 0), nullptr);
                shape->SetLayer(layer);
            }
        } else if (kind == ShapeType::Path && version == 1 && name == u"VertList") {
            auto *path = static_cast<PathShape *>(shape);
            const qint64 line = r.lineNumber();
            path->verts.clear();
            ReadVertListFor(r.readElementText(QXmlStreamReader::SkipChildElements).toUtf8(), path,
                            line);
            if (vertId >= 0)
                st.readVertLists.insert(vertId, path->verts);
        } else if (kind == ShapeType::Path && version == 1 && name == u"PrimList") {
            auto *path = static_cast<PathShape *>(shape);
            const qint64 line = r.lineNumber();
            path->prims.clear();
            ReadPrimListFor(r.readElementText(QXmlStreamReader::SkipChildElements).toUtf8(), path,
                            line);
            if (primId >= 0)
                st.readPrimLists.insert(primId, path->prims);
        } else if (kind == ShapeType::Path && version == 0 && name == u"V") {
            readVersion0Vertex(static_cast<PathShape *>(shape), r);
        } else if (kind == ShapeType::Path && version == 0 && name == u"P") {
            readVersion0Primitive(static_cast<PathShape *>(shape), r);
        } else if (kind == ShapeType::Model
                   && (name == u"XForm3d" || name == u"MeshData" || name == u"Vert3List"
                       || name == u"FaceList" || name == u"Mesh")) {
            readModelChild(static_cast<ModelShape *>(shape), r);
        } else if (name == u"BackupPath") {
            ReadBackupPathFrom(r, shape);
        } else if (name == u"LogoPath" && version == 1) {
            ReadLogoPathFrom(r, shape);
        } else {
            r.skipCurrentElement();
        }
        // The reader stays in error, so every enclosing group's reader sees
        // the same error again: it is reported once.
        if (r.hasError())
            Core_LoadingErrors::AddOnce(QStringLiteral("%0 (line %1?)")
                                            .replace(QLatin1String("%0"), r.errorString())
                                            .arg(r.lineNumber()));
    }
}

void Project::readVersion0Vertex(PathShape *path, QXmlStreamReader &r)
{
    const QXmlStreamAttributes a = r.attributes();
    r.skipCurrentElement();
    if (path->verts.size() >= MaxPathVertices)
        return;
    VERT v;
    auto take = [&](const char *name, float &out) {
        if (!a.hasAttribute(QLatin1StringView(name)))
            return;
        bool ok = false;
        const float value = a.value(QLatin1StringView(name)).toFloat(&ok);
        out = ok && std::isfinite(value) ? value : 0.0f;
    };
    take("vx", v.vx);
    take("vy", v.vy);
    take("c0x", v.c0x);
    take("c0y", v.c0y);
    take("c1x", v.c1x);
    take("c1y", v.c1y);
    v.sm = Int(a, "sm", 0) != 0 ? 1 : 0;
    path->verts.append(v);
}

void Project::readVersion0Primitive(PathShape *path, QXmlStreamReader &r)
{
    const QXmlStreamAttributes a = r.attributes();
    const qint64 line = r.lineNumber();
    r.skipCurrentElement();
    const QStringView t = a.value(QLatin1StringView("T"));
    // Kinds other than line and Bézier are not ours; a missing "T" is a line.
    const PRIMTYPE type = t == u"B" ? PRIM_BEZIER : PRIM_LINE;
    const int p0 = Int(a, "p0", 0);
    const int p1 = Int(a, "p1", 0);
    const int n = int(path->verts.size());
    if (p0 < 0 || p0 >= n || p1 < 0 || p1 >= n) {
        Core_LoadingErrors::Add(QStringLiteral("Error: prim uses bad vert index (line %0)")
                                    .replace(QLatin1String("%0"), QString::number(line)));
        return;
    }
    if (path->prims.size() < MaxPathPrimitives)
        path->prims.append(PRIM(type, p0, p1));
}

void Project::ReadGroupChildrenFrom(QXmlStreamReader &r, GroupShape *group)
{
    while (r.readNextStartElement()) {
        if (r.name() != u"Shape") {
            r.skipCurrentElement();
            continue;
        }
        if (Shape *child = ReadShapeFrom(r, group))
            group->AddShape(child, false);
    }
    group->MarkTransformChanged();
}

void Project::readKindAttributes(Shape *shape, const QXmlStreamAttributes &a, QXmlStreamReader &r)
{
    auto real = [&](const char *name, float fallback) { return Float(a, name, fallback, &r); };
    auto count = [&](const char *name, int32_t maximum) {
        const int value = Int(a, name, 0);
        const int clamped = std::clamp(value, -1, maximum);
        if (clamped != value)
            Core_LoadingErrors::Add(QStringLiteral("Line %1 : '%2' = %3 clamped to %4")
                                        .arg(r.lineNumber())
                                        .arg(QLatin1String(name))
                                        .arg(value)
                                        .arg(clamped));
        return clamped;
    };
    switch (shape->GetType()) {
    case ShapeType::Ellipse: {
        auto *e = static_cast<EllipseShape *>(shape);
        e->Rx = real("Rx", 0);
        e->Ry = real("Ry", 0);
        break;
    }
    case ShapeType::Rect: {
        auto *s = static_cast<RectShape *>(shape);
        s->W = real("W", 0) * 0.5f;
        s->H = real("H", 0) * 0.5f;
        s->Cr = real("Cr", 0);
        break;
    }
    case ShapeType::Polygon: {
        auto *s = static_cast<PolygonShape *>(shape);
        s->Rx = real("Rx", 0);
        s->Ry = real("Ry", 0);
        s->N = count("N", MaxPolygonSides);
        break;
    }
    case ShapeType::Star: {
        auto *s = static_cast<StarShape *>(shape);
        s->Rx = real("Rx", 0);
        s->Ry = real("Ry", 0);
        s->N = count("N", MaxPolygonSides);
        s->Bu = real("Bu", 0);
        s->Ra = real("Ra", 0);
        break;
    }
    case ShapeType::DualStar: {
        auto *s = static_cast<DualStarShape *>(shape);
        s->Rx = real("Rx", 0);
        s->Ry = real("Ry", 0);
        s->N = count("N", MaxPolygonSides);
        s->Bu = real("Bu", 0);
        s->Ra = real("Ra", 0);
        s->Ra2 = real("Ra2", 0);
        break;
    }
    case ShapeType::BarCode: {
        auto *b = static_cast<BarCodeShape *>(shape);
        b->Content = a.value(QLatin1StringView("Content")).left(MaxTextLength).toUtf8();
        b->halfSize = Point2(real("W", 0) * 0.5f, real("H", 0) * 0.5f);
        if (Int(a, "Variable", 0) != 0)
            b->VariableTextEval = 2;
        b->VariableTextEval = Int(a, "VariableTextEval", b->VariableTextEval);
        if (b->VariableTextEval != 0)
            b->VariableOffset = Int(a, "VariableOffset", b->VariableOffset);
        b->BarCodeType = Int(a, "BarCodeType", b->BarCodeType);
        b->ShowText = IntFlag(a, "ShowText", b->ShowText);
        if (b->BarCodeType == 58 && a.hasAttribute(QLatin1StringView("ErrorCorrection"))) {
            bool ok = false;
            const int level = a.value(QLatin1StringView("ErrorCorrection")).toInt(&ok);
            b->Option_1 = ok ? level + 1 : 1;
        }
        b->Option_1 = Int(a, "Option_1", b->Option_1);
        b->Option_2 = Int(a, "Option_2", b->Option_2);
        b->Option_3 = Int(a, "Option_3", b->Option_3);
        b->ProcessControlChars = IntFlag(a, "ProcessControlChars", b->ProcessControlChars);
        b->InputMode = Int(a, "InputMode", b->InputMode);
        b->MarkContentChanged();
        break;
    }
    case ShapeType::Braille: {
        auto *b = static_cast<BrailleShape *>(shape);
        b->Text = a.value(QLatin1StringView("Text")).left(MaxTextLength).toString();
        if (a.hasAttribute(QLatin1StringView("Table")))
            b->Table = a.value(QLatin1StringView("Table")).toString();
        b->DotDiameter = real("DotDiameter", 1.5f);
        b->DotPitch = real("DotPitch", 2.5f);
        b->CellPitch = real("CellPitch", 6.1f);
        b->LinePitch = real("LinePitch", 10.0f);
        b->MarkContentChanged();
        break;
    }
    case ShapeType::VirtualArray: {
        auto *array = static_cast<ArrayShape *>(shape);
        if (a.hasAttribute(QLatin1StringView("VArrayID")))
            array->layout.ReadFrom(a);
        const ProjectFileState &st = fileState();
        const Preferences *prefs = Globs::Prefs();
        array->mirrorSnapshot[0] = st.readHasMirror ? fileMirrorX : (prefs && prefs->MirrorX);
        array->mirrorSnapshot[1] = st.readHasMirror ? fileMirrorY : (prefs && prefs->MirrorY);
        break;
    }
    case ShapeType::Text:
        readTextAttributes(static_cast<TextShape *>(shape), a, r);
        break;
    case ShapeType::Bitmap:
        readBitmapAttributes(static_cast<BitmapShape *>(shape), a, r);
        break;
    case ShapeType::Model:
        readModelAttributes(static_cast<ModelShape *>(shape), a, r);
        break;
    default:
        break;
    }
}

void Project::ReadLogoPathFrom(QXmlStreamReader &r, Shape *shape)
{
    if (!shape || shape->GetType() != ShapeType::BarCode) {
        r.skipCurrentElement();
        return;
    }
    Shape *read = ReadShapeFrom(r, nullptr);
    if (!read)
        return;
    // The logo lives inside its barcode: an operation that named it would
    // outlive it, so its number resolves to nothing.
    forgetReadShape(read);
    if (read->GetType() != ShapeType::Path) {
        delete read;
        return;
    }
    // A second logo replaces the first.
    static_cast<BarCodeShape *>(shape)->logo.reset(read);
    shape->SetFlags(ShapeFlag::pathDirty);
}

void Project::finishKind(Shape *shape, const QXmlStreamAttributes &a, QXmlStreamReader &r)
{
    if (shape->GetType() == ShapeType::Text)
        finishReadText(static_cast<TextShape *>(shape), a, r);
    else if (shape->GetType() == ShapeType::Model)
        finishReadModel(static_cast<ModelShape *>(shape), a, r);
}
