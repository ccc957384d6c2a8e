#include "cncToolDraw.h"

#include "core/Core_Theme.h"
#include "core/Globs.h"
#include "operations/cncToolDef.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QtMath>

#include <cmath>

namespace {

constexpr double Pi = M_PI;

float degreesToRadians(float degrees) { return degrees * float(Pi / 180.0); }

bool finitePositive(float value) { return std::isfinite(value) && value > 0.0f; }

// Angles are compared as whole degrees only where the chord rule needs the
// four axis directions exactly; radians from atan2 miss them by an ulp.
bool nearDegrees(double degrees, double target) { return std::fabs(degrees - target) < 1e-9; }

} // namespace

cncToolDraw::cncToolDraw()
{
    const Core_Theme *theme = Globs::Theme();
    const auto role = [theme](Core_Theme::ThemeRoleOpt r) { return theme->color(r); };
    const auto set
        = [this](DrawingEntity e, QColor line, int thickness, QColor fill, QBrush brush) {
              m_entities[e] = Entity { line, thickness, fill, brush };
          };
    set(ENT_FOREGROUND, role(Core_Theme::WorkspaceForeground), 2, QColor(), QBrush());
    const QColor background = role(Core_Theme::WorkspaceBackground);
    set(ENT_BACKGROUND, QColor(), 1, background, QBrush(background));
    set(ENT_GRID_MAJOR, role(Core_Theme::GridMajor), 2, QColor(), QBrush());
    set(ENT_GRID_MINOR, role(Core_Theme::GridMinor), 1, QColor(), QBrush());
    const QColor foreground = role(Core_Theme::WorkspaceForeground);
    set(ENT_SHANK, foreground, 1, foreground, generateGradient(foreground));
    const QColor brand = role(Core_Theme::BrandColorHigh);
    set(ENT_TOOL, brand, 2, brand, generateGradient(brand));
    set(ENT_DIMENSION, foreground, 2, foreground, QBrush(foreground));
    const QColor selected = role(Core_Theme::HandleBezierFill);
    set(ENT_DIMENSION_SELECTED, selected, 3, selected, QBrush(selected));
    set(ENT_TIP_LINE, role(Core_Theme::DragConstrainXLine), 2, QColor(), QBrush());
    set(ENT_CENTER_LINE, role(Core_Theme::DragConstrainYLine), 2, QColor(), QBrush());
    set(ENT_BORDER, role(Core_Theme::GridMajor), 2, QColor(), QBrush());
    std::fill(std::begin(m_dimensionVisible), std::end(m_dimensionVisible), true);
}

// --- Settings -----------------------------------------------------------------

void cncToolDraw::setDrawShank(bool on)
{
    if (on == m_drawShank)
        return;
    m_drawShank = on;
    if (on) {
        m_shankLength = m_savedShankLength;
    } else {
        m_savedShankLength = m_shankLength;
        m_shankLength = 0.0f;
    }
}

void cncToolDraw::setShankLength(double lengthMm)
{
    m_shankLength = float(lengthMm);
    m_drawShank = m_shankLength > 0.0f;
}

void cncToolDraw::setDimensionVisibility(ToolDimension dimension, bool visible)
{
    if (dimension >= 0 && dimension < DimensionCount)
        m_dimensionVisible[dimension] = visible;
}

bool cncToolDraw::dimensionVisibility(ToolDimension dimension) const
{
    return dimension >= 0 && dimension < DimensionCount && m_dimensionVisible[dimension];
}

void cncToolDraw::setColor(DrawingEntity entity, const QColor &colour, bool line)
{
    if (entity < 0 || entity >= EntityCount)
        return;
    if (line) {
        m_entities[entity].line = colour;
    } else {
        m_entities[entity].fill = colour;
        m_entities[entity].brush = QBrush(colour);
    }
}

QColor cncToolDraw::color(DrawingEntity entity, bool line) const
{
    if (entity < 0 || entity >= EntityCount)
        return QColor();
    return line ? m_entities[entity].line : m_entities[entity].fill;
}

void cncToolDraw::setLineThickness(DrawingEntity entity, int pixels)
{
    if (entity >= 0 && entity < EntityCount)
        m_entities[entity].thickness = pixels < 2 ? 1 : pixels;
}

int cncToolDraw::lineThickness(DrawingEntity entity) const
{
    return entity >= 0 && entity < EntityCount ? m_entities[entity].thickness : 1;
}

void cncToolDraw::setFillBrush(DrawingEntity entity, const QBrush &brush)
{
    if (entity >= 0 && entity < EntityCount)
        m_entities[entity].brush = brush;
}

QBrush cncToolDraw::fillBrush(DrawingEntity entity) const
{
    return entity >= 0 && entity < EntityCount ? m_entities[entity].brush : QBrush();
}

void cncToolDraw::setMargins(const QRectF &margins)
{
    m_margins = margins;
    m_marginPercents = margins;
}

void cncToolDraw::setMargins(int left, int top, int right, int bottom)
{
    setMargins(QRectF(left, top, right, bottom));
}

void cncToolDraw::setDimensionFontSize(int pixels)
{
    if (pixels > 0)
        m_dimensionFont.setPixelSize(pixels);
}

int cncToolDraw::dimensionFontSize() const { return QFontInfo(m_dimensionFont).pixelSize(); }

void cncToolDraw::setDimensionArrowSize(const QSize &size)
{
    if (size.width() > 0)
        m_arrowWidth = size.width();
    if (size.height() > 0)
        m_arrowLength = size.height();
}

// --- Drawing ------------------------------------------------------------------

QImage cncToolDraw::drawTool(const QSize &size)
{
    QImage image(size.expandedTo(QSize(0, 0)), QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    // Filled first, so no path ever returns uninitialised pixels.
    image.fill(m_entities[ENT_BACKGROUND].fill.isValid() ? m_entities[ENT_BACKGROUND].fill
                                                         : QColor(Qt::white));
    drawTool(image, size);
    return image;
}

void cncToolDraw::drawTool(QPaintDevice &device, const QSize &size)
{
    m_imageSize = size;
    if (m_marginsInPercent) {
        m_margins = QRectF(m_marginPercents.x() * size.width() / 100.0,
                           m_marginPercents.y() * size.height() / 100.0,
                           m_marginPercents.width() * size.width() / 100.0,
                           m_marginPercents.height() * size.height() / 100.0);
    }
    const int left = int(m_margins.x());
    const int top = int(m_margins.y());
    const int width = int(size.width() - m_margins.x() - m_margins.width());
    const int height = int(size.height() - m_margins.y() - m_margins.height());
    m_drawRect = QRect(left, top, width, height);
    m_centre = QPoint(left + width / 2, top + height / 2);

    if (!m_drawFlat) {
        m_entities[ENT_SHANK].brush = generateGradient(m_entities[ENT_SHANK].fill);
        m_entities[ENT_TOOL].brush = generateGradient(m_entities[ENT_TOOL].fill);
    }

    QPainter painter;
    if (!painter.begin(&device))
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(m_dimensionFont);

    if (m_tool && m_shankFromLength && m_drawShank) {
        m_shankLength = m_tool->lengthMm * m_shankLengthRatio;
        m_drawShank = m_shankLength > 0.0f;
    }
    if (!_isDrawable() || !finitePositive(_calculateDrawScale())) {
        // No tool, or one without a finite size: an empty frame.
        _drawBackground(painter);
        if (m_drawGrid)
            _drawFrame(painter);
        return;
    }
    _drawGrid(painter);
    _drawTool(painter);
    _drawDimensions(painter);
}

bool cncToolDraw::_isDrawable() const
{
    if (!m_tool)
        return false;
    const cncToolDef &t = *m_tool;
    if (!finitePositive(t.diameterMm) || !std::isfinite(t.lengthMm)
        || !(t.lengthMm + m_shankLength > 0.0f))
        return false;
    for (float v : { t.radiusMm, t.tipLengthMm, t.tipDiameterMm, t.minorDiameterMm, t.threadPitchMm,
                     t.includedAngleDegrees }) {
        if (!std::isfinite(v))
            return false;
    }
    switch (t.type) {
    case cncToolDef::VBit:
    case cncToolDef::Scribe:
    case cncToolDef::TaperedBallMill:
    case cncToolDef::TaperedEndMill:
    case cncToolDef::Drill:
        // The cone's tangents are infinite or zero at these angles.
        return t.includedAngleDegrees > 0.0f && t.includedAngleDegrees < 180.0f;
    default:
        return true;
    }
}

float cncToolDraw::_calculateDrawScale()
{
    if (!m_tool)
        return 0.0f;
    const float byWidth = float(m_drawRect.width()) / m_tool->diameterMm;
    const float byHeight = float(m_drawRect.height()) / (m_tool->lengthMm + m_shankLength);
    m_drawScale = std::min(byWidth, byHeight);
    return m_drawScale;
}

float cncToolDraw::_calculateStartYCoord() const
{
    return -m_drawScale * (m_tool->lengthMm - m_shankLength) / 2.0f;
}

float cncToolDraw::_calculateTipYCoord() const
{
    return _calculateStartYCoord() + m_drawScale * m_tool->lengthMm;
}

QPoint cncToolDraw::_toolToImageCoord(const QPoint &point, CoordinateAxes axes) const
{
    return QPoint(point.x() + (axes == AXES_Y ? 0 : m_centre.x()),
                  point.y() + (axes == AXES_X ? 0 : m_centre.y()));
}

QPointF cncToolDraw::_toolToImageCoordF(const QPointF &point, CoordinateAxes axes) const
{
    return QPointF(point.x() + (axes == AXES_Y ? 0 : m_centre.x()),
                   point.y() + (axes == AXES_X ? 0 : m_centre.y()));
}

QPen cncToolDraw::_getLinePen(DrawingEntity entity) const
{
    return QPen(m_entities[entity].line, m_entities[entity].thickness);
}

float cncToolDraw::_calculateGridScale()
{
    m_gridCellSize = 0.0f;
    m_gridCellPixels = 0;
    if (!m_tool || !(m_tool->diameterMm > 0.0f) || !(m_tool->lengthMm > 0.0f))
        return 0.0f;
    const int W = m_drawRect.width();
    int n = W / m_gridTargetSpacing;
    const float k = m_drawScale;
    float cell = 0.0f;
    if (n > 0) {
        const float c = (float(W) / float(n)) / k;
        const float sub = 1.0f / float(m_gridSubdivisions);
        float b = 1000.0f;
        if (c > sub)
            b = 1.0f;
        else if (10.0f * c > sub)
            b = 10.0f;
        else if (100.0f * c > sub)
            b = 100.0f;
        const float q = b * float(m_gridSubdivisions);
        for (;;) {
            cell = std::floor((float(W) / float(n)) / k * q) / q;
            if (n < 2 || cell > 0.0f)
                break;
            --n;
        }
    }
    m_gridCellSize = n >= 2 ? cell : 0.0f;
    m_gridCellPixels = int(m_gridCellSize * k);
    return m_gridCellSize * k;
}

void cncToolDraw::_drawBackground(QPainter &painter) const
{
    painter.setBackground(m_entities[ENT_BACKGROUND].brush);
    painter.fillRect(QRect(QPoint(0, 0), m_imageSize), m_entities[ENT_BACKGROUND].brush);
}

void cncToolDraw::_drawFrame(QPainter &painter) const
{
    painter.setPen(_getLinePen(ENT_BORDER));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(
        QRect(QPoint(0, 0), QPoint(m_imageSize.width() - 1, m_imageSize.height() - 1)));
}

void cncToolDraw::_drawGrid(QPainter &painter)
{
    _drawBackground(painter);
    if (!m_drawGrid)
        return;
    const float step = _calculateGridScale();
    if (!(m_gridCellSize > 0.0f) || m_gridCellPixels <= m_gridMinSpacing)
        return;
    const int s = int(step);
    const int t = int(_calculateTipYCoord());
    const int w = m_imageSize.width();
    const int h = m_imageSize.height();
    const int cx = m_centre.x();
    const int cy = m_centre.y();
    const auto penFor = [this](int index) {
        const bool major = m_gridMajorInterval > 0 && index % m_gridMajorInterval == 0;
        return _getLinePen(major ? ENT_GRID_MAJOR : ENT_GRID_MINOR);
    };
    for (int i = 0; i <= w / s; ++i) {
        painter.setPen(penFor(i));
        painter.drawLine(QPoint(cx + i * s, 0), QPoint(cx + i * s, h));
        painter.drawLine(QPoint(cx - i * s, 0), QPoint(cx - i * s, h));
    }
    for (int j = 0; j <= h / s; ++j) {
        painter.setPen(penFor(j));
        painter.drawLine(QPoint(0, cy + t + j * s), QPoint(w, cy + t + j * s));
        painter.drawLine(QPoint(0, cy + t - j * s), QPoint(w, cy + t - j * s));
    }
    painter.setPen(_getLinePen(ENT_CENTER_LINE));
    painter.drawLine(QPoint(cx, 0), QPoint(cx, h));
    painter.setPen(_getLinePen(ENT_TIP_LINE));
    painter.drawLine(QPoint(0, cy + t), QPoint(w, cy + t));
    const int g = m_entities[ENT_GRID_MAJOR].thickness;
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(
        QRect(QPoint(cx - 2 * g, cy + t - 2 * g), QPoint(cx + 2 * g - 1, cy + t + 2 * g - 1)));
    _drawFrame(painter);
}

void cncToolDraw::_drawTool(QPainter &painter)
{
    painter.setPen(QPen(Qt::transparent));
    const auto paint = [&](const QPainterPath &path, DrawingEntity entity) {
        if (m_drawOutline)
            painter.setPen(_getLinePen(entity));
        painter.setBrush(m_drawFlat ? QBrush(m_entities[entity].fill) : m_entities[entity].brush);
        painter.drawPath(path);
    };
    if (m_drawShank) {
        QPainterPath shank;
        _drawShank(&shank);
        paint(shank, ENT_SHANK);
    }
    paint(_drawFullTool(), ENT_TOOL);
}

void cncToolDraw::_lineTo(QPainterPath *path, double x, double y) const
{
    path->lineTo(_toolToImageCoordF(QPointF(x, y)));
}

void cncToolDraw::_arcTo(QPainterPath *path, double centreX, double centreY, double radius,
                         double startDegrees, double sweepDegrees) const
{
    const QPointF c = _toolToImageCoordF(QPointF(centreX, centreY));
    path->arcTo(QRectF(c.x() - radius, c.y() - radius, 2.0 * radius, 2.0 * radius), startDegrees,
                sweepDegrees);
}

void cncToolDraw::_drawShank(QPainterPath *path) const
{
    const float k = m_drawScale;
    const float hw = k * m_tool->diameterMm / 2.0f;
    const float yJ = _calculateStartYCoord();
    const float top = yJ - k * m_shankLength;
    path->moveTo(_toolToImageCoordF(QPointF(-hw, yJ)));
    _lineTo(path, -hw, top);
    _lineTo(path, hw, top);
    _lineTo(path, hw, yJ);
    _lineTo(path, -hw, yJ);
}

QPainterPath cncToolDraw::_drawFullTool() const
{
    QPainterPath path;
    switch (m_tool->type) {
    case cncToolDef::EndMill:
        _drawToolEndMill(&path);
        break;
    case cncToolDef::BallMill:
        _drawToolBallMill(&path);
        break;
    case cncToolDef::VBit:
    case cncToolDef::Scribe:
        _drawToolVBit(&path);
        break;
    case cncToolDef::TaperedBallMill:
        _drawToolTaperedBall(&path);
        break;
    case cncToolDef::TaperedEndMill:
        _drawToolTaperedEnd(&path);
        break;
    case cncToolDef::Drill:
        _drawToolDrill(&path);
        break;
    case cncToolDef::RoundOver:
        _drawToolRoundover(&path);
        break;
    case cncToolDef::ThreadMill:
        _drawToolThreadMill(&path);
        return path;
    default:
        return path;
    }
    const float hw = m_drawScale * m_tool->diameterMm / 2.0f;
    const float yJ = _calculateStartYCoord();
    _lineTo(&path, hw, yJ);
    _lineTo(&path, -hw, yJ);
    return path;
}

void cncToolDraw::_drawToolEndMill(QPainterPath *path) const
{
    const float k = m_drawScale;
    const float hw = k * m_tool->diameterMm / 2.0f;
    const float yJ = _calculateStartYCoord();
    const float R = m_tool->radiusMm;
    const float yB = yJ + k * (m_tool->lengthMm - R);
    path->moveTo(_toolToImageCoordF(QPointF(-hw, yJ)));
    _lineTo(path, -hw, yB);
    if (R > 0.0f) {
        const float rk = k * R;
        _arcTo(path, -hw + rk, yB, rk, 180.0, 90.0);
        _arcTo(path, hw - rk, yB, rk, 270.0, 90.0);
    } else {
        _lineTo(path, hw, yB);
    }
}

void cncToolDraw::_drawToolBallMill(QPainterPath *path) const
{
    const float k = m_drawScale;
    const float hw = k * m_tool->diameterMm / 2.0f;
    const float yJ = _calculateStartYCoord();
    const float yB = yJ + k * (m_tool->lengthMm - m_tool->diameterMm / 2.0f);
    path->moveTo(_toolToImageCoordF(QPointF(-hw, yJ)));
    _lineTo(path, -hw, yB);
    _arcTo(path, 0.0, yB, hw, 180.0, 180.0);
}

void cncToolDraw::_drawToolVBit(QPainterPath *path) const
{
    const float hw = m_drawScale * m_tool->diameterMm / 2.0f;
    path->moveTo(_toolToImageCoordF(QPointF(-hw, _calculateStartYCoord())));
    _lineTo(path, 0.0, _calculateTipYCoord());
}

void cncToolDraw::_drawToolTaperedBall(QPainterPath *path) const
{
    const float k = m_drawScale;
    const float hw = k * m_tool->diameterMm / 2.0f;
    const float yT = _calculateTipYCoord();
    const float A = m_tool->includedAngleDegrees;
    path->moveTo(_toolToImageCoordF(QPointF(-hw, _calculateStartYCoord())));
    if (m_tool->radiusMm > 0.0f) {
        const float rk = k * m_tool->radiusMm;
        const double theta = qDegreesToRadians(180.0 + A / 2.0);
        _lineTo(path, rk * std::cos(theta), yT - rk - rk * std::sin(theta));
        const float start = (A * 0.5f - 90.0f) + 270.0f;
        _arcTo(path, 0.0, yT - rk, rk, start, 180.0 - A);
    } else {
        _lineTo(path, 0.0, yT);
    }
}

void cncToolDraw::_drawToolTaperedEnd(QPainterPath *path) const
{
    const float k = m_drawScale;
    const float hw = k * m_tool->diameterMm / 2.0f;
    const float yT = _calculateTipYCoord();
    path->moveTo(_toolToImageCoordF(QPointF(-hw, _calculateStartYCoord())));
    const float TD = m_tool->tipDiameterMm;
    if (TD > 0.0f) {
        _lineTo(path, -k * TD / 2.0f, yT);
        _lineTo(path, k * TD / 2.0f, yT);
    } else {
        _lineTo(path, 0.0, yT);
    }
}

void cncToolDraw::_drawToolDrill(QPainterPath *path) const
{
    const float hw = m_drawScale * m_tool->diameterMm / 2.0f;
    const float yT = _calculateTipYCoord();
    const float h = hw / std::tan(degreesToRadians(m_tool->includedAngleDegrees / 2.0f));
    path->moveTo(_toolToImageCoordF(QPointF(-hw, _calculateStartYCoord())));
    _lineTo(path, -hw, yT - h);
    _lineTo(path, 0.0, yT);
    _lineTo(path, hw, yT - h);
}

void cncToolDraw::_drawToolRoundover(QPainterPath *path) const
{
    const float k = m_drawScale;
    const cncToolDef &t = *m_tool;
    const float hw = k * t.diameterMm / 2.0f;
    const float yJ = _calculateStartYCoord();
    const float yT = _calculateTipYCoord();
    const float rk = k * t.radiusMm;
    const float a = k * (t.diameterMm - 2.0f * t.radiusMm) / 2.0f;
    const float m = k * (t.lengthMm - t.radiusMm - t.tipLengthMm);
    path->moveTo(_toolToImageCoordF(QPointF(-hw, yJ)));
    _lineTo(path, -hw, yJ + m);
    _arcTo(path, -hw, yJ + m + rk, rk, 90.0, -90.0);
    _lineTo(path, -a, yT);
    _lineTo(path, a, yT);
    _lineTo(path, a, yJ + m + rk);
    _arcTo(path, hw, yJ + m + rk, rk, 180.0, -90.0);
}

void cncToolDraw::_threadLayout(double &pitch, int &teeth, double &start) const
{
    const float k = m_drawScale;
    teeth = m_tool->teethNumber >= 2 ? m_tool->teethNumber : 1;
    pitch = k * m_tool->threadPitchMm;
    const float kL = k * m_tool->lengthMm;
    start = _calculateStartYCoord() + kL - std::min(double(kL), teeth * pitch);
}

void cncToolDraw::_drawToolThreadMill(QPainterPath *path) const
{
    const float k = m_drawScale;
    const float hw = k * m_tool->diameterMm / 2.0f;
    const float yJ = _calculateStartYCoord();
    const float mr = k * m_tool->minorDiameterMm / 2.0f;
    const float inner = std::max(1.0f, std::min(mr, hw));
    double p = 0.0;
    double yS = 0.0;
    int n = 1;
    _threadLayout(p, n, yS);
    path->moveTo(_toolToImageCoordF(QPointF(-inner, yJ)));
    _lineTo(path, -inner, yS);
    for (int i = 0; i < n; ++i) {
        _lineTo(path, -hw, yS + (i + 0.5) * p);
        _lineTo(path, -inner, yS + (i + 1) * p);
    }
    _lineTo(path, inner, _calculateTipYCoord());
    for (int i = n - 1; i >= 0; --i) {
        _lineTo(path, hw, yS + (i + 0.5) * p);
        _lineTo(path, inner, yS + i * p);
    }
    _lineTo(path, inner, yJ);
    _lineTo(path, -inner, yJ);
}

// --- Shading ------------------------------------------------------------------

QColor cncToolDraw::scaleLightness(const QColor &colour, float factor, bool inverse)
{
    const QColor hsl = colour.toHsl();
    const float lightness = hsl.lightnessF();
    const float value = std::clamp(factor * (inverse ? 1.0f - lightness : lightness), 0.0f, 1.0f);
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), value, hsl.alphaF());
}

QColor cncToolDraw::colorShift(const QColor &colour, float blue, float red)
{
    const QColor rgb = colour.toRgb();
    // Boosted components are limited to full intensity.
    return QColor::fromRgbF(std::min(1.0f, red * rgb.redF() + rgb.redF()), rgb.greenF(),
                            std::min(1.0f, blue * rgb.blueF() + rgb.blueF()), rgb.alphaF());
}

QBrush cncToolDraw::generateGradient(const QColor &colour)
{
    QColor base = colour;
    if (colour.toHsl().lightnessF() < 0.5f)
        base = scaleLightness(colour, 0.8f, true);
    QLinearGradient gradient(QPointF(-0.2, 0.0), QPointF(1.2, 0.0));
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setSpread(QGradient::ReflectSpread);
    gradient.setColorAt(0.0, colorShift(scaleLightness(base, 0.2f, false), 0.0f, 0.15f));
    gradient.setColorAt(0.25, scaleLightness(base, 0.9f, false));
    gradient.setColorAt(0.5, base);
    gradient.setColorAt(0.75, colorShift(scaleLightness(base, 0.6f, false), 0.2f, 0.0f));
    gradient.setColorAt(1.0, colorShift(scaleLightness(base, 0.1f, false), 0.35f, 0.0f));
    return QBrush(gradient);
}

// --- Annotations --------------------------------------------------------------

QString cncToolDraw::numberText(double value) { return QString::asprintf("%g", value); }

QString cncToolDraw::unitString(float value, float cells) const
{
    const float c = value / cells;
    const float sub = 1.0f / float(m_gridSubdivisions);
    if (c > sub) {
        return numberText(value) + QLatin1Char(' ')
            + QCoreApplication::translate("QObject", "mm",
                                          "Unit of length measurement - millimeters");
    }
    if (10.0f * c > sub) {
        return numberText(value * 1000.0f) + QLatin1Char(' ')
            + QCoreApplication::translate("QObject", "μm",
                                          "Unit of length measurement - micrometers");
    }
    if (100.0f * c > sub) {
        return numberText(value * 1000000.0f) + QLatin1Char(' ')
            + QCoreApplication::translate("QObject", "nm",
                                          "Unit of length measurement - nanometers");
    }
    return numberText(value) + QLatin1Char(' ')
        + QCoreApplication::translate("QObject", "mm", "Unit of length measurement - millimeters");
}

int cncToolDraw::unitMultiplier(float value, float cells) const
{
    const float c = value / cells;
    const float sub = 1.0f / float(m_gridSubdivisions);
    if (c > sub)
        return 1;
    if (10.0f * c > sub)
        return 10;
    if (100.0f * c > sub)
        return 100;
    return 1000;
}

QString cncToolDraw::dimensionString(float valueMm) const
{
    if (!m_tool || m_tool->metric) {
        return QStringLiteral("%1 %2").arg(
            numberText(valueMm),
            QCoreApplication::translate("QObject", "mm", "abbreviation for millimeters"));
    }
    return QStringLiteral("%1 %2").arg(
        numberText(valueMm / 25.4f),
        QCoreApplication::translate("QObject", "in", "abbreviation for inches"));
}

float cncToolDraw::calculateRadiusTipOffset(double radius, double angleDegrees)
{
    const double half = qDegreesToRadians((180.0 - angleDegrees) / 2.0);
    const double quarter = qDegreesToRadians((180.0 - angleDegrees) / 4.0);
    return float(std::tan(quarter) * double(float(std::tan(half) * radius)));
}

float cncToolDraw::calculateRectIntercept(const QRectF &rect, double angle)
{
    const double d = std::fabs(qRadiansToDegrees(angle));
    if (nearDegrees(d, 90.0) || nearDegrees(d, 270.0))
        return float(rect.height());
    if (nearDegrees(d, 0.0) || nearDegrees(d, 180.0) || nearDegrees(d, 360.0))
        return float(rect.width());
    const double a = rect.height() / 2.0;
    const double b = rect.width() / 2.0;
    const double t = std::fabs(std::tan(Pi / 2.0 - angle) * a);
    if (b > t)
        return float(2.0 * std::sqrt(a * a + t * t));
    const double t2 = std::fabs(std::tan(angle) * b);
    if (a > t2)
        return float(2.0 * std::sqrt(b * b + t2 * t2));
    return float(rect.width());
}

QRectF cncToolDraw::_getTextRect(const QPointF &centre, const QString &text) const
{
    const QFontMetricsF metrics(m_dimensionFont);
    const double width = metrics.boundingRect(text).width() + metrics.averageCharWidth();
    const double height = metrics.height();
    return QRectF(centre.x() - std::trunc(width / 2.0), centre.y() - std::trunc(height / 2.0),
                  width, height);
}

QRectF cncToolDraw::_getTextRect(const QString &text) const
{
    return _getTextRect(QPointF(0.0, 0.0), text);
}

bool cncToolDraw::_isRectInView(const QRectF &rect) const
{
    if (rect.x() < 0.0 || rect.y() < 0.0 || rect.x() + rect.width() > m_imageSize.width())
        return false;
    return rect.y() + rect.height() <= m_imageSize.height();
}

bool cncToolDraw::_isDimensionShown(ToolDimension dimension) const
{
    if (!dimensionVisibility(dimension))
        return false;
    return !m_drawOnlySelectedDimension || m_selectedDimension == dimension;
}

QPen cncToolDraw::_dimensionPen(ToolDimension dimension) const
{
    return _getLinePen(m_selectedDimension == dimension ? ENT_DIMENSION_SELECTED : ENT_DIMENSION);
}

QBrush cncToolDraw::_dimensionBrush(ToolDimension dimension) const
{
    return m_entities[m_selectedDimension == dimension ? ENT_DIMENSION_SELECTED : ENT_DIMENSION]
        .brush;
}

void cncToolDraw::_drawDimensions(QPainter &painter)
{
    if (!m_drawDimensions)
        return;
    _drawDimensionsGridScale(painter, 4);
    _drawToolDimensionsLength(painter);
    _drawToolDimensionsDiameter(painter);
    switch (m_tool->type) {
    case cncToolDef::EndMill:
        _drawToolDimensionsCornerRadius(painter);
        break;
    case cncToolDef::VBit:
    case cncToolDef::TaperedBallMill:
    case cncToolDef::Drill:
    case cncToolDef::Scribe:
        _drawToolDimensionsTipAngle(painter);
        _drawToolDimensionsTipRadius(painter);
        break;
    case cncToolDef::TaperedEndMill:
        _drawToolDimensionsTipAngle(painter);
        _drawToolDimensionsFlatVTipDiameter(painter);
        break;
    case cncToolDef::RoundOver:
        _drawToolDimensionsRoundoverRadius(painter);
        _drawToolDimensionsTipLength(painter);
        _drawToolDimensionsRoundOverTipDiameter(painter);
        break;
    case cncToolDef::ThreadMill:
        _drawToolDimensionsThreadPitch(painter);
        break;
    default:
        break;
    }
}

void cncToolDraw::_drawDimensionsGridScale(QPainter &painter, int cells)
{
    if (!dimensionVisibility(DIM_GRID_SCALE) || !(m_gridCellSize > 0.0f)
        || m_gridCellPixels <= m_gridMinSpacing)
        return;
    const int cell = m_gridCellPixels;
    const int imageWidth = m_imageSize.width();
    const int imageHeight = m_imageSize.height();
    int n = cells;
    QString label = unitString(m_gridCellSize * float(n), float(n - 1));
    double w = _getTextRect(label).width();
    int bar = n * cell;
    while (bar < int(w) && bar < imageWidth) {
        ++n;
        bar = n * cell;
        label = unitString(m_gridCellSize * float(n), float(n));
        w = _getTextRect(label).width();
    }
    if (bar > imageWidth)
        return;
    const int cx = m_centre.x();
    const int cy = m_centre.y();
    const float yT = _calculateTipYCoord();
    const int xRight = cx + (imageWidth - cx) / cell * cell;
    const int yBar = int(cy + yT + std::trunc((imageHeight - (cy + yT)) / cell) * cell);
    const int xLeft = xRight - bar;
    painter.setPen(_getLinePen(ENT_DIMENSION));
    painter.setBrush(m_entities[ENT_DIMENSION].brush);
    painter.drawLine(QPoint(xLeft, yBar), QPoint(xRight, yBar));
    painter.drawLine(QPoint(xLeft, yBar), QPoint(xLeft, yBar - cell));
    painter.drawLine(QPoint(xRight, yBar), QPoint(xRight, yBar - cell));
    painter.drawText(QRect(xLeft, yBar - 2 * cell - 5, bar, 2 * cell),
                     Qt::AlignHCenter | Qt::AlignBottom, label);
}

void cncToolDraw::_drawToolDimensionsLength(QPainter &painter)
{
    if (!_isDimensionShown(DIM_LENGTH))
        return;
    const QString text = m_tool->GetLengthAsString();
    const float k = m_drawScale;
    const float hw = k * m_tool->diameterMm / 2.0f;
    const float yT = _calculateTipYCoord();
    const double w = _getTextRect(text).width();
    const int cell = m_gridCellPixels;
    const int imageWidth = m_imageSize.width();
    const double dx
        = imageWidth / 2 > cell + hw + w ? cell + hw + w / 2.0 : (imageWidth - w) / 2.0 - 5.0;
    _drawDimensionLength(painter, text, _dimensionPen(DIM_LENGTH), _dimensionBrush(DIM_LENGTH),
                         _toolToImageCoordF(QPointF(dx, yT - k * m_tool->lengthMm)),
                         _toolToImageCoordF(QPointF(dx, yT)));
}

void cncToolDraw::_drawToolDimensionsDiameter(QPainter &painter)
{
    if (!_isDimensionShown(DIM_DIAMETER))
        return;
    const cncToolDef &t = *m_tool;
    const float k = m_drawScale;
    const float hw = k * t.diameterMm / 2.0f;
    const float yT = _calculateTipYCoord();
    const int cell = m_gridCellPixels;
    double y = yT + cell;
    if (t.type == cncToolDef::RoundOver) {
        y = t.diameterMm / 2.0f > t.radiusMm ? yT + 3.0 * cell : yT + cell;
    } else if (t.type == cncToolDef::TaperedBallMill && t.radiusMm > 0.0f) {
        y += calculateRadiusTipOffset(k * t.radiusMm, t.includedAngleDegrees);
        if (y >= m_drawRect.height() - (yT + 2.0 * cell))
            y = _calculateStartYCoord() - k * m_shankLength - dimensionFontSize();
    } else if (t.type == cncToolDef::TaperedEndMill && t.radiusMm > 0.0f) {
        y += k * t.radiusMm / std::fabs(std::tan(degreesToRadians(t.includedAngleDegrees / 2.0f)));
    }
    _drawDimensionLength(painter, t.GetDiameterAsString(false), _dimensionPen(DIM_DIAMETER),
                         _dimensionBrush(DIM_DIAMETER), _toolToImageCoordF(QPointF(-hw, y)),
                         _toolToImageCoordF(QPointF(hw, y)));
}

void cncToolDraw::_drawToolDimensionsCornerRadius(QPainter &painter)
{
    const float R = m_tool->radiusMm;
    if (!_isDimensionShown(DIM_CORNER_RADIUS) || !(R > 0.0f))
        return;
    const float k = m_drawScale;
    const QPointF centre(-k * (m_tool->diameterMm / 2.0f - R), _calculateTipYCoord() - k * R);
    _drawDimensionRadius(painter, dimensionString(R), _dimensionPen(DIM_CORNER_RADIUS),
                         _dimensionBrush(DIM_CORNER_RADIUS), _toolToImageCoordF(centre), R, Pi,
                         3.0 * Pi / 2.0);
}

void cncToolDraw::_drawToolDimensionsRoundoverRadius(QPainter &painter)
{
    const float R = m_tool->radiusMm;
    if (!_isDimensionShown(DIM_ROUNDOVER_RADIUS) || !(R > 0.0f))
        return;
    const float k = m_drawScale;
    const QPointF centre(-k * m_tool->diameterMm / 2.0f,
                         _calculateTipYCoord() - k * m_tool->tipLengthMm);
    _drawDimensionRadius(painter, dimensionString(R), _dimensionPen(DIM_ROUNDOVER_RADIUS),
                         _dimensionBrush(DIM_ROUNDOVER_RADIUS), _toolToImageCoordF(centre), R,
                         Pi / 2.0, 0.0);
}

void cncToolDraw::_drawToolDimensionsTipLength(QPainter &painter)
{
    const float TL = m_tool->tipLengthMm;
    if (!_isDimensionShown(DIM_TIP_LENGTH) || !(TL > 0.0f))
        return;
    const float k = m_drawScale;
    const float x = k * (m_tool->diameterMm - m_tool->radiusMm) / 2.0f;
    const float yT = _calculateTipYCoord();
    _drawDimensionLength(painter, dimensionString(TL), _dimensionPen(DIM_TIP_LENGTH),
                         _dimensionBrush(DIM_TIP_LENGTH),
                         _toolToImageCoordF(QPointF(x, yT - k * TL)),
                         _toolToImageCoordF(QPointF(x, yT)));
}

void cncToolDraw::_drawToolDimensionsRoundOverTipDiameter(QPainter &painter)
{
    const float R = m_tool->radiusMm;
    const float D = m_tool->diameterMm;
    if (!_isDimensionShown(DIM_TIP_DIAMETER) || !(R > 0.0f) || !(D / 2.0f > R))
        return;
    const float k = m_drawScale;
    const double y = _calculateTipYCoord() + m_gridCellPixels;
    const float half = k * (D - 2.0f * R) / 2.0f;
    _drawDimensionLength(painter, dimensionString(D - 2.0f * R), _dimensionPen(DIM_TIP_DIAMETER),
                         _dimensionBrush(DIM_TIP_DIAMETER), _toolToImageCoordF(QPointF(-half, y)),
                         _toolToImageCoordF(QPointF(half, y)));
}

void cncToolDraw::_drawToolDimensionsTipAngle(QPainter &painter)
{
    if (!_isDimensionShown(DIM_TIP_ANGLE))
        return;
    const cncToolDef &t = *m_tool;
    const float k = m_drawScale;
    const float A = t.includedAngleDegrees;
    const float halfD = t.diameterMm / 2.0f;
    const float slope = std::tan(degreesToRadians((180.0f - A) / 2.0f));
    double r = std::sqrt(double(halfD) * halfD + double(slope * halfD) * (slope * halfD));
    double o = 0.0;
    if (t.type == cncToolDef::TaperedBallMill && t.radiusMm > 0.0f) {
        o = calculateRadiusTipOffset(k * t.radiusMm, A);
        r /= 2.0;
    } else if (t.type == cncToolDef::TaperedEndMill && t.tipDiameterMm > 0.0f) {
        o = (k * t.tipDiameterMm / 2.0f) / std::fabs(std::tan(degreesToRadians(A / 2.0f)));
        r /= 2.0;
    }
    const QString text = numberText(A) + QStringLiteral("°");
    _drawDimensionAngle(painter, text, _dimensionPen(DIM_TIP_ANGLE), _dimensionBrush(DIM_TIP_ANGLE),
                        _toolToImageCoordF(QPointF(0.0, _calculateTipYCoord() + o)),
                        qDegreesToRadians(90.0 - A / 2.0), qDegreesToRadians(90.0 + A / 2.0), r);
}

void cncToolDraw::_drawToolDimensionsTipRadius(QPainter &painter)
{
    const float R = m_tool->radiusMm;
    if (!_isDimensionShown(DIM_TIP_RADIUS) || !(R > 0.0f))
        return;
    const float k = m_drawScale;
    const double a = qDegreesToRadians((180.0 - m_tool->includedAngleDegrees) / 2.0);
    _drawDimensionRadius(painter, dimensionString(R), _dimensionPen(DIM_TIP_RADIUS),
                         _dimensionBrush(DIM_TIP_RADIUS),
                         _toolToImageCoordF(QPointF(0.0, _calculateTipYCoord() - k * R)), R,
                         3.0 * Pi / 2.0 - a, 3.0 * Pi / 2.0 + a);
}

void cncToolDraw::_drawToolDimensionsFlatVTipDiameter(QPainter &painter)
{
    if (!_isDimensionShown(DIM_TIP_DIAMETER))
        return;
    const float k = m_drawScale;
    const float TD = m_tool->tipDiameterMm;
    const float yT = _calculateTipYCoord();
    _drawDimensionLength(painter, dimensionString(TD), _dimensionPen(DIM_TIP_DIAMETER),
                         _dimensionBrush(DIM_TIP_DIAMETER),
                         _toolToImageCoordF(QPointF(-k * TD / 2.0f, yT)),
                         _toolToImageCoordF(QPointF(k * TD / 2.0f, yT)));
}

void cncToolDraw::_drawToolDimensionsThreadPitch(QPainter &painter)
{
    if (!_isDimensionShown(DIM_THREAD_PITCH))
        return;
    const float hw = m_drawScale * m_tool->diameterMm / 2.0f;
    double p = 0.0;
    double yS = 0.0;
    int n = 1;
    _threadLayout(p, n, yS);
    const QString text = QCoreApplication::translate("QObject", "Pitch");
    QPointF p1;
    QPointF p2;
    if (n >= 2) {
        p1 = QPointF(-hw, yS + p / 2.0);
        p2 = QPointF(-hw, yS + 1.5 * p);
    } else {
        p1 = QPointF(-1.5 * hw, yS);
        p2 = QPointF(-1.5 * hw, yS + p);
    }
    _drawDimensionLength(painter, text, _dimensionPen(DIM_THREAD_PITCH),
                         _dimensionBrush(DIM_THREAD_PITCH), _toolToImageCoordF(p1),
                         _toolToImageCoordF(p2));
}

cncToolDraw::LengthLayout cncToolDraw::layoutLengthDimension(const QPointF &p1, const QPointF &p2,
                                                             const QRectF &labelRect, bool labels,
                                                             int arrowLength)
{
    LengthLayout layout;
    const double u = std::atan2(p2.y() - p1.y(), p2.x() - p1.x());
    const double v = std::atan2(p1.y() - p2.y(), p1.x() - p2.x());
    const double len = std::hypot(p2.x() - p1.x(), p2.y() - p1.y());
    layout.labelRect = labelRect;
    layout.gap = labels ? double(calculateRectIntercept(labelRect, u)) + 5.0 : 0.0;
    const double g = layout.gap;
    layout.fits = len > g + 2.0 * arrowLength;
    layout.arrowAngle1 = layout.fits ? u : v;
    layout.arrowAngle2 = layout.fits ? v : u;
    const double a1 = layout.arrowAngle1;
    const double a2 = layout.arrowAngle2;
    const QPointF d1(std::cos(a1), std::sin(a1));
    const QPointF d2(std::cos(a2), std::sin(a2));
    const QPointF b1 = p1 + arrowLength * d1;
    const QPointF b2 = p2 + arrowLength * d2;
    if (layout.fits && !labels) {
        layout.segments[0] = QLineF(b1, b2);
        layout.segmentCount = 1;
    } else {
        const double e = layout.fits ? (len - g) / 2.0 : 2.0 * arrowLength;
        layout.segments[0] = QLineF(b1, p1 + e * d1);
        layout.segments[1] = QLineF(b2, p2 + e * d2);
        layout.segmentCount = 2;
    }
    if (labels && g > len) {
        const double side = a1 - Pi / 2.0;
        const double shift = calculateRectIntercept(labelRect, side);
        layout.labelRect.translate(shift * std::cos(side), shift * std::sin(side));
        layout.labelMoved = true;
    }
    return layout;
}

void cncToolDraw::_drawDimensionLength(QPainter &painter, const QString &text, const QPen &pen,
                                       const QBrush &brush, QPointF p1, QPointF p2)
{
    const double u = std::atan2(p2.y() - p1.y(), p2.x() - p1.x());
    const double len = std::hypot(p2.x() - p1.x(), p2.y() - p1.y());
    const QPointF mid = p1 + (len / 2.0) * QPointF(std::cos(u), std::sin(u));
    const QRectF rect = _getTextRect(QPointF(std::trunc(mid.x()), std::trunc(mid.y())), text);
    const LengthLayout layout
        = layoutLengthDimension(p1, p2, rect, m_drawDimensionValues, m_arrowLength);
    painter.setPen(pen);
    painter.setBrush(brush);
    for (int i = 0; i < layout.segmentCount; ++i)
        painter.drawLine(layout.segments[i]);
    if (m_drawDimensionValues)
        painter.drawText(layout.labelRect, Qt::AlignHCenter | Qt::AlignBottom, text);
    QPen thin(pen);
    thin.setWidth(1);
    _drawLineCapArrow(painter, thin, brush, p1, layout.arrowAngle1, m_arrowLength, m_arrowWidth);
    _drawLineCapArrow(painter, thin, brush, p2, layout.arrowAngle2, m_arrowLength, m_arrowWidth);
    const double t = std::min(m_gridCellPixels, m_arrowWidth) / 2;
    const double a1 = layout.arrowAngle1;
    painter.setPen(thin);
    for (const QPointF &p : { p1, p2 }) {
        painter.drawLine(p + t * QPointF(std::cos(a1 - Pi / 2.0), std::sin(a1 - Pi / 2.0)),
                         p + t * QPointF(std::cos(a1 + Pi / 2.0), std::sin(a1 + Pi / 2.0)));
    }
}

void cncToolDraw::_drawDimensionLengthVert(QPainter &painter, const QString &text, const QPen &pen,
                                           const QBrush &brush, QPointF start, double length)
{
    _drawDimensionLength(painter, text, pen, brush, start, start + QPointF(0.0, length));
}

void cncToolDraw::_drawDimensionLengthHor(QPainter &painter, const QString &text, const QPen &pen,
                                          const QBrush &brush, QPointF start, double length)
{
    _drawDimensionLength(painter, text, pen, brush, start, start + QPointF(length, 0.0));
}

void cncToolDraw::_drawDimensionRadius(QPainter &painter, const QString &text, const QPen &pen,
                                       const QBrush &brush, QPointF centre, double radius,
                                       double startAngle, double endAngle)
{
    painter.setPen(pen);
    painter.setBrush(brush);
    const double rk = m_drawScale * radius;
    const QRectF circle(centre.x() - rk, centre.y() - rk, 2.0 * rk, 2.0 * rk);
    painter.drawArc(circle, int(qRadiansToDegrees(startAngle) * 16.0),
                    int(qRadiansToDegrees(endAngle - startAngle) * 16.0));
    QPen thin(pen);
    thin.setWidth(1);
    if (rk > 2.0 * m_arrowLength) {
        const double theta = Pi - (startAngle + endAngle) / 2.0;
        const QPointF direction(std::cos(theta), std::sin(theta));
        const QPointF middle = centre - rk * direction;
        _drawLineCapArrow(painter, thin, brush, middle, theta, m_arrowLength, m_arrowWidth);
        painter.setPen(thin);
        painter.drawLine(centre, middle);
        if (m_drawDimensionValues) {
            const double e = calculateRectIntercept(_getTextRect(text), theta);
            QRectF rect = _getTextRect(centre + (e / 2.0) * direction, text);
            if (!_isRectInView(rect)) {
                rect = _getTextRect(
                    centre + (e / 2.0) * QPointF(std::cos(Pi - theta), std::sin(Pi - theta)), text);
            }
            painter.setPen(pen);
            painter.drawText(rect, Qt::AlignHCenter | Qt::AlignBottom, text);
        }
    } else {
        const int q = m_gridCellPixels / 3;
        const int x = int(centre.x());
        const int y = int(centre.y());
        painter.drawLine(QPoint(x - q, y), QPoint(x + q, y));
        painter.drawLine(QPoint(x, y - q), QPoint(x, y + q));
    }
}

void cncToolDraw::_drawDimensionAngle(QPainter &painter, const QString &text, const QPen &pen,
                                      const QBrush &brush, QPointF apex, double startAngle,
                                      double endAngle, double radius)
{
    painter.setPen(pen);
    painter.setBrush(brush);
    const double Rk = m_drawScale * radius;
    const QPointF d1(std::cos(startAngle), -std::sin(startAngle));
    const QPointF d2(std::cos(endAngle), -std::sin(endAngle));
    painter.drawLine(apex, apex + Rk * d1);
    painter.drawLine(apex, apex + Rk * d2);
    const QPointF q1 = apex + (Rk / 3.0) * d1;
    const QPointF q2 = apex + (Rk / 3.0) * d2;
    const double phi = std::atan2(q2.y() - q1.y(), q2.x() - q1.x());
    const float e = calculateRectIntercept(_getTextRect(text), phi);
    const double small = Rk / 6.0;
    painter.drawArc(QRectF(apex.x() - small, apex.y() - small, 2.0 * small, 2.0 * small),
                    int(qRadiansToDegrees(startAngle) * 16.0),
                    int(qRadiansToDegrees(endAngle - startAngle) * 16.0));
    if (m_drawDimensionValues && std::hypot(q2.x() - q1.x(), q2.y() - q1.y()) > e) {
        const double d = (e / 2.0 + Rk / 3.0) / 1.5;
        const QRectF rect = _getTextRect(apex + d * QPointF(std::sin(phi), std::cos(phi)), text);
        painter.drawText(rect, Qt::AlignHCenter | Qt::AlignBottom, text);
    }
}

void cncToolDraw::_drawLineCapArrow(QPainter &painter, const QPen &pen, const QBrush &brush,
                                    QPointF tip, double angle, int length, int width) const
{
    const int h = width / 2;
    const double side = std::sqrt(double(h) * h + double(length) * length);
    if (!(side > 0.0))
        return;
    const double delta = std::asin(h / side);
    QPolygonF triangle;
    triangle << tip << tip + side * QPointF(std::cos(angle - delta), std::sin(angle - delta))
             << tip + side * QPointF(std::cos(angle + delta), std::sin(angle + delta));
    painter.setPen(pen);
    painter.setBrush(brush);
    painter.drawPolygon(triangle);
}
