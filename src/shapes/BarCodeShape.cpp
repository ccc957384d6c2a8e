#include "BarCodeShape.h"

#include "text/Core_VariableText.h"
#include "text/VariableTextManager.h"

#include <QtAlgorithms>
#include <QDateTime>

#include "core/Core_Clock.h"
#include "core/Logging.h"
#include "shapes/ShapeWorldTransform.h"
#include "io/SvgShapeReader.h"
#include "operations/CutSetting.h"
#include "shapes/GroupShape.h"
#include "core/Layer.h"

#include <QDebug>

#include <algorithm>

namespace {

// Gives outline the owner's layer. A private (per-shape) layer is copied,
// since each shape deletes its own private record.
void barcodeSyncOutlineLayer(PathShape *outline, Layer *ownerLayer)
{
    Layer *current = outline->GetLayer();
    if (ownerLayer && ownerLayer->perShape) {
        if (current && current->perShape)
            *current = *ownerLayer;
        else
            outline->SetLayer(new Layer(*ownerLayer));
        return;
    }
    if (current && current->perShape)
        delete current;
    outline->SetLayer(ownerLayer);
}

} // namespace

BarCodeShape::BarCodeShape()
{
    static const char *const names[32] = {
        "<NUL>", "<SOH>", "<STX>", "<ETX>", "<EOT>", "<ENQ>", "<ACK>", "<BEL>",
        "<BS>",  "<HT>",  "<LF>",  "<VT>",  "<FF>",  "<CR>",  "<SO>",  "<SI>",
        "<DLE>", "<DC1>", "<DC2>", "<DC3>", "<DC4>", "<NAK>", "<SYN>", "<ETB>",
        "<CAN>", "<EM>",  "<SUB>", "<ESC>", "<FS>",  "<GS>",  "<RS>",  "<US>",
    };
    for (int i = 0; i < 32; ++i)
        controlNames.insert(QLatin1String(names[i]), QChar(char16_t(i)));
}

BarCodeShape::~BarCodeShape() = default;

PathShape *BarCodeShape::GetPath()
{
    if (HasFlag(ShapeFlag::pathDirty) || !cachedPath) {
        BuildPath();
        ClearFlags(ShapeFlag::pathDirty);
    }
    return cachedPath.get();
}

Shape *BarCodeShape::Copy(ShapeCopyCallback *callback) const
{
    auto *copy = new BarCodeShape;
    copy->BaseCopy(this);
    copy->halfSize = halfSize;
    copy->Content = Content;
    copy->VariableTextEval = VariableTextEval;
    copy->VariableOffset = VariableOffset;
    copy->ShowText = ShowText;
    copy->ProcessControlChars = ProcessControlChars;
    copy->InputMode = InputMode;
    copy->BarCodeType = BarCodeType;
    copy->Option_1 = Option_1;
    copy->Option_2 = Option_2;
    copy->Option_3 = Option_3;
    if (logo) {
        // Nobody else sees the nested logo, so its layer comes along.
        copy->logo.reset(logo->Copy(nullptr));
        copy->logo->SetLayer(logo->layer);
    }
    // The copy builds its own outline on first use.
    copy->SetFlags(ShapeFlag::pathDirty);
    if (callback)
        callback->Callback(copy, this);
    return copy;
}

void BarCodeShape::mapBoxCorners(const Matrix2 &m, Point2 corners[4]) const
{
    const float hx = halfSize.x;
    const float hy = halfSize.y;
    corners[0] = m.Map(Point2(-hx, -hy));
    corners[1] = m.Map(Point2(hx, -hy));
    corners[2] = m.Map(Point2(-hx, hy));
    corners[3] = m.Map(Point2(hx, hy));
}

void BarCodeShape::ComputeBounds()
{
    Point2 corners[4];
    mapBoxCorners(GetShapeWorldTransform(this), corners);
    bounds = Rect2(corners[0]);
    for (int i = 1; i < 4; ++i)
        bounds.Include(corners[i]);
    controlBounds = bounds;
}

void BarCodeShape::UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect,
                                                bool &initialised, bool includeDisabled, bool force)
{
    const CutSetting *cut = GetCut();
    if (!cut || !(force || cut->toolOutput) || !(includeDisabled || cut->doOutput))
        return;
    Point2 corners[4];
    mapBoxCorners(GetShapeWorldTransform(this) * matrix, corners);
    for (const Point2 &corner : corners) {
        if (!initialised) {
            rect = Rect2(corner);
            initialised = true;
        } else {
            rect.Include(corner);
        }
    }
}

bool BarCodeShape::GetControlInfo(int index, ShapeControlInfo &info) const
{
    if (index > 1)
        return false;
    return Shape::GetControlInfo(index, info);
}

bool BarCodeShape::GetControlValue(int index, float &value) const
{
    if (index > 1)
        return false;
    return Shape::GetControlValue(index, value);
}

bool BarCodeShape::SetControlValue(int index, float value)
{
    if (index > 1)
        return false;
    return Shape::SetControlValue(index, value);
}

void BarCodeShape::MarkShapeDirty()
{
    if (cachedPath) {
        cachedPath->XForm = XForm;
        cachedPath->SetFlags(ShapeFlag::ChangedMask);
    }
    Shape::MarkShapeDirty();
}

void BarCodeShape::markRebuild()
{
    MarkTransformChanged();
    MarkContentChanged();
}

void BarCodeShape::SetSize(Point2 size)
{
    halfSize = Point2(0.5f * size.x, 0.5f * size.y);
    markRebuild();
}

void BarCodeShape::SetCodeType(int type)
{
    BarCodeType = type;
    const QMap<int, BarcodeType> &table = Barcodes();
    const auto found = table.constFind(type);
    if (found != table.constEnd()) {
        Option_1 = found->option1.enabled ? found->option1.defaultValue : 0;
        Option_2 = found->option2.enabled ? found->option2.defaultValue : 0;
        Option_3 = found->option3.enabled ? found->option3.defaultValue : 0;
    }
    markRebuild();
}

QByteArray BarCodeShape::GetEvaluatedString() const
{
    // Each build reads the variable-text state anew, so serial numbers and
    // dates move on between builds.
    const QString content = QString::fromUtf8(Content);
    QString text;
    switch (VariableTextEval) {
    case VariableTextDateTime:
        text = Core_VariableText::FormatDateTime(content, Core_Clock::Now());
        break;
    case VariableTextMerge:
        text = Core_VariableText::FormatMerge(content, VariableOffset + TextMgr.Current, false);
        break;
    case VariableTextSerial:
        text = Core_VariableText::FormatSerial(content, VariableOffset + TextMgr.Current);
        break;
    default:
        text = content;
        break;
    }
    if (!ProcessControlChars || InputMode == InputGS1)
        return text.toUtf8();
    QString out;
    out.reserve(text.size());
    QString token;
    bool pending = false;
    for (const QChar ch : text) {
        if (!pending) {
            if (ch == u'<') {
                token = QString(ch);
                pending = true;
            } else {
                out += ch;
            }
            continue;
        }
        token += ch;
        if (ch == u'>') {
            const auto found = controlNames.constFind(token);
            if (found != controlNames.constEnd()) {
                out += *found;
                pending = false;
                continue;
            }
        }
        if (token.size() >= BarcodeMnemonicMaxLength) {
            out += token;
            pending = false;
        }
    }
    if (pending)
        out += token;
    return out.toUtf8();
}

void BarCodeShape::BuildPath()
{
    if (!cachedPath) {
        cachedPath = std::make_unique<PathShape>();
        cachedPath->XForm = GetShapeWorldTransform(this);
        barcodeSyncOutlineLayer(cachedPath.get(), layer);
    }
    // Fresh lists: emptying in place would also empty a list shared with the
    // project's cache.
    cachedPath->prims = QSVector<PRIM>();
    cachedPath->verts = QSVector<VERT>();
    cachedPath->StartV = -1;

    QByteArray data = GetEvaluatedString();
    if (data.isEmpty())
        data = QByteArrayLiteral(" ");

    std::unique_ptr<Shape> symbol;
    const QByteArray svg = BuildSVG(data);
    if (!svg.isEmpty()) {
        QString reason;
        symbol.reset(SvgShapeReader::Read(svg, &reason));
        if (!symbol && DoLogging) {
            qDebug() << "Error loading generated barcode SVG" << reason;
            qDebug().noquote() << QString::fromUtf8(svg);
        }
    }

    if (!symbol) {
        // A cross over the square box marks a symbol that could not be made.
        halfSize.y = halfSize.x;
        const float w = halfSize.x;
        const float h = halfSize.y;
        auto cross = std::make_unique<PathShape>();
        cross->verts.append(VERT(-w, -h));
        cross->verts.append(VERT(w, h));
        cross->verts.append(VERT(w, -h));
        cross->verts.append(VERT(-w, h));
        cross->prims.append(PRIM(PRIM_LINE, 0, 1));
        cross->prims.append(PRIM(PRIM_LINE, 2, 3));
        symbol = std::move(cross);
    }

    const Rect2 symbolBounds = *symbol->GetBounds();
    const float bw = symbolBounds.w;
    const float bh = symbolBounds.h;
    // A degenerate symbol (a cross of zero width) cannot be scaled into the box.
    if (bw > BarcodeMinimumExtentMm && bh > BarcodeMinimumExtentMm) {
        halfSize.y = halfSize.x * bh / bw;
        const Point2 centre = symbolBounds.GetCenter();
        symbol->Translate(Point2(-centre.x, -centre.y));
        symbol->XForm.Scale(2.0f * halfSize.x / bw, 2.0f * halfSize.y / bh);
        symbol->SetFlags(ShapeFlag::ChangedMask);
        symbol->SetChildrenDirty();
    }

    QList<PathShape *> flat;
    symbol->Flatten(flat, BarcodeFlattenToleranceMm);
    symbol.reset();
    cachedPath->Append(flat);
    qDeleteAll(flat);

    barcodeSyncOutlineLayer(cachedPath.get(), layer);
    cachedPath->CutOrder = CutOrder;
    cachedPath->PowerScale = PowerScale;
    cachedPath->XForm = GetShapeWorldTransform(this);
    cachedPath->SetFlags(ShapeFlag::ChangedMask | ShapeFlag::closedDirty | ShapeFlag::sealedDirty);
    cachedPath->ClearFlags(ShapeFlag::pathDirty);
    bounds = *cachedPath->GetBounds();
    controlBounds = bounds;
}
