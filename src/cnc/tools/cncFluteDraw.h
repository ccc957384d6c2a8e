#pragma once

#include "FluteGradient.h"

#include "core/DPoint2.h"
#include "operations/Cut_Flute.h"
#include "operations/cncToolDef.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

class QFontMetricsF;
class QPainter;

// The explanatory diagram of a fluting operation: a top view of the groove
// shaded by cut depth and a side view of its section shaded by cut width,
// with guide lines at the four key positions, ramp labels above and width and
// depth marks at the left. Schematic along the flute: the drawn flute is as
// long as fills the view at the scale the tool diameter sets. Everything but
// painting happens in the constructor (the shading images block it while the
// pool computes them); draw() paints and returns the picture. Logical pixels;
// lengths of the flute and tool in millimetres.
class cncFluteDraw {
public:
    struct HorizontalLabel {
        QString text;
        float anchorX = 0.0f; // where the label would like its centre
        float minX = 0.0f; // the span it belongs to
        float maxX = 0.0f;
    };
    struct PositionedLabel {
        QString text;
        float left = 0.0f;
        float right = 0.0f;
        float centre = 0.0f;
        bool moved = false; // pushed left by a later label
    };

    cncFluteDraw(const cncToolDef &tool, float depth, float fluteLength,
                 const Cut_Flute::FLUTE &entry, const Cut_Flute::FLUTE &exit, const QSize &size,
                 double devicePixelRatio, float margin, float pointRadius);

    // A copy of the painted canvas; null when the depth is 0.
    QImage draw();

    // The flute length the layout derived (mm); the argument when the depth is 0.
    float fluteLength() const { return m_fluteLength; }

    // What the construction computed, for the owner and for checks.
    QRectF topRect() const { return m_topRect; }
    QRectF sideRect() const { return m_sideRect; }
    float scale() const { return m_scale; }
    float depthScale() const { return m_depthScale; }
    float start() const { return m_start; }
    float entryEnd() const { return m_entryEnd; }
    float exitStart() const { return m_exitStart; }
    float end() const { return m_end; }
    const QImage &topGradient() const { return m_topGradient; }
    const QImage &sideGradient() const { return m_sideGradient; }
    const QPainterPath &widthOutline() const { return m_widthOutline; }
    const QPainterPath &depthOutline() const { return m_depthOutline; }
    const QPainterPath &tipPath() const { return m_tipPath; }
    float entryArrowAngle() const { return m_entryArrowAngle; }
    float exitArrowAngle() const { return m_exitArrowAngle; }
    // The three ramp labels in drawing order (empty ones left out).
    QList<HorizontalLabel> rampLabels() const;
    // The label placement with its overlap rule, without painting.
    QList<PositionedLabel> placeLabels(const QList<HorizontalLabel> &labels) const;

    // The shading inputs of the two views, as the kernels take them.
    FluteGradient::Sampling topSampling() const;
    FluteGradient::Sampling sideSampling() const;
    FluteGradient::TopInputs topInputs(const FluteGradient::Sampling &sampling) const;
    FluteGradient::SideInputs sideInputs(const FluteGradient::Sampling &sampling) const;

    // Test and benchmark seam: the kernel and the pool the images are built with.
    static void SetGradientKernel(FluteGradient::Kernel kernel);

private:
    void _calculateLayout();
    void _generateGeometryFromLayout();
    void _drawMaterial(QPainter &painter) const;
    void _drawGuideLines(QPainter &painter) const;
    void _drawAnnotations(QPainter &painter) const;
    void _drawTopView(QPainter &painter) const;
    void _drawSideView(QPainter &painter) const;
    void _drawHorizontalLabels(QPainter &painter, const QList<HorizontalLabel> &labels,
                               float y) const;
    PositionedLabel _positionLabel(const HorizontalLabel &label, const QFontMetricsF &metrics,
                                   float gap) const;
    void _resolveOverlap(const PositionedLabel &placed, PositionedLabel &earlier, float gap) const;
    void _drawHorizontalDimensionAnnotation(QPainter &painter, float x1, float x2, float y) const;
    void _drawVerticalDimensionAnnotation(QPainter &painter, float valueMm, float centreY,
                                          float length) const;
    void _drawPoint(QPainter &painter, const QPointF &point) const;
    QPainterPath _buildArrowPath(QPointF tip, float angle, bool offset) const;
    void _drawFilledArrow(QPainter &painter, QPointF tip, float angle, const QColor &colour,
                          bool offset) const;
    void _drawLineArrow(QPainter &painter, QPointF tip, float angle, const QColor &colour,
                        bool offset) const;
    QPainterPath _buildWidthProfile() const;
    QPainterPath _buildDepthProfile() const;
    QPainterPath _buildDepthPath() const;
    QImage _buildWidthGradientImage() const;
    QImage _buildDepthGradientImage() const;
    void _drawTitle(QPainter &painter, const QString &title, QPointF at) const;
    bool _inchUnits() const;
    void _fillWithImage(QPainter &painter, const QPainterPath &outline, const QImage &image) const;

    cncToolDef m_tool;
    float m_depth = 0.0f;
    float m_fluteLength = 0.0f;
    Cut_Flute::FLUTE m_entry;
    Cut_Flute::FLUTE m_exit;
    QSize m_size;
    float m_oversampling = FluteGradient::Oversampling;
    float m_margin = 0.0f;
    float m_pointRadius = 0.0f;
    QFont m_font;
    float m_arrowHeadWidth = 0.0f;
    float m_arrowHeadLength = 0.0f;
    float m_labelColumnWidth = 0.0f;
    float m_fontHeight = 0.0f;
    QColor m_backgroundColour;
    QColor m_materialColour;
    QColor m_outlineColour;
    QColor m_annotationColour;
    QColor m_guideColour;
    QPen m_annotationPen;
    QPen m_outlinePen;
    QPen m_guidePen;
    QRectF m_topRect;
    QRectF m_sideRect;
    float m_scale = 1.0f;
    float m_depthScale = 1.0f;
    float m_fluteWidth = 0.0f;
    float m_drawnDepth = 0.0f;
    float m_stockThickness = 0.0f;
    float m_bandHeight = 0.0f;
    float m_startOffset = 0.0f;
    QList<DPoint2> m_profile;
    QList<DPoint2> m_widthPreview;
    QList<DPoint2> m_depthPreview;
    float m_start = 0.0f;
    float m_end = 0.0f;
    float m_entryEnd = 0.0f;
    float m_exitStart = 0.0f;
    float m_flatMiddle = 0.0f;
    float m_entryMiddle = 0.0f;
    float m_exitMiddle = 0.0f;
    QImage m_canvas;
    QImage m_topGradient;
    QImage m_sideGradient;
    QPainterPath m_widthOutline;
    QPainterPath m_depthOutline;
    QPainterPath m_tipPath;
    QPointF m_entryArrowPoint;
    float m_entryArrowAngle = 0.0f;
    QPointF m_flatArrowPoint;
    QPointF m_exitArrowPoint;
    float m_exitArrowAngle = 0.0f;
};
