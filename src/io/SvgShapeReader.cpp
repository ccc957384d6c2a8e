#include "SvgShapeReader.h"

#include "io/SvgPathParser.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTransform>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Text larger than this (document pixels, 96 per inch: about 26 m) is drawn at
// this size.
constexpr double SvgReaderMaxFontSizePx = 1.0e5;
constexpr int SvgReaderOutlinePx = 1024;

// Path data of a painter path in its own coordinates; subpaths whose last
// point returns to their start are closed.
QString svgReaderPathData(const QPainterPath &painterPath)
{
    QString d;
    auto number = [](qreal v) { return QString::number(v, 'g', 9); };
    QPointF start;
    QPointF last;
    for (int i = 0; i < painterPath.elementCount(); ++i) {
        const QPainterPath::Element e = painterPath.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (!d.isEmpty() && last == start)
                d += QLatin1String("Z");
            d += QLatin1String("M") + number(e.x) + u' ' + number(e.y);
            start = last = e;
            break;
        case QPainterPath::LineToElement:
            d += QLatin1String("L") + number(e.x) + u' ' + number(e.y);
            last = e;
            break;
        case QPainterPath::CurveToElement: {
            if (i + 2 >= painterPath.elementCount())
                return d;
            const QPainterPath::Element c2 = painterPath.elementAt(i + 1);
            const QPainterPath::Element end = painterPath.elementAt(i + 2);
            d += QLatin1String("C") + number(e.x) + u' ' + number(e.y) + u' ' + number(c2.x) + u' '
                + number(c2.y) + u' ' + number(end.x) + u' ' + number(end.y);
            last = end;
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    if (!d.isEmpty() && last == start)
        d += QLatin1String("Z");
    return d;
}

double svgReaderNumber(const QXmlStreamAttributes &attributes, const char *name)
{
    bool ok = false;
    const double value = attributes.value(QLatin1String(name)).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// The outline of a text element in document coordinates, or an empty path.
QPainterPath svgReaderTextOutline(const QXmlStreamAttributes &attributes, const QString &text)
{
    QFont font;
    QStringList families;
    for (const QString &family :
         attributes.value(QLatin1String("font-family")).toString().split(u','))
        if (!family.trimmed().isEmpty())
            families.append(family.trimmed());
    if (!families.isEmpty())
        font.setFamilies(families);
    // Outside the range the size is clamped before it becomes whole pixels:
    // a huge one would overflow the conversion.
    const double size = std::min(svgReaderNumber(attributes, "font-size"), SvgReaderMaxFontSizePx);
    if (!(size > 0.0))
        return {};
    // Outlines come from a moderate size and are scaled (the font engine
    // does not outline very large sizes faithfully).
    font.setPixelSize(std::clamp(int(std::lround(size)), 1, SvgReaderOutlinePx));
    font.setBold(attributes.value(QLatin1String("font-weight")) == QLatin1String("bold"));
    // Outlines are scaled from the whole pixel size to the exact one.
    const double fontScale = size / font.pixelSize();
    double x = svgReaderNumber(attributes, "x");
    const double y = svgReaderNumber(attributes, "y");
    const double width = QFontMetricsF(font).horizontalAdvance(text) * fontScale;
    const QStringView anchor = attributes.value(QLatin1String("text-anchor"));
    if (anchor == QLatin1String("end"))
        x -= width;
    else if (anchor == QLatin1String("middle"))
        x -= 0.5 * width;
    QPainterPath outline;
    outline.addText(0.0, 0.0, font, text);
    QTransform placement
        = QTransform::fromScale(fontScale, fontScale) * QTransform::fromTranslate(x, y);
    static const QRegularExpression rotateExpression(QStringLiteral(
        "rotate\\(\\s*([-+0-9.eE]+)\\s*[, ]\\s*([-+0-9.eE]+)\\s*[, ]\\s*([-+0-9.eE]+)\\s*\\)"));
    const QRegularExpressionMatch rotate
        = rotateExpression.match(attributes.value(QLatin1String("transform")));
    if (rotate.hasMatch()) {
        const double cx = rotate.captured(2).toDouble();
        const double cy = rotate.captured(3).toDouble();
        placement *= QTransform::fromTranslate(-cx, -cy);
        placement *= QTransform().rotate(rotate.captured(1).toDouble());
        placement *= QTransform::fromTranslate(cx, cy);
    }
    return placement.map(outline);
}

GroupShape *svgReaderFail(QString *errorMessage, const QString &message)
{
    if (errorMessage)
        *errorMessage = message;
    return nullptr;
}

} // namespace

GroupShape *SvgShapeReader::Read(const QByteArray &svg, QString *errorMessage)
{
    // Document pixels, y down, to millimetres, y up.
    Matrix2 toDesign;
    toDesign.Scale(SvgPixelMm, -SvgPixelMm);
    auto group = std::make_unique<GroupShape>();
    bool any = false;
    QXmlStreamReader xml(svg);
    auto addPathData = [&](const QString &data) -> bool {
        auto path = std::make_unique<PathShape>();
        QString reason;
        if (!SvgPathParser::Parse(data, toDesign, *path, &reason)) {
            if (errorMessage)
                *errorMessage = reason;
            return false;
        }
        if (path->prims.isEmpty())
            return true;
        // Marked once at the end: a mark per path reaches every earlier one,
        // which made large documents quadratic.
        group->AddShape(path.release(), false);
        any = true;
        return true;
    };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("path")) {
            if (!addPathData(xml.attributes().value(QLatin1String("d")).toString()))
                return nullptr;
        } else if (xml.name() == QLatin1String("text")) {
            const QXmlStreamAttributes attributes = xml.attributes();
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (xml.hasError())
                break;
            const QPainterPath outline = svgReaderTextOutline(attributes, text);
            if (!outline.isEmpty() && !addPathData(svgReaderPathData(outline)))
                return nullptr;
        }
    }
    if (xml.hasError())
        return svgReaderFail(errorMessage,
                             QCoreApplication::translate("SvgShapeReader",
                                                         "Cannot read the SVG document: %1 "
                                                         "(line %2).")
                                 .arg(xml.errorString())
                                 .arg(xml.lineNumber()));
    if (!any)
        return svgReaderFail(
            errorMessage,
            QCoreApplication::translate("SvgShapeReader", "The SVG document holds no shape."));
    group->MarkTransformChanged();
    return group.release();
}
