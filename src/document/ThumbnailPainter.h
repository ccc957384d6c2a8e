#pragma once

#include "core/Point2.h"
#include "core/Rect2.h"

#include <QImage>
#include <QList>
#include <QTransform>

class QPainter;
class ArrayShape;
class Shape;

// Draws shapes into a small square raster for page and project thumbnails:
// outlines in their layer colours, images as images, groups and virtual
// arrays by their members, centred on a white ground that their bounds fill.
//
//   ThumbnailPainter painter;
//   painter.SetSize(256, 256);
//   painter.SetShapes(shapes);
//   painter.Draw(true, true);
//   painter.image.save(&buffer, "PNG");
class ThumbnailPainter {
public:
    ThumbnailPainter() = default;

    void SetSize(int w, int h);
    void SetShapes(const QList<Shape *> &list);
    void Draw(bool antialias, bool drawBitmaps);
    void BuildViewMatrices();

    QList<Shape *> shapes; // not owned
    int32_t width = 0;
    int32_t height = 0;
    QImage image;
    Rect2 bounds;
    Point2 centre;
    float fillFraction = 0.99f;
    bool drawBitmaps = true;
    QTransform view; // document millimetres to raster pixels

private:
    void drawShape(QPainter &painter, Shape *shape);
    void drawArrayShape(QPainter &painter, ArrayShape *array);
    void drawPathShape(QPainter &painter, Shape *shape);
    void drawBitmapShape(QPainter &painter, Shape *shape);

    bool m_boundsSet = false;
};
