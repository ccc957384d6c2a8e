#include "toolpath/CutOptimizer.h"

#include "core/Globs.h"
#include "core/GeometryTolerances.h"
#include "core/PrefsReader.h"
#include "core/ProgressReporter.h"
#include "geometry/PathTree.h"
#include "operations/CutSetting.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "toolpath/DepGraph.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QSet>

#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <set>
#include <vector>

namespace {

constexpr double OptimizerNoScore = 1e23;
constexpr double OptimizerEntryPenalty = 1500.0;
constexpr float OptimizerMinStepMm = 2.0f;
constexpr int OptimizerProgressMs = 250;

int OptimizerSign(double v) { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); }

bool OptimizerIsDirection(const Point2 &v)
{
    return v.LengthSquared() >= OptimizerMinDirectionSquaredMm2;
}

// Property bits 0 and 1: a path the ordering takes as it is.
bool OptimizerKeepsAsIs(const PathShape *path) { return (path->treeFlags & 0x3) != 0; }

Point2 OptimizerVert(const PathShape *path, int index) { return path->verts.at(index).Pos(); }

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using OptimizerPoint = bg::model::point<double, 2, bg::cs::cartesian>;
using OptimizerBox = bg::model::box<OptimizerPoint>;
using OptimizerIndexValue = std::pair<OptimizerBox, int>;
using OptimizerNearestIndex = bgi::rtree<OptimizerIndexValue, bgi::rstar<16>>;

// Every vertex a path can start or end at lies in it, whatever its cached
// bounds say.
OptimizerBox OptimizerVertexBox(const PathShape *path)
{
    double minX = std::numeric_limits<double>::max();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (const VERT &vert : path->verts) {
        const Point2 p = vert.Pos();
        minX = std::min(minX, double(p.x));
        minY = std::min(minY, double(p.y));
        maxX = std::max(maxX, double(p.x));
        maxY = std::max(maxY, double(p.y));
    }
    if (minX > maxX)
        return OptimizerBox(OptimizerPoint(0, 0), OptimizerPoint(0, 0));
    return OptimizerBox(OptimizerPoint(minX, minY), OptimizerPoint(maxX, maxY));
}

} // namespace

CutOptimizer::CutOptimizer() = default;

void CutOptimizer::SetIsGalvo(bool galvo) { axisWeights = Point2(1.0f, galvo ? 1.0f : 1.5f); }

void CutOptimizer::SetProgress(ProgressReporter *reporter, int from, int to)
{
    progress = reporter;
    progressBase = from;
    progressSpan = to - from;
}

double CutOptimizer::Weighted(const Point2 &d) const
{
    return std::hypot(double(axisWeights.x) * d.x, double(axisWeights.y) * d.y);
}

double CutOptimizer::ScanTerm(const Point2 &p) const
{
    const double step = gridSize;
    const double sx = step > 0.0 ? std::round(p.x / step) * step : p.x;
    const double sy = step > 0.0 ? std::round(p.y / step) * step : p.y;
    return (farPoint.x - sx) * mirroredDirection.x + (farPoint.y - sy) * mirroredDirection.y;
}

void CutOptimizer::Optimize()
{
    const Point2 unit = direction.Normalized();
    mirroredDirection = Point2(PrefsReader::MirrorX() ? -unit.x : unit.x,
                               PrefsReader::MirrorY() ? -unit.y : unit.y);
    const float width = Globs::CurrentSize().x;
    farPoint = Point2(width * (mirroredDirection.x + 0.5f), width * (mirroredDirection.y + 0.5f));
    if (options & ScanDirection)
        start = farPoint;
    m_keys.clear();
    for (Shape *shape : std::as_const(shapes))
        m_keys.insert(shape, 0);

    for (int pass : std::as_const(orderPasses)) {
        int first = 0;
        while (first < shapes.size()) {
            int end = first + 1;
            const int key = OrderKey(shapes.at(first));
            while (end < shapes.size() && OrderKey(shapes.at(end)) == key)
                ++end;
            switch (pass) {
            case ByGroup:
                OrderByGroup(first, end);
                break;
            case ByLayer:
                OrderByLayer(first, end);
                break;
            case ByPriority:
                OrderByPriority(first, end);
                break;
            case ByScore:
                OrderByScore(first, end);
                break;
            default:
                break;
            }
            first = end;
        }
        std::stable_sort(shapes.begin(), shapes.end(), [this](const Shape *a, const Shape *b) {
            return OrderKey(a) < OrderKey(b);
        });
        if (ProgressReporter::IsCancelled(progress))
            break;
    }
}

void CutOptimizer::GetEntryExitDirections(PathShape *path, int startPrim, Point2 &entry,
                                          Point2 &exit) const
{
    const int n = int(path->prims.size());
    if (n == 0) {
        entry = exit = Point2();
        return;
    }
    const Point2 p0 = OptimizerVert(path, path->prims.at(startPrim).p0);
    auto far = [](const Point2 &d) {
        return std::fabs(d.x) >= OptimizerMinStepMm && std::fabs(d.y) >= OptimizerMinStepMm;
    };
    Point2 d;
    int i = startPrim;
    do {
        d = OptimizerVert(path, path->prims.at(i).p1) - p0;
        i = (i + 1) % n;
    } while (!far(d) && i != startPrim);
    entry = Point2(float(OptimizerSign(d.x)), float(OptimizerSign(d.y)));
    const int firstBack = (startPrim - 1 + n) % n;
    i = firstBack;
    do {
        d = p0 - OptimizerVert(path, path->prims.at(i).p0);
        i = (i - 1 + n) % n;
    } while (!far(d) && i != firstBack);
    exit = Point2(float(OptimizerSign(d.x)), float(OptimizerSign(d.y)));
}

bool CutOptimizer::Score(PathShape *path, const QHash<PathShape *, bool> &available, double best,
                         Choice &out) const
{
    const Point2 P = start;
    PathTree::INFO *entry = tree ? tree->Find(path) : nullptr;
    const bool asIs = OptimizerKeepsAsIs(path);
    if ((options & InnerFirst) && entry && !asIs) {
        for (const PathTree::INFO *child : std::as_const(entry->children)) {
            if (child->path && available.value(child->path, false))
                return false;
        }
    }
    out = Choice();
    if (path->prims.isEmpty())
        return true;

    const Rect2 bounds = *path->GetBounds();
    const Point2 closest(std::clamp(P.x, bounds.x, bounds.x + bounds.w),
                         std::clamp(P.y, bounds.y, bounds.y + bounds.h));
    if (options & ScanDirection) {
        const double ahead = (farPoint - closest).Dot(mirroredDirection) - 1.5 * gridSize;
        if (ahead > best)
            return false;
    }

    const int n = int(path->prims.size());
    Point2 startPoint = OptimizerVert(path, path->prims.at(0).p0);
    const int designated = path->StartV;
    if (designated != -1 && designated < path->verts.size()) {
        for (int i = 0; i < n; ++i) {
            if (path->prims.at(i).p0 == designated) {
                startPoint = OptimizerVert(path, designated);
                out.shift = i;
                out.reverse = path->Direction != 0;
                break;
            }
        }
        if (entry && !entry->closed && path->prims.last().p1 == designated) {
            startPoint = OptimizerVert(path, designated);
            out.shift = 0;
            out.reverse = true;
        }
    }
    const bool shortTravel = options & ShortTravel;
    const bool entryDirection = options & EntryDirection;
    const bool closedEntry = entry && !asIs && entry->closed;
    const bool closedPath = closedEntry && path->IsClosed();
    auto entryPenalty = [&](const Point2 &from, int shift, bool reversed) {
        if (!entryDirection || !closedPath)
            return 0.0;
        Point2 in;
        Point2 back;
        GetEntryExitDirections(path, shift, in, back);
        const Point2 v = reversed ? -in : back;
        const Point2 d = from - P;
        return OptimizerEntryPenalty
            * ((OptimizerSign(d.x) != OptimizerSign(v.x) ? 1 : 0)
               + (OptimizerSign(d.y) != OptimizerSign(v.y) ? 1 : 0));
    };
    double dist = shortTravel ? Weighted(startPoint - P) : 0.0;
    dist += entryPenalty(startPoint, out.shift, out.reverse);

    if (shortTravel && designated == -1) {
        if ((options & BestStart) && closedPath) {
            if (path->verts.size() >= 11) {
                double reach = (closest - P).Length();
                if (options & ScanDirection)
                    reach += ScanTerm(closest);
                if (reach > best)
                    return false;
            }
            double smallest = 1e26;
            bool sawCorner = false;
            for (int k = 0; k < n; ++k) {
                const Point2 v = OptimizerVert(path, path->prims.at(k).p0);
                const Point2 prev = OptimizerVert(path, path->prims.at((k - 1 + n) % n).p0);
                const Point2 next = OptimizerVert(path, path->prims.at(k).p1);
                double s = Weighted(v - P);
                bool reverse = false;
                if ((options & Corners) && s < smallest) {
                    const Point2 a = (v - prev).Normalized();
                    const Point2 b = (next - v).Normalized();
                    if (a.Dot(b) < 0.9f)
                        sawCorner = true;
                    else
                        s += (OptimizerSign(a.x) == OptimizerSign(b.x)
                              && OptimizerSign(a.y) == OptimizerSign(b.y))
                            ? 500.0
                            : 250.0;
                }
                if ((options & KeepDirection) && !entryDirection) {
                    const Point2 u = v - P;
                    double t = 0.0;
                    Point2 r = lastDirection;
                    if (OptimizerIsDirection(u)) {
                        const Point2 uh = u.Normalized();
                        t = OptimizerIsDirection(lastDirection)
                            ? -lastDirection.Dot(uh) * m_directionWeight
                            : 0.0;
                        r = uh;
                    }
                    if (OptimizerIsDirection(r) && OptimizerIsDirection(next - v))
                        t -= r.Dot((next - v).Normalized()) * m_directionWeight;
                    s += t;
                }
                if (entryDirection && s < smallest) {
                    const Point2 d = v - P;
                    if (std::fabs(d.x) < 2.0f || std::fabs(d.y) < 2.0f)
                        s += 50.0;
                    Point2 in;
                    Point2 back;
                    GetEntryExitDirections(path, k, in, back);
                    const double forward = s
                        + OptimizerEntryPenalty
                            * ((OptimizerSign(back.x) != OptimizerSign(d.x))
                               + (OptimizerSign(back.y) != OptimizerSign(d.y)));
                    const double backward = s
                        + OptimizerEntryPenalty
                            * ((OptimizerSign(-in.x) != OptimizerSign(d.x))
                               + (OptimizerSign(-in.y) != OptimizerSign(d.y)));
                    reverse = backward < forward;
                    s = std::min(forward, backward);
                }
                if (s < smallest) {
                    smallest = s;
                    startPoint = v;
                    out.shift = k;
                    out.reverse = reverse;
                }
            }
            if ((options & Corners) && !sawCorner)
                smallest -= 500.0;
            dist = smallest;
        } else {
            dist = Weighted(startPoint - P) + entryPenalty(startPoint, out.shift, out.reverse);
            if (!asIs && ((options & AllowReverse) || entryDirection)) {
                const Point2 e = OptimizerVert(path, path->prims.last().p1);
                double back = Weighted(e - P);
                if (entryDirection && closedPath) {
                    Point2 in;
                    Point2 exitDir;
                    GetEntryExitDirections(path, out.shift, in, exitDir);
                    const Point2 d = e - P;
                    back += OptimizerEntryPenalty
                        * ((OptimizerSign(-in.x) != OptimizerSign(d.x))
                           + (OptimizerSign(-in.y) != OptimizerSign(d.y)));
                }
                if (dist > back) {
                    out.reverse = true;
                    out.shift = 0;
                    startPoint = e;
                }
                dist = std::min(dist, back);
            }
        }
    }

    if ((options & KeepDirection) && !entryDirection && closedEntry) {
        const Point2 f = OptimizerVert(path, path->prims.at(out.shift).p1);
        const Point2 u = startPoint - P;
        double t = 0.0;
        Point2 r = lastDirection;
        if (OptimizerIsDirection(u)) {
            const Point2 uh = u.Normalized();
            t = OptimizerIsDirection(lastDirection) ? -lastDirection.Dot(uh) * m_directionWeight
                                                    : 0.0;
            r = uh;
        }
        if (OptimizerIsDirection(r)) {
            double t1 = OptimizerIsDirection(f - startPoint)
                ? t - r.Dot((f - startPoint).Normalized()) * m_directionWeight
                : t;
            if ((options & AllowReverse) && designated != -1) {
                const Point2 q = OptimizerVert(path, path->prims.at((out.shift + n - 1) % n).p0);
                const double t2 = OptimizerIsDirection(q - startPoint)
                    ? t - r.Dot((q - startPoint).Normalized()) * m_directionWeight
                    : t;
                if (t1 > t2)
                    out.reverse = true;
                t1 = std::min(t1, t2);
            }
            dist += t1;
        } else {
            dist += t;
        }
    }
    out.score = dist + ((options & ScanDirection) ? ScanTerm(startPoint) : 0.0);
    return true;
}

void CutOptimizer::OrderByScore(int first, int end)
{
    QElapsedTimer timer;
    timer.start();
    QElapsedTimer interval;
    interval.start();
    QList<Shape *> candidates(shapes.begin() + first, shapes.begin() + end);
    QHash<PathShape *, int> positions;
    for (int i = 0; i < candidates.size(); ++i) {
        if (candidates.at(i)->GetType() == ShapeType::Path)
            positions.insert(static_cast<PathShape *>(candidates.at(i)), i);
    }
    // With travel as the only score, a path scores at least its bounds'
    // distance from the tool, so the nearest-first walk of an index finds
    // the plain scan's choice (ties to the earlier path) without scoring
    // every path at every step.
    const bool indexed = nearestIndex && (options & ShortTravel)
        && (options & ~uint32_t(InnerFirst | ShortTravel | AllowReverse)) == 0
        && axisWeights.x >= 1.0f && axisWeights.y >= 1.0f;
    OptimizerNearestIndex index;
    std::vector<OptimizerBox> boxes;
    std::set<int> availableEmpty;
    // A path freed again after it was cut must not come back.
    enum : char { NotIndexed, Indexed, Taken };
    std::vector<char> indexState;
    if (indexed) {
        boxes.resize(size_t(candidates.size()));
        indexState.assign(size_t(candidates.size()), NotIndexed);
        for (auto it = positions.cbegin(); it != positions.cend(); ++it)
            boxes[size_t(it.value())] = OptimizerVertexBox(it.key());
    }
    QHash<PathShape *, bool> available;
    auto makeAvailable = [&](void *object) {
        auto *shape = static_cast<Shape *>(object);
        if (shape->GetType() != ShapeType::Path)
            return;
        auto *path = static_cast<PathShape *>(shape);
        const auto position = positions.constFind(path);
        if (position == positions.cend())
            return;
        available.insert(path, true);
        if (!indexed || indexState[size_t(position.value())] != NotIndexed)
            return;
        indexState[size_t(position.value())] = Indexed;
        if (path->prims.isEmpty())
            availableEmpty.insert(position.value());
        else
            index.insert({ boxes[size_t(position.value())], position.value() });
    };
    if (graph) {
        for (DepNode *node : std::as_const(graph->sources)) {
            if (node->type == DepNode::Default)
                makeAvailable(node->object);
        }
    } else {
        for (Shape *shape : std::as_const(candidates))
            makeAvailable(shape);
    }

    auto pickByScan = [&](PathShape *&chosen, Choice &choice) {
        double best = OptimizerNoScore;
        PathShape *emptyFallback = nullptr;
        for (Shape *shape : std::as_const(candidates)) {
            if (shape->GetType() != ShapeType::Path)
                continue;
            auto *path = static_cast<PathShape *>(shape);
            if (!available.value(path, false))
                continue;
            Choice scored;
            if (options == 0) {
                if (!Score(path, available, best, scored))
                    continue;
                if (path->prims.isEmpty()) {
                    if (!emptyFallback)
                        emptyFallback = path;
                    continue;
                }
                chosen = path;
                choice = scored;
                return;
            }
            if (!Score(path, available, best, scored))
                continue;
            if (scored.score < best) {
                best = scored.score;
                chosen = path;
                choice = scored;
            }
        }
        if (!chosen && emptyFallback) {
            chosen = emptyFallback;
            choice = Choice();
        }
    };
    auto pickNearest = [&](PathShape *&chosen, Choice &choice) {
        double best = OptimizerNoScore;
        int bestPosition = std::numeric_limits<int>::max();
        auto consider = [&](int position) {
            auto *path = static_cast<PathShape *>(candidates.at(position));
            Choice scored;
            if (!Score(path, available, best, scored))
                return;
            if (scored.score < best || (scored.score == best && position < bestPosition)) {
                best = scored.score;
                bestPosition = position;
                chosen = path;
                choice = scored;
            }
        };
        // A path without primitives scores 0, the least there is.
        for (int position : availableEmpty) {
            consider(position);
            if (chosen)
                break;
        }
        // The k nearest, k doubling until the farthest of them is past the
        // best score: every path not yet seen lies farther still.
        const OptimizerPoint tool(start.x, start.y);
        // Scores are summed in single precision: stop a little past the best.
        const double slack = 1e-5 * (1.0 + std::fabs(start.x) + std::fabs(start.y));
        std::vector<OptimizerIndexValue> nearest;
        for (size_t k = 8;; k *= 2) {
            nearest.clear();
            index.query(bgi::nearest(tool, unsigned(k)), std::back_inserter(nearest));
            double farthest = 0.0;
            for (const OptimizerIndexValue &value : nearest) {
                consider(value.second);
                farthest = std::max(farthest, bg::distance(tool, value.first));
            }
            if (nearest.size() < k || farthest > best + slack * (1.0 + best))
                break;
        }
    };

    int remaining = end - first;
    int nextKey = first;
    m_directionWeight = 0.1;
    while (remaining > 0) {
        if (progress && interval.elapsed() > OptimizerProgressMs) {
            progress->SetValue(progressBase
                               + int(double(progressSpan) * (end - remaining) / shapes.size()));
            if (progress->IsCancelled())
                return;
            interval.restart();
        }
        PathShape *chosen = nullptr;
        Choice choice;
        if (indexed)
            pickNearest(chosen, choice);
        else
            pickByScan(chosen, choice);
        if (!chosen) {
            qDebug().noquote() << "Nothing removed - this is bad (broken dependency graph)";
            return;
        }
        if (indexed) {
            const int position = positions.value(chosen);
            indexState[size_t(position)] = Taken;
            if (chosen->prims.isEmpty())
                availableEmpty.erase(position);
            else
                index.remove(OptimizerIndexValue { boxes[size_t(position)], position });
        }
        if (choice.shift > 0)
            chosen->Shift(choice.shift);
        if (choice.reverse)
            chosen->Reverse();
        PathTree::INFO *entry = tree ? tree->Find(chosen) : nullptr;
        if ((options & KeepDirection) && entry && entry->path) {
            const Rect2 b = *entry->path->GetBounds();
            m_directionWeight = std::min(200.0, 2.0 * std::max(b.w, b.h));
        }
        if ((options & InnerFirst) && entry && tree)
            tree->DetachEntry(entry);
        if (!chosen->prims.isEmpty()) {
            const PRIM &lastPrim = chosen->prims.last();
            const Point2 endPoint = OptimizerVert(chosen, lastPrim.p1);
            lastDirection = (endPoint - OptimizerVert(chosen, lastPrim.p0)).Normalized();
            start = endPoint;
        }
        m_keys.insert(chosen, nextKey++);
        if (!indexed)
            candidates.removeOne(chosen);
        available.remove(chosen);
        if (graph) {
            QList<void *> queue { chosen };
            while (!queue.isEmpty()) {
                QSet<DepNode *> freed;
                graph->RemoveSource(queue.takeFirst(), freed);
                for (DepNode *node : std::as_const(freed)) {
                    if (node->type != DepNode::Default)
                        queue.append(node->object);
                    else
                        makeAvailable(node->object);
                }
            }
        }
        --remaining;
    }
    qDebug().noquote() << "Optimize by score:" << timer.elapsed() << "ms";
}

void CutOptimizer::OrderByGroup(int first, int end)
{
    auto groupOf = [](Shape *shape) -> Shape * {
        Shape *walk = shape->flatParent;
        if (!walk)
            return nullptr;
        while (walk->parent)
            walk = walk->parent;
        return walk;
    };
    QList<Shape *> groups;
    QHash<Shape *, Point2> centres;
    const Point2 half = Globs::CurrentSize() * 0.5f;
    for (int i = first; i < end; ++i) {
        Shape *group = groupOf(shapes.at(i));
        if (!centres.contains(group)) {
            groups.append(group);
            centres.insert(group, group ? group->GetBounds()->GetCenter() : half);
        }
    }
    QHash<Shape *, int> numbers;
    int next = first;
    while (numbers.size() < groups.size()) {
        double best = OptimizerNoScore;
        Shape *chosen = nullptr;
        bool found = false;
        for (Shape *group : std::as_const(groups)) {
            if (numbers.contains(group))
                continue;
            const Point2 c = centres.value(group);
            double score = (options & ShortTravel) ? Weighted(c - start) : 0.0;
            if (options & ScanDirection)
                score += ScanTerm(c);
            if (!found || score < best) {
                best = score;
                chosen = group;
                found = true;
            }
        }
        numbers.insert(chosen, next++);
        start = centres.value(chosen);
    }
    for (int i = first; i < end; ++i)
        m_keys.insert(shapes.at(i), numbers.value(groupOf(shapes.at(i))));
}

namespace {
// Numbers the distinct values ascending from first.
QHash<int, int> OptimizerNumberValues(QList<int> values, int first)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    QHash<int, int> numbers;
    for (int value : std::as_const(values))
        numbers.insert(value, first++);
    return numbers;
}
} // namespace

void CutOptimizer::OrderByLayer(int first, int end)
{
    QList<int> values;
    for (int i = first; i < end; ++i) {
        const CutSetting *cut = shapes.at(i)->GetCut();
        values.append(cut ? cut->priority : 0);
    }
    const QHash<int, int> numbers = OptimizerNumberValues(values, first);
    for (int i = first; i < end; ++i)
        m_keys.insert(shapes.at(i), numbers.value(values.at(i - first)));
}

void CutOptimizer::OrderByPriority(int first, int end)
{
    QList<int> values;
    for (int i = first; i < end; ++i)
        values.append(int(shapes.at(i)->CutOrder));
    const QHash<int, int> numbers = OptimizerNumberValues(values, first);
    for (int i = first; i < end; ++i)
        m_keys.insert(shapes.at(i), numbers.value(values.at(i - first)));
}

void CutOptimizer::OrderByScan(int first, int end)
{
    if (end - first == 1) {
        m_keys.insert(shapes.at(first), first);
        return;
    }
    for (int i = first; i < end; ++i) {
        Shape *shape = shapes.at(i);
        const CutSetting *cut = shape->GetCut();
        bool scan = cut && (cut->IsImage() || cut->IsScanVector());
        if (!scan && cut && !cut->IsCut() && shape->GetType() == ShapeType::Path)
            scan = (static_cast<PathShape *>(shape)->treeFlags & 0x1) != 0;
        m_keys.insert(shape, scan ? first : first + 1);
    }
}
