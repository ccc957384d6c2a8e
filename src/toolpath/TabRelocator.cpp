#include "toolpath/TabRelocator.h"

#include "core/GeometryTolerances.h"
#include "geometry/PathRTree.h"
#include "shapes/PathShape.h"
#include "trochoid/TrochoidPathRecords.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

constexpr int RelocateTreeNodeEntries = 8;
constexpr int RelocateRounds = 8;
constexpr double RelocateSqrt2 = 1.4142135623730951;
constexpr float RelocateFirstBestMm2 = 1e6f;
// Below this the search boxes would shrink to points (an offset of 0).
constexpr float RelocateMinSearchStepMm = 0.001f;
// Widening of a path's bounds in its index: absolute, plus a part of the
// coordinates' size for the rounding of single precision.
constexpr float RelocateBoundsMarginMm = 0.001f;
constexpr float RelocateBoundsMarginRelative = 1e-5f;

Rect2 RelocateSquare(const Point2 &centre, double half)
{
    return Rect2(Point2(float(centre.x - half), float(centre.y - half)),
                 Point2(float(centre.x + half), float(centre.y + half)));
}

Point2 RelocateVertex(const PathShape &path, int vertex) { return path.verts.at(vertex).Pos(); }

Point2 PrimStart(const PathShape &path, int prim)
{
    return RelocateVertex(path, path.prims.at(prim).p0);
}

Point2 PrimEnd(const PathShape &path, int prim)
{
    return RelocateVertex(path, path.prims.at(prim).p1);
}

// Whether every primitive refers to existing vertices.
bool RelocatablePath(const PathShape *path)
{
    if (!path || path->prims.isEmpty())
        return false;
    const qsizetype count = path->verts.size();
    for (const PRIM &prim : path->prims) {
        if (prim.p0 < 0 || prim.p1 < 0 || prim.p0 >= count || prim.p1 >= count)
            return false;
    }
    return true;
}

// The point at a path position (primitive index plus fraction), closed
// paths wrapping round.
Point2 PointAtPosition(const PathShape &path, float position)
{
    const int n = int(path.prims.size());
    int j = int(position);
    const float f = position - float(j);
    j = ((j % n) + n) % n;
    return PrimStart(path, j) * (1.0f - f) + PrimEnd(path, j) * f;
}

// The closest point of segment a-b to p, with the snapping of the kernels.
double ProjectOnSegment(const Point2 &p, const Point2 &a, const Point2 &b, double squaredLength,
                        Point2 &closest)
{
    if (squaredLength < NearestMinSquaredChordMm2) {
        closest = a;
        return 0.0;
    }
    double t
        = ((double(p.x) - a.x) * (double(b.x) - a.x) + (double(p.y) - a.y) * (double(b.y) - a.y))
        / squaredLength;
    if (t + NearestEndSnapT > 1.0) {
        closest = b;
        return 1.0;
    }
    if (t < NearestEndSnapT) {
        closest = a;
        return 0.0;
    }
    closest = Point2(float(b.x * t + a.x * (1.0 - t)), float(b.y * t + a.y * (1.0 - t)));
    return t;
}

double SquaredDistance(const Point2 &a, const Point2 &b)
{
    const double dx = double(a.x) - b.x;
    const double dy = double(a.y) - b.y;
    return dx * dx + dy * dy;
}

} // namespace

float TabRelocator::ProjectPointNearPrim(int prim, const PathShape &path, Point2 &point,
                                         const QList<float> *squaredLengths)
{
    const int n = int(path.prims.size());
    if (n <= 0)
        return 0.0f;
    prim = std::clamp(prim, 0, n - 1);
    const int prev = (prim > 0 ? prim : n) - 1;
    const int next = prim + 1 < n ? prim + 1 : 0;
    const Point2 previousA = PrimStart(path, prev);
    const Point2 previousB = PrimStart(path, prim);
    const Point2 currentA = PrimStart(path, prim);
    const Point2 currentB = PrimEnd(path, prim);
    const Point2 followingA = PrimEnd(path, prim);
    const Point2 followingB = PrimEnd(path, next);
    const bool usable = squaredLengths && squaredLengths->size() == n;
    const double lengthP
        = usable ? double(squaredLengths->at(prev)) : SquaredDistance(previousA, previousB);
    const double lengthC
        = usable ? double(squaredLengths->at(prim)) : SquaredDistance(currentA, currentB);
    const double lengthF
        = usable ? double(squaredLengths->at(next)) : SquaredDistance(followingA, followingB);
    Point2 closestP, closestC, closestF;
    const double tP = ProjectOnSegment(point, previousA, previousB, lengthP, closestP);
    const double tC = ProjectOnSegment(point, currentA, currentB, lengthC, closestC);
    const double tF = ProjectOnSegment(point, followingA, followingB, lengthF, closestF);
    const double dP = SquaredDistance(point, closestP);
    const double dC = SquaredDistance(point, closestC);
    const double dF = SquaredDistance(point, closestF);
    enum { Previous, Current, Following } choice;
    if (dC > dP)
        choice = dF > dP ? Previous : Following;
    else
        choice = dF > dC ? Current : Following;
    switch (choice) {
    case Previous:
        point = closestP;
        return float(prev + tP);
    case Current:
        point = closestC;
        return float(prim + tC);
    case Following:
        break;
    }
    point = closestF;
    if (tF + NearestEndSnapT > 1.0)
        return float((next + 1) % n);
    return float(next + tF);
}

bool TabRelocator::correctIndex(int s, float d, const QList<PathShape *> &sources,
                                const QList<Shape *> &offsets, QList<QList<int>> &inputIds,
                                QList<QList<float>> &sourcePositions, const QList<int> *candidates)
{
    const int count = int(offsets.size());
    QList<int> sequence;
    if (candidates) {
        for (int k : *candidates) {
            if (k >= 0 && k < count)
                sequence.append(k);
        }
    } else {
        sequence.resize(count);
        std::iota(sequence.begin(), sequence.end(), 0);
    }
    std::vector<char> valid(size_t(count), 1);
    if (s < 0 || s >= sources.size() || offsets.size() != inputIds.size()
        || !RelocatablePath(sources.at(s)))
        return false;
    if (sourcePositions.size() != count)
        sourcePositions.resize(count);
    const PathShape &source = *sources.at(s);
    const int m = int(source.prims.size());
    const int lo = s << 16;
    const int hi = lo + 0x10000;
    QList<float> squaredLengths;
    squaredLengths.reserve(m);
    for (int i = 0; i < m; ++i)
        squaredLengths.append(float(SquaredDistance(PrimStart(source, i), PrimEnd(source, i))));

    // Each run writes only the slots of its own index; the outer lists are
    // unshared first so no run copies them on write.
    QList<int> *ids = inputIds.data();
    QList<float> *positions = sourcePositions.data();
    const int sourceCount = int(sources.size());
    auto run = [&](int k) {
        PathShape *path = offsets.at(k) ? offsets.at(k)->GetPath() : nullptr;
        if (!path)
            return;
        const int n = int(path->prims.size());
        QList<int> &pathIds = ids[k];
        if (n <= 0 || pathIds.size() < n)
            return;
        bool uses = false;
        for (int i = 0; i < n && !uses; ++i)
            uses = pathIds.at(i) >= lo && pathIds.at(i) < hi;
        if (!uses)
            return;
        QList<float> &pathPositions = positions[k];
        if (pathPositions.size() != n)
            pathPositions.resize(n, -1.0f);
        for (int i = 0; i < n; ++i) {
            const int id = pathIds.at(i);
            if (id < lo || id >= hi)
                continue;
            const int shape = id >> 16;
            const int sourcePrim = id & 0xFFFF;
            if (shape >= sourceCount || sourcePrim >= m || shape != s) {
                valid[size_t(k)] = 0;
                return;
            }
            const PRIM &prim = path->prims.at(i);
            if (prim.p0 < 0 || prim.p0 >= path->verts.size()) {
                valid[size_t(k)] = 0;
                return;
            }
            const Point2 v = path->verts.at(prim.p0).Pos();
            Point2 p = v;
            const float position = ProjectPointNearPrim(sourcePrim, source, p, &squaredLengths);
            pathPositions[i] = position;
            pathIds[i] = (id & ~0xFFFF) | (int(position) & 0xFFFF);
            if (std::fabs(d - (v - p).Length()) > RelocateStartToleranceMm) {
                valid[size_t(k)] = 0;
                return;
            }
        }
    };
    QtConcurrent::blockingMap(QThreadPool::globalInstance(), sequence, run);
    return std::all_of(valid.cbegin(), valid.cend(), [](char ok) { return ok != 0; });
}

const QList<int> &TabRelocator::PathsOfSource(int s)
{
    if (!pathsOfSourceBuilt) {
        pathsOfSourceBuilt = true;
        pathsOfSource.clear();
        pathsOfSource.resize(sourcePaths.size());
        for (int k = 0; k < inputIds.size(); ++k) {
            for (int id : inputIds.at(k)) {
                const int source = id >> 16;
                if (source < 0 || source >= pathsOfSource.size())
                    continue;
                QList<int> &paths = pathsOfSource[source];
                if (paths.isEmpty() || paths.last() != k)
                    paths.append(k);
            }
        }
    }
    static const QList<int> none;
    return s >= 0 && s < pathsOfSource.size() ? pathsOfSource.at(s) : none;
}

PathRTree *TabRelocator::SourceTree(int s)
{
    PathShape *path = sourcePaths.value(s);
    if (!path || !sourceTreeMap)
        return nullptr;
    std::shared_ptr<PathRTree> &tree = (*sourceTreeMap)[path];
    if (!tree)
        tree = std::make_shared<PathRTree>(path, RelocateTreeNodeEntries);
    return tree.get();
}

int TabRelocator::TestTabInPrimRange(int c, int s, int k, Point2 &point, int &sourceOut,
                                     float tabPosition, float tabDistance, int &primOut,
                                     float &rangeStart, float &rangeEnd)
{
    rangeEnd = -1.0f;
    if (k < 0 || k >= inputIds.size() || k >= offsetShapes.size() || s < 0
        || s >= sourcePaths.size())
        return 0;
    PathShape *path = offsetShapes.at(k) ? offsetShapes.at(k)->GetPath() : nullptr;
    PathShape *source = sourcePaths.at(s);
    const QList<int> &ids = inputIds.at(k);
    if (!RelocatablePath(path) || !RelocatablePath(source) || c < 0 || c >= path->prims.size()
        || ids.size() != path->prims.size())
        return 0;
    const int n = int(path->prims.size());
    const int id = ids.at(c);
    sourceOut = id >> 16;
    primOut = id & 0xFFFF;

    const QList<float> &positions = sourcePositions.value(k);
    if (sourceOut == s && positions.size() == n && positions.at(c) > -TabPositionSlackT) {
        rangeStart = rangeEnd = positions.at(c);
        point = PointAtPosition(*source, positions.at(c));
    } else if (sourceOut == s) {
        if (primOut >= source->prims.size())
            return 0;
        rangeStart = rangeEnd = ProjectPointNearPrim(primOut, *source, point);
    } else {
        rangeStart = rangeEnd = float(primOut);
    }

    // Corner probe: where on s the offset vertex at the start of c stands
    // across from, seen along its incoming or outgoing edge.
    int foundShape = sourceOut;
    int foundPrim = primOut;
    float foundT = 0.0f;
    bool inbound = false;
    if (k >= cornerCache.size())
        cornerCache.resize(offsetShapes.size());
    QMap<int, CornerHit> &cache = cornerCache[k];
    const auto cached = cache.constFind(c);
    const int prev = (c > 0 ? c : n) - 1;
    const int next = c + 1 < n ? c + 1 : 0;
    if (cached != cache.cend()) {
        if (cached->shape == s) {
            foundShape = s;
            foundPrim = cached->prim;
            foundT = cached->t;
            inbound = cached->inbound;
        }
    } else if (!(ids.at(prev) == id && ids.at(next) == id)) {
        const Point2 start = PrimStart(*path, c);
        const Point2 inDir = (start - PrimStart(*path, prev)).Normalized();
        const Point2 outDir = (PrimEnd(*path, c) - start).Normalized();
        PathRTree *tree = SourceTree(s);
        std::optional<Point2> direction;
        std::optional<Point2> excluded;
        bool probeInbound = false;
        if (sourceOut == s && primOut < source->prims.size()) {
            const Point2 sourceDir = PrimEnd(*source, primOut) - PrimStart(*source, primOut);
            probeInbound = inDir.Dot(sourceDir) < outDir.Dot(sourceDir);
            direction = probeInbound ? inDir : outDir;
            excluded = point;
        }
        float best = RelocateFirstBestMm2;
        PathPosition hit;
        if (tree
            && FindNearestSegmentPoint(start, RelocateSquare(start, reach), *tree, *source, best,
                                       hit, direction, excluded)
            && std::sqrt(best) < d + RelocateStartToleranceMm) {
            foundShape = s;
            foundPrim = hit.prim;
            foundT = hit.t;
            inbound = probeInbound;
            cache.insert(c, CornerHit { s, hit.prim, hit.t, probeInbound });
        }
    }

    if (foundShape == sourceOut && foundPrim == primOut) {
        rangeEnd = -1.0f;
        return 0;
    }
    if (foundShape == s && sourceOut == s) {
        rangeStart = float(foundPrim) + foundT;
        if (!inbound)
            std::swap(rangeStart, rangeEnd);
        const float a = rangeStart;
        const float b = rangeEnd;
        if (std::fabs(a - b) < RelocateMinStretchT)
            return 0;
        const bool holds = a < b ? (a <= tabPosition && tabPosition <= b)
                                 : (tabPosition >= a || tabPosition <= b);
        if (!holds)
            return 0;
        if (tabDistance > reach) {
            for (int j : PathsOfSource(s)) {
                if (j == k)
                    continue;
                for (int other : inputIds.at(j)) {
                    if ((other >> 16) != s)
                        continue;
                    const float p = float(other & 0xFFFF);
                    if ((a < b && a < p && p < b) || (a > b && (p > a || p < b)))
                        return 2;
                }
            }
        }
        return 1;
    }
    if (foundShape == s) {
        sourceOut = s;
        rangeStart = float(foundPrim) + foundT;
        rangeEnd = -1.0f;
        return 0;
    }
    rangeEnd = -1.0f;
    return 0;
}

TabRelocator::PrimReport TabRelocator::TestPrim(int k, int c, int s, float tabPosition,
                                                float tabDistance)
{
    PrimReport report;
    report.prim = c;
    Point2 point = PrimStart(*offsetShapes.at(k)->GetPath(), c);
    report.verdict = TestTabInPrimRange(c, s, k, point, report.source, tabPosition, tabDistance,
                                        report.sourcePrim, report.start, report.end);
    return report;
}

bool TabRelocator::AlongStretchHolds(int k, const PrimReport &prim, const PrimReport &following,
                                     int s, float tabPosition)
{
    if (prim.verdict != 0 || following.verdict != 0 || prim.source != s || following.source != s)
        return false;
    // A prim with a corner stretch starts standing across where that ends.
    const float from = prim.end >= 0.0f ? prim.end : prim.start;
    const float to = following.start;
    if (from < 0.0f || to < 0.0f || std::fabs(from - to) < RelocateMinStretchT)
        return false;
    const bool holds = from < to ? (from <= tabPosition && tabPosition <= to)
                                 : (tabPosition >= from || tabPosition <= to);
    if (!holds)
        return false;
    // Where the offset skipped part of the source (a neck narrower than the
    // tool, a gap it bridged) the two prims still follow each other, but
    // the stretch between them runs away from the cut.
    const PathShape &source = *sourcePaths.at(s);
    const PathShape &path = *offsetShapes.at(k)->GetPath();
    const int m = int(source.prims.size());
    const Point2 a = PrimStart(path, prim.prim);
    const Point2 b = PrimEnd(path, prim.prim);
    const double segment = SquaredDistance(a, b);
    const double reachSquared = double(reach) * reach;
    const float until = to > from ? to : to + float(m);
    for (int i = int(std::floor(from)) + 1; float(i) < until; ++i) {
        const Point2 vertex = PrimStart(source, i % m);
        Point2 closest;
        ProjectOnSegment(vertex, a, b, segment, closest);
        if (SquaredDistance(vertex, closest) > reachSquared)
            return false;
    }
    return true;
}

TabRelocator::TabOwner TabRelocator::FindTabOwner(int k, const TabHit &hit, int s,
                                                  float tabPosition, float tabDistance)
{
    TabOwner owner;
    const int n = int(offsetShapes.at(k)->GetPath()->prims.size());
    const int c0 = hit.index;
    const int prev = (c0 > 0 ? c0 : n) - 1;
    const int next = c0 + 1 < n ? c0 + 1 : 0;
    const int afterNext = next + 1 < n ? next + 1 : 0;
    // The prims whose start corner the hit may stand at, in the order they
    // are asked, and the neighbour pairs whose stretch along the first of
    // them may hold the tab.
    QList<int> asked;
    QList<std::pair<int, int>> pairs;
    if (hit.param < RelocateNearEndT) {
        asked = { c0, prev, next };
        pairs = { { prev, c0 }, { c0, next } };
    } else if (hit.param > 1.0f - RelocateNearEndT) {
        asked = { next, c0, afterNext };
        pairs = { { c0, next }, { next, afterNext } };
    } else {
        asked = { c0, next };
        pairs = { { c0, next } };
    }
    QMap<int, PrimReport> reports;
    for (int c : std::as_const(asked)) {
        const PrimReport report = TestPrim(k, c, s, tabPosition, tabDistance);
        if (report.verdict != 0)
            return TabOwner { report.verdict, k, c, true, false };
        reports.insert(c, report);
    }
    for (const auto &[c, following] : std::as_const(pairs)) {
        if (n > 1
            && AlongStretchHolds(k, reports.value(c), reports.value(following), s, tabPosition))
            return TabOwner { 1, k, c, true, true };
    }

    // None round the hit: every prim of the offset paths made from s.
    for (int j : PathsOfSource(s)) {
        if (j >= offsetShapes.size())
            break;
        const PathShape *path = offsetShapes.at(j) ? offsetShapes.at(j)->GetPath() : nullptr;
        const QList<int> &ids = inputIds.at(j);
        if (!RelocatablePath(path) || ids.size() != path->prims.size()
            || std::none_of(ids.cbegin(), ids.cend(), [s](int id) { return (id >> 16) == s; }))
            continue;
        const int count = int(path->prims.size());
        PrimReport first;
        PrimReport previous;
        for (int c = 0; c < count; ++c) {
            const PrimReport report = TestPrim(j, c, s, tabPosition, tabDistance);
            if (report.verdict != 0)
                return TabOwner { report.verdict, j, c, false, false };
            if (c > 0 && AlongStretchHolds(j, previous, report, s, tabPosition))
                return TabOwner { 1, j, c - 1, false, true };
            if (c == 0)
                first = report;
            previous = report;
        }
        if (count > 1 && AlongStretchHolds(j, previous, first, s, tabPosition))
            return TabOwner { 1, j, count - 1, false, true };
    }
    return owner;
}

void TabRelocator::ApplyTabHits(const QList<Shape *> &offsets, const TabAssignment &hits)
{
    for (int i = 0; i < offsets.size(); ++i) {
        const auto found = hits.constFind(i);
        if (found == hits.cend() || !offsets.at(i))
            continue;
        QList<Point2> points;
        for (int m = 0; m < found->size(); m += 2)
            points.append(found->at(m).point);
        offsets.at(i)->SetTabs(points, true);
        offsets.at(i)->SetTabsClean();
    }
}

QList<QList<int>> TabRelocator::OffsetsTouchingSources(const QList<Shape *> &sources,
                                                       const QList<Shape *> &offsets, float reach)
{
    QList<QList<int>> touching(sources.size());
    const float reachSquared = reach * reach;
    // True when a vertex of from lies within reach of a chord of to.
    const auto vertexNear = [reach, reachSquared](const PathShape &from, const PathShape &to,
                                                  const PathRTree &toTree) {
        for (const VERT &v : from.verts) {
            const Point2 p = v.Pos();
            float best = reachSquared;
            PathPosition hit;
            if (FindNearestSegmentPoint(p, RelocateSquare(p, reach), toTree, to, best, hit))
                return true;
        }
        return false;
    };
    // The box of a tree's root covers every chord and control polygon.
    const auto boundsOf = [](const PathRTree &tree, Rect2 &bounds) {
        if (!tree.root || tree.root->entries.isEmpty())
            return false;
        bounds = tree.root->entries.first().box;
        for (const PathRTree::Entry &entry : std::as_const(tree.root->entries))
            bounds.Include(entry.box);
        return true;
    };
    QList<PathShape *> offsetPaths(offsets.size(), nullptr);
    QList<std::shared_ptr<PathRTree>> offsetTrees(offsets.size());
    QList<Rect2> offsetBounds(offsets.size());
    for (int k = 0; k < offsets.size(); ++k) {
        PathShape *path = offsets.at(k) ? offsets.at(k)->GetPath() : nullptr;
        if (!RelocatablePath(path))
            continue;
        auto tree = std::make_shared<PathRTree>(path, RelocateTreeNodeEntries);
        if (!boundsOf(*tree, offsetBounds[k]))
            continue;
        offsetPaths[k] = path;
        offsetTrees[k] = std::move(tree);
    }
    for (int s = 0; s < sources.size(); ++s) {
        Shape *source = sources.at(s);
        PathShape *sourcePath = source ? source->GetPath() : nullptr;
        if (!RelocatablePath(sourcePath) || source->Tabs(false, false).isEmpty())
            continue;
        const PathRTree sourceTree(sourcePath, RelocateTreeNodeEntries);
        Rect2 sourceBox;
        if (!boundsOf(sourceTree, sourceBox))
            continue;
        sourceBox.Expand(reach);
        for (int k = 0; k < offsets.size(); ++k) {
            if (!offsetPaths.at(k) || !sourceBox.Intersects(offsetBounds.at(k)))
                continue;
            if (vertexNear(*offsetPaths.at(k), *sourcePath, sourceTree)
                || vertexNear(*sourcePath, *offsetPaths.at(k), *offsetTrees.at(k)))
                touching[s].append(k);
        }
    }
    return touching;
}

TabRelocator::Outcome TabRelocator::Relocate(QStringList &warnings, const QList<Shape *> &sources,
                                             QList<Shape *> &offsets, QList<QList<int>> &tags,
                                             TabAssignment *assignmentOut,
                                             std::optional<PathRTreeMap> &sourceTrees, float offset,
                                             float tolerance,
                                             std::optional<PathRTreeMap> &offsetTrees,
                                             const QList<QList<int>> *allowed)
{
    Outcome outcome;
    QList<PathShape *> sourcePaths;
    QList<QList<Point2>> sourceTabs;
    bool anyTabs = false;
    for (Shape *source : sources) {
        sourcePaths.append(source ? source->GetPath() : nullptr);
        sourceTabs.append(source ? source->Tabs(false, false) : QList<Point2>());
        anyTabs = anyTabs || !sourceTabs.last().isEmpty();
    }
    if (!anyTabs)
        return outcome;
    const float d = std::fabs(offset);
    const float step = std::max(d, RelocateMinSearchStepMm);

    PathRTreeMap localOffsetTrees;
    PathRTreeMap &offsetTreeMap = offsetTrees ? *offsetTrees : localOffsetTrees;
    QList<PathShape *> offsetPaths;
    QList<PathRTree *> offsetTreeList;
    for (Shape *shape : std::as_const(offsets)) {
        PathShape *path = shape ? shape->GetPath() : nullptr;
        offsetPaths.append(RelocatablePath(path) ? path : nullptr);
        if (!offsetPaths.last()) {
            offsetTreeList.append(nullptr);
            continue;
        }
        std::shared_ptr<PathRTree> &tree = offsetTreeMap[path];
        if (!tree)
            tree = std::make_shared<PathRTree>(path, RelocateTreeNodeEntries);
        offsetTreeList.append(tree.get());
    }
    // The offset paths by their bounds, so a tab asks only the paths near
    // it. A margin keeps the bounds a superset of every primitive box whatever
    // the rounding of the union, so no path that could answer is skipped.
    PathRTree pathIndex(RelocateTreeNodeEntries);
    for (int k = 0; k < offsetTreeList.size(); ++k) {
        const PathRTree *tree = offsetTreeList.at(k);
        if (!tree || !tree->root || tree->root->entries.isEmpty())
            continue;
        Rect2 bounds = tree->root->entries.first().box;
        for (const PathRTree::Entry &entry : std::as_const(tree->root->entries))
            bounds.Include(entry.box);
        bounds.Expand(RelocateBoundsMarginMm
                      + RelocateBoundsMarginRelative
                          * (std::fabs(bounds.x) + std::fabs(bounds.y) + bounds.w + bounds.h));
        pathIndex.insert(bounds.GetMin(), bounds.GetMax(), k);
    }

    // Every tab to the nearest offset path, searching wider round by round.
    TabAssignment assignment;
    QList<int> nearPaths;
    for (int s = 0; s < sources.size(); ++s) {
        for (const Point2 &tab : std::as_const(sourceTabs.at(s))) {
            double rho = 1.5 * step;
            bool found = false;
            for (int round = 0; round < RelocateRounds && !found; ++round, rho += step) {
                const Rect2 box = RelocateSquare(tab, rho * RelocateSqrt2);
                float best = RelocateFirstBestMm2;
                int bestPath = -1;
                PathPosition bestHit;
                // In path order, as a scan of every path would ask them.
                nearPaths.clear();
                pathIndex.query(box, nearPaths);
                std::sort(nearPaths.begin(), nearPaths.end());
                nearPaths.erase(std::unique(nearPaths.begin(), nearPaths.end()), nearPaths.end());
                for (int k : std::as_const(nearPaths)) {
                    if (!offsetTreeList.at(k))
                        continue;
                    if (allowed && !allowed->value(s).contains(k))
                        continue;
                    PathPosition hit;
                    if (FindNearestSegmentPoint(tab, box, *offsetTreeList.at(k), *offsetPaths.at(k),
                                                best, hit)) {
                        bestPath = k;
                        bestHit = hit;
                    }
                    if (best < RelocateExactSquaredMm2)
                        break;
                }
                if (bestPath < 0)
                    continue;
                found = true;
                assignment[bestPath].append(TabHit { bestHit.prim, bestHit.t, bestHit.point });
                assignment[bestPath].append(TabHit { s, std::sqrt(best), tab });
            }
            if (!found)
                ++outcome.notFound;
        }
    }

    bool checked = tags.size() == offsets.size();
    for (int k = 0; checked && k < offsets.size(); ++k) {
        const int primCount = offsetPaths.at(k) ? int(offsetPaths.at(k)->prims.size())
                                                : (offsets.at(k) && offsets.at(k)->GetPath()
                                                       ? int(offsets.at(k)->GetPath()->prims.size())
                                                       : 0);
        if (tags.at(k).size() != primCount) {
            qDebug() << "###Input ids size is not equal path prims size! ###" << tags.size() << k
                     << tags.at(k).size() << primCount;
            checked = false;
        }
    }

    if (checked) {
        TabRelocator state;
        state.inputIds = std::move(tags);
        state.offsetShapes = offsets;
        state.sourcePositions.resize(offsets.size());
        state.sourcePaths = sourcePaths;
        state.d = d;
        PathRTreeMap localSourceTrees;
        state.sourceTreeMap = sourceTrees ? &*sourceTrees : &localSourceTrees;
        state.cornerCache.resize(offsets.size());
        state.reach = 1.5f * d;

        QList<int> prepared(sources.size(), 0); // 0 not yet, 1 done, -1 failed
        TabAssignment moved;
        for (auto it = assignment.begin(); it != assignment.end(); ++it) {
            const int k = it.key();
            const QList<TabHit> hits = it.value();
            QList<TabHit> kept;
            bool stopped = false;
            const int n = int(offsetPaths.at(k)->prims.size());
            for (int m = 0; m + 1 < hits.size(); m += 2) {
                const TabHit hit = hits.at(m);
                const TabHit tab = hits.at(m + 1);
                const int s = tab.index;
                auto keep = [&]() { kept << hit << tab; };
                if (stopped || std::fabs(tab.param - d) < RelocateAcrossToleranceMm
                    || !RelocatablePath(sourcePaths.value(s))) {
                    keep();
                    continue;
                }
                PathRTree *sourceTree = state.SourceTree(s);
                if (prepared.at(s) == 0)
                    prepared[s] = correctIndex(s, d, sourcePaths, offsets, state.inputIds,
                                               state.sourcePositions, &state.PathsOfSource(s))
                        ? 1
                        : -1;
                if (prepared.at(s) < 0) {
                    qDebug() << "###correctIndex has something wrong###";
                    stopped = true;
                    keep();
                    continue;
                }
                float best = RelocateFirstBestMm2;
                PathPosition onSource;
                const double half = std::max(0.5 * d, double(tolerance));
                if (!FindNearestSegmentPoint(tab.point, RelocateSquare(tab.point, half),
                                             *sourceTree, *sourcePaths.at(s), best, onSource)
                    || std::sqrt(best) > tolerance) {
                    qDebug() << "### Input tab is not on pathShape! ###";
                    keep();
                    continue;
                }
                const float tabPosition = float(onSource.prim) + onSource.t;
                if (hit.index < 0 || hit.index >= n) {
                    qDebug() << "### tab on src" << s << tabPosition << hit.index
                             << "can not found range ! ###";
                    keep();
                    continue;
                }
                const TabOwner owner = state.FindTabOwner(k, hit, s, tabPosition, tab.param);
                if (owner.verdict != 1) {
                    ++outcome.removed;
                    continue;
                }
                if (owner.path == k && owner.nearHit) {
                    keep();
                    continue;
                }
                // Moved onto the prim it belongs to: its start corner, or
                // the prim's point nearest the tab.
                const PathShape *ownerPath = owner.path >= 0 && owner.path < offsetPaths.size()
                    ? offsetPaths.at(owner.path)
                    : nullptr;
                if (!ownerPath || owner.prim < 0 || owner.prim >= ownerPath->prims.size()) {
                    qDebug() << "### wrong changeSrcPath! ###";
                    keep();
                    continue;
                }
                TabHit placement { owner.prim, 0.0f, PrimStart(*ownerPath, owner.prim) };
                if (owner.alongPrim) {
                    const Point2 a = PrimStart(*ownerPath, owner.prim);
                    const Point2 b = PrimEnd(*ownerPath, owner.prim);
                    placement.param = float(
                        ProjectOnSegment(tab.point, a, b, SquaredDistance(a, b), placement.point));
                }
                moved[owner.path] << placement
                                  << TabHit { s, (tab.point - placement.point).Length(),
                                              tab.point };
            }
            it.value() = kept;
        }
        for (auto it = moved.cbegin(); it != moved.cend(); ++it)
            assignment[it.key()].append(it.value());
        tags = std::move(state.inputIds);
        if (outcome.removed > 0) {
            const QString text = QCoreApplication::translate(
                "CutBuilder",
                "Due to shape offsetting, some tabs could not be relocated and will be skipped.");
            if (!warnings.contains(text))
                warnings.append(text);
        }
    }

    ApplyTabHits(offsets, assignment);
    if (assignmentOut)
        *assignmentOut = assignment;
    return outcome;
}
