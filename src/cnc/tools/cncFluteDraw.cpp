#include "cncFluteDraw.h"

#include "core/Core_Theme.h"
#include "core/Globs.h"
#include "document/Project.h"
#include "core/UnitConv.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

std::atomic<FluteGradient::Kernel> s_kernel { FluteGradient::Kernel::Auto };

QPen roundPen(const QColor &colour, qreal width, Qt::PenStyle style = Qt::SolidLine)
{
    return QPen(QBrush(colour), width, style, Qt::RoundCap, Qt::RoundJoin);
}

// The larger of two angles; a NaN second angle wins, so an arrow whose
// direction is undefined (a zero-length ramp without slope) is left out.
float largerAngle(float a, float b) { return a > b ? a : b; }

} // namespace

void cncFluteDraw::SetGradientKernel(FluteGradient::Kernel kernel) { s_kernel = kernel; }

cncFluteDraw::cncFluteDraw(const cncToolDef &tool, float depth, float fluteLength,
                           const Cut_Flute::FLUTE &entry, const Cut_Flute::FLUTE &exit,
                           const QSize &size, double devicePixelRatio, float margin,
                           float pointRadius)
    : m_tool(tool)
    , m_depth(depth)
    , m_fluteLength(fluteLength)
    , m_entry(entry)
    , m_exit(exit)
    , m_size(size)
    , m_margin(margin)
    , m_pointRadius(pointRadius)
{
    if (depth == 0.0f)
        return;
    const Core_Theme *theme = Globs::Theme();
    m_backgroundColour = theme->color(Core_Theme::ImageTraceBackground);
    m_materialColour = theme->color(Core_Theme::PreviewWorkpiece);
    m_outlineColour = theme->color(Core_Theme::SuccessLine);
    m_annotationColour = theme->color(Core_Theme::BrandColorLow);
    m_guideColour = theme->color(Core_Theme::GridMinor).darker(200);

    const double ratio
        = devicePixelRatio > 0.0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1.0;
    m_canvas = QImage(int(size.width() * ratio), int(size.height() * ratio),
                      QImage::Format_ARGB32_Premultiplied);
    if (!m_canvas.isNull()) {
        m_canvas.fill(m_backgroundColour);
        m_canvas.setDevicePixelRatio(ratio);
    }

    const float styleHeight = Globs::StyleFontHeight();
    const int F = std::isfinite(styleHeight) ? int(std::clamp(styleHeight, 0.0f, 1000.0f)) : 0;
    m_fontHeight = float(F);
    m_arrowHeadWidth = 0.8f * float(F);
    m_arrowHeadLength = 0.4f * float(F);
    m_font = QGuiApplication::font();
    if (F > 0)
        m_font.setPixelSize(F);
    m_annotationPen = roundPen(m_annotationColour, 2.0);
    m_outlinePen = roundPen(m_outlineColour, 2.0);
    m_guidePen = roundPen(m_guideColour, 2.0, Qt::DotLine);

    _calculateLayout();
    _generateGeometryFromLayout();

    m_topGradient = _buildWidthGradientImage();
    m_sideGradient = _buildDepthGradientImage();
    const QVector<QRgb> colours = FluteGradient::ColourTable(
        theme->color(Core_Theme::BrandColorHigh), theme->color(Core_Theme::BrandColorBase),
        theme->color(Core_Theme::BrandColorLow));
    if (!m_topGradient.isNull())
        m_topGradient.setColorTable(colours);
    if (!m_sideGradient.isNull())
        m_sideGradient.setColorTable(colours);
}

bool cncFluteDraw::_inchUnits() const
{
    const UnitConv *units = Globs::DesignUnits();
    return units && units->type >= 2;
}

// --- Layout and geometry --------------------------------------------------------

void cncFluteDraw::_calculateLayout()
{
    const QFontMetricsF metrics(m_font);
    const bool inch = _inchUnits();
    const QString number = inch ? QStringLiteral("8.888") : QStringLiteral("88.88");
    const QString unit = inch ? QStringLiteral("in") : QStringLiteral("mm");
    m_labelColumnWidth
        = float(std::max(metrics.horizontalAdvance(number), metrics.horizontalAdvance(unit)))
        + 4.0f;
    const float h = float(metrics.height());
    const float F = m_fontHeight;
    const float W = float(m_size.width());
    const float H = float(m_size.height());
    const float G = 1.5f * h + m_arrowHeadLength;
    const float A = H - G;
    const float x = m_margin + m_labelColumnWidth + F;
    const float width = W - 2.0f * m_margin - m_labelColumnWidth - 2.0f * F;
    m_topRect = QRectF(x, G + h, width, (2.0f * A / 3.0f) - h - m_margin);
    m_sideRect = QRectF(x, G + h + (2.0f * A / 3.0f), width, A / 3.0f - h - m_margin);
}

void cncFluteDraw::_generateGeometryFromLayout()
{
    const float D = m_tool.diameterMm;
    const float topWidth = float(m_topRect.width());
    const float topHeight = float(m_topRect.height());
    m_scale = topHeight * 0.5f / D;
    m_bandHeight = 2.0f * D * m_scale;
    m_fluteLength = topWidth / m_scale - D;
    // A tool without width or a canvas without room gives no finite flute.
    if (!std::isfinite(m_scale) || !(m_scale > 0.0f) || !std::isfinite(m_fluteLength)) {
        m_scale = 1.0f;
        m_bandHeight = 0.0f;
        return;
    }
    Cut_Flute::GenerateFluteDepthProfile(m_fluteLength, m_depth, m_entry, m_exit, m_profile);
    const float s = 2.0f * topWidth / (m_fluteLength + D);
    const float radiusAtDepth = m_tool.GetRadiusAtHeight(m_depth);
    Cut_Flute::GenerateFluteWidthPreview(m_tool, m_profile, m_widthPreview, s,
                                         topHeight / (2.0f * radiusAtDepth * s));
    Cut_Flute::GenerateFluteDepthPreview(m_tool, m_profile, m_depthPreview, s,
                                         2.0f * topHeight / (s * m_depth));
    m_fluteWidth = std::max(2.0f * radiusAtDepth, 0.0f);
    m_drawnDepth = std::max(m_depth, 0.0f);
    const Project *project = Globs::Proj();
    m_stockThickness = project ? project->cncSetup.maxDepth : 0.0f;
    const float sideHeight = float(m_sideRect.height());
    m_depthScale = sideHeight >= m_depth * m_scale ? m_scale : sideHeight / m_drawnDepth;

    if (m_profile.isEmpty() || m_depthPreview.isEmpty())
        return;
    m_startOffset = float(m_profile.first().x - m_depthPreview.first().x);
    m_start = m_startOffset * m_scale + float(m_topRect.x());
    const float P = float(m_profile.last().x - m_profile.first().x) * m_scale;
    m_end = m_start + P;

    float e = 0.0f;
    float x = 0.0f;
    const bool entryLength = m_entry.lengthType != 0;
    const bool exitLength = m_exit.lengthType != 0;
    if (entryLength && exitLength) {
        e = std::min(m_entry.length * m_scale, P);
        x = std::min(m_exit.length * m_scale, P);
    } else if (entryLength) {
        e = std::min(m_entry.length * m_scale, P);
        x = (P - e) * m_exit.percent / 100.0f;
    } else if (exitLength) {
        x = std::min(m_exit.length * m_scale, P);
        e = (P - x) * m_entry.percent / 100.0f;
    } else {
        e = m_entry.percent * P / 100.0f;
        x = m_exit.percent * P / 100.0f;
    }
    if (e + x > P) {
        const float shrink = P / (e + x);
        e *= shrink;
        x *= shrink;
    }
    m_entryEnd = m_start + e;
    m_exitStart = m_end - x;
    m_flatMiddle = (m_entryEnd + m_exitStart) * 0.5f;
    m_entryMiddle = m_start + e * 0.5f;
    m_exitMiddle = m_end - x * 0.5f;

    m_widthOutline = _buildWidthProfile();
    m_depthOutline = _buildDepthProfile();
    m_tipPath = _buildDepthPath();

    const float d = m_drawnDepth * m_depthScale;
    const float sideY = float(m_sideRect.y());
    m_entryArrowPoint
        = QPointF(m_start + e * 0.5f, sideY + Cut_Flute::RampDepthAt(m_entry, 0.5) * d);
    m_entryArrowAngle
        = largerAngle(std::atan(d / e), std::atan(Cut_Flute::RampSlopeAt(m_entry, 0.5) * d / e));
    m_flatArrowPoint = QPointF(m_flatMiddle, sideY + d);
    m_exitArrowPoint = QPointF(m_end - x * 0.5f, sideY + Cut_Flute::RampDepthAt(m_exit, 0.5) * d);
    m_exitArrowAngle
        = -largerAngle(std::atan(d / x), std::atan(Cut_Flute::RampSlopeAt(m_exit, 0.5) * d / x));
}

QPainterPath cncFluteDraw::_buildWidthProfile() const
{
    QPainterPath path;
    if (m_widthPreview.isEmpty())
        return path;
    const float c = float(m_topRect.y() + m_topRect.height() * 0.5);
    const auto map = [&](double x, double y) {
        return QPointF(m_start + float(x) * m_scale, c + float(y) * m_scale);
    };
    path.moveTo(map(m_widthPreview.first().x, m_widthPreview.first().y));
    for (qsizetype i = 1; i < m_widthPreview.size(); ++i)
        path.lineTo(map(m_widthPreview.at(i).x, m_widthPreview.at(i).y));
    for (qsizetype i = m_widthPreview.size() - 1; i >= 0; --i)
        path.lineTo(map(m_widthPreview.at(i).x, -m_widthPreview.at(i).y));
    path.closeSubpath();
    return path;
}

QPainterPath cncFluteDraw::_buildDepthProfile() const
{
    QPainterPath path;
    if (m_depthPreview.isEmpty())
        return path;
    const float sideY = float(m_sideRect.y());
    const auto map = [&](double x, double y) {
        return QPointF(m_start + float(x) * m_scale, sideY + float(y) * m_depthScale);
    };
    path.moveTo(map(m_depthPreview.first().x, 0.0));
    path.lineTo(map(m_depthPreview.last().x, 0.0));
    for (qsizetype i = m_depthPreview.size() - 1; i >= 0; --i)
        path.lineTo(map(m_depthPreview.at(i).x, m_depthPreview.at(i).y));
    path.closeSubpath();
    return path;
}

QPainterPath cncFluteDraw::_buildDepthPath() const
{
    QPainterPath path;
    if (m_profile.isEmpty())
        return path;
    const float sideY = float(m_sideRect.y());
    const auto map = [&](const DPoint2 &p) {
        return QPointF(m_start + float(p.x) * m_scale, sideY + float(p.y) * m_depthScale);
    };
    path.moveTo(map(m_profile.first()));
    for (const DPoint2 &p : m_profile)
        path.lineTo(map(p));
    return path;
}

// --- Shading --------------------------------------------------------------------

FluteGradient::Sampling cncFluteDraw::topSampling() const
{
    return FluteGradient::ComputeNonUniformSampling(
        { m_scale, m_start, m_entryEnd, m_exitStart, m_end }, m_profile,
        m_widthOutline.boundingRect());
}

FluteGradient::Sampling cncFluteDraw::sideSampling() const
{
    return FluteGradient::ComputeNonUniformSampling(
        { m_scale, m_start, m_entryEnd, m_exitStart, m_end }, m_profile,
        m_depthOutline.boundingRect());
}

namespace {
int rowsFor(const QRectF &bounds)
{
    const double rows = std::trunc(double(FluteGradient::Oversampling) * bounds.height());
    return rows < 2.0 ? 1 : int(std::min(rows, 1.0e6));
}
} // namespace

FluteGradient::TopInputs cncFluteDraw::topInputs(const FluteGradient::Sampling &sampling) const
{
    FluteGradient::TopInputs in;
    in.sampling = &sampling;
    in.rows = rowsFor(m_widthOutline.boundingRect());
    in.drawingScale = m_scale;
    in.toolDiameterMm = m_tool.diameterMm;
    in.stockThicknessMm = m_stockThickness;
    in.heightTable = &m_tool.heightLUT;
    return in;
}

FluteGradient::SideInputs cncFluteDraw::sideInputs(const FluteGradient::Sampling &sampling) const
{
    FluteGradient::SideInputs in;
    in.sampling = &sampling;
    in.rows = rowsFor(m_depthOutline.boundingRect());
    in.tool = &m_tool;
    in.fluteDepthMm = m_drawnDepth;
    return in;
}

QImage cncFluteDraw::_buildWidthGradientImage() const
{
    if (m_profile.isEmpty() || m_depthPreview.isEmpty())
        return QImage();
    const FluteGradient::Sampling sampling = topSampling();
    return FluteGradient::BuildTopGradient(topInputs(sampling), s_kernel);
}

QImage cncFluteDraw::_buildDepthGradientImage() const
{
    if (m_profile.isEmpty() || m_depthPreview.isEmpty())
        return QImage();
    const FluteGradient::Sampling sampling = sideSampling();
    return FluteGradient::BuildSideGradient(sideInputs(sampling), s_kernel);
}

// --- Painting -------------------------------------------------------------------

QImage cncFluteDraw::draw()
{
    if (m_canvas.isNull())
        return QImage();
    QPainter painter(&m_canvas);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setFont(m_font);
    _drawMaterial(painter);
    _drawGuideLines(painter);
    if (m_fluteWidth >= 0.01f || m_drawnDepth >= 0.01f) {
        _drawAnnotations(painter);
        _drawTopView(painter);
        _drawSideView(painter);
    }
    painter.end();
    return m_canvas.copy();
}

void cncFluteDraw::_drawMaterial(QPainter &painter) const
{
    const double W = m_size.width();
    const double c = m_topRect.y() + m_topRect.height() * 0.5;
    painter.fillRect(QRectF(-10.0, c - m_bandHeight * 0.5, W + 20.0, m_bandHeight),
                     m_materialColour);
    painter.fillRect(QRectF(-10.0, m_sideRect.y(), W + 20.0, m_stockThickness * m_depthScale),
                     m_materialColour);
}

void cncFluteDraw::_drawGuideLines(QPainter &painter) const
{
    const double W = m_size.width();
    const double H = m_size.height();
    painter.setPen(m_guidePen);
    for (float x : { m_start, m_entryEnd, m_exitStart, m_end })
        painter.drawLine(QPointF(x, 0.0), QPointF(x, H));
    const double c = m_topRect.y() + m_topRect.height() * 0.5;
    const double half = m_fluteWidth * m_scale * 0.5;
    painter.drawLine(QPointF(0.0, c - half), QPointF(W, c - half));
    painter.drawLine(QPointF(0.0, c + half), QPointF(W, c + half));
    painter.drawLine(QPointF(0.0, m_sideRect.y()), QPointF(W, m_sideRect.y()));
    const double bottom = m_sideRect.y() + m_drawnDepth * m_depthScale;
    painter.drawLine(QPointF(0.0, bottom), QPointF(W, bottom));
}

QList<cncFluteDraw::HorizontalLabel> cncFluteDraw::rampLabels() const
{
    const bool inch = _inchUnits();
    const auto text = [inch](const Cut_Flute::FLUTE &ramp) {
        const float value = ramp.lengthType != 0 ? ramp.length : ramp.percent;
        if (!(value > 0.0f))
            return QString();
        if (ramp.lengthType == 0)
            return QString::number(int(value + 0.5f)) + QLatin1Char('%');
        if (inch)
            return QString::number(double(value / 25.4f), 'f', 3) + QStringLiteral(" in");
        return QString::number(double(value), 'f', 2) + QStringLiteral(" mm");
    };
    QList<HorizontalLabel> labels;
    const QString entry = text(m_entry);
    if (!entry.isEmpty())
        labels.append({ entry, (m_start + m_entryEnd) * 0.5f, m_start, m_entryEnd });
    const int middle = int(std::round(100.0f - m_entry.percent - m_exit.percent));
    if (middle != 0 && (m_entry.lengthType == 0 || m_exit.lengthType == 0)) {
        labels.append({ QString::number(middle) + QLatin1Char('%'),
                        (m_entryEnd + m_exitStart) * 0.5f, m_entryEnd, m_exitStart });
    }
    const QString exit = text(m_exit);
    if (!exit.isEmpty())
        labels.append({ exit, (m_exitStart + m_end) * 0.5f, m_exitStart, m_end });
    return labels;
}

void cncFluteDraw::_drawAnnotations(QPainter &painter) const
{
    const float h = float(QFontMetricsF(m_font).height());
    const float y = (float(m_topRect.y()) - m_margin * 0.5f) - h;
    _drawHorizontalLabels(painter, rampLabels(), y);
    _drawHorizontalDimensionAnnotation(painter, m_start, m_entryEnd, y);
    _drawHorizontalDimensionAnnotation(painter, m_entryEnd, m_exitStart, y);
    _drawHorizontalDimensionAnnotation(painter, m_exitStart, m_end, y);
}

cncFluteDraw::PositionedLabel cncFluteDraw::_positionLabel(const HorizontalLabel &label,
                                                           const QFontMetricsF &metrics,
                                                           float gap) const
{
    const float w = float(metrics.horizontalAdvance(label.text)) * 0.5f;
    const float lo = label.minX + w + gap;
    const float hi = label.maxX - w - gap;
    const float centre = hi > lo ? std::clamp(label.anchorX, lo, hi) : label.anchorX;
    return { label.text, centre - w, centre + w, centre, false };
}

void cncFluteDraw::_resolveOverlap(const PositionedLabel &placed, PositionedLabel &earlier,
                                   float gap) const
{
    if (earlier.right > placed.left - gap && earlier.left < placed.right + gap
        && placed.centre > earlier.centre) {
        const float width = earlier.right - earlier.left;
        earlier.right = placed.left - gap;
        earlier.left = earlier.right - width;
        earlier.centre = (earlier.left + earlier.right) * 0.5f;
        earlier.moved = true;
    }
}

QList<cncFluteDraw::PositionedLabel>
cncFluteDraw::placeLabels(const QList<HorizontalLabel> &labels) const
{
    constexpr float Gap = 4.0f;
    const QFontMetricsF metrics(m_font);
    QList<PositionedLabel> placed;
    for (const HorizontalLabel &label : labels) {
        const PositionedLabel next = _positionLabel(label, metrics, Gap);
        // A moved label is not compared again with the ones before it.
        for (PositionedLabel &earlier : placed)
            _resolveOverlap(next, earlier, Gap);
        placed.append(next);
    }
    return placed;
}

void cncFluteDraw::_drawHorizontalLabels(QPainter &painter, const QList<HorizontalLabel> &labels,
                                         float y) const
{
    if (labels.isEmpty())
        return;
    const QFontMetricsF metrics(m_font);
    const float baseline = y - 0.6f * float(metrics.height());
    painter.setPen(m_annotationPen);
    for (const PositionedLabel &label : placeLabels(labels)) {
        const QString text = label.moved ? label.text + QLatin1Char(',') : label.text;
        painter.drawText(QPointF(label.centre - metrics.horizontalAdvance(text) * 0.5, baseline),
                         text);
    }
}

void cncFluteDraw::_drawHorizontalDimensionAnnotation(QPainter &painter, float x1, float x2,
                                                      float y) const
{
    painter.setPen(m_annotationPen);
    if (x2 - x1 >= 2.0f * m_arrowHeadLength) {
        _drawLineArrow(painter, QPointF(x1, y), float(M_PI), m_annotationColour, false);
        _drawLineArrow(painter, QPointF(x2, y), 0.0f, m_annotationColour, false);
    }
    painter.drawLine(QPointF(x1, y), QPointF(x2, y));
}

void cncFluteDraw::_drawVerticalDimensionAnnotation(QPainter &painter, float valueMm, float centreY,
                                                    float length) const
{
    const bool inch = _inchUnits();
    const QString number = inch ? QString::number(double(valueMm / 25.4f), 'f', 3)
                                : QString::number(double(valueMm), 'f', 2);
    const QString unit = inch ? QStringLiteral("in") : QStringLiteral("mm");
    const QFontMetricsF metrics(m_font);
    painter.setPen(m_annotationPen);
    const double h2 = metrics.height() * 0.5;
    const double xc = m_margin + m_labelColumnWidth * 0.5;
    painter.drawText(QPointF(xc - metrics.horizontalAdvance(number) * 0.5, centreY - h2 * 0.25),
                     number);
    painter.drawText(QPointF(xc - metrics.horizontalAdvance(unit) * 0.5, centreY + h2), unit);
    const double x = m_labelColumnWidth + m_margin + m_fontHeight * 0.5;
    painter.drawLine(QPointF(x, centreY - length * 0.5), QPointF(x, centreY + length * 0.5));
    if (length >= 2.0f * m_arrowHeadLength) {
        _drawLineArrow(painter, QPointF(x, centreY - length * 0.5), float(-M_PI / 2.0),
                       m_annotationColour, false);
        _drawLineArrow(painter, QPointF(x, centreY + length * 0.5), float(M_PI / 2.0),
                       m_annotationColour, false);
    }
}

QPainterPath cncFluteDraw::_buildArrowPath(QPointF tip, float angle, bool offset) const
{
    if (offset)
        tip += 0.5 * m_arrowHeadLength * QPointF(std::cos(angle), std::sin(angle));
    const double w = m_arrowHeadWidth * 0.5;
    const double L = std::sqrt(w * w + double(m_arrowHeadLength) * m_arrowHeadLength);
    const double a = L > 0.0 ? std::asin(w / L) : 0.0;
    const double b = angle + M_PI;
    QPainterPath path;
    path.moveTo(tip + L * QPointF(std::cos(b - a), std::sin(b - a)));
    path.lineTo(tip);
    path.lineTo(tip + L * QPointF(std::cos(b + a), std::sin(b + a)));
    return path;
}

void cncFluteDraw::_drawLineArrow(QPainter &painter, QPointF tip, float angle, const QColor &colour,
                                  bool offset) const
{
    painter.setPen(roundPen(colour, 1.5));
    painter.drawPath(_buildArrowPath(tip, angle, offset));
}

void cncFluteDraw::_drawFilledArrow(QPainter &painter, QPointF tip, float angle,
                                    const QColor &colour, bool offset) const
{
    if (!std::isfinite(angle))
        return;
    QPainterPath path = _buildArrowPath(tip, angle, offset);
    path.closeSubpath();
    painter.fillPath(path, colour);
}

void cncFluteDraw::_drawPoint(QPainter &painter, const QPointF &point) const
{
    QPainterPath dot;
    dot.addEllipse(point, m_pointRadius, m_pointRadius);
    painter.fillPath(dot, m_outlineColour);
}

void cncFluteDraw::_drawTitle(QPainter &painter, const QString &title, QPointF at) const
{
    QFont bold(m_font);
    bold.setWeight(QFont::Bold);
    painter.setFont(bold);
    painter.setPen(m_annotationPen);
    painter.drawText(at, title);
    painter.setFont(m_font);
}

void cncFluteDraw::_fillWithImage(QPainter &painter, const QPainterPath &outline,
                                  const QImage &image) const
{
    if (image.isNull() || outline.isEmpty())
        return;
    const QRectF B = outline.boundingRect();
    QBrush brush(image);
    brush.setTransform(QTransform::fromTranslate(B.x(), B.y())
                           .scale(B.width() / image.width(), B.height() / image.height()));
    painter.fillPath(outline, brush);
}

void cncFluteDraw::_drawTopView(QPainter &painter) const
{
    _drawTitle(painter, QCoreApplication::translate("QObject", "Top View"),
               QPointF(m_start + m_margin, m_topRect.y() - m_margin * 0.5));
    const float c = float(m_topRect.y() + m_topRect.height() * 0.5);
    _fillWithImage(painter, m_widthOutline, m_topGradient);
    painter.setPen(m_outlinePen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(m_widthOutline);
    painter.drawLine(QPointF(m_start, c), QPointF(m_end, c));
    for (float x : { m_start, m_entryEnd, m_exitStart, m_end })
        _drawPoint(painter, QPointF(x, c));
    if (m_entryEnd - m_start >= m_arrowHeadWidth)
        _drawFilledArrow(painter, QPointF(m_entryMiddle, c), 0.0f, m_outlineColour, true);
    if (m_exitStart - m_entryEnd >= m_arrowHeadWidth)
        _drawFilledArrow(painter, QPointF(m_flatMiddle, c), 0.0f, m_outlineColour, true);
    if (m_end - m_exitStart >= m_arrowHeadWidth)
        _drawFilledArrow(painter, QPointF(m_exitMiddle, c), 0.0f, m_outlineColour, true);
    painter.setPen(m_annotationPen);
    _drawVerticalDimensionAnnotation(painter, m_fluteWidth, c, m_fluteWidth * m_scale);
}

void cncFluteDraw::_drawSideView(QPainter &painter) const
{
    const float sideY = float(m_sideRect.y());
    _drawTitle(painter, QCoreApplication::translate("QObject", "Side View"),
               QPointF(m_start + m_margin, sideY - m_margin * 0.5));
    const float d = m_drawnDepth * m_depthScale;
    painter.save();
    painter.setClipRect(QRectF(0.0, sideY, m_size.width(), m_stockThickness * m_depthScale),
                        Qt::ReplaceClip);
    _fillWithImage(painter, m_depthOutline, m_sideGradient);
    painter.restore();
    painter.setPen(m_outlinePen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(m_depthOutline);
    painter.drawPath(m_tipPath);
    _drawPoint(painter, QPointF(m_start, sideY));
    _drawPoint(painter, QPointF(m_entryEnd, sideY + d));
    _drawPoint(painter, QPointF(m_exitStart, sideY + d));
    _drawPoint(painter, QPointF(m_end, sideY));
    if (std::hypot(m_entryEnd - m_start, d) >= m_arrowHeadWidth)
        _drawFilledArrow(painter, m_entryArrowPoint, m_entryArrowAngle, m_outlineColour, true);
    if (m_exitStart - m_entryEnd >= m_arrowHeadWidth)
        _drawFilledArrow(painter, m_flatArrowPoint, 0.0f, m_outlineColour, true);
    if (std::hypot(m_end - m_exitStart, d) >= m_arrowHeadWidth)
        _drawFilledArrow(painter, m_exitArrowPoint, m_exitArrowAngle, m_outlineColour, true);
    _drawVerticalDimensionAnnotation(painter, m_drawnDepth, sideY + d * 0.5f, d);
}
