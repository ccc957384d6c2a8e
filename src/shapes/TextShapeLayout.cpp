#include "TextShape.h"

#include "core/Check.h"

#include "geometry/Offsetter.h"
#include "shapes/ShapeWorldTransform.h"
#include "shapes/GroupShape.h"
#include "text/CZFontMetrics.h"
#include "text/CZFontMetricsF.h"
#include "text/TextRenderFlags.h"
#include "core/PrefsReader.h"
#include "core/Layer.h"
#include "shapes/UISnap.h"

#include "core/Globs.h"
#include "core/LineGeometry.h"

#include <QPainterPath>

#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Outlines of this area or less are not welded (mm²).
constexpr float TextWeldMinAreaMm2 = 0.01f;
// Bend radii outside this range leave the text straight (mm).
constexpr float TextBendMinRadiusMm = 0.001f;
constexpr float TextBendMaxRadiusMm = 10000000.0f;
// While bend is off, the handle rests at this share of the outline width.
constexpr float TextBendHandleRestShare = 0.45f;

bool textMirrorX() { return PrefsReader::MirrorX(); }

bool textMirrorY() { return PrefsReader::MirrorY(); }

bool textSameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

Layer *textOutlineLayer(Layer *layer)
{
    // A private layer record is owned by the shape holding it.
    return layer && layer->perShape ? new Layer(*layer) : layer;
}

QStringList textSplitLines(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
}

} // namespace

bool TextShape::WeldResultAcceptable(const Rect2 &unwelded, const Rect2 &welded)
{
    return welded.w >= TextWeldKeepShare * unwelded.w && welded.h >= TextWeldKeepShare * unwelded.h;
}

void TextShape::PrepareFont()
{
    font.setPixelSize(int(layoutPixelSize));
    font.setLetterSpacing(QFont::AbsoluteSpacing, layoutPixelSize * letterSpacing / 100.0);
    font.setBold(bold);
    font.setItalic(italic);
    if (!font.IsShx())
        font.font.setHintingPreference(QFont::PreferNoHinting);
}

float TextShape::GetHeightScale()
{
    if (!heightScaleDirty)
        return heightScale;
    heightScale = 1.0f;
    heightScaleDirty = false;
    if (maxWidth == 0.0f || squeeze)
        return heightScale;
    PrepareFont();
    const float k = height / layoutPixelSize;
    const CZFontMetricsF metrics(font);
    for (const QString &line : textSplitLines(GetEvaluatedString())) {
        const float w = k * float(metrics.width(line));
        if (maxWidth > 0.0f && maxWidth < w)
            heightScale = std::min(heightScale, maxWidth / w);
    }
    return heightScale;
}

Point2 TextShape::ComputeAlignmentShift(const QString &line, int lineIndex, int count,
                                        float &lineSqueeze)
{
    const QString part = count < 0 || count >= line.size() ? line : line.left(count);
    const float s = height / layoutPixelSize * GetHeightScale();
    PrepareFont();
    const float sx = textMirrorX() ? -s : s;
    const float sy = textMirrorY() ? s : -s;
    const CZFontMetricsF metrics(font);

    float w = 0.0f;
    float b = 0.0f;
    if (oldWidth || font.IsShx()) {
        w = float(metrics.advance(part));
    } else {
        double shift = 0.0;
        w = float(metrics.widthAndShift(part, shift));
        b = oldCentering ? 0.0f : float(-shift);
    }
    lineSqueeze = 1.0f;
    if (maxWidth > 0.0f && maxWidth < s * w) {
        lineSqueeze = maxWidth / (s * w);
        w *= lineSqueeze;
        b *= lineSqueeze;
    }
    const float v = alignH == ALIGN_HCENTER ? -w / 2.0f : (alignH == ALIGN_RIGHT ? -w : 0.0f);
    const float t = (lineSpacing / 100.0f + 1.0f) * float(metrics.lineSpacing());
    const float n = float(lineCount);
    const float c = alignV == ALIGN_TOP ? n * t : (alignV == ALIGN_VCENTER ? n * t / 2.0f : 0.0f);
    return Point2(sx * (b + v), (c - (n - 1.0f - float(lineIndex)) * t) * sy);
}

void TextShape::CloseTextSubpath(int firstVertex, int lastVertex, SubpathClose mode)
{
    if (firstVertex < 0 || lastVertex < 0 || outline->prims.isEmpty() || lastVertex <= firstVertex)
        return;
    const VERT last = outline->verts.at(lastVertex);
    VERT &first = outline->verts[firstVertex];
    if (!textSameBits(last.vx, first.vx) || !textSameBits(last.vy, first.vy))
        return;
    first.SetIn(last.In());
    outline->verts.removeLast();
    outline->prims.last().p1 = firstVertex;
    // A single-line font draws strokes: the closing line would retrace one.
    if (mode == SubpathClose::DropRetrace && font.IsSingleLine()
        && outline->prims.last().T != PRIM_BEZIER)
        outline->prims.removeLast();
}

void TextShape::AppendPainterPathToTextShape(const QPainterPath &path, const Point2 &scale,
                                             const Matrix2 &matrix)
{
    const auto mapped = [&](const QPainterPath::Element &e) {
        return matrix.Map(Point2(float(e.x) * scale.x, float(e.y) * scale.y));
    };
    int first = -1;
    int last = -1;
    const int count = path.elementCount();
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            CloseTextSubpath(first, last);
            outline->verts.append(VERT(mapped(e)));
            first = last = int(outline->verts.size()) - 1;
            break;
        case QPainterPath::LineToElement:
            if (last < 0)
                break;
            outline->verts.append(VERT(mapped(e)));
            outline->prims.append(PRIM(PRIM_LINE, last, int(outline->verts.size()) - 1));
            last = int(outline->verts.size()) - 1;
            break;
        case QPainterPath::CurveToElement:
            if (last < 0 || i + 2 >= count
                || path.elementAt(i + 1).type != QPainterPath::CurveToDataElement
                || path.elementAt(i + 2).type != QPainterPath::CurveToDataElement)
                break;
            {
                outline->verts[last].SetOut(mapped(e));
                VERT end(mapped(path.elementAt(i + 2)));
                end.SetIn(mapped(path.elementAt(i + 1)));
                outline->verts.append(end);
                outline->prims.append(PRIM(PRIM_BEZIER, last, int(outline->verts.size()) - 1));
                last = int(outline->verts.size()) - 1;
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    CloseTextSubpath(first, last);
}

void TextShape::WeldOutline()
{
    const Rect2 unwelded = *outline->GetBounds();
    Offsetter offsetter;
    offsetter.offset = 0.0f;
    offsetter.corner = Offsetter::CornerMiter;
    offsetter.shapes = { outline };
    CORE_CHECK(!(!offsetter.Compute(false, false, nullptr)),
               qWarning("TextShape: welding failed: %s", qPrintable(offsetter.errorString()));
               return);
    Shape *result = std::exchange(offsetter.result, nullptr);
    if (!result)
        return;
    PathShape *welded = nullptr;
    if (result->GetType() == ShapeType::Group) {
        auto *group = static_cast<GroupShape *>(result);
        Shape *child = group->FirstChild();
        while (child) {
            Shape *next = GroupShape::NextSibling(child);
            group->RemoveShape(child, false);
            auto *piece = static_cast<PathShape *>(child);
            if (!welded) {
                welded = piece;
            } else {
                welded->Append(piece);
                delete piece;
            }
            child = next;
        }
        delete group;
    } else {
        welded = static_cast<PathShape *>(result);
    }
    if (!welded)
        return;
    welded->SetFlags(ShapeFlag::boundsDirty | ShapeFlag::controlBoundsDirty);
    if (!WeldResultAcceptable(unwelded, *welded->GetBounds())) {
        delete welded;
        return;
    }
    // The offsetter gives world coordinates; the outline has the identity here.
    welded->XForm = Matrix2::ident;
    welded->SetLayer(textOutlineLayer(GetLayer()));
    delete outline;
    outline = welded;
}

void TextShape::BuildPath()
{
    delete outline;
    outline = nullptr;
    if (fontMissing && backupPath) {
        outline = backupPath->CopyPath(nullptr);
        return;
    }
    PrepareFont();
    charSegments.clear();
    outline = new PathShape;
    outline->SetLayer(textOutlineLayer(GetLayer()));

    if (pathShape) {
        BuildTextAlongPath();
    } else {
        bendActive = false;
        bendHandleShown = true;
        float r = 0.0f;
        if (bend && bendHandle.y != 0.0f) {
            r = bendHandle.LengthSquared() / (2.0f * bendHandle.y);
            bendActive = std::fabs(r) > TextBendMinRadiusMm && std::fabs(r) < TextBendMaxRadiusMm;
        }
        const Point2 centre(0.0f, r);
        if (!bend && bounds.w > 0.0f)
            bendHandle = Point2(TextBendHandleRestShare * bounds.w, 0.0f);

        const float s = height / layoutPixelSize * GetHeightScale();
        const float sx = textMirrorX() ? -s : s;
        const float sy = textMirrorY() ? s : -s;
        const QStringList lines = textSplitLines(GetEvaluatedString());
        lineCount = int(lines.size());
        for (int i = 0; i < lines.size(); ++i) {
            float lineSqueeze = 1.0f;
            const Point2 origin = ComputeAlignmentShift(lines.at(i), i, -1, lineSqueeze);
            if (bendActive && !bendDistort) {
                BendLine(lines.at(i), centre, origin, lineSqueeze);
                continue;
            }
            CORE_CHECK(
                !(font.IsShx()),
                qWarning("TextShape: no SHX glyph generator for \"%s\"", qPrintable(font.name));
                continue);
            QPainterPath glyphs;
            glyphs.addText(0.0, 0.0, font.font, lines.at(i));
            Matrix2 m;
            m.Scale(lineSqueeze, 1.0f);
            m.SetTranslation(origin);
            if (bendActive)
                AppendPainterPathToBentTextShape(glyphs, Point2(sx, sy), m, origin.y, centre);
            else
                AppendPainterPathToTextShape(glyphs, Point2(sx, sy), m);
        }
    }

    if (weld && !font.IsShx() && !font.IsSingleLine() && !InteractiveRender
        && std::fabs(outline->ComputeArea(&Matrix2::ident)) > TextWeldMinAreaMm2)
        WeldOutline();

    outline->CutOrder = CutOrder;
    outline->PowerScale = PowerScale;
    outline->ClearFlags(ShapeFlag::pathDirty);
    const Matrix2 world = GetShapeWorldTransform(this);
    outline->XForm = world;
    outline->SetFlags(ShapeFlag::ChangedMask);
    if (outline->prims.isEmpty()) {
        bounds = controlBounds = Rect2(world.Map(Point2(0.0f, 0.0f)));
    } else {
        bounds = *outline->GetBounds();
        controlBounds = *outline->GetControlBounds();
    }
    if (!pathShape && bounds.w > 0.0f) {
        bendHandleShown = true;
        if (!bend)
            bendHandle = Point2(TextBendHandleRestShare * bounds.w, 0.0f);
    } else {
        bendHandleShown = false;
    }
}

void TextShape::ComputeBounds()
{
    PathShape *path = GetPath();
    const Matrix2 world = GetShapeWorldTransform(this);
    if (!path || path->prims.isEmpty()) {
        bounds = controlBounds = Rect2(world.Map(Point2(0.0f, 0.0f)));
        return;
    }
    path->XForm = world;
    path->SetFlags(ShapeFlag::ChangedMask);
    bounds = *path->GetBounds();
    controlBounds = *path->GetControlBounds();
}

void TextShape::UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                             bool includeDisabled, bool force)
{
    if (!TakesPartInFrame(this, includeDisabled, force))
        return;
    PathShape *path = GetPath();
    if (!path)
        return;
    path->XForm = GetShapeWorldTransform(this);
    path->SetFlags(ShapeFlag::ChangedMask);
    if (path->prims.isEmpty())
        return;
    path->GetBounds();
    path->UpdateTransformedFrameBounds(GetCut(), matrix, rect, initialised, includeDisabled, force);
}

void TextShape::GetSnapsNear(const Point2 &point, float radius, QList<UISnap> &snaps, int mask)
{
    if ((mask & SnapMask::SkipLocked) && HasFlag(ShapeFlag::locked))
        return;
    if (!outline)
        return;
    if (pathShape) {
        outline->XForm = GetShapeWorldTransform(this);
        outline->SetFlags(ShapeFlag::ChangedMask);
    }
    outline->bounds = *GetControlBounds();
    outline->controlBounds = outline->bounds;
    outline->ClearFlags(ShapeFlag::boundsDirty | ShapeFlag::controlBoundsDirty);
    outline->GetSnapsNear(point, radius, snaps, mask);
}

// --- Caret queries -------------------------------------------------------------

Point2 TextShape::PointFromCharIndex(int index, bool document)
{
    const QStringList lines = textSplitLines(text);
    int lineNo = 0;
    int remaining = std::max(0, index);
    while (lineNo < lines.size() - 1 && remaining > lines.at(lineNo).size()) {
        remaining -= int(lines.at(lineNo).size()) + 1;
        ++lineNo;
    }
    const QString &line = lines.at(lineNo);
    float lineSqueeze = 1.0f;
    const Point2 origin = ComputeAlignmentShift(line, lineNo, -1, lineSqueeze);
    const float s = height / layoutPixelSize * GetHeightScale();
    const CZFontMetricsF metrics(font);
    const float a = float(metrics.advance(line, remaining >= line.size() ? -1 : remaining));
    const float t = (lineSpacing / 100.0f + 1.0f) * float(metrics.lineSpacing());
    const float dx = a * s * lineSqueeze;
    const float dy = t * s / 2.0f;
    const Point2 p(origin.x + (textMirrorX() ? -dx : dx), origin.y + (textMirrorY() ? -dy : dy));
    return document ? XForm.Map(p) : p;
}

TextCharSegment TextShape::GetCharPtsFromIndex(int index) const
{
    int i = std::min(std::max(index, 0), int(text.size()) - 1);
    i = std::min(i, int(charSegments.size()) - 1);
    if (i >= 0)
        return charSegments.at(i);
    if (i < 0 && charSegments.size() == 1)
        return charSegments.first();
    return TextCharSegment();
}

int TextShape::GetLinePosition(int index, int lines)
{
    const Point2 p = PointFromCharIndex(index, false);
    const CZFontMetricsF metrics(font);
    const float t = (lineSpacing / 100.0f + 1.0f) * float(metrics.lineSpacing());
    const float step = height / layoutPixelSize * GetHeightScale() * t;
    const float y = p.y + float(lines) * (textMirrorY() ? step : -step);
    const int found = GetCharacterIndexFromPoint(XForm.Map(Point2(p.x, y)));
    return found == -1 ? index : found;
}

int TextShape::GetCharacterIndexFromPoint(const Point2 &point)
{
    const int length = int(text.size());
    const auto mirrorRtl = [](int j, int lineLength) {
        if (j > lineLength)
            return 0;
        if (j == 0)
            return lineLength - 1;
        return lineLength - j;
    };
    if (pathShape) {
        int best = -1;
        float bestDistance = 1e22f;
        for (int i = 0; i < charSegments.size(); ++i) {
            const TextCharSegment &seg = charSegments.at(i);
            const float d = DistanceFromSegment(point, seg.start, seg.end);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        if (best < 0)
            return -1;
        // Segments stand across the path, so "after the character" is judged
        // along the reading direction (the line between neighbouring
        // segments), not along the segment, which would only tell above from below.
        const TextCharSegment &seg = charSegments.at(best);
        Point2 along;
        if (best + 1 < charSegments.size())
            along = charSegments.at(best + 1).start - seg.start;
        else if (best > 0)
            along = seg.start - charSegments.at(best - 1).start;
        else
            along = Point2(seg.end.y - seg.start.y, seg.start.x - seg.end.x);
        const Point2 rel(point.x - seg.start.x, point.y - seg.start.y);
        int j = best + (rel.x * along.x + rel.y * along.y > 0.0f ? 1 : 0);
        return rightToLeft ? mirrorRtl(j, length) : j;
    }

    PrepareFont();
    const Point2 q = GetInvXForm().Map(point);
    const float k = height / layoutPixelSize;
    const float hs = GetHeightScale();
    const CZFontMetricsF metrics(font);
    const float t = (lineSpacing / 100.0f + 1.0f) * float(metrics.lineSpacing());
    const float pitch = t * hs;
    const QStringList lines = textSplitLines(text);
    const int n = lineCount > 0 ? lineCount : int(lines.size());
    const float r = bendActive ? bendHandle.LengthSquared() / (2.0f * bendHandle.y) : 0.0f;
    const float value = bendActive ? std::hypot(q.x, q.y - r) : q.y;
    const float c
        = alignV == ALIGN_TOP ? n * pitch : (alignV == ALIGN_VCENTER ? n * pitch / 2.0f : 0.0f);
    const float syy = textMirrorY() ? k : -k;

    int lineNo = -1;
    for (int j = 0; j < n; ++j) {
        float a = (c - float(n - 1 - j) * pitch) * syy;
        float b = (c - float(n - 1 - j) * pitch - pitch) * syy;
        if (bendActive) {
            a = std::fabs(r - a);
            b = std::fabs(r - b);
        }
        if (std::min(a, b) <= value && value < std::max(a, b))
            lineNo = j;
    }
    if (lineNo < 0)
        return 0;
    lineNo = std::min(lineNo, int(lines.size()) - 1);
    const QString &line = lines.at(lineNo);
    float lineSqueeze = 1.0f;
    const Point2 origin = ComputeAlignmentShift(line, lineNo, -1, lineSqueeze);
    float x = q.x;
    if (bendActive) {
        x = r >= 0.0f ? std::atan2(q.x, r - q.y) * (r - origin.y)
                      : -std::atan2(-q.x, q.y - r) * std::fabs(r - origin.y);
    }
    // The advance maps to mm by the same scale the glyphs use (k × height scale).
    const float sx = (textMirrorX() ? -k : k) * hs;
    int caret = 0;
    float best = 1e23f;
    for (int cpos = 0; cpos <= line.size(); ++cpos) {
        const float a = float(metrics.advance(line, cpos >= line.size() ? -1 : cpos));
        const float d = std::fabs(a * lineSqueeze * sx + origin.x - x);
        if (d < best) {
            best = d;
            caret = cpos;
        }
    }
    if (rightToLeft)
        caret = mirrorRtl(caret, int(line.size()));
    for (int j = 0; j < lineNo; ++j)
        caret += int(lines.at(j).size()) + 1;
    return caret;
}

float TextShape::GetCharacterWidth(const QString &string, int index)
{
    if (index < 0 || index >= string.size())
        return 0.0f;
    PrepareFont();
    const CZFontMetrics metrics(font);
    return (layoutPixelSize * letterSpacing / 100.0f + float(metrics.advance(string.at(index))))
        * height / layoutPixelSize * GetHeightScale();
}
