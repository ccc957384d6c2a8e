#include "BrailleShape.h"

#include "shapes/ParametricShape.h"

#include "core/PrefsReader.h"
#include "core/Globs.h"
#include "shapes/ShapeWorldTransform.h"
#include "operations/CutSetting.h"
#include "shapeops/BrailleTranslator.h"
#include "core/Layer.h"

#include <QStringList>

#include <vector>

namespace {

// The Unicode Braille patterns: U+2800 is the blank cell, the low eight bits
// of the offset are dots 1 to 8.
constexpr char32_t BrailleBlankCell = 0x2800;
constexpr char32_t BrailleLastCell = 0x28FF;

// Column and row within the cell of dots 1 to 8 (bits 0 to 7).
constexpr int BrailleDotColumn[8] = { 0, 0, 0, 1, 1, 1, 0, 1 };
constexpr int BrailleDotRow[8] = { 0, 1, 2, 0, 1, 2, 3, 3 };

// The outline's layer: a shape's private layer record gets a copy of its own,
// since every shape deletes the private record it holds.
void assignBrailleOutlineLayer(const Shape *owner, PathShape *outline)
{
    Layer *layer = owner->GetLayer();
    Layer *current = outline->GetLayer();
    if (current == layer && !(layer && layer->perShape))
        return;
    if (current && current->perShape)
        delete current;
    outline->SetLayer(layer && layer->perShape ? new Layer(*layer) : layer);
}

} // namespace

BrailleShape::BrailleShape() = default;

BrailleShape::~BrailleShape() = default;

PathShape *BrailleShape::GetPath()
{
    if (HasFlag(ShapeFlag::pathDirty) || !cachedPath) {
        BuildPath();
        ClearFlags(ShapeFlag::pathDirty);
    }
    return cachedPath.get();
}

void BrailleShape::BuildPath()
{
    const Matrix2 world = GetShapeWorldTransform(this);
    if (!cachedPath) {
        cachedPath = std::make_unique<PathShape>();
        cachedPath->XForm = world;
    }
    // Fresh lists rather than emptied ones: the old lists may be shared.
    cachedPath->prims = QSVector<PRIM>();
    cachedPath->verts = QSVector<VERT>();
    cachedPath->StartV = -1;

    if (Text != translatedText || Table != translatedTable) {
        translatedText = Text;
        translatedTable = Table;
        if (!BrailleTranslator::Translate(Table, Text, brailleText))
            brailleText.clear();
    }

    const bool mirrorX = PrefsReader::MirrorX();
    const bool mirrorY = PrefsReader::MirrorY();

    std::vector<Point2> dots;
    const QStringList lines = brailleText.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QList<uint> cells = lines.at(i).toUcs4();
        for (qsizetype j = 0; j < cells.size(); ++j) {
            const char32_t cell = cells.at(j);
            if (cell <= BrailleBlankCell || cell > BrailleLastCell)
                continue;
            const unsigned pattern = unsigned(cell - BrailleBlankCell);
            for (int bit = 0; bit < 8; ++bit) {
                if (!(pattern & (1u << bit)))
                    continue;
                float x = CellPitch * float(j) + DotPitch * float(BrailleDotColumn[bit]);
                float y = -(LinePitch * float(i) + DotPitch * float(BrailleDotRow[bit]));
                if (mirrorX)
                    x = -x;
                if (mirrorY)
                    y = -y;
                dots.emplace_back(x, y);
            }
        }
    }

    const float radius = DotDiameter / 2.0f;
    if (dots.empty() || !(radius > 0.0f)) {
        // A cross over one cell stands in, so the shape stays visible and
        // selectable.
        const float hx = CellPitch / 2.0f;
        const float hy = LinePitch / 2.0f;
        cachedPath->verts.append(VERT(-hx, -hy));
        cachedPath->verts.append(VERT(hx, hy));
        cachedPath->verts.append(VERT(hx, -hy));
        cachedPath->verts.append(VERT(-hx, hy));
        cachedPath->prims.append(PRIM(PRIM_LINE, 0, 1));
        cachedPath->prims.append(PRIM(PRIM_LINE, 2, 3));
        localBox = Rect2(Point2(-hx, -hy), Point2(hx, hy));
    } else {
        Rect2 box(dots.front());
        for (const Point2 &p : dots)
            box.Include(p);
        const Point2 centre = box.GetCenter();
        for (const Point2 &p : dots)
            AddDot(p - centre, radius);
        const float halfWidth = radius + box.w / 2.0f;
        const float halfHeight = radius + box.h / 2.0f;
        localBox = Rect2(Point2(-halfWidth, -halfHeight), Point2(halfWidth, halfHeight));
    }

    assignBrailleOutlineLayer(this, cachedPath.get());
    cachedPath->CutOrder = CutOrder;
    cachedPath->PowerScale = PowerScale;
    cachedPath->XForm = world;
    // The outline's own caches follow the new vertices and transform.
    cachedPath->SetFlags(ShapeFlag::ChangedMask);
    cachedPath->ClearFlags(ShapeFlag::pathDirty);
}

void BrailleShape::AddDot(const Point2 &centre, float radius)
{
    if (!cachedPath)
        return;
    const float k = QuarterArcHandleFactor;
    const int first = int(cachedPath->verts.size());
    const Point2 offsets[4] = { Point2(radius, 0.0f), Point2(0.0f, -radius), Point2(-radius, 0.0f),
                                Point2(0.0f, radius) };
    for (const Point2 &o : offsets) {
        const Point2 vertex = centre + o;
        const Point2 tangent(-k * o.y, k * o.x);
        cachedPath->verts.append(VERT(vertex, vertex - tangent, vertex + tangent, 1));
    }
    for (int i = 0; i < 4; ++i)
        cachedPath->prims.append(PRIM(PRIM_BEZIER, first + i, first + (i + 1) % 4));
}

Shape *BrailleShape::Copy(ShapeCopyCallback *callback) const
{
    auto *copy = new BrailleShape;
    copy->BaseCopy(this);
    copy->Text = Text;
    copy->Table = Table;
    copy->DotDiameter = DotDiameter;
    copy->DotPitch = DotPitch;
    copy->CellPitch = CellPitch;
    copy->LinePitch = LinePitch;
    // The copy translates and builds on its first use.
    copy->SetFlags(ShapeFlag::pathDirty);
    if (callback)
        callback->Callback(copy, this);
    return copy;
}

void BrailleShape::ComputeBounds()
{
    GetPath();
    const Matrix2 world = GetShapeWorldTransform(this);
    Point2 corners[4];
    localBox.GetCorners(corners);
    bounds = Rect2(world.Map(corners[0]));
    for (int i = 1; i < 4; ++i)
        bounds.Include(world.Map(corners[i]));
    controlBounds = bounds;
}

void BrailleShape::UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect,
                                                bool &initialised, bool includeDisabled, bool force)
{
    const CutSetting *cut = GetCut();
    if (!cut || !(force || cut->toolOutput) || !(includeDisabled || cut->doOutput))
        return;
    GetPath();
    const Matrix2 m = GetShapeWorldTransform(this) * matrix;
    Point2 corners[4];
    localBox.GetCorners(corners);
    for (const Point2 &corner : corners) {
        if (!initialised) {
            rect = Rect2(m.Map(corner));
            initialised = true;
        } else {
            rect.Include(m.Map(corner));
        }
    }
}

void BrailleShape::GetSnapsNear(const Point2 &, float, QList<UISnap> &, int)
{
    // Dots offer nothing worth snapping to.
}

void BrailleShape::MarkShapeDirty()
{
    if (cachedPath) {
        cachedPath->XForm = XForm;
        cachedPath->SetFlags(ShapeFlag::ChangedMask);
    }
    Shape::MarkShapeDirty();
}
