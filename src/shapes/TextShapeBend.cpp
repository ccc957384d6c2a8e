#include "TextShape.h"

#include "core/Check.h"
#include "core/GeometryTolerances.h"
#include "core/PrefsReader.h"
#include "core/Logging.h"
#include "core/Globs.h"
#include "geometry/PathWalker.h"
#include "text/CZFontMetrics.h"
#include "text/CZFontMetricsF.h"

#include <QDebug>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

// One element of a glyph outline, already scaled and transformed into the
// text's straight coordinates, ready to be mapped onto the bend circle.
struct TextBendElement {
    enum Kind { MoveTo, LineTo, CurveTo };
    Kind kind = MoveTo;
    Point2 point; // the end point
    Point2 control1; // curve-to only
    Point2 control2;
};

namespace {

// Handle points of a bent straight segment sit this share of it from each end.
constexpr float BendHandleShare = 5.0f / 12.0f;

bool bendMirrorX() { return PrefsReader::MirrorX(); }

bool bendMirrorY() { return PrefsReader::MirrorY(); }

Point2 bendRotated(const Point2 &v, float radians)
{
    Matrix2 rotation;
    rotation.SetRotation(radians);
    return rotation.MapVector(v);
}

// How much longer the arc is than the straight distance from q to h, at h's
// radius; 1 when the two share (nearly) the same x.
float bendStretch(const Point2 &q, float rhoQ, const Point2 &h, const Point2 &c, float R)
{
    const float dx = h.x - q.x;
    // Both directions of travel stretch alike: a glyph outline runs both ways.
    if (std::fabs(dx) <= BendStretchMinDxMm)
        return 1.0f;
    Point2 unused;
    const float rhoH = TextShape::PointToCircle(h, c, R, unused);
    return std::fabs((rhoQ - rhoH) * std::fabs(h.y - c.y) / dx);
}

void bendLogRadius(float value)
{
    if (DoLogging)
        qDebug() << "lineRad" << value;
}

} // namespace

float TextShape::PointToCircle(const Point2 &p, const Point2 &c, float R, Point2 &out)
{
    const float theta = p.x / std::fabs(R);
    const float d = std::fabs(p.y - c.y);
    out.x = c.x + d * std::sin(theta);
    if (c.y < 0.0f) {
        out.y = c.y + d * std::cos(theta);
        return theta;
    }
    out.y = c.y - d * std::cos(theta);
    return -theta;
}

void TextShape::AppendBentElements(const QList<TextBendElement> &elements, float lineY,
                                   const Point2 &c)
{
    bendLogRadius(c.y - lineY);
    const float R = std::fabs(c.y - lineY);
    int first = -1;
    int last = -1;
    Point2 previous;
    float previousRho = 0.0f;
    for (const TextBendElement &e : elements) {
        Point2 mapped;
        const float rho = PointToCircle(e.point, c, R, mapped);
        switch (e.kind) {
        case TextBendElement::MoveTo:
            CloseTextSubpath(first, last, SubpathClose::KeepStrokes);
            outline->verts.append(VERT(mapped));
            first = last = int(outline->verts.size()) - 1;
            break;
        case TextBendElement::LineTo: {
            if (last < 0)
                break;
            const Point2 q0 = previous;
            const Point2 q1 = e.point;
            const Point2 a = q0 + (q1 - q0) * BendHandleShare;
            const Point2 b = q1 + (q0 - q1) * BendHandleShare;
            const float f0 = bendStretch(q0, previousRho, a, c, R);
            const float f1 = bendStretch(q1, rho, b, c, R);
            const Point2 start = outline->verts.at(last).Pos();
            outline->verts[last].SetOut(start + bendRotated((a - q0) * f0, previousRho));
            VERT end(mapped);
            end.SetIn(mapped + bendRotated((b - q1) * f1, rho));
            outline->verts.append(end);
            outline->prims.append(PRIM(PRIM_BEZIER, last, int(outline->verts.size()) - 1));
            last = int(outline->verts.size()) - 1;
            break;
        }
        case TextBendElement::CurveTo: {
            if (last < 0)
                break;
            const Point2 start = outline->verts.at(last).Pos();
            outline->verts[last].SetOut(start + bendRotated(e.control1 - previous, previousRho));
            VERT end(mapped);
            end.SetIn(mapped + bendRotated(e.control2 - e.point, rho));
            outline->verts.append(end);
            outline->prims.append(PRIM(PRIM_BEZIER, last, int(outline->verts.size()) - 1));
            last = int(outline->verts.size()) - 1;
            break;
        }
        }
        previous = e.point;
        previousRho = rho;
    }
    CloseTextSubpath(first, last, SubpathClose::KeepStrokes);
}

void TextShape::AppendPainterPathToBentTextShape(const QPainterPath &path, const Point2 &scale,
                                                 const Matrix2 &matrix, float lineY,
                                                 const Point2 &c)
{
    const auto transformed = [&](const QPainterPath::Element &e) {
        return matrix.Map(Point2(float(e.x) * scale.x, float(e.y) * scale.y));
    };
    QList<TextBendElement> elements;
    const int count = path.elementCount();
    elements.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        TextBendElement element;
        switch (e.type) {
        case QPainterPath::MoveToElement:
        case QPainterPath::LineToElement:
            element.kind = e.type == QPainterPath::MoveToElement ? TextBendElement::MoveTo
                                                                 : TextBendElement::LineTo;
            element.point = transformed(e);
            elements.append(element);
            break;
        case QPainterPath::CurveToElement:
            if (i + 2 >= count || path.elementAt(i + 1).type != QPainterPath::CurveToDataElement
                || path.elementAt(i + 2).type != QPainterPath::CurveToDataElement)
                break;
            element.kind = TextBendElement::CurveTo;
            element.control1 = transformed(e);
            element.control2 = transformed(path.elementAt(i + 1));
            element.point = transformed(path.elementAt(i + 2));
            elements.append(element);
            i += 2;
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    AppendBentElements(elements, lineY, c);
}

void TextShape::AppendSHXPathToBentTextShape(PathShape *path, const Point2 &scale,
                                             const Matrix2 &matrix, float lineY, const Point2 &c)
{
    if (!path) {
        bendLogRadius(c.y - lineY);
        return;
    }
    const auto transformed
        = [&](const Point2 &p) { return matrix.Map(Point2(p.x * scale.x, p.y * scale.y)); };
    const qsizetype vertexCount = path->verts.size();
    QList<TextBendElement> elements;
    int previousEnd = -1;
    for (const PRIM &prim : std::as_const(path->prims)) {
        if (prim.p0 < 0 || prim.p0 >= vertexCount || prim.p1 < 0 || prim.p1 >= vertexCount)
            continue;
        const VERT &from = path->verts.at(prim.p0);
        const VERT &to = path->verts.at(prim.p1);
        if (prim.p0 != previousEnd) {
            TextBendElement move;
            move.point = transformed(from.Pos());
            elements.append(move);
        }
        TextBendElement element;
        element.point = transformed(to.Pos());
        if (prim.T == PRIM_BEZIER) {
            element.kind = TextBendElement::CurveTo;
            element.control1 = transformed(from.Out());
            element.control2 = transformed(to.In());
        } else {
            element.kind = TextBendElement::LineTo;
        }
        elements.append(element);
        previousEnd = prim.p1;
    }
    AppendBentElements(elements, lineY, c);
}

void TextShape::BendLine(const QString &line, const Point2 &c, const Point2 &P, float lineSqueeze)
{
    const float s = height / layoutPixelSize * GetHeightScale();
    const CZFontMetricsF metrics(font);
    const bool mirrorX = bendMirrorX();
    const bool mirrorY = bendMirrorY();
    const float mirX = mirrorX ? -1.0f : 1.0f;
    // The line starts where the straight layout starts it (squeezed width,
    // same side of the origin), so distort on and off and the caret agree.
    const float u0 = P.x * mirX;
    const float lineAdvance = float(metrics.advance(line)) * s * lineSqueeze;

    const float e = alignV == ALIGN_TOP ? -s * float(metrics.capHeight())
        : alignV == ALIGN_VCENTER       ? -s * float(metrics.strikeOutPos())
                                        : 0.0f;
    const float R = std::fabs(c.y - P.y);
    const float d = std::fabs(P.y - e - c.y);
    if (R <= 0.0f)
        return;

    QString sequence = line;
    if (rightToLeft)
        std::reverse(sequence.begin(), sequence.end());
    for (int i = 0; i < sequence.size(); ++i) {
        const QChar ch = sequence.at(i);
        const float a = float(metrics.advance(sequence, i + 1)) * s * lineSqueeze;
        const float cw = (float(metrics.advance(ch)) + layoutPixelSize * letterSpacing / 100.0f) * s
            * lineSqueeze;
        // Right to left runs back from the line's end, so the visual order is kept.
        const float along = rightToLeft ? u0 + lineAdvance - (a - cw / 2.0f) : u0 + a - cw / 2.0f;
        const float x = along * mirX;
        const float theta = x / R;
        Point2 position(c.x + d * std::sin(theta), 0.0f);
        float rotation = 0.0f;
        if (c.y < 0.0f) {
            position.y = c.y + d * std::cos(theta);
            rotation = theta;
        } else {
            position.y = c.y - d * std::cos(theta);
            rotation = -theta;
        }
        if (!mirrorX)
            rotation = -rotation;

        Matrix2 placement;
        placement.SetRotation(rotation);
        placement.Scale(mirX, -1.0f);
        placement.SetTranslation(position);
        const Matrix2 glyphMatrix = Matrix2(Point2(-cw / 2.0f, -e)) * placement;
        CORE_CHECK(!font.IsShx(),
                   qWarning("TextShape: no SHX glyph generator for \"%s\"", qPrintable(font.name));
                   continue);
        QPainterPath glyph;
        glyph.addText(0.0, 0.0, font.font, QString(ch));
        AppendPainterPathToTextShape(glyph, Point2(s, mirrorY ? -s : s), glyphMatrix);
    }
}

void TextShape::BuildTextAlongPath()
{
    const float k = height / layoutPixelSize;
    const float s = k * GetHeightScale();
    const CZFontMetrics metrics(font);
    const bool mirrorX = bendMirrorX();
    const bool mirrorY = bendMirrorY();
    Point2 g(mirrorX ? -s : s, mirrorY ? -s : s);
    Point2 q(mirrorX ? -1.0f : 1.0f, mirrorY ? 1.0f : -1.0f);
    float turn = 0.0f;
    if (mirrorX != mirrorY) {
        g = Point2(-g.x, -g.y);
        q.y = -q.y;
        turn = std::numbers::pi_v<float>;
    }

    PathWalker walker;
    walker.SetShape(pathShape);
    PathShape *followed = walker.path;
    if (!followed)
        return;
    const Point2 o(XForm.dx, XForm.dy);

    QString string = GetEvaluatedString();
    if (rightToLeft)
        std::reverse(string.begin(), string.end());
    lineCount = 1;

    const float W = s * float(metrics.width(string));
    const float squeezeFactor = maxWidth > 0.0f && maxWidth < W ? maxWidth / W : 1.0f;
    const float L = float(followed->Length(&followed->XForm));
    // Aligned by the width actually laid out: a squeezed line stays centred.
    const float laidWidth = W * squeezeFactor;
    const float u0 = alignH == ALIGN_HCENTER ? (L - laidWidth) / 2.0f
        : alignH == ALIGN_RIGHT              ? L - laidWidth
                                             : 0.0f;
    const float e = alignV == ALIGN_TOP ? -s * float(metrics.capHeight())
        : alignV == ALIGN_VCENTER       ? -s * float(metrics.strikeOutPos())
                                        : 0.0f;

    const auto placementAt = [&](Point2 &pos) {
        Point2 tangent(1.0f, 0.0f);
        walker.GetPoint(pos, tangent);
        Matrix2 m;
        m.SetRotation(std::atan2(tangent.y, tangent.x) + turn);
        m.Scale(q);
        m.SetTranslation(pos);
        return m;
    };
    const auto appendSegment = [&](const Matrix2 &m) {
        charSegments.append(TextCharSegment { m.Map(Point2(0.0f, q.y * e)),
                                              m.Map(Point2(0.0f, q.y * (height + e))) });
    };

    if (string.isEmpty()) {
        walker.AdvanceBy(u0, false);
        Point2 pos;
        appendSegment(placementAt(pos));
        return;
    }

    float p = 0.0f;
    for (int i = 0; i < string.size(); ++i) {
        const QChar ch = string.at(i);
        const float end = u0 + s * squeezeFactor * float(metrics.advance(string, i + 1));
        const float cw = (layoutPixelSize * letterSpacing / 100.0f + float(metrics.advance(ch))) * s
            * squeezeFactor;
        const float mid = end - cw / 2.0f;
        if (!walker.AdvanceBy(mid - p, true))
            break;
        Point2 pos;
        Matrix2 m = placementAt(pos);
        const bool last = !walker.AdvanceBy(end - mid, false);
        appendSegment(m);

        m.SetTranslation(pos - o);
        const Matrix2 glyphMatrix = Matrix2(Point2(mirrorY ? cw / 2.0f : -cw / 2.0f, q.y * e)) * m;
        if (font.IsShx()) {
            Core_Check::Failed("!font.IsShx()", __FILE__, __LINE__);
            qWarning("TextShape: no SHX glyph generator for \"%s\"", qPrintable(font.name));
        } else {
            QPainterPath glyph;
            glyph.addText(0.0, 0.0, font.font, QString(ch));
            AppendPainterPathToTextShape(glyph, g, glyphMatrix);
        }
        p = end;
        if (last)
            break;
    }
}
