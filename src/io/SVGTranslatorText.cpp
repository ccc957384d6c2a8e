#include "SVGTranslator.h"

#include "core/CZFont.h"
#include "core/Globs.h"
#include "settings/Preferences.h"
#include "shapes/GroupShape.h"
#include "shapes/TextShape.h"

#include <QDomText>
#include <QFontDatabase>

#include <cmath>

namespace {

// The family name as text shapes want it: the first of a list, without the
// single quotes CSS allows around it.
QString svgCleanFamily(QString family)
{
    if (family.contains(u',')) {
        const QString first = family.section(u',', 0, 0);
        if (!first.isEmpty())
            family = first;
    }
    if (family.size() >= 2 && family.startsWith(u'\'') && family.endsWith(u'\''))
        family = family.mid(1, family.size() - 2);
    return family;
}

// A length of the text's position lists or spacing, in the text's units.
float svgTextLength(const SVGTranslator &translator, float value, SVGTranslator::SVG_Unit unit,
                    bool pixelsToMm)
{
    switch (unit) {
    case SVGTranslator::SVGU_Cm:
        return value * 10.0f;
    case SVGTranslator::SVGU_In:
        return value * 25.4f;
    case SVGTranslator::SVGU_Px:
        return pixelsToMm ? value * translator.mmPerUserUnit : value;
    case SVGTranslator::SVGU_Pt:
        return value * translator.mmPerPoint;
    case SVGTranslator::SVGU_Pc:
        return value * translator.mmPerPoint * 12.0f;
    case SVGTranslator::SVGU_Q:
        return value * 0.25f;
    default:
        return value;
    }
}

QList<float> svgTextPositions(const SVGTranslator &translator, const QString &text)
{
    QList<float> list;
    const QStringList pieces = text.split(u' ');
    for (const QString &piece : pieces) {
        float value = 0.0f;
        SVGTranslator::SVG_Unit unit = SVGTranslator::SVGU_None;
        if (piece.isEmpty() || !SVGTranslator::ParseValue(piece, value, unit))
            continue;
        list.append(svgTextLength(translator, value, unit, false));
    }
    return list;
}

int svgHorizontalAlignment(const QString &anchor)
{
    if (anchor == QLatin1String("middle"))
        return 1;
    if (anchor == QLatin1String("end"))
        return 2;
    return 0;
}

// The installed family matching the name without regard to case, or empty.
QString svgInstalledFamily(const QString &family)
{
    if (family.isEmpty())
        return {};
    const QStringList families = QFontDatabase::families();
    for (const QString &installed : families)
        if (installed.compare(family, Qt::CaseInsensitive) == 0)
            return installed;
    return {};
}

QString svgTextOf(const QDomNode &node)
{
    QString text = node.toText().data();
    if (text.contains(u'\n'))
        text = text.trimmed();
    return text;
}

} // namespace

QHash<QString, QString> SVGCollectInheritedStyle(const QDomElement &element)
{
    QHash<QString, QString> map;
    for (QDomElement current = element; !current.isNull();
         current = current.parentNode().toElement()) {
        const QStringList parts
            = current.attribute(QStringLiteral("style")).split(u';', Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            const QStringList pair = part.split(u':');
            if (pair.size() != 2)
                continue;
            const QString name = pair[0].trimmed();
            if (!map.contains(name))
                map.insert(name, pair[1].trimmed());
        }
    }
    return map;
}

void SVGTranslator::ProcessText(const QDomElement &element, const Matrix2 &matrix,
                                GroupShape *target, QColor colour)
{
    if (!target)
        return;
    TextAttrs attrs;
    if (!TransformStep(element, matrix, attrs.world))
        return;
    bool isNone = false;
    GetStrokeOrFill(element, colour, isNone);
    if (isNone)
        return;
    attrs.colour = colour;
    attrs.fontSize = fontSizeStack.isEmpty() ? 16.0f : fontSizeStack.last();

    QString family = element.attribute(QStringLiteral("font-family"));
    QString weight = element.attribute(QStringLiteral("font-weight"));
    QString anchor = element.attribute(QStringLiteral("text-anchor"));
    const QString classes = BuildClassString(element);
    if (!classes.isEmpty()) {
        GetPropertyFromStyle(classes, QStringLiteral("font-weight"), weight);
        GetPropertyFromStyle(classes, QStringLiteral("font-family"), family);
    }
    const QHash<QString, QString> inherited = SVGCollectInheritedStyle(element);
    family = inherited.value(QStringLiteral("font-family"), family);
    anchor = inherited.value(QStringLiteral("text-anchor"), anchor);
    float spacing = 0.0f;
    SVG_Unit unit = SVGU_None;
    if (ParseValue(inherited.value(QStringLiteral("letter-spacing")), spacing, unit))
        spacing = svgTextLength(*this, spacing, unit, true);
    else
        spacing = 0.0f;
    attrs.letterSpacing = attrs.fontSize > 0.0f && std::isfinite(spacing)
        ? 400.0f * spacing / attrs.fontSize
        : 0.0f;
    attrs.family = svgCleanFamily(family);
    attrs.bold = weight == QLatin1String("bold");

    QString baseline = element.attribute(QStringLiteral("alignment-baseline"));
    if (baseline.isEmpty())
        baseline = element.attribute(QStringLiteral("dominant-baseline"));
    if (baseline == QLatin1String("top") || baseline == QLatin1String("hanging"))
        attrs.verticalAlignment = 0;
    else if (baseline == QLatin1String("middle") || baseline == QLatin1String("central"))
        attrs.verticalAlignment = 1;
    attrs.horizontalAlignment = svgHorizontalAlignment(anchor);

    const QList<float> xs = svgTextPositions(*this, element.attribute(QStringLiteral("x")));
    const QList<float> ys = svgTextPositions(*this, element.attribute(QStringLiteral("y")));
    Point2 pen(xs.isEmpty() ? 0.0f : xs.first(), ys.isEmpty() ? 0.0f : ys.first());
    ProcessText_Child(element, pen, attrs, target);
}

namespace {

// Steps of both walks for an element: its colour, family, weight, anchor and
// size. False when the element and what it holds are not drawn.
bool svgApplyTextElement(SVGTranslator &translator, const QDomElement &element,
                         SVGTranslator::TextAttrs &attrs)
{
    QColor colour = attrs.colour;
    bool isNone = false;
    const bool decided = translator.GetStrokeOrFill(element, colour, isNone);
    if (isNone)
        return false;
    if (decided)
        attrs.colour = colour;
    QString family = element.attribute(QStringLiteral("font-family"));
    QString size = element.attribute(QStringLiteral("font-size"));
    const QString weight = element.attribute(QStringLiteral("font-weight"));
    QString anchor = element.attribute(QStringLiteral("text-anchor"));
    const QHash<QString, QString> inherited = SVGCollectInheritedStyle(element);
    size = inherited.value(QStringLiteral("font-size"), size);
    family = inherited.value(QStringLiteral("font-family"), family);
    anchor = inherited.value(QStringLiteral("text-anchor"), anchor);
    family = svgCleanFamily(family);
    if (!family.isEmpty())
        attrs.family = family;
    if (weight == QLatin1String("bold"))
        attrs.bold = true;
    if (!anchor.isEmpty())
        attrs.horizontalAlignment = svgHorizontalAlignment(anchor);
    float value = 0.0f;
    SVGTranslator::SVG_Unit unit = SVGTranslator::SVGU_None;
    if (element.tagName() != QLatin1String("text") && !size.isEmpty()
        && SVGTranslator::ParseValue(size, value, unit))
        attrs.fontSize = translator.ResolveFontSize(value, unit, attrs.fontSize);
    return true;
}

// A text shape in the run's font, not yet placed.
std::unique_ptr<TextShape> svgTextShape(const QString &text, const SVGTranslator::TextAttrs &attrs)
{
    const Preferences *prefs = Globs::Prefs();
    auto shape = std::make_unique<TextShape>();
    QString family = svgInstalledFamily(attrs.family);
    if (family.isEmpty())
        family = prefs ? prefs->DefaultFontName : QStringLiteral("DejaVu Sans");
    shape->font = CZFont::FromFamily(family);
    shape->height = attrs.fontSize;
    shape->italic = false;
    shape->bold = attrs.bold;
    shape->letterSpacing = attrs.letterSpacing;
    shape->alignH = attrs.horizontalAlignment;
    shape->alignV = attrs.verticalAlignment;
    shape->SetString(text);
    return shape;
}

// One text shape at the pen, registered and placed; its advance widths come
// from the same shape.
TextShape *svgMakeText(SVGTranslator &translator, const QString &text, const Point2 &pen,
                       const SVGTranslator::TextAttrs &attrs, GroupShape *target)
{
    const Preferences *prefs = Globs::Prefs();
    TextShape *shape = svgTextShape(text, attrs).release();
    Matrix2 placement;
    if (prefs && prefs->MirrorX)
        placement.m11 = -placement.m11;
    if (!prefs || !prefs->MirrorY)
        placement.m22 = -placement.m22;
    placement.Translate(pen);
    shape->SetXForm(placement * attrs.world);
    shape->MarkContentChanged();
    translator.colorManager.AddShape(attrs.colour, shape);
    target->AddShape(shape, false);
    return shape;
}

float svgAdvance(TextShape *shape, const QString &text, int index)
{
    const float width = shape->GetCharacterWidth(text, index);
    return std::isfinite(width) ? width : 0.0f;
}

} // namespace

void SVGTranslator::ProcessText_Child(const QDomNode &node, Point2 &pen, TextAttrs attrs,
                                      GroupShape *target)
{
    // Nested spans are walked by recursion: as deep as elements may nest.
    if (m_textDepth >= MaxElementDepth)
        return;
    const TextDepthGuard guard(m_textDepth);
    QList<float> xs;
    QList<float> ys;
    if (node.isElement()) {
        const QDomElement element = node.toElement();
        if (!svgApplyTextElement(*this, element, attrs))
            return;
        xs = svgTextPositions(*this, element.attribute(QStringLiteral("x")));
        ys = svgTextPositions(*this, element.attribute(QStringLiteral("y")));
    }
    if (!xs.isEmpty())
        pen.x = xs.first();
    if (!ys.isEmpty())
        pen.y = ys.first();
    if (xs.size() >= 2) {
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            ProcessTspan_Child(child, pen, xs, ys, attrs, target);
        return;
    }
    if (node.isText() && attrs.fontSize > 0.0f) {
        const QString text = svgTextOf(node);
        TextShape *shape = nullptr;
        std::unique_ptr<TextShape> measure;
        if (!text.isEmpty()) {
            shape = svgMakeText(*this, text, pen, attrs, target);
        } else {
            measure = svgTextShape(text, attrs);
            shape = measure.get();
        }
        for (int i = 0; i < text.size(); ++i)
            pen.x += svgAdvance(shape, text, i);
        if (node.parentNode().toElement().tagName() != QLatin1String("tspan"))
            pen.x += svgAdvance(shape, QStringLiteral(" "), 0);
    }
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        ProcessText_Child(child, pen, attrs, target);
}

void SVGTranslator::ProcessTspan_Child(const QDomNode &node, Point2 &pen, QList<float> &xList,
                                       QList<float> &yList, TextAttrs attrs, GroupShape *target)
{
    if (m_textDepth >= MaxElementDepth)
        return;
    const TextDepthGuard guard(m_textDepth);
    if (node.isElement()) {
        const QDomElement element = node.toElement();
        if (!svgApplyTextElement(*this, element, attrs))
            return;
        const QString xText = element.attribute(QStringLiteral("x"));
        const QString yText = element.attribute(QStringLiteral("y"));
        if (!xText.isEmpty()) {
            xList = svgTextPositions(*this, xText);
            yList.clear();
        }
        if (!yText.isEmpty())
            yList = svgTextPositions(*this, yText);
    }
    if (!xList.isEmpty())
        pen.x = xList.first();
    if (!yList.isEmpty())
        pen.y = yList.first();
    if (xList.size() == 1) {
        if (node.isText() && attrs.fontSize > 0.0f) {
            const QString text = svgTextOf(node);
            if (!text.isEmpty()) {
                TextShape *shape = svgMakeText(*this, text, pen, attrs, target);
                for (int i = 0; i < text.size(); ++i)
                    pen.x += svgAdvance(shape, text, i);
            }
        }
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            ProcessText_Child(child, pen, attrs, target);
        return;
    }
    if (node.isText() && attrs.fontSize > 0.0f) {
        const QString text = svgTextOf(node);
        for (int i = 0; i < text.size(); ++i) {
            if (i < xList.size())
                pen.x = xList[i];
            if (i < yList.size())
                pen.y = yList[i];
            TextShape *shape = svgMakeText(*this, QString(text[i]), pen, attrs, target);
            pen.x += svgAdvance(shape, text, i);
        }
    }
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
        ProcessTspan_Child(child, pen, xList, yList, attrs, target);
}
