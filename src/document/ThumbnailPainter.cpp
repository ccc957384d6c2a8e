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
#include "imaging/ImageDither.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QPoint>

#include <algorithm>
#include <cmath>
#include <limits>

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

// --- Reductions -----------------------------------------------------------------------

namespace {

constexpr QRgb kThumbnailWhite = 0xFFF0F0F0u;

QRgb thumbnailQuantised(QRgb colour) { return (colour & 0xF0F0F0u) | 0xFF000000u; }

int thumbnailNearest(const QList<QRgb> &table, QRgb colour)
{
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < int(table.size()); ++i) {
        const int dr = qRed(table[i]) - qRed(colour);
        const int dg = qGreen(table[i]) - qGreen(colour);
        const int db = qBlue(table[i]) - qBlue(colour);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

} // namespace

void ThumbnailPainter::Reduce(int w, int h)
{
    w = std::max(w, 1);
    h = std::max(h, 1);
    image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    width = w;
    height = h;
}

int ThumbnailPainter::Palettize(int whiteIndex)
{
    constexpr int kMaxEntries = 256;
    const bool reserveWhite = whiteIndex >= 0 && whiteIndex < kMaxEntries;
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage indexed(source.size(), QImage::Format_Indexed8);
    if (source.isNull() || indexed.isNull())
        return 0;
    QList<QRgb> table;
    QHash<QRgb, int> indices;
    int met = 0;
    // White pixels wait for white's final index (see below).
    QList<QPoint> whitePixels;
    for (int y = 0; y < source.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        uchar *out = indexed.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            const QRgb colour = thumbnailQuantised(in[x]);
            if (reserveWhite && colour == kThumbnailWhite) {
                whitePixels.append(QPoint(x, y));
                continue;
            }
            auto found = indices.constFind(colour);
            int index = 0;
            if (found != indices.cend()) {
                index = found.value();
            } else {
                ++met;
                // Room is kept for the reserved white.
                const int room = reserveWhite ? kMaxEntries - 1 : kMaxEntries;
                if (int(table.size()) < room) {
                    index = int(table.size());
                    table.append(colour);
                } else {
                    index = thumbnailNearest(table, colour);
                }
                indices.insert(colour, index);
            }
            out[x] = uchar(index);
        }
    }
    if (reserveWhite) {
        // White sits at whiteIndex; a table already that long puts it at
        // its end instead, so no colour loses its own entry.
        while (int(table.size()) < whiteIndex)
            table.append(kThumbnailWhite);
        const int whiteAt = int(table.size());
        table.append(kThumbnailWhite);
        for (const QPoint &p : std::as_const(whitePixels))
            indexed.scanLine(p.y())[p.x()] = uchar(whiteAt);
    }
    indexed.setColorTable(table);
    image = indexed;
    return met;
}

void ThumbnailPainter::Palettize(const QList<unsigned> &table, int whiteIndex)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage indexed(source.size(), QImage::Format_Indexed8);
    if (source.isNull() || indexed.isNull())
        return;
    const QList<QRgb> entries(table.cbegin(),
                              table.cbegin() + std::min<qsizetype>(table.size(), 256));
    QHash<QRgb, int> first;
    for (int i = int(entries.size()) - 1; i >= 0; --i)
        first.insert(entries[i], i); // from the end: the first equal entry wins
    const bool whiteSet = whiteIndex >= 0 && whiteIndex < 256;
    for (int y = 0; y < source.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        uchar *out = indexed.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            const QRgb colour = thumbnailQuantised(in[x]);
            if (whiteSet && colour == kThumbnailWhite)
                out[x] = uchar(whiteIndex);
            else
                out[x] = uchar(first.value(colour, 0));
        }
    }
    QList<QRgb> colours = entries;
    // Every index used must name an entry.
    while (whiteSet && int(colours.size()) <= whiteIndex)
        colours.append(kThumbnailWhite);
    if (colours.isEmpty())
        colours.append(kThumbnailWhite);
    indexed.setColorTable(colours);
    image = indexed;
}

void ThumbnailPainter::Dither()
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const QImage bits = ImageDither(1.0f).Stucki(grey, 128);
    if (!bits.isNull())
        image = bits;
}
