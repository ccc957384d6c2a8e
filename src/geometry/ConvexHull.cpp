#include "ConvexHull.h"

#include "shapes/ArrayShape.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "shapes/Shape.h"

#include <QDebug>

#include <algorithm>
#include <memory>

namespace {

// > 0 when q lies left of the directed line p0 -> p1.
double hullCross(const Point2 &p0, const Point2 &p1, const Point2 &q)
{
    return (double(p1.x) - p0.x) * (double(q.y) - p0.y)
        - (double(q.x) - p0.x) * (double(p1.y) - p0.y);
}

} // namespace

void ConvexHull::Reset()
{
    hull.clear();
    points.clear();
}

void ConvexHull::AddVerts(const QSVector<VERT> &verts)
{
    points.reserve(points.size() + verts.size());
    for (const VERT &v : verts)
        points.append(v.Pos());
}

void ConvexHull::AddVerts(Shape *shape, float tolerance)
{
    if (!shape)
        return;
    std::unique_ptr<Shape> flat(shape->Flatten(tolerance));
    if (flat)
        AddVerts_Recursive(flat.get());
}

void ConvexHull::AddVerts_Recursive(Shape *shape)
{
    if (!shape)
        return;
    switch (shape->GetType()) {
    case ShapeType::Path:
        AddVerts(static_cast<PathShape *>(shape)->verts);
        return;
    case ShapeType::Group:
        for (Shape *child = static_cast<GroupShape *>(shape)->FirstChild(); child;
             child = GroupShape::NextSibling(child))
            AddVerts_Recursive(child);
        return;
    case ShapeType::VirtualArray: {
        const QList<Shape *> copies = static_cast<ArrayShape *>(shape)->BakeArray();
        for (Shape *copy : copies) {
            AddVerts_Recursive(copy);
            delete copy;
        }
        return;
    }
    default:
        qDebug("Convex hull found a non-group / non-path shape");
        return;
    }
}

void ConvexHull::Compute()
{
    hull.clear();
    const qsizetype n = points.size();
    if (n == 0)
        return;
    std::sort(points.begin(), points.end(), [](const Point2 &p, const Point2 &q) {
        return p.x > q.x || (p.x == q.x && p.y > q.y);
    });
    const QList<Point2> &P = points;
    qsizetype a = 0;
    while (a + 1 < n && P[a + 1].x == P[0].x)
        ++a;

    if (n == 1 || a == n - 1) {
        hull.append(P[0]);
        if (P[n - 1].y != P[0].y)
            hull.append(P[n - 1]);
        hull.append(P[0]);
    } else {
        qsizetype b = n - 1;
        while (b > 0 && P[b - 1].x == P[n - 1].x)
            --b;
        const qsizetype z = n - 1;

        hull.append(P[0]);
        for (qsizetype i = a + 1; i <= b; ++i) {
            if (i < b && hullCross(P[0], P[b], P[i]) >= 0.0)
                continue;
            while (hull.size() >= 2 && hullCross(hull[hull.size() - 2], hull.last(), P[i]) <= 0.0)
                hull.removeLast();
            hull.append(P[i]);
        }
        if (z != b)
            hull.append(P[z]);
        const qsizetype m = hull.size();
        for (qsizetype i = b - 1; i >= a; --i) {
            if (i > a && hullCross(P[z], P[a], P[i]) >= 0.0)
                continue;
            while (hull.size() > m && hullCross(hull[hull.size() - 2], hull.last(), P[i]) <= 0.0)
                hull.removeLast();
            hull.append(P[i]);
        }
        if (a != 0)
            hull.append(P[0]);
    }
    for (Point2 &p : hull)
        p = transform.Map(p);
}
