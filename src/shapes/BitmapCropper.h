#pragma once

#include "core/Matrix2.h"
#include "core/Point2.h"
#include "core/Rect2.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QTransform>

#include <utility>

class BitmapShape;
class PathShape;
class QPainter;
class QPainterPath;
class Shape;
struct PRIM;

// Renders an image shape's image through a mask made of the closed outlines
// of its crop shape: a new image of the same pixel size, transparent white
// outside the outlines. Overlapping and nested outlines alternate between
// inside and outside (odd-even). The caller fills image, cropShape, owner and
// resolution, then asks for Crop. A temporary of one call on one thread.
class BitmapCropper {
public:
    // The cropped image (RGBA64 for a 16-bit image, ARGB32 otherwise);
    // with trim, cut down to the crop shape's bounding box. Null when the
    // output cannot be allocated.
    QImage Crop(bool trim);

    void BuildRenderMatrix();
    void buildCropMask(QPainter &painter, const QList<Shape *> &shapes);
    void buildCropList(const QList<Shape *> &shapes);
    void fillPathShape(QPainterPath &path, Shape *shape);
    void QueueBezier(PathShape *path, const PRIM &prim);
    // Adaptive flattening; the points come out in curve order, one midpoint
    // per subdivision.
    void EvalBezier(Point2 &p0, Point2 &p1, Point2 &p2, Point2 &p3, QList<QPointF> &points,
                    bool first);
    void QueueBufferedCurve(QPainterPath &path);
    void DrawBufferedCurve(QPainter &painter);

    QImage image; // shares the caller's pixels
    Shape *cropShape = nullptr; // a group stands for all shapes in it
    Point2 outputSize; // pixels
    int32_t resolution = 254; // output resolution, dots per inch
    QTransform renderMatrix; // world (mm) to pixels of image
    QTransform shapeMatrix; // the outline being drawn to pixels
    Rect2 imageRect; // (0, 0, width, height) in pixels
    BitmapShape *owner = nullptr; // places the image in the world
    float tolerance2 = 1.0f; // squared flattening tolerance, pixels²
    QList<std::pair<Shape *, Matrix2>> cropList;
    QList<QPointF> curvePoints; // the current figure's points still to add

private:
    void EvalBezierAt(const Point2 &p0, const Point2 &p1, const Point2 &p2, const Point2 &p3,
                      QList<QPointF> &points, bool first, int depth);
};
