#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <algorithm>

class QPainter;
class QPaintDevice;
class cncToolDef;

// Draws the side view of one tool for the tool editor: themed background,
// a millimetre grid anchored at the tool axis and tip, the shank, the
// cutting profile of the tool's type and its dimension annotations.
// Image pixels, x right and y down; tool sizes in millimetres. Built,
// configured, asked for one picture and dropped; the tool is not copied and
// must outlive drawTool.
//
//     cncToolDraw draw;
//     draw.setDimensionFontSize(13);
//     draw.setCurrentTool(tool);
//     QImage picture = draw.drawTool(QSize(300, 400));
class cncToolDraw {
public:
    enum DrawingEntity {
        ENT_FOREGROUND = 0,
        ENT_BACKGROUND,
        ENT_GRID_MAJOR,
        ENT_GRID_MINOR,
        ENT_SHANK,
        ENT_TOOL,
        ENT_DIMENSION,
        ENT_DIMENSION_SELECTED,
        ENT_TIP_LINE,
        ENT_CENTER_LINE,
        ENT_BORDER,
    };
    static constexpr int EntityCount = 11;

    enum ToolDimension {
        DIM_NONE = 0,
        DIM_GRID_SCALE = 1,
        DIM_DIAMETER = 2,
        DIM_LENGTH = 3,
        DIM_TIP_ANGLE = 5,
        DIM_TIP_LENGTH = 6,
        DIM_TIP_DIAMETER = 7,
        DIM_CORNER_RADIUS = 8,
        DIM_ROUNDOVER_RADIUS = 9,
        DIM_TIP_RADIUS = 10,
        DIM_THREAD_PITCH = 12,
    };
    static constexpr int DimensionCount = 13;

    enum CoordinateAxes { AXES_XY = 0, AXES_X = 1, AXES_Y = 2 };

    // Where the pieces of one length dimension go: arrowheads, the line
    // segments between them and the label. Angles are screen radians.
    struct LengthLayout {
        bool fits = false;
        double gap = 0.0; // room kept for the label, its 5 px margin included
        double arrowAngle1 = 0.0;
        double arrowAngle2 = 0.0;
        QLineF segments[2];
        int segmentCount = 0;
        QRectF labelRect;
        bool labelMoved = false;
    };

    cncToolDraw();

    void setDrawFlat(bool on) { m_drawFlat = on; }
    bool drawFlat() const { return m_drawFlat; }
    void setDrawDimensions(bool on) { m_drawDimensions = on; }
    bool drawDimensions() const { return m_drawDimensions; }
    void setDrawOutline(bool on) { m_drawOutline = on; }
    bool drawOutline() const { return m_drawOutline; }
    void setDrawDimensionValues(bool on) { m_drawDimensionValues = on; }
    bool drawDimensionValues() const { return m_drawDimensionValues; }
    void setDrawOnlySelectedDimension(bool on) { m_drawOnlySelectedDimension = on; }
    bool drawOnlySelectedDimension() const { return m_drawOnlySelectedDimension; }
    void setDrawGrid(bool on) { m_drawGrid = on; }
    bool drawGrid() const { return m_drawGrid; }
    // Switching off keeps the length for switching on again.
    void setDrawShank(bool on);
    bool drawShank() const { return m_drawShank; }
    void setShankLength(double lengthMm);
    double shankLength() const { return m_shankLength; }

    void setDimensionVisibility(ToolDimension dimension, bool visible);
    bool dimensionVisibility(ToolDimension dimension) const;
    void selectDimension(ToolDimension dimension) { m_selectedDimension = dimension; }
    ToolDimension selectedDimension() const { return m_selectedDimension; }

    // line: the line colour; otherwise the fill colour and a solid fill brush of it.
    void setColor(DrawingEntity entity, const QColor &colour, bool line);
    QColor color(DrawingEntity entity, bool line) const;
    void setLineThickness(DrawingEntity entity, int pixels);
    int lineThickness(DrawingEntity entity) const;
    void setFillBrush(DrawingEntity entity, const QBrush &brush);
    QBrush fillBrush(DrawingEntity entity) const;

    // x left, y top, width right, height bottom; percentages of the image size.
    void setMargins(const QRectF &margins);
    void setMargins(int left, int top, int right, int bottom);
    QRectF margins() const { return m_margins; }
    void setGridMajorInterval(int interval) { m_gridMajorInterval = std::max(0, interval); }
    int gridMajorInterval() const { return m_gridMajorInterval; }

    void setDimensionFont(const QFont &font) { m_dimensionFont = font; }
    QFont dimensionFont() const { return m_dimensionFont; }
    void setDimensionFontSize(int pixels);
    int dimensionFontSize() const;
    // width: arrowhead base width, height: arrowhead length; parts not above 0 are ignored.
    void setDimensionArrowSize(const QSize &size);

    void setCurrentTool(const cncToolDef &tool) { m_tool = &tool; }

    // A new ARGB image of the size with the drawing; always filled, and an
    // empty frame when there is no tool or it has no finite drawable size.
    QImage drawTool(const QSize &size);
    // The same drawing onto any paint device of that size (SVG, recording).
    void drawTool(QPaintDevice &device, const QSize &size);

    // What the last drawing computed.
    QSize imageSize() const { return m_imageSize; }
    QRect drawRect() const { return m_drawRect; }
    QPoint drawCentre() const { return m_centre; }
    float drawScale() const { return m_drawScale; }
    float gridCellSize() const { return m_gridCellSize; }
    int gridCellPixels() const { return m_gridCellPixels; }

    // The placement rule of a length dimension from p1 to p2 with its label
    // rectangle (already centred on the midpoint); labels off gives no gap.
    static LengthLayout layoutLengthDimension(const QPointF &p1, const QPointF &p2,
                                              const QRectF &labelRect, bool labels,
                                              int arrowLength);
    // The chord through the rectangle's centre at a screen angle (radians).
    static float calculateRectIntercept(const QRectF &rect, double angle);
    // How far below a ball of radius r the tip of the cone of included angle
    // (degrees) tangent to it lies.
    static float calculateRadiusTipOffset(double radius, double angleDegrees);
    // %g with six significant digits in the C locale.
    static QString numberText(double value);
    // The scale bar's label for a length of cells grid cells.
    QString unitString(float value, float cells) const;
    int unitMultiplier(float value, float cells) const;
    QString dimensionString(float valueMm) const;
    // The shading brush of a fill colour: a horizontal reflected gradient
    // over the painted shape's own box.
    static QBrush generateGradient(const QColor &colour);
    static QColor scaleLightness(const QColor &colour, float factor, bool inverse);
    static QColor colorShift(const QColor &colour, float blue, float red);

private:
    struct Entity {
        QColor line;
        int thickness = 1;
        QColor fill;
        QBrush brush;
    };

    bool _isDrawable() const;
    float _calculateDrawScale();
    float _calculateTipYCoord() const;
    float _calculateStartYCoord() const;
    QPoint _toolToImageCoord(const QPoint &point, CoordinateAxes axes = AXES_XY) const;
    QPointF _toolToImageCoordF(const QPointF &point, CoordinateAxes axes = AXES_XY) const;
    QPen _getLinePen(DrawingEntity entity) const;
    float _calculateGridScale();
    void _drawBackground(QPainter &painter) const;
    void _drawFrame(QPainter &painter) const;
    void _drawGrid(QPainter &painter);
    void _drawTool(QPainter &painter);
    void _drawShank(QPainterPath *path) const;
    QPainterPath _drawFullTool() const;
    void _drawToolEndMill(QPainterPath *path) const;
    void _drawToolBallMill(QPainterPath *path) const;
    void _drawToolVBit(QPainterPath *path) const;
    void _drawToolTaperedBall(QPainterPath *path) const;
    void _drawToolTaperedEnd(QPainterPath *path) const;
    void _drawToolDrill(QPainterPath *path) const;
    void _drawToolRoundover(QPainterPath *path) const;
    void _drawToolThreadMill(QPainterPath *path) const;
    // Line to p (relative to the centre).
    void _lineTo(QPainterPath *path, double x, double y) const;
    void _arcTo(QPainterPath *path, double centreX, double centreY, double radius,
                double startDegrees, double sweepDegrees) const;

    // Annotations.
    void _drawDimensions(QPainter &painter);
    void _drawDimensionsGridScale(QPainter &painter, int cells);
    void _drawToolDimensionsLength(QPainter &painter);
    void _drawToolDimensionsDiameter(QPainter &painter);
    void _drawToolDimensionsCornerRadius(QPainter &painter);
    void _drawToolDimensionsRoundoverRadius(QPainter &painter);
    void _drawToolDimensionsTipLength(QPainter &painter);
    void _drawToolDimensionsRoundOverTipDiameter(QPainter &painter);
    void _drawToolDimensionsTipAngle(QPainter &painter);
    void _drawToolDimensionsTipRadius(QPainter &painter);
    void _drawToolDimensionsFlatVTipDiameter(QPainter &painter);
    void _drawToolDimensionsThreadPitch(QPainter &painter);
    bool _isDimensionShown(ToolDimension dimension) const;
    QPen _dimensionPen(ToolDimension dimension) const;
    QBrush _dimensionBrush(ToolDimension dimension) const;
    void _drawDimensionLength(QPainter &painter, const QString &text, const QPen &pen,
                              const QBrush &brush, QPointF p1, QPointF p2);
    void _drawDimensionLengthVert(QPainter &painter, const QString &text, const QPen &pen,
                                  const QBrush &brush, QPointF start, double length);
    void _drawDimensionLengthHor(QPainter &painter, const QString &text, const QPen &pen,
                                 const QBrush &brush, QPointF start, double length);
    void _drawDimensionRadius(QPainter &painter, const QString &text, const QPen &pen,
                              const QBrush &brush, QPointF centre, double radius, double startAngle,
                              double endAngle);
    void _drawDimensionAngle(QPainter &painter, const QString &text, const QPen &pen,
                             const QBrush &brush, QPointF apex, double startAngle, double endAngle,
                             double radius);
    void _drawLineCapArrow(QPainter &painter, const QPen &pen, const QBrush &brush, QPointF tip,
                           double angle, int length, int width) const;
    QRectF _getTextRect(const QPointF &centre, const QString &text) const;
    QRectF _getTextRect(const QString &text) const;
    bool _isRectInView(const QRectF &rect) const;
    // The thread mill's toothed part: pitch and start in pixels, tooth count.
    void _threadLayout(double &pitch, int &teeth, double &start) const;

    const cncToolDef *m_tool = nullptr;
    Entity m_entities[EntityCount];
    bool m_dimensionVisible[DimensionCount];
    bool m_drawFlat = false;
    bool m_drawDimensions = true;
    bool m_drawDimensionValues = true;
    bool m_drawOnlySelectedDimension = false;
    bool m_drawOutline = false;
    bool m_drawGrid = true;
    bool m_drawShank = true;
    bool m_shankFromLength = true;
    bool m_marginsInPercent = true;
    ToolDimension m_selectedDimension = DIM_NONE;
    int m_arrowLength = 16;
    int m_arrowWidth = 8;
    QFont m_dimensionFont;
    QRectF m_margins { 12.0, 5.0, 12.0, 20.0 };
    // The percentages first set, so a second drawing starts from them again.
    QRectF m_marginPercents { 12.0, 5.0, 12.0, 20.0 };
    QSize m_imageSize { -1, -1 };
    QRect m_drawRect;
    QPoint m_centre;
    float m_drawScale = 0.0f;
    float m_shankLength = 5.0f;
    float m_savedShankLength = 5.0f;
    float m_shankLengthRatio = 0.3f;
    int m_gridMinSpacing = 10;
    int m_gridTargetSpacing = 30;
    int m_gridSubdivisions = 4;
    float m_gridCellSize = 1.0f;
    int m_gridCellPixels = 16;
    int m_gridMajorInterval = 10;
};
