#pragma once

// A paint device whose engine records what a painter draws instead of
// rasterising it, so tests assert on coordinates, pens and texts. Lines,
// rectangles, ellipses and polygons keep their own kind; arcs and other
// shapes arrive as paths (the painter turns them into paths first).

#include <QBrush>
#include <QLineF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <QTransform>

#include <memory>
#include <vector>

namespace OstraneTest {

struct RecordedItem {
    enum Kind { Line, Rect, Ellipse, Path, Polygon, Text, Image };
    Kind kind = Line;
    QLineF line;
    QRectF rect; // Rect, Ellipse, Image target; bounding rectangle of a path or polygon
    QPainterPath path;
    QPolygonF polygon;
    QString text;
    QPointF textPosition;
    QPen pen;
    QBrush brush;
};

class RecordingPaintEngine : public QPaintEngine {
public:
    RecordingPaintEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState &state) override
    {
        const QPaintEngine::DirtyFlags flags = state.state();
        if (flags & DirtyPen)
            m_pen = state.pen();
        if (flags & DirtyBrush)
            m_brush = state.brush();
        if (flags & DirtyTransform)
            m_transform = state.transform();
    }

    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            RecordedItem item = base(RecordedItem::Line);
            item.line = m_transform.map(lines[i]);
            items.push_back(item);
        }
    }
    void drawLines(const QLine *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLineF line(lines[i]);
            drawLines(&line, 1);
        }
    }
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            RecordedItem item = base(RecordedItem::Rect);
            item.rect = m_transform.mapRect(rects[i]);
            items.push_back(item);
        }
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF rect(rects[i]);
            drawRects(&rect, 1);
        }
    }
    void drawEllipse(const QRectF &rect) override
    {
        RecordedItem item = base(RecordedItem::Ellipse);
        item.rect = m_transform.mapRect(rect);
        items.push_back(item);
    }
    void drawEllipse(const QRect &rect) override { drawEllipse(QRectF(rect)); }
    void drawPath(const QPainterPath &path) override
    {
        RecordedItem item = base(RecordedItem::Path);
        item.path = m_transform.map(path);
        item.rect = item.path.boundingRect();
        items.push_back(item);
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode) override
    {
        RecordedItem item = base(RecordedItem::Polygon);
        for (int i = 0; i < count; ++i)
            item.polygon << m_transform.map(points[i]);
        item.rect = item.polygon.boundingRect();
        items.push_back(item);
    }
    void drawPolygon(const QPoint *points, int count, PolygonDrawMode mode) override
    {
        QPolygonF polygon;
        for (int i = 0; i < count; ++i)
            polygon << QPointF(points[i]);
        drawPolygon(polygon.constData(), int(polygon.size()), mode);
    }
    void drawTextItem(const QPointF &p, const QTextItem &textItem) override
    {
        RecordedItem item = base(RecordedItem::Text);
        item.text = textItem.text();
        item.textPosition = m_transform.map(p);
        items.push_back(item);
    }
    void drawPixmap(const QRectF &r, const QPixmap &, const QRectF &) override
    {
        RecordedItem item = base(RecordedItem::Image);
        item.rect = m_transform.mapRect(r);
        items.push_back(item);
    }
    void drawImage(const QRectF &r, const QImage &, const QRectF &,
                   Qt::ImageConversionFlags) override
    {
        RecordedItem item = base(RecordedItem::Image);
        item.rect = m_transform.mapRect(r);
        items.push_back(item);
    }

    std::vector<RecordedItem> items;

private:
    RecordedItem base(RecordedItem::Kind kind) const
    {
        RecordedItem item;
        item.kind = kind;
        item.pen = m_pen;
        item.brush = m_brush;
        return item;
    }

    QPen m_pen;
    QBrush m_brush;
    QTransform m_transform;
};

class RecordingPaintDevice : public QPaintDevice {
public:
    explicit RecordingPaintDevice(int width, int height)
        : m_width(width)
        , m_height(height)
    {
    }
    ~RecordingPaintDevice() override = default;

    QPaintEngine *paintEngine() const override { return &m_engine; }
    const std::vector<RecordedItem> &items() const { return m_engine.items; }
    std::vector<RecordedItem> itemsOf(RecordedItem::Kind kind) const
    {
        std::vector<RecordedItem> out;
        for (const RecordedItem &item : m_engine.items) {
            if (item.kind == kind)
                out.push_back(item);
        }
        return out;
    }
    void clear() { m_engine.items.clear(); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_width;
        case PdmHeight:
            return m_height;
        case PdmWidthMM:
            return m_width * 254 / 960;
        case PdmHeightMM:
            return m_height * 254 / 960;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    int m_width;
    int m_height;
    mutable RecordingPaintEngine m_engine;
};

} // namespace OstraneTest
