#include "ThumbnailPainter.h"

#include "settings/Preferences.h"
#include "core/BezierGeometry.h"
#include "core/GeometryTolerances.h"
#include "core/Globs.h"
#include "shapes/ShapeWorldTransform.h"
#include "shapes/ArrayShape.h"
#include "shapes/BitmapShape.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "core/Layer.h"

#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {

QPointF thumbnailMap(const QTransform &t, const Point2 &p) { return t.map(QPointF(p.x, p.y)); }

} // namespace

void ThumbnailPainter::SetSize(int w, int h)
{
    width = std::max(w, 1);
    height = std::max(h, 1);
    image = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    fillFraction = 0.99f;
}

void ThumbnailPainter::SetShapes(const QList<Shape *> &list)
{
    shapes = list;
    for (Shape *shape : list) {
        if (!shape)
            continue;
        if (shape->layer && shape->layer->kind == Layer::ToolKind) {
            PathShape *outline = shape->GetPath();
            if (outline && outline->prims.size() < 2)
                continue;
        }
        const Rect2 *b = shape->GetBounds();
        if (!b || !std::isfinite(b->x) || !std::isfinite(b->y) || !std::isfinite(b->w)
            || !std::isfinite(b->h))
            continue;
        if (m_boundsSet) {
            bounds.Include(*b);
        } else {
            bounds = *b;
            m_boundsSet = true;
        }
    }
}

void ThumbnailPainter::BuildViewMatrices()
{
    centre = Point2(bounds.x + bounds.w * 0.5f, bounds.y + bounds.h * 0.5f);
    // A zero extent is scaled by the other one alone; none at all keeps 1.
    const float ratioX = bounds.w > 0.0f ? float(width) / bounds.w : INFINITY;
    const float ratioY = bounds.h > 0.0f ? float(height) / bounds.h : INFINITY;
    float ratio = std::min(ratioX, ratioY);
    if (!std::isfinite(ratio))
        ratio = 1.0f;
    const float f = fillFraction * ratio;
    const Preferences *prefs = Globs::Prefs();
    const float sx = prefs && prefs->MirrorX ? -f : f;
    const float sy = prefs && prefs->MirrorY ? f : -f;
    view.reset();
    view.translate(width * 0.5, height * 0.5);
    view.scale(sx, sy);
    view.translate(-centre.x, -centre.y);
}

void ThumbnailPainter::Draw(bool antialias, bool bitmaps)
{
    image.fill(Qt::white);
    BuildViewMatrices();
    QPainter painter(&image);
    if (antialias)
        painter.setRenderHint(QPainter::Antialiasing);
    drawBitmaps = bitmaps;
    for (Shape *shape : std::as_const(shapes))
        drawShape(painter, shape);
}

void ThumbnailPainter::drawShape(QPainter &painter, Shape *shape)
{
    if (!shape)
        return;
    switch (shape->GetType()) {
    case ShapeType::Bitmap:
        if (drawBitmaps) {
            drawBitmapShape(painter, shape);
            return;
        }
        break;
    case ShapeType::VirtualArray:
        drawArrayShape(painter, static_cast<ArrayShape *>(shape));
        return;
    case ShapeType::Group: {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->FirstChild(); c; c = GroupShape::NextSibling(c))
            drawShape(painter, c);
        return;
    }
    default:
        break;
    }
    drawPathShape(painter, shape);
}

void ThumbnailPainter::drawArrayShape(QPainter &painter, ArrayShape *array)
{
    const QList<Shape *> baked = array->BakeArray();
    for (Shape *instance : baked) {
        drawShape(painter, instance);
        delete instance;
    }
}

void ThumbnailPainter::drawPathShape(QPainter &painter, Shape *shape)
{
    if (shape->IsHidden())
        return;
    PathShape *path = shape->GetPath();
    if (!path)
        return;
    painter.setPen(QPen(shape->layer ? shape->layer->color : QColor(Qt::black), 1.0));
    const Matrix2 world = GetShapeWorldTransform(shape);
    const QList<VERT> &verts = path->verts;
    const int n = int(verts.size());
    QList<Point2> points;
    for (const PRIM &p : std::as_const(path->prims)) {
        if (p.p0 == p.p1 || p.p0 < 0 || p.p1 < 0 || p.p0 >= n || p.p1 >= n)
            continue;
        const VERT &a = verts.at(p.p0);
        const VERT &b = verts.at(p.p1);
        const QPointF pa = thumbnailMap(view, world.Map(a.Pos()));
        const QPointF pb = thumbnailMap(view, world.Map(b.Pos()));
        if (p.T == PRIM_LINE) {
            painter.drawLine(pa, pb);
        } else if (p.T == PRIM_BEZIER) {
            const QPointF c0 = thumbnailMap(view, world.Map(Point2(a.c0x, a.c0y)));
            const QPointF c1 = thumbnailMap(view, world.Map(Point2(b.c1x, b.c1y)));
            points.clear();
            SubdivideBezier(Point2(pa.x(), pa.y()), Point2(c0.x(), c0.y()), Point2(c1.x(), c1.y()),
                            Point2(pb.x(), pb.y()), ThumbnailBezierTolerancePx, points);
            for (int i = 1; i < points.size(); ++i)
                painter.drawLine(QPointF(points.at(i - 1).x, points.at(i - 1).y),
                                 QPointF(points.at(i).x, points.at(i).y));
        }
    }
}

void ThumbnailPainter::drawBitmapShape(QPainter &painter, Shape *shape)
{
    auto *bitmap = static_cast<BitmapShape *>(shape);
    if (!bitmap->GetPath() || !bitmap->sourceImage || bitmap->sourceImage->isNull())
        return;
    const Matrix2 world = GetShapeWorldTransform(shape);
    const QTransform worldT(world.m11, world.m12, world.m21, world.m22, world.dx, world.dy);
    const QTransform t = worldT * view;
    painter.save();
    QTransform local;
    local.translate(-bitmap->halfSize.x, -bitmap->halfSize.y);
    painter.setTransform(local * t);
    const double scaleX = std::hypot(t.m11(), t.m12());
    const double scaleY = std::hypot(t.m21(), t.m22());
    const QImage &source = *bitmap->sourceImage;
    const double dpmX = source.dotsPerMeterX() > 0 ? source.dotsPerMeterX() : 3937.0;
    const double dpmY = source.dotsPerMeterY() > 0 ? source.dotsPerMeterY() : 3937.0;
    const float scale = float(std::min(scaleX * 1000.0 / dpmX, scaleY * 1000.0 / dpmY));
    if (QPixmap *pixmap = bitmap->getDrawMap(scale)) {
        painter.drawPixmap(QRectF(0, 0, bitmap->halfSize.x * 2.0, bitmap->halfSize.y * 2.0),
                           *pixmap, QRectF(pixmap->rect()));
    }
    painter.restore();
}
