#include "SVGTranslator.h"

#include "shapes/EllipseShape.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "shapes/RectShape.h"

#include <QtDebug>

#include <cmath>
#include <optional>

namespace {

// Control points of a cubic this close to its ends make it a line.
constexpr float SvgStraightCubicTolerance = 1.0e-4f;

bool svgTokenNumberChar(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u'+' || c == u'-' || c == u'e' || c == u'E'
        || c.category() == QChar::Number_DecimalDigit;
}

bool svgTokenSeparator(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r' || c == u' '
        || c == u',' || c == QChar(0x85) || c == QChar(0xA0) || c.isSpace();
}

} // namespace

void SVGTokenize(const QString &text, QStringList &tokens)
{
    QString pending;
    bool pendingHasDot = false;
    auto flushToken = [&] {
        if (!pending.isEmpty())
            tokens.append(pending);
        pending.clear();
        pendingHasDot = false;
    };
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (svgTokenNumberChar(c) && c != u'e' && c != u'E') {
            if (c == u'+' || c == u'-') {
                const bool afterExponent
                    = !pending.isEmpty() && (pending.back() == u'e' || pending.back() == u'E');
                if (!pending.isEmpty() && !afterExponent)
                    flushToken();
            } else if (c == u'.') {
                if (pendingHasDot)
                    flushToken();
                pendingHasDot = true;
            }
            pending += c;
            continue;
        }
        if (c == u'e' || c == u'E') {
            pending += c;
            continue;
        }
        if (svgTokenSeparator(c)) {
            flushToken();
            continue;
        }
        if (c.isLetter()) {
            if (QStringView(text).mid(i, 8) == QLatin1String("nan(ind)")) {
                pending.clear();
                pendingHasDot = false;
                i += 7;
                if (i + 1 < size && svgTokenSeparator(text[i + 1]))
                    ++i;
                continue;
            }
            flushToken();
            tokens.append(QString(c));
            continue;
        }
        break;
    }
    flushToken();
}

void SVGAppendLineTo(const Point2 &point, const Matrix2 &matrix, PathShape &path)
{
    if (path.verts.isEmpty())
        return;
    const Point2 p = matrix.Map(point);
    if (p == path.verts.last().Pos())
        return;
    const int from = int(path.verts.size()) - 1;
    path.verts.append(VERT(p));
    path.prims.append(PRIM(PRIM_LINE, from, from + 1));
}

void SVGAppendCubicTo(const Point2 &control1, const Point2 &control2, const Point2 &end,
                      const Matrix2 &matrix, PathShape &path)
{
    if (path.verts.isEmpty())
        return;
    const Point2 c1 = matrix.Map(control1);
    const Point2 c2 = matrix.Map(control2);
    const Point2 e = matrix.Map(end);
    const int from = int(path.verts.size()) - 1;
    const Point2 last = path.verts.last().Pos();
    if ((c1 - last).Length() <= SvgStraightCubicTolerance
        && (e - c2).Length() <= SvgStraightCubicTolerance) {
        path.verts.append(VERT(e));
        path.prims.append(PRIM(PRIM_LINE, from, from + 1));
        return;
    }
    path.verts[from].SetOut(c1);
    VERT vertex(e);
    vertex.SetIn(c2);
    path.verts.append(vertex);
    path.prims.append(PRIM(PRIM_BEZIER, from, from + 1));
}

namespace {

// An attribute in user units; nullopt when missing, empty or unparsable.
std::optional<float> svgLength(const SVGTranslator &translator, const QDomElement &element,
                               const char *name, SVGTranslator::UU_Axis axis)
{
    float value = 0.0f;
    SVGTranslator::SVG_Unit unit = SVGTranslator::SVGU_None;
    if (!SVGTranslator::ParseValue(element.attribute(QLatin1String(name)), value, unit))
        return std::nullopt;
    const float units = translator.UserUnits(value, unit, axis);
    if (!std::isfinite(units))
        return std::nullopt;
    return units;
}

} // namespace

void SVGTranslator::ProcessRect(const QDomElement &element, const Matrix2 &matrix,
                                GroupShape *target, QColor colour)
{
    Matrix2 world;
    if (!TransformStep(element, matrix, world))
        return;
    bool isNone = false;
    GetStrokeOrFill(element, colour, isNone);
    if (isNone)
        return;
    const float x = svgLength(*this, element, "x", UU_Horizontal).value_or(0.0f);
    const float y = svgLength(*this, element, "y", UU_Vertical).value_or(0.0f);
    const float w = svgLength(*this, element, "width", UU_Horizontal).value_or(0.0f);
    const float h = svgLength(*this, element, "height", UU_Vertical).value_or(0.0f);
    std::optional<float> rx;
    std::optional<float> ry;
    const QString rxText = element.attribute(QStringLiteral("rx"));
    const QString ryText = element.attribute(QStringLiteral("ry"));
    if (!rxText.isEmpty()) {
        const std::optional<float> v = svgLength(*this, element, "rx", UU_Horizontal);
        if (v && *v >= 0.0f)
            rx = v;
    }
    if (ryText.isEmpty()) {
        ry = rx;
    } else {
        const std::optional<float> v = svgLength(*this, element, "ry", UU_Vertical);
        ry = v && *v >= 0.0f ? v : rx;
    }
    if (!rx)
        rx = ry;
    const float corner = rx && ry ? (*rx + *ry) * 0.5f : 0.0f;
    if (!(w > 0.0f) || !(h > 0.0f))
        return;
    auto *rect = new RectShape;
    rect->W = w * 0.5f;
    rect->H = h * 0.5f;
    // The shape keeps a corner within its half extents, as drawn by hand.
    rect->SetCornerRadius(corner);
    rect->SetXForm(Matrix2(Point2(x + w * 0.5f, y + h * 0.5f)) * world);
    rect->MarkContentChanged();
    colorManager.AddShape(colour, rect);
    if (target)
        target->AddShape(rect, false);
    else
        ParseDefAttributes(element, rect, Matrix2::ident);
}

void SVGTranslator::ProcessCircle(const QDomElement &element, const Matrix2 &matrix,
                                  GroupShape *target, QColor colour)
{
    Matrix2 world;
    if (!TransformStep(element, matrix, world))
        return;
    bool isNone = false;
    GetStrokeOrFill(element, colour, isNone);
    if (isNone)
        return;
    float centre[2] = { 0.0f, 0.0f };
    const char *names[2] = { "cx", "cy" };
    for (int i = 0; i < 2; ++i) {
        if (!element.hasAttribute(QLatin1String(names[i])))
            continue;
        const std::optional<float> v
            = svgLength(*this, element, names[i], i == 0 ? UU_Horizontal : UU_Vertical);
        if (!v)
            return;
        centre[i] = *v;
    }
    const std::optional<float> r = svgLength(*this, element, "r", UU_Other);
    if (!r || !(*r > 0.0f))
        return;
    auto *ellipse = new EllipseShape;
    ellipse->Rx = *r;
    ellipse->Ry = *r;
    ellipse->SetXForm(Matrix2(Point2(centre[0], centre[1])) * world);
    ellipse->MarkContentChanged();
    colorManager.AddShape(colour, ellipse);
    if (target)
        target->AddShape(ellipse, false);
    else
        ParseDefAttributes(element, ellipse, Matrix2::ident);
}

void SVGTranslator::ProcessEllipse(const QDomElement &element, const Matrix2 &matrix,
                                   GroupShape *target, QColor colour)
{
    Matrix2 world;
    if (!TransformStep(element, matrix, world))
        return;
    bool isNone = false;
    GetStrokeOrFill(element, colour, isNone);
    if (isNone)
        return;
    float centre[2] = { 0.0f, 0.0f };
    const char *names[2] = { "cx", "cy" };
    for (int i = 0; i < 2; ++i) {
        if (!element.hasAttribute(QLatin1String(names[i])))
            continue;
        const std::optional<float> v
            = svgLength(*this, element, names[i], i == 0 ? UU_Horizontal : UU_Vertical);
        if (!v)
            return;
        centre[i] = *v;
    }
    const float rx = svgLength(*this, element, "rx", UU_Horizontal).value_or(0.0f);
    const float ry = svgLength(*this, element, "ry", UU_Vertical).value_or(0.0f);
    if (!(rx > 0.0f) || !(ry > 0.0f))
        return;
    auto *ellipse = new EllipseShape;
    ellipse->Rx = rx;
    ellipse->Ry = ry;
    ellipse->SetXForm(Matrix2(Point2(centre[0], centre[1])) * world);
    ellipse->MarkContentChanged();
    colorManager.AddShape(colour, ellipse);
    if (target)
        target->AddShape(ellipse, false);
    else
        ParseDefAttributes(element, ellipse, Matrix2::ident);
}

void SVGTranslator::ProcessLine(const QDomElement &element, const Matrix2 &matrix,
                                GroupShape *target, QColor colour)
{
    Matrix2 world;
    if (!TransformStep(element, matrix, world))
        return;
    bool isNone = false;
    GetStrokeOrFill(element, colour, isNone);
    if (isNone)
        return;
    const char *names[4] = { "x1", "y1", "x2", "y2" };
    bool anyGiven = false;
    float v[4] = {};
    for (int i = 0; i < 4; ++i) {
        const QString text = element.attribute(QLatin1String(names[i]));
        if (text.startsWith(QLatin1String("NaN")))
            return;
        anyGiven = anyGiven || !text.isEmpty();
        v[i] = svgLength(*this, element, names[i], i % 2 == 0 ? UU_Horizontal : UU_Vertical)
                   .value_or(0.0f);
    }
    if (!anyGiven)
        return;
    auto *path = new PathShape;
    path->verts.append(VERT(world.Map(Point2(v[0], v[1]))));
    path->verts.append(VERT(world.Map(Point2(v[2], v[3]))));
    path->prims.append(PRIM(PRIM_LINE, 0, 1));
    path->MarkContentChanged();
    colorManager.AddShape(colour, path);
    if (target)
        target->AddShape(path, false);
    else
        ParseDefAttributes(element, path, Matrix2::ident);
}

void SVGTranslator::ProcessPolygon(const QDomElement &element, const Matrix2 &matrix,
                                   GroupShape *target, QColor colour, bool closed)
{
    Matrix2 world;
    if (!TransformStep(element, matrix, world))
        return;
    bool isNone = false;
    GetStrokeOrFill(element, colour, isNone);
    if (isNone)
        return;
    QStringList tokens;
    SVGTokenize(element.attribute(QStringLiteral("points")), tokens);
    if (tokens.size() < 2)
        return;
    auto number = [&](int i) {
        bool ok = false;
        const float v = tokens[i].toFloat(&ok);
        return ok && std::isfinite(v) ? v : 0.0f;
    };
    auto path = std::make_unique<PathShape>();
    const Point2 first(number(0), number(1));
    path->verts.append(VERT(world.Map(first)));
    Point2 last = first;
    for (int i = 2; i + 1 < tokens.size(); i += 2) {
        last = Point2(number(i), number(i + 1));
        SVGAppendLineTo(last, world, *path);
    }
    if (path->verts.size() < 2 || path->prims.isEmpty())
        return;
    if (tokens.size() >= 4 && last == first) {
        // The last point repeats the first: that vertex is the first one.
        path->verts.removeLast();
        path->prims.last().p1 = 0;
    } else if (closed) {
        path->prims.append(PRIM(PRIM_LINE, int(path->verts.size()) - 1, 0));
    }
    path->MarkContentChanged();
    PathShape *made = path.release();
    colorManager.AddShape(colour, made);
    if (target)
        target->AddShape(made, false);
    else
        ParseDefAttributes(element, made, Matrix2::ident);
}

void SVGTranslator::ProcessClipPath(const QDomElement &element, const Matrix2 &matrix,
                                    GroupShape *target, QColor colour)
{
    Q_UNUSED(target);
    Matrix2 own;
    if (!GetTransform(element, own)) {
        qWarning() << "Invalid SVG transform ignored:"
                   << element.attribute(QStringLiteral("transform"));
        own = Matrix2::ident;
    }
    // The validity test of the transform step, on the clip path's own transform.
    if (!IsUsableMatrix(own))
        return;
    bool isNone = false;
    GetStrokeOrFill(element, colour, isNone);
    if (element.firstChildElement().isNull())
        return;
    auto *group = new GroupShape;
    ProcessNode(element, own, group, colour);
    if (group->FirstChild() == nullptr) {
        delete group;
        return;
    }
    Shape *result = group;
    Shape *first = group->FirstChild();
    if (!GroupShape::NextSibling(first)) {
        group->RemoveShape(first, false);
        delete group;
        result = first;
    }
    ParseDefAttributes(element, result, matrix);
}
