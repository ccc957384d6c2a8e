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

    // Scales the image to w × h (aspect ratio ignored, smooth) and keeps the size.
    void Reduce(int w, int h);
    // Converts the image to 8-bit indexed colour of the colours met, each
    // with its low four bits per channel cleared and opaque, indexed in the
    // order first met (rows top down, each left to right). With whiteIndex
    // not -1, white takes that index and no slot of its own. Returns the
    // colours met other than that white. Past 256 entries a colour takes
    // the nearest one in the table.
    int Palettize(int whiteIndex);
    // The same with a given table: a colour takes its first equal entry, 0
    // when none is equal; white whiteIndex when that is not -1.
    void Palettize(const QList<unsigned> &table, int whiteIndex);
    // One-bit Stucki error diffusion of the greyscale image at level 128.
    void Dither();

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
