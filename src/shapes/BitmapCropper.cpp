#include "BitmapCropper.h"

#include "core/PrefsReader.h"
#include "core/Logging.h"
#include "core/GeometryTolerances.h"
#include "core/Globs.h"
#include "shapes/ShapeWorldTransform.h"
#include "shapes/BitmapShape.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"

#include <QBrush>
#include <QDebug>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>

namespace {

// Inches per metre, as the output resolution is given per inch.
constexpr float CropperInchesPerMetre = 39.37008f;
// Flattening never goes deeper than this many halvings (4096 pieces),
// whatever the preference says.
constexpr int CropperMaxCurveDepth = 12;

QPointF cropperMap(const QTransform &m, const Point2 &p) { return m.map(QPointF(p.x, p.y)); }

Point2 cropperPoint(const QPointF &p) { return Point2(float(p.x()), float(p.y())); }

} // namespace

QImage BitmapCropper::Crop(bool trim)
{
    BuildRenderMatrix();
    const bool sixteen
        = image.format() == QImage::Format_Grayscale16 || image.format() == QImage::Format_RGBA64;
    QImage output(int(outputSize.x), int(outputSize.y),
                  sixteen ? QImage::Format_RGBA64 : QImage::Format_ARGB32);
    if (output.isNull()) {
        if (DoLogging)
            qDebug("Unable to create bitmap buffer");
        return QImage();
    }
    output.fill(QColor(255, 255, 255, 0));
    const int dotsPerMeter = int(float(resolution) * CropperInchesPerMetre);
    output.setDotsPerMeterX(dotsPerMeter);
    output.setDotsPerMeterY(dotsPerMeter);

    QList<Shape *> shapes;
    if (cropShape && cropShape->GetType() == ShapeType::Group) {
        const auto *group = static_cast<const GroupShape *>(cropShape);
        for (Shape *child = group->FirstChild(); child; child = GroupShape::NextSibling(child))
            shapes.append(child);
    } else if (cropShape) {
        shapes.append(cropShape);
    }
    {
        QPainter painter(&output);
        painter.setRenderHint(QPainter::Antialiasing, true);
        buildCropMask(painter, shapes);
    }
    if (!trim || !cropShape)
        return output;

    Point2 corners[4];
    cropShape->GetBounds()->GetCorners(corners);
    QPolygonF mapped;
    for (const Point2 &corner : corners)
        mapped.append(cropperMap(renderMatrix, corner));
    const QRectF box = mapped.boundingRect();
    return output.copy(QRect(int(box.left()), int(box.top()), int(box.width()), int(box.height())));
}

void BitmapCropper::BuildRenderMatrix()
{
    const int width = image.width();
    const int height = image.height();
    outputSize = Point2(float(width), float(height));
    const float pixelsPerMm = float(image.dotsPerMeterX()) / 1000.0f;
    Matrix2 m = owner ? GetShapeWorldTransform(owner).Inverse() : Matrix2();
    m.Scale(pixelsPerMm, pixelsPerMm);
    m.Translate(Point2(float(width) * 0.5f, float(height) * 0.5f));
    renderMatrix = QTransform(m);
    imageRect = Rect2(Point2(0.0f, 0.0f), Point2(float(width), float(height)));
    const float tolerance = std::max(PrefsReader::DisplayTolerance(), CropperMinTolerancePx);
    // A NaN preference fails the comparison above and stays NaN: use the floor.
    tolerance2 = tolerance == tolerance ? tolerance * tolerance
                                        : CropperMinTolerancePx * CropperMinTolerancePx;
}

void BitmapCropper::buildCropMask(QPainter &painter, const QList<Shape *> &shapes)
{
    buildCropList(shapes);
    QPainterPath path; // odd-even: overlaps and holes alternate
    for (const auto &entry : std::as_const(cropList)) {
        shapeMatrix = QTransform(entry.second) * renderMatrix;
        if (entry.first->IsClosed())
            fillPathShape(path, entry.first);
    }
    // The brush's pixel grid is the output's: each covered pixel takes the
    // image's pixel. A 16-bit image is widened first so no level is lost.
    const QImage texture = image.format() == QImage::Format_Grayscale16
        ? image.convertToFormat(QImage::Format_RGBA64)
        : image;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(texture));
    painter.drawPath(path);
    cropList.clear();
}

void BitmapCropper::buildCropList(const QList<Shape *> &shapes)
{
    for (Shape *shape : shapes) {
        if (!shape)
            continue;
        if (shape->GetType() == ShapeType::Group) {
            QList<Shape *> members;
            const auto *group = static_cast<const GroupShape *>(shape);
            for (Shape *child = group->FirstChild(); child; child = GroupShape::NextSibling(child))
                members.append(child);
            buildCropList(members);
        } else {
            cropList.append({ shape, GetShapeWorldTransform(shape) });
        }
    }
}

void BitmapCropper::fillPathShape(QPainterPath &path, Shape *shape)
{
    PathShape *outline = shape->GetPath();
    if (!outline)
        return;
    const qsizetype vertexCount = outline->verts.size();
    int previousEnd = -1;
    for (const PRIM &prim : std::as_const(outline->prims)) {
        if (prim.p0 < 0 || prim.p1 < 0 || prim.p0 >= vertexCount || prim.p1 >= vertexCount)
            continue;
        if (prim.p0 != previousEnd) {
            QueueBufferedCurve(path);
            path.moveTo(cropperMap(shapeMatrix, outline->verts.at(prim.p0).Pos()));
        }
        if (prim.T == PRIM_BEZIER)
            QueueBezier(outline, prim);
        else
            curvePoints.append(cropperMap(shapeMatrix, outline->verts.at(prim.p1).Pos()));
        previousEnd = prim.p1;
    }
    QueueBufferedCurve(path);
}

void BitmapCropper::QueueBezier(PathShape *path, const PRIM &prim)
{
    const VERT &start = path->verts.at(prim.p0);
    const VERT &end = path->verts.at(prim.p1);
    Point2 a = cropperPoint(cropperMap(shapeMatrix, start.Pos()));
    Point2 b = cropperPoint(cropperMap(shapeMatrix, start.Out()));
    Point2 c = cropperPoint(cropperMap(shapeMatrix, end.In()));
    Point2 d = cropperPoint(cropperMap(shapeMatrix, end.Pos()));
    Rect2 box(a, b);
    box.Include(c);
    box.Include(d);
    if (box.Intersects(imageRect)) {
        curvePoints.append(QPointF(a.x, a.y));
        EvalBezier(a, b, c, d, curvePoints, true);
    }
    // A curve that cannot touch the image becomes its chord.
    curvePoints.append(QPointF(d.x, d.y));
}

void BitmapCropper::EvalBezier(Point2 &p0, Point2 &p1, Point2 &p2, Point2 &p3,
                               QList<QPointF> &points, bool first)
{
    EvalBezierAt(p0, p1, p2, p3, points, first, 0);
}

void BitmapCropper::EvalBezierAt(const Point2 &p0, const Point2 &p1, const Point2 &p2,
                                 const Point2 &p3, QList<QPointF> &points, bool first, int depth)
{
    const Point2 q01 = (p0 + p1) * 0.5f;
    const Point2 q12 = (p1 + p2) * 0.5f;
    const Point2 q23 = (p2 + p3) * 0.5f;
    const Point2 q012 = (q01 + q12) * 0.5f;
    const Point2 q123 = (q12 + q23) * 0.5f;
    const Point2 m = (q012 + q123) * 0.5f;
    const bool split = depth < CropperMaxCurveDepth
        && ((m - (p0 + p3) * 0.5f).LengthSquared() > tolerance2
            || (first && (p3 - p0).LengthSquared() > 2.0f * tolerance2));
    if (split) {
        EvalBezierAt(p0, q01, q012, m, points, false, depth + 1);
        points.append(QPointF(m.x, m.y));
        EvalBezierAt(m, q123, q23, p3, points, false, depth + 1);
    } else {
        points.append(QPointF(m.x, m.y));
    }
}

void BitmapCropper::QueueBufferedCurve(QPainterPath &path)
{
    for (const QPointF &point : std::as_const(curvePoints))
        path.lineTo(point);
    curvePoints.clear();
}

void BitmapCropper::DrawBufferedCurve(QPainter &painter)
{
    if (!curvePoints.isEmpty())
        painter.drawPolyline(curvePoints.constData(), int(curvePoints.size()));
    curvePoints.clear();
}
