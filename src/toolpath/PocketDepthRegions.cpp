#include "toolpath/CutBuilder.h"

#include "cnc/tools/CNCProjectSetup.h"
#include "core/GeometryTolerances.h"
#include "operations/Cut_Cnc.h"
#include "operations/cncToolDef.h"
#include "shapes/PathShape.h"
#include "toolpath/CutOptimizer.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// The raster link test pulls both ends in by this much (mm), so a line
// that ends on the boundary counts as inside.
constexpr double RasterLinkPullInMm = 0.01;

bool AreaHasPathOutline(const CutBuilder::AREA *area)
{
    return area && !area->shapes.isEmpty() && area->shapes.first()
        && area->shapes.first()->GetType() == ShapeType::Path;
}

float BoundsArea(const Rect2 &r) { return r.w * r.h; }

// The area of level whose bounds hold inner's, the tightest first found.
CutBuilder::AREA *TightestContainer(const FindNestedShapes *level, const Rect2 &inner)
{
    CutBuilder::AREA *best = nullptr;
    float bestArea = 1e30f;
    for (CutBuilder::AREA *candidate : level->results) {
        if (!candidate->bounds.Contains(inner, RegionBoundsToleranceMm))
            continue;
        const float area = BoundsArea(candidate->bounds);
        if (area < bestArea) {
            bestArea = area;
            best = candidate;
        }
    }
    return best;
}

} // namespace

CutBuilder::DEPTH_REGIONS::~DEPTH_REGIONS() { qDeleteAll(levels); }

void CutBuilder::DEPTH_REGIONS::AddRegion(FindNestedShapes *set, float z)
{
    if (!set)
        return;
    levels.append(set);
    const int index = int(levels.size()) - 1;
    for (AREA *area : std::as_const(set->results)) {
        depthOf.insert(area, z);
        levelOf.insert(area, index);
    }
}

CutBuilder::REST_POCKET_AREAS::~REST_POCKET_AREAS()
{
    qDeleteAll(sourceShapes);
    qDeleteAll(clearedInterior);
    qDeleteAll(toolBoundary);
}

CutBuilder::DepthOrder CutBuilder::DepthOrderOf(const Cut_Cnc *op)
{
    return op && op->depthOrder == DepthByDepth ? DepthByDepth : AreaByArea;
}

void CutBuilder::OrderDepthRegions(DEPTH_REGIONS &regions, DepthOrder order, const Point2 &start,
                                   QList<AREA *> &out)
{
    out.clear();
    if (regions.levels.isEmpty())
        return;
    if (order == DepthByDepth) {
        Point2 reference = start;
        for (FindNestedShapes *level : std::as_const(regions.levels)) {
            QList<AREA *> candidates;
            for (AREA *area : std::as_const(level->results)) {
                if (!area->shapes.isEmpty())
                    candidates.append(area);
            }
            while (!candidates.isEmpty()) {
                qsizetype bestIndex = 0;
                float best = 1e30f;
                for (qsizetype i = 0; i < candidates.size(); ++i) {
                    const Point2 d = candidates.at(i)->bounds.GetCenter() - reference;
                    const float distance = std::sqrt(d.x * d.x + d.y * d.y);
                    if (distance < best) {
                        best = distance;
                        bestIndex = i;
                    }
                }
                AREA *next = candidates.takeAt(bestIndex);
                out.append(next);
                reference = next->bounds.GetCenter();
            }
        }
        return;
    }

    // Area by area: each area, then depth first the areas of the next level
    // whose tightest container it is.
    FindNestedShapes *first = regions.levels.first();
    first->OrderResults(start);
    QList<AREA *> stack;
    QSet<AREA *> visited;
    for (qsizetype i = first->results.size() - 1; i >= 0; --i) {
        stack.append(first->results.at(i));
        visited.insert(first->results.at(i));
    }
    while (!stack.isEmpty()) {
        AREA *area = stack.takeLast();
        if (area->shapes.isEmpty())
            continue;
        out.append(area);
        const int level = regions.levelOf.value(area, 0);
        if (level + 1 >= regions.levels.size())
            continue;
        QList<AREA *> subs;
        FindSubNested(area, regions.levels.at(level + 1), subs);
        for (qsizetype i = subs.size() - 1; i >= 0; --i) {
            AREA *sub = subs.at(i);
            if (TightestContainer(regions.levels.at(level), sub->bounds) == area
                && !visited.contains(sub)) {
                visited.insert(sub);
                stack.append(sub);
            }
        }
    }
}

void CutBuilder::FindSubNested(AREA *area, FindNestedShapes *set, QList<AREA *> &out)
{
    if (!area || !set)
        return;
    QList<AREA *> found;
    for (AREA *candidate : std::as_const(set->results)) {
        if (area->bounds.Contains(candidate->bounds, RegionBoundsToleranceMm))
            found.append(candidate);
    }
    if (found.size() > 1) {
        QHash<Shape *, AREA *> byOuter;
        QList<Shape *> outers;
        QList<AREA *> withoutShapes;
        for (AREA *candidate : std::as_const(found)) {
            if (candidate->shapes.isEmpty()) {
                withoutShapes.append(candidate);
                continue;
            }
            byOuter.insert(candidate->shapes.first(), candidate);
            outers.append(candidate->shapes.first());
        }
        Point2 centre = area->bounds.GetCenter();
        CB_OptimizeRasterResults(outers, centre);
        found.clear();
        for (Shape *outer : std::as_const(outers))
            found.append(byOuter.value(outer));
        found.append(withoutShapes);
    }
    out.append(found);
}

Shape *CutBuilder::SearchNestedShapes(PathShape *path, FindNestedShapes *set)
{
    if (!path || !set)
        return nullptr;
    const Rect2 inner = *path->GetBounds();
    Shape *best = nullptr;
    float bestArea = 1e30f;
    for (AREA *area : std::as_const(set->results)) {
        if (!AreaHasPathOutline(area))
            continue;
        Shape *outer = area->shapes.first();
        const Rect2 bounds = *outer->GetBounds();
        if (!bounds.Contains(inner))
            continue;
        const float size = BoundsArea(bounds);
        if (size < bestArea) {
            bestArea = size;
            best = outer;
        }
    }
    return best;
}

void CutBuilder::CB_OptimizeRasterResults(QList<Shape *> &shapes, Point2 &start)
{
    if (shapes.isEmpty())
        return;
    DepGraph graph;
    OrderShapes(shapes, graph, start, CutOptimizer::ShortTravel | CutOptimizer::AllowReverse,
                false);
}

float CutBuilder::DepthRegionCuspHeight(const cncToolDef &tool, float stepOver)
{
    const float x = stepOver * 0.5f;
    if (x <= 0.0f || x <= tool.GetRadiusAtHeight(0.0f))
        return 0.0f;
    const float top = std::max(tool.diameterMm, tool.lengthMm);
    if (tool.GetRadiusAtHeight(top) < x)
        return top;
    float low = 0.0f;
    float high = top;
    for (int i = 0; i < 32; ++i) {
        const float middle = (low + high) * 0.5f;
        if (tool.GetRadiusAtHeight(middle) >= x)
            high = middle;
        else
            low = middle;
    }
    return high;
}

float CutBuilder::GetDepthRegionRetractHeight(AREA *from, const Point2 &fromPt, AREA *to,
                                              const Point2 &toPt, float noLiftHalf,
                                              DEPTH_REGIONS &regions, float lift,
                                              std::optional<Point2> *detour)
{
    if (detour)
        detour->reset();
    const float fallback = projectSetup ? projectSetup->retractHeightZ : 0.0f;
    const float pocketLift = projectSetup ? projectSetup->pocketLift : 0.0f;
    if (!from || !to || pocketLift == 0.0f || !AreaHasPathOutline(to) || !AreaHasPathOutline(from))
        return fallback;
    const float raise = std::max(lift, pocketLift);
    const Point2 delta = fromPt - toPt;
    const float distance = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    const int fromLevel = regions.levelOf.value(from, -1);
    const int toLevel = regions.levelOf.value(to, -1);
    PathShape *fromOuter = from->shapes.first()->GetPath();
    PathShape *toOuter = to->shapes.first()->GetPath();

    for (qsizetype i = regions.levels.size() - 1; i >= 0; --i) {
        if (fromLevel < i || toLevel < i)
            continue;
        FindNestedShapes *level = regions.levels.at(i);
        Shape *outer = SearchNestedShapes(fromOuter, level);
        if (!outer || SearchNestedShapes(toOuter, level) != outer)
            continue;
        AREA *container = nullptr;
        for (AREA *area : std::as_const(level->results)) {
            if (area->shapes.contains(outer)) {
                container = area;
                break;
            }
        }
        if (!container || container == to)
            continue;
        const auto depth = regions.depthOf.constFind(container);
        if (distance <= 2.0f * noLiftHalf) {
            if (depth != regions.depthOf.cend())
                return *depth;
            continue;
        }
        const bool crosses = regions.rasterLinks
            ? LineCrossesPath_Raster(fromPt, toPt, container->shapes)
            : LineCrossesPath_Pocket(fromPt, toPt, container->shapes);
        if (!crosses) {
            if (depth != regions.depthOf.cend())
                return *depth + raise;
            continue;
        }
        Point2 via;
        if (detour && depth != regions.depthOf.cend()
            && FindTangentRetract(fromPt, toPt, container->shapes, regions.rasterLinks, via)) {
            *detour = via;
            return *depth + raise;
        }
    }
    return fallback;
}

bool CutBuilder::FindTangentRetract(const Point2 &a, const Point2 &b, const QList<Shape *> &shapes,
                                    bool raster, Point2 &via)
{
    auto crosses = [&](const Point2 &p, const Point2 &q) {
        return raster ? LineCrossesPath_Raster(p, q, shapes) : LineCrossesPath_Pocket(p, q, shapes);
    };
    const Point2 d = (b - a).Normalized();
    const Point2 right(d.y, -d.x);
    const Point2 left(-d.y, d.x);
    const bool rightBlocked = crosses(a, a + d + right);
    const bool leftBlocked = crosses(a, a + d + left);
    if (rightBlocked && leftBlocked)
        return false;
    float scale = 0.25f;
    for (int attempt = 0; attempt < 10; ++attempt) {
        for (const auto &[blocked, side] :
             { std::pair { rightBlocked, right }, std::pair { leftBlocked, left } }) {
            if (blocked)
                continue;
            const Point2 p = a + (d + side) * scale;
            if (!crosses(a, p) && !crosses(p, b)) {
                via = p;
                return true;
            }
        }
        scale = scale < 8.0f ? scale * 2.0f : scale + 4.0f;
    }
    return false;
}

bool CutBuilder::LineCrossesPath_Pocket(const Point2 &a, const Point2 &b,
                                        const QList<Shape *> &shapes)
{
    if (a.x == b.x && a.y == b.y)
        return false;
    if (shapes.isEmpty())
        return true;
    const Point2 middle((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    int inside = 0;
    for (Shape *shape : shapes) {
        if (shape->GetType() == ShapeType::Path
            && static_cast<PathShape *>(shape)->Contains_simple(middle))
            ++inside;
    }
    if (inside % 2 == 0)
        return true;
    for (Shape *shape : shapes) {
        if (shape->GetType() == ShapeType::Path
            && LineCrossesPath_Pocket(a, b, static_cast<PathShape *>(shape)))
            return true;
    }
    return false;
}

bool CutBuilder::LineCrossesPath_Pocket(const Point2 &a, const Point2 &b, PathShape *path)
{
    const double ex = double(b.x) - a.x;
    const double ey = double(b.y) - a.y;
    if (ex * ex + ey * ey == 0.0 || !path)
        return false;
    const float minX = std::min(a.x, b.x);
    const float maxX = std::max(a.x, b.x);
    const float minY = std::min(a.y, b.y);
    const float maxY = std::max(a.y, b.y);
    for (const PRIM &prim : path->prims) {
        const VERT &v0 = path->verts.at(prim.p0);
        const VERT &v1 = path->verts.at(prim.p1);
        if ((v0.vx < minX && v1.vx < minX) || (v0.vx > maxX && v1.vx > maxX)
            || (v0.vy < minY && v1.vy < minY) || (v0.vy > maxY && v1.vy > maxY))
            continue;
        const double qx = double(v1.vx) - v0.vx;
        const double qy = double(v1.vy) - v0.vy;
        const double den = ex * qy - ey * qx;
        if (std::fabs(den) < RasterLinkMinDeterminantMm2)
            continue;
        const double wx = double(v0.vx) - a.x;
        const double wy = double(v0.vy) - a.y;
        const double s = (wx * qy - wy * qx) / den;
        const double t = (wx * ey - wy * ex) / den;
        if (s > 0.0 && s < 1.0 && t > 0.0 && t < 1.0)
            return true;
    }
    return false;
}

bool CutBuilder::LineCrossesPath_Raster(const Point2 &a, const Point2 &b,
                                        const QList<Shape *> &shapes)
{
    const double ex = double(b.x) - a.x;
    const double ey = double(b.y) - a.y;
    const double length = std::sqrt(ex * ex + ey * ey);
    if (length == 0.0)
        return false;
    const double ux = ex / length * RasterLinkPullInMm;
    const double uy = ey / length * RasterLinkPullInMm;
    const Point2 a2(float(a.x + ux), float(a.y + uy));
    const Point2 b2(float(b.x - ux), float(b.y - uy));
    if (shapes.isEmpty())
        return true;
    int aInside = 0;
    int bInside = 0;
    for (Shape *shape : shapes) {
        if (shape->GetType() != ShapeType::Path)
            continue;
        PathShape *path = shape->GetPath();
        if (path->Contains(a2))
            ++aInside;
        if (path->Contains(b2))
            ++bInside;
    }
    if (aInside % 2 == 1 && bInside % 2 == 1)
        return LineCrossesPath_Pocket(a2, b2, shapes);
    return true;
}
