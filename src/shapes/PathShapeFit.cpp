// Rewriting a path's geometry to make it simpler or better suited to
// cutting: arcs fitted to runs of lines, straightened curves, merged
// collinear lines, long primitives split, degenerate primitives removed. All
// work on the stored positions.

#include "PathShape.h"

#include "core/Check.h"

#include "core/Logging.h"
#include "core/GeometryTolerances.h"

#include "core/BezierGeometry.h"
#include "core/LineGeometry.h"

#include <QDebug>
#include <QList>

#include <cmath>
#include <vector>

namespace {

// 2π and π as the angle arithmetic of the arc fit has them (single precision).
constexpr float fitTwoPi = 6.2831855f;
constexpr float fitPi = 3.1415927f;

// Old vertex indices mapped to a new vertex list, copying on first use.
class FitVertexMap {
public:
    FitVertexMap(const QList<VERT> &oldVerts, QList<VERT> &newVerts)
        : m_old(oldVerts)
        , m_new(newVerts)
        , m_map(size_t(oldVerts.size()), -1)
    {
    }
    int Map(int oldIndex)
    {
        int &slot = m_map[size_t(oldIndex)];
        if (slot < 0) {
            slot = int(m_new.size());
            m_new.append(m_old[oldIndex]);
        }
        return slot;
    }
    bool IsMapped(int oldIndex) const { return m_map[size_t(oldIndex)] >= 0; }
    int At(int oldIndex) const { return m_map[size_t(oldIndex)]; }
    void Set(int oldIndex, int newIndex) { m_map[size_t(oldIndex)] = newIndex; }

private:
    const QList<VERT> &m_old;
    QList<VERT> &m_new;
    std::vector<int> m_map;
};

// The run covers at most a quarter turn: its ends, seen from the centre, are
// no more than 90° apart.
bool fitSpanWithinQuarter(const QList<Point2> &points, const Point2 &centre)
{
    const Point2 a = (points.first() - centre).Normalized();
    const Point2 b = (points.last() - centre).Normalized();
    return a.Dot(b) >= 0.0f;
}

float fitAngleAbout(const Point2 &p, const Point2 &centre)
{
    return std::atan2(p.y - centre.y, p.x - centre.x);
}

} // namespace

bool PathShape::ArcFit(float tolerance)
{
    const int n = int(prims.size());
    if (n < FitMinPrimCount)
        return false;

    QList<VERT> newVerts;
    QList<PRIM> newPrims;
    FitVertexMap map(verts, newVerts);
    std::vector<char> used(size_t(n), 0);
    const bool closed = IsClosed();
    bool changed = false;

    auto position = [this](int vertex) { return verts[vertex].Pos(); };
    auto handleAlone = [&](int i) {
        used[size_t(i)] = 1;
        const PRIM &prim = prims[i];
        const int a = map.Map(prim.p0);
        const int b = map.Map(prim.p1);
        newPrims.append(PRIM(prim.T, a, b));
        return i;
    };

    // Emits the arc through points (first … last primitives); false when no
    // arc could be built, leaving the lists untouched.
    auto emitArc = [&](const QList<Point2> &points, const Point2 &centre, float radius, int first,
                       int last) {
        const Point2 p0 = points.first();
        const Point2 pk = points.last();
        float a0 = fitAngleAbout(p0, centre) + fitTwoPi;
        float am = fitAngleAbout(points[1], centre) + fitTwoPi;
        for (qsizetype m = 2;
             m < points.size() && std::fabs(am - a0) < ArcFitDirectionMinAngleRadians; ++m)
            am = fitAngleAbout(points[m], centre) + fitTwoPi;
        float a1 = fitAngleAbout(pk, centre);
        a0 = std::fmod(a0, fitTwoPi);
        am = std::fmod(am, fitTwoPi);
        a1 = std::fmod(a1 + fitTwoPi, fitTwoPi);
        if (am - a0 > fitPi)
            am -= fitTwoPi;
        else if (am - a0 < -fitPi)
            am += fitTwoPi;
        if (am - a0 >= 0.0f) {
            if (a1 < a0)
                a1 += fitTwoPi;
        } else if (a1 > a0) {
            a0 += fitTwoPi;
        }

        QList<Point2> arc;
        const int segments = MakeBezierArc(centre, radius, a0, a1, arc);
        if (segments < 1) {
            qDebug("oops");
            return false;
        }
        arc.first() = p0;
        arc.last() = pk;

        const int startOld = prims[first].p0;
        if (!map.IsMapped(startOld)) {
            VERT start(p0);
            start.SetIn(verts[startOld].In());
            map.Set(startOld, int(newVerts.size()));
            newVerts.append(start);
        }
        // The old start vertex's new index always lies at p0, so the arc
        // stays joined to whatever already ends there.
        int from = map.At(startOld);
        for (int s = 0; s < segments; ++s) {
            newVerts[from].SetOut(arc[4 * s + 1]);
            VERT end(arc[4 * s + 3]);
            end.SetIn(arc[4 * s + 2]);
            newVerts.append(end);
            const int to = int(newVerts.size()) - 1;
            newPrims.append(PRIM(PRIM_BEZIER, from, to));
            from = to;
        }
        const int endOld = prims[last].p1;
        if (!map.IsMapped(endOld) && newVerts.last().Pos() == pk)
            map.Set(endOld, int(newVerts.size()) - 1);
        newVerts.last().SetOut(verts[endOld].Out());
        return true;
    };

    // A run of lines starting at primitive i; reports the last primitive handled.
    auto handleRun = [&](int i) {
        QList<Point2> points { position(prims[i].p0), position(prims[i].p1) };
        Point2 centre;
        float radius = 0.0f;
        float deviation = ArcFitFailedDeviationMm;
        auto fit = [&] { ::ArcFit(points, centre, radius, deviation); };
        auto qualifies = [&] {
            return deviation <= tolerance && radius > ArcFitMinRadiusMm
                && fitSpanWithinQuarter(points, centre);
        };

        // Forward, along connected lines. A run never jumps a gap between
        // subpaths: an arc across it would fill the gap.
        int e = i;
        for (int step = 0; step < n; ++step) {
            const int next = (e + 1) % n;
            if (next == i || prims[next].T != PRIM_LINE || prims[next].p0 != prims[e].p1)
                break;
            points.append(position(prims[next].p1));
            fit();
            if (used[size_t(next)] || !qualifies()) {
                points.removeLast();
                break;
            }
            e = next;
        }
        const int last = e;

        int first = i;
        if (closed && deviation <= tolerance && fitSpanWithinQuarter(points, centre)) {
            int j = i;
            for (int step = 0; step < n; ++step) {
                const int previous = (j - 1 + n) % n;
                if (previous == last || prims[previous].T != PRIM_LINE || used[size_t(previous)]
                    || prims[previous].p1 != prims[j].p0)
                    break;
                points.prepend(position(prims[previous].p0));
                fit();
                if (!qualifies()) {
                    points.removeFirst();
                    break;
                }
                j = previous;
            }
            first = j;
        }

        if (first == last)
            return handleAlone(i);
        fit();
        if (!(radius > ArcFitMinRadiusMm) || !(radius < ArcFitMaxRadiusMm)
            || !(deviation <= tolerance))
            return handleAlone(i);
        if (prims[first].p0 == prims[last].p1)
            return handleAlone(i);

        const int count = (last - first + n) % n + 1;
        for (int k = 0; k < count; ++k)
            used[size_t((first + k) % n)] = 1;
        if (emitArc(points, centre, radius, first, last)) {
            changed = true;
        } else {
            // No arc could be made: the run stays as it was.
            for (int k = 0; k < count; ++k)
                handleAlone((first + k) % n);
        }
        return last;
    };

    int i = 0;
    for (int guard = 0; guard < n; ++guard) {
        const int last = prims[i].T == PRIM_LINE ? handleRun(i) : handleAlone(i);
        i = (last + 1) % n;
        if (used[size_t(i)])
            break;
    }
    if (!changed)
        return false;
    for (char u : used) {
        if (!u)
            return false; // every primitive must be in the new lists
    }

    // The last arc may end on a copy of the first vertex: close onto it.
    const int lastVertex = int(newVerts.size()) - 1;
    if (lastVertex > 0 && newVerts[lastVertex].Pos() == newVerts[0].Pos()) {
        const int lastPrim = int(newPrims.size()) - 1;
        if (newPrims[lastPrim].p1 == lastVertex) {
            newPrims[lastPrim].p1 = 0;
            newVerts[0].SetIn(newVerts[lastVertex].In());
            newVerts.removeLast();
        } else if (newPrims[lastPrim].p0 == lastVertex && newPrims[lastPrim].p1 == 0 && lastPrim > 0
                   && newPrims[lastPrim - 1].p1 == lastVertex) {
            newVerts[0].SetIn(newVerts[lastVertex].In());
            newVerts.removeLast();
            newPrims[lastPrim - 1].p1 = 0;
            newPrims.removeLast();
        }
    }
    verts = std::move(newVerts);
    prims = std::move(newPrims);
    MarkTransformChanged();
    return true;
}

bool PathShape::LineFit(float tolerance)
{
    const int n = int(prims.size());
    if (n < 1)
        return false;

    // Phase 1: nearly straight Béziers (judged through the shape's XForm).
    bool straightened = false;
    for (PRIM &prim : prims) {
        if (prim.T != PRIM_BEZIER)
            continue;
        const VERT &s = verts[prim.p0];
        const VERT &e = verts[prim.p1];
        const Point2 a = XForm.Map(s.Pos());
        const Point2 b = XForm.Map(e.Pos());
        if (DistanceFromSegment(XForm.Map(s.Out()), a, b) <= tolerance
            && DistanceFromSegment(XForm.Map(e.In()), a, b) <= tolerance) {
            prim.T = PRIM_LINE;
            straightened = true;
        }
    }
    if (straightened)
        MarkTransformChanged();
    if (n < FitMinPrimCount)
        return straightened;

    // Phase 2: runs of connected lines that stay within tolerance of their
    // chord. Handled primitives are marked one by one: a run may end on the
    // vertex where a handled one starts (so the last run of a closed path
    // reaches its first vertex), but never take in a handled primitive.
    QList<VERT> newVerts;
    QList<PRIM> newPrims;
    FitVertexMap map(verts, newVerts);
    std::vector<char> handled(size_t(n), 0);
    const bool closed = IsClosed();
    bool merged = false;

    auto position = [this](int vertex) { return verts[vertex].Pos(); };
    auto handleAlone = [&](int k) {
        const PRIM &prim = prims[k];
        const int a = map.Map(prim.p0);
        const int b = map.Map(prim.p1);
        newPrims.append(PRIM(prim.T, a, b));
        handled[size_t(k)] = 1;
    };

    int e = 0;
    for (int guard = 0; guard < n; ++guard) {
        if (prims[e].T != PRIM_LINE) {
            handleAlone(e);
        } else {
            QList<Point2> points { position(prims[e].p0), position(prims[e].p1) };
            int end = prims[e].p1;
            int i = e;
            for (int step = 0; step < n; ++step) {
                i = closed ? (i + 1) % n : i + 1;
                if (i == e || i == n || prims[i].T != PRIM_LINE || prims[i].p0 != end
                    || handled[size_t(i)])
                    break;
                end = prims[i].p1;
                points.append(position(end));
                if (::LineFit(points) > tolerance) {
                    points.removeLast();
                    break;
                }
            }
            const int last = (i - 1 + n) % n;

            if (closed) {
                int start = prims[e].p0;
                int current = e;
                for (int step = 0; step < n; ++step) {
                    const int previous = (current - 1 + n) % n;
                    if (previous == last || prims[previous].T != PRIM_LINE
                        || prims[previous].p1 != start || handled[size_t(previous)])
                        break;
                    start = prims[previous].p0;
                    points.prepend(position(start));
                    if (::LineFit(points) > tolerance)
                        break;
                    current = previous;
                }
                e = current;
            }

            if (e == last) {
                handleAlone(e);
            } else {
                const int count = (last - e + n) % n + 1;
                const int u = prims[e].p0;
                const int v = prims[last].p1;
                if (u != v) {
                    for (int k = 0; k < count; ++k)
                        handled[size_t((e + k) % n)] = 1;
                    const int a = map.Map(u);
                    const int b = map.Map(v);
                    newPrims.append(PRIM(PRIM_LINE, a, b));
                    merged = true;
                } else {
                    // A closed chain of collinear lines: left as it is.
                    qDebug("LineFit: How did we get here?");
                    for (int k = 0; k < count; ++k)
                        handleAlone((e + k) % n);
                }
                e = last;
            }
        }
        e = (e + 1) % n;
        if (handled[size_t(e)])
            break;
    }

    if (!merged)
        return straightened;
    for (char h : handled) {
        if (!h)
            return straightened; // an odd topology the walk cannot cover: keep it
    }
    verts = std::move(newVerts);
    prims = std::move(newPrims);
    MarkTransformChanged();
    return true;
}

void PathShape::LimitPrimLength(float maxLength)
{
    CORE_CHECK(!(!(maxLength > 0.0f) || !std::isfinite(maxLength)),
               qWarning("PathShape::LimitPrimLength: the limit %g is not a positive length",
                        double(maxLength));
               return);
    auto pieces = [&](const PRIM &prim) {
        const double length
            = (DPoint2(verts[prim.p1].Pos()) - DPoint2(verts[prim.p0].Pos())).Length();
        return length > double(maxLength) ? std::ceil(length / double(maxLength)) : 1.0;
    };
    double added = 0.0;
    for (const PRIM &prim : std::as_const(prims))
        added += pieces(prim) - 1.0;
    if (added == 0.0)
        return;
    CORE_CHECK(!(!(added <= double(LimitPrimLengthMaxNewVertices))),
               qWarning("PathShape::LimitPrimLength: %g pieces of at most %g mm are too many",
                        added, double(maxLength));
               return);

    QList<PRIM> newPrims;
    newPrims.reserve(prims.size() + qsizetype(added));
    for (const PRIM &prim : std::as_const(prims)) {
        const int k = int(pieces(prim));
        if (k <= 1) {
            newPrims.append(prim);
            continue;
        }
        const Point2 start = verts[prim.p0].Pos();
        const Point2 end = verts[prim.p1].Pos();
        int from = prim.p0;
        for (int j = 1; j < k; ++j) {
            verts.append(VERT(GetPointOnLine(start, end, float(j) / float(k))));
            const int to = int(verts.size()) - 1;
            newPrims.append(PRIM(PRIM_LINE, from, to));
            from = to;
        }
        newPrims.append(PRIM(PRIM_LINE, from, prim.p1));
    }
    prims = std::move(newPrims);
    ReindexVerts();
    // A split Bézier becomes lines along its chord: the outline moved.
    MarkTransformChanged();
}

bool PathShape::RemoveDegeneratePrims(float tolerance, QList<int> *primMap)
{
    auto filter = [this, primMap](const std::vector<char> &keep) {
        const bool withMap = primMap && primMap->size() == prims.size();
        QList<PRIM> kept;
        QList<int> keptMap;
        for (qsizetype i = 0; i < prims.size(); ++i) {
            if (!keep[size_t(i)])
                continue;
            kept.append(prims[i]);
            if (withMap)
                keptMap.append(primMap->at(i));
        }
        prims = std::move(kept);
        if (withMap)
            *primMap = std::move(keptMap);
    };

    bool removed = false;
    const int n = int(prims.size());
    if (n >= FitMinPrimCount) {
        std::vector<char> keep(size_t(n), 1);
        int available = n;
        // Positions are visited downwards and only the visited one is ever
        // dropped, so the neighbours are known without scanning runs of
        // dropped primitives (which made long degenerate runs quadratic).
        int lowestKeptAbove = -1; // the smallest kept position above pos
        int highestKept = n - 1;
        auto previousKept = [&](int pos) {
            if (pos > 0)
                return pos - 1;
            return highestKept > pos ? highestKept : -1;
        };
        auto nextKept = [&](int pos) {
            if (lowestKeptAbove >= 0)
                return lowestKeptAbove;
            return pos > 0 ? 0 : -1;
        };
        auto drops = [&](int pos) {
            PRIM &prim = prims[pos];
            if (prim.p0 == StartV)
                return false;
            if ((verts[prim.p1].Pos() - verts[prim.p0].Pos()).Length() > tolerance)
                return false;
            const int q = previousKept(pos);
            if (q < 0)
                return false;
            if (prims[q].p1 == prim.p0) {
                prims[q].p1 = prim.p1;
            } else {
                const int r = nextKept(pos);
                if (r >= 0 && prims[r].p0 == StartV)
                    return false;
                if (r >= 0 && prims[r].p0 == prim.p1)
                    prims[r].p0 = prim.p0;
            }
            return true;
        };
        for (int pos = n - 1; pos >= 0 && available > 2; --pos) {
            if (!drops(pos)) {
                lowestKeptAbove = pos;
                continue;
            }
            keep[size_t(pos)] = 0;
            --available;
            removed = true;
            if (pos == highestKept)
                highestKept = pos - 1;
        }
        if (removed)
            filter(keep);
    }

    const qsizetype vertexCount = verts.size();
    ReindexVerts(primMap);
    const bool vertexCountChanged = verts.size() != vertexCount;

    // Straight lines that continue each other become one line. Curves are
    // left alone: their joint lying on the chord says nothing of the bulge.
    int merges = 0;
    for (int pass = 0; prims.size() >= 2 && pass < n; ++pass) {
        std::vector<char> keep(size_t(prims.size()), 1);
        int mergedThisPass = 0;
        for (int i = int(prims.size()) - 2; i >= 0; --i) {
            PRIM &a = prims[i];
            const PRIM &b = prims[i + 1];
            if (a.T != PRIM_LINE || b.T != PRIM_LINE || a.p1 != b.p0 || a.p1 == StartV)
                continue;
            float t = 0.0f;
            const float distance
                = DistanceFromLine(verts[a.p1].Pos(), verts[a.p0].Pos(), verts[b.p1].Pos(), t);
            if (!(distance < StraightMergeDistanceMm) || t < 0.0f || t > 1.0f)
                continue;
            a.p1 = b.p1;
            keep[size_t(i + 1)] = 0;
            ++mergedThisPass;
            --i; // the pair below starts at i - 2
        }
        if (mergedThisPass == 0)
            break;
        merges += mergedThisPass;
        filter(keep);
    }
    if (merges > 0 && DoLogging)
        qDebug() << "removed" << merges << "linear segs";
    return removed || merges > 0 || vertexCountChanged;
}
