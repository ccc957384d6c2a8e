#include "trochoid/TrochoidPathRecords.h"

#include "core/GeometryTolerances.h"
#include "geometry/PathRTree.h"
#include "shapes/PathShape.h"

#include <cmath>

namespace {

// cos of about 25.8 degrees: a chord must run this close to the direction.
constexpr double NearestMinChordAlignment = 0.9;
// The foot-to-point connection may lean this far (cos) toward the direction.
constexpr double NearestMaxConnectionLean = 0.4;

} // namespace

void BuildTrochoidPathRecords(const QList<Shape *> &shapes, QList<TrochoidPathRecord> &records)
{
    records.clear();
    records.resize(shapes.size());
    for (int k = 0; k < shapes.size(); ++k) {
        TrochoidPathRecord &record = records[k];
        PathShape *path = shapes.at(k) ? shapes.at(k)->GetPath() : nullptr;
        record.path = path;
        if (!path)
            continue;
        record.primLengths.reserve(path->prims.size());
        record.primDirs.reserve(path->prims.size());
        for (const PRIM &prim : std::as_const(path->prims)) {
            const Point2 d = path->verts.at(prim.p1).Pos() - path->verts.at(prim.p0).Pos();
            const double dx = d.x;
            const double dy = d.y;
            const double length = std::sqrt(dx * dx + dy * dy);
            // A zero-length primitive has no direction: a zero vector.
            record.primDirs.append(length > 0.0 ? Point2(float(dx / length), float(dy / length))
                                                : Point2());
            record.primLengths.append(float(length));
            record.length += record.primLengths.last();
        }
    }
}

bool FindNearestSegmentPoint(const Point2 &p, const Rect2 &box, const PathRTree &tree,
                             const PathShape &path, float &bestSquared, PathPosition &hit,
                             std::optional<Point2> direction, std::optional<Point2> excluded)
{
    QList<int> ids;
    tree.query(box, ids);
    bool found = false;
    for (int i : std::as_const(ids)) {
        if (i < 0 || i >= path.prims.size())
            continue;
        const PRIM &prim = path.prims.at(i);
        if (prim.p0 < 0 || prim.p1 < 0 || prim.p0 >= path.verts.size()
            || prim.p1 >= path.verts.size())
            continue;
        const Point2 a = path.verts.at(prim.p0).Pos();
        const Point2 b = path.verts.at(prim.p1).Pos();
        const double dx = double(b.x) - a.x;
        const double dy = double(b.y) - a.y;
        const double h = dx * dx + dy * dy;
        if (!(h > NearestMinSquaredChordMm2))
            continue;
        const double chordLength = std::sqrt(h);
        if (direction
            && (dx / chordLength) * direction->x + (dy / chordLength) * direction->y
                < NearestMinChordAlignment)
            continue;
        double t = ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / h;
        Point2 foot;
        if (t + NearestEndSnapT > 1.0) {
            t = 1.0;
            foot = b;
        } else if (t < NearestEndSnapT) {
            t = 0.0;
            foot = a;
        } else {
            foot = Point2(float(a.x * (1.0 - t) + b.x * t), float(a.y * (1.0 - t) + b.y * t));
        }
        if (excluded && double((*excluded - foot).LengthSquared()) < NearestExcludedSquaredMm2)
            continue;
        const double vx = double(p.x) - foot.x;
        const double vy = double(p.y) - foot.y;
        const double s = vx * vx + vy * vy;
        if (!(double(bestSquared) > s))
            continue;
        if (direction && s > NearestExactSquaredMm2) {
            const double v = std::sqrt(s);
            if (std::fabs((vx / v) * direction->x + (vy / v) * direction->y)
                > NearestMaxConnectionLean)
                continue;
        }
        bestSquared = float(s);
        hit = PathPosition { i, float(t), foot };
        found = true;
        if (s < NearestExactSquaredMm2)
            break;
    }
    return found;
}
