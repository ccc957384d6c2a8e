// Large-stepover passes of MedialWalker: when the stepover exceeds the tool
// radius, concentric passes leave material in narrow branches and around
// radius peaks. Secondary walks run out and back along the uncut branches
// inside each pass; the final pass traces the axis round the peaks.
#include "geometry/MedialWalker.h"

#include "core/GeometryTolerances.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Share of the tool radius below which a branch is not worth a move.
constexpr double StepoverBranchShareOfTool = 0.99;
// Cells per axis that one suppression query may scan.
constexpr double StepoverMaxCellsPerRadius = 64.0;

struct StepoverPiece {
    int edge = -1;
    int startVertex = -1;
    int endVertex = -1;
    double length = 0.0;
    double depth = 0.0;
    QList<DPoint2> polyline;
    StepoverPiece *parent = nullptr;
    StepoverPiece *firstChild = nullptr;
    StepoverPiece *nextSibling = nullptr;
};

double stepoverPolylineLength(const QList<DPoint2> &points)
{
    double length = 0.0;
    for (qsizetype i = 1; i < points.size(); ++i)
        length += double(std::sqrt(float((points[i] - points[i - 1]).LengthSquared())));
    return length;
}

// Shortens the polyline so that it ends `cut` short of the deepest point
// below it, `depth` being the remaining depth at its first point.
void stepoverShorten(QList<DPoint2> &points, double depth, double cut)
{
    double remaining = depth;
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const double f = double(std::sqrt(float((points[i + 1] - points[i]).LengthSquared())));
        if (cut > remaining - f) {
            const double u = f > 0.0 ? (remaining - cut) / f : 0.0;
            if (u != 0.0) {
                points[i + 1] = points[i] + (points[i + 1] - points[i]) * u;
                points.resize(i + 2);
            } else {
                points.resize(i + 1);
            }
            return;
        }
        remaining -= f;
    }
}

double stepoverLevel(double rA, double rB, double R, double s, double rt)
{
    const double rmax = std::max(rA, rB);
    double k = std::trunc((rmax - R) / s);
    if (std::fmod(rmax - R, s) < StepoverLevelToleranceMm)
        k -= 1.0;
    return k * s + R + rt;
}

} // namespace

void MedialWalker::BuildOffset_LargeStepover(double R, double tol, double s, double rt,
                                             QList<ISLAND> &out)
{
    double R2 = R - s + rt;
    if (!(R > R2)) {
        R2 = -1.0;
        rt = 0.0;
    }
    WalkStarts(R, [&] { BuildOffset_internal(R, tol, out, R2, rt); });
}

void MedialWalker::SecondaryWalk(int s0, double tol, double R, double R2, double rt, ISLAND &island)
{
    if (!axis || s0 < 0 || s0 >= axis->steps.size() || doneEdges.contains(axis->steps[s0].edge))
        return;
    std::vector<std::unique_ptr<StepoverPiece>> pieces;
    QSet<int> passed;
    QHash<int, StepoverPiece *> endingAt;
    QSet<int> toMark;
    DPoint2 last = island.points.isEmpty() ? DPoint2() : island.points.last();

    const auto addPiece = [&](int s, const DPoint2 &Q, double t0, double t1) {
        const Step &step = axis->steps[s];
        if (passed.contains(step.endVertex)) {
            last = Q;
            return false;
        }
        ISLAND scratch;
        scratch.points.append(last);
        EmitRawArc(s, t0, t1, tol, scratch, false);
        scratch.points.append(Q);
        auto piece = std::make_unique<StepoverPiece>();
        piece->edge = step.edge;
        piece->startVertex = step.startVertex;
        piece->endVertex = step.endVertex;
        piece->polyline = scratch.points;
        piece->length = stepoverPolylineLength(piece->polyline);
        if (StepoverPiece *parent = endingAt.value(step.startVertex, nullptr)) {
            piece->parent = parent;
            StepoverPiece **slot = &parent->firstChild;
            while (*slot)
                slot = &(*slot)->nextSibling;
            *slot = piece.get();
        }
        endingAt.insert(step.endVertex, piece.get());
        passed.insert(step.startVertex);
        last = Q;
        pieces.push_back(std::move(piece));
        return true;
    };
    const auto degree = [&](int v) {
        return v >= 0 && v < axis->vertices.size() ? axis->vertices[v].edges.size() : 0;
    };

    const int endStep = axis->steps[s0].twin;
    const int limit = StepLimit();
    int s = s0;
    // Round a hole, s0 and its twin may lie on different cycles: the bound ends the walk.
    for (int processed = 0; s >= 0 && processed < limit; ++processed) {
        const Step &step = axis->steps[s];
        CrossingInfo cR[MaxCrossings];
        CrossingInfo c2[MaxCrossings];
        const bool hasR = FindAllCrossings(s, R, cR) > 0;
        const bool has2 = FindAllCrossings(s, R2, c2) > 0;
        const DPoint2 B = Pos(step.endVertex);
        bool branchEnds = false;
        if (!hasR && !has2) {
            addPiece(s, B, 0.0, 1.0);
            toMark.insert(step.edge);
        } else if (!hasR && c2[0].rising) {
            addPiece(s, B, c2[0].t, 1.0);
        } else if (!hasR) {
            if (addPiece(s, c2[0].point, 0.0, c2[0].t)) {
                branchEnds = true;
                if (degree(step.startVertex) > 2)
                    toMark.insert(step.edge);
            }
        } else if (has2) {
            const bool r2Later = c2[0].t >= cR[0].t;
            const DPoint2 Q = r2Later ? c2[0].point : cR[0].point;
            branchEnds = addPiece(s, Q, std::min(cR[0].t, c2[0].t), std::max(cR[0].t, c2[0].t));
        } else if (!cR[0].rising) {
            addPiece(s, B, cR[0].t, 1.0);
        } else if (addPiece(s, cR[0].point, 0.0, cR[0].t)) {
            branchEnds = true;
            if (degree(step.startVertex) > 2)
                toMark.insert(step.edge);
        }
        if (s == endStep)
            break;
        if (branchEnds) {
            s = step.twin;
        } else {
            const int next = step.next;
            if (next >= 0 && doneEdges.contains(axis->steps[next].edge))
                s = step.twin;
            else
                s = next;
        }
    }

    if (!pieces.empty()) {
        for (const auto &piece : pieces) {
            if (piece->firstChild)
                continue;
            piece->depth = piece->length;
            for (StepoverPiece *child = piece.get(); child->parent; child = child->parent)
                child->parent->depth
                    = std::max(child->parent->depth, child->depth + child->parent->length);
        }
        const double b = StepoverBranchShareOfTool * rt;
        // Depth first: the way out, the children, the way back, then the sibling.
        struct Frame {
            StepoverPiece *piece;
            bool returning;
        };
        std::vector<Frame> stack { { pieces.front().get(), false } };
        while (!stack.empty()) {
            const Frame frame = stack.back();
            stack.pop_back();
            StepoverPiece *q = frame.piece;
            const double a = q->depth;
            if (frame.returning) {
                if (a >= b)
                    for (qsizetype i = q->polyline.size() - 2; i >= 0; --i)
                        island.AppendOffsetPt(q->polyline[i]);
                if (q->nextSibling)
                    stack.push_back({ q->nextSibling, false });
                continue;
            }
            if (a < b) {
                toMark.insert(q->edge);
            } else {
                if (b > a - q->length && q->polyline.size() >= 2)
                    stepoverShorten(q->polyline, a, b);
                for (const DPoint2 &p : std::as_const(q->polyline))
                    island.AppendOffsetPt(p);
            }
            stack.push_back({ q, true });
            if (q->firstChild)
                stack.push_back({ q->firstChild, false });
        }
    }
    doneEdges.unite(toMark);
}

void MedialWalker::BuildOffset_LargeStepover_FinalPass(double R, double tol, double s, double rt,
                                                       QList<ISLAND> &out)
{
    if (!axis || !(s > rt) || axis->vertices.isEmpty())
        return;
    const QList<MedialVertex> &vertices = axis->vertices;
    QList<int> candidates;
    for (qsizetype v = 0; v < vertices.size(); ++v)
        if (vertices[v].edges.size() > 1)
            candidates.append(int(v));
    if (candidates.isEmpty())
        return;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](int a, int b) { return vertices[a].radius > vertices[b].radius; });

    // Suppress candidates inside the circle of a larger one, through a grid.
    const qsizetype count = candidates.size();
    double g = vertices[candidates[count / 2]].radius;
    if (!(g > 0.0))
        g = 1.0;
    // A tiny median beside a large maximum would scan (2v/g)^2 cells.
    g = std::max(g, vertices[candidates.first()].radius / StepoverMaxCellsPerRadius);
    QHash<QPair<qint64, qint64>, QList<qsizetype>> grid;
    const auto cellOf = [&](double value) { return qint64(std::floor(value / g)); };
    for (qsizetype i = 0; i < count; ++i) {
        const DPoint2 p = vertices[candidates[i]].pos;
        grid[qMakePair(cellOf(p.x), cellOf(p.y))].append(i);
    }
    QList<bool> suppressed(count, false);
    for (qsizetype i = count - 2; i >= 0; --i) {
        const MedialVertex &vi = vertices[candidates[i]];
        const double v = vi.radius;
        for (qint64 cx = cellOf(vi.pos.x - v); cx <= cellOf(vi.pos.x + v); ++cx) {
            for (qint64 cy = cellOf(vi.pos.y - v); cy <= cellOf(vi.pos.y + v); ++cy) {
                auto it = grid.find(qMakePair(cx, cy));
                if (it == grid.end())
                    continue;
                QList<qsizetype> &cell = it.value();
                for (qsizetype c = 0; c < cell.size();) {
                    const qsizetype p = cell[c];
                    const MedialVertex &vp = vertices[candidates[p]];
                    const double dx = vp.pos.x - vi.pos.x;
                    const double dy = vp.pos.y - vi.pos.y;
                    if (p > i && !suppressed[p] && std::fabs(dx) <= v && std::fabs(dy) <= v
                        && dx * dx + dy * dy < v * v
                        && (vi.edges.size() != 2 || vp.edges.size() <= 2)) {
                        suppressed[p] = true;
                        cell.removeAt(c);
                        continue;
                    }
                    ++c;
                }
            }
        }
    }
    QList<int> remaining;
    for (qsizetype i = 0; i < count; ++i)
        if (!suppressed[i])
            remaining.append(candidates[i]);

    // A junction must be a peak among its neighbours.
    for (qsizetype i = remaining.size() - 1; i >= 0; --i) {
        const int v = remaining[i];
        if (vertices[v].edges.size() <= 2)
            continue;
        int k = 0;
        int l = 0;
        for (int e : vertices[v].edges) {
            const Segment2D &edge = axis->edges[e];
            const int w = edge.vertex0 == v ? edge.vertex1 : edge.vertex0;
            if (w < 0 || vertices[w].edges.size() <= 1)
                continue;
            ++k;
            if (vertices[v].radius > vertices[w].radius
                || (vertices[v].radius == vertices[w].radius && v < w))
                ++l;
        }
        if (k > 0 && l < k)
            remaining.removeAt(i);
    }
    const QSet<int> peaks(remaining.begin(), remaining.end());

    WalkStarts(R, [&] { BuildOffset_FinalPass_Internal(R, tol, s, rt, peaks, out); });
    doneEdges.clear();
    for (ISLAND &island : out)
        island.OptimizePath(0.5 * tol);
}

void MedialWalker::BuildOffset_FinalPass_Internal(double R, double tol, double s, double rt,
                                                  const QSet<int> &peaks, QList<ISLAND> &out)
{
    if (current < 0 || !axis || current >= axis->steps.size() || IsVisited(current))
        return;
    const int began = current;
    const auto levelOf = [&](int step) {
        const Step &st = axis->steps[step];
        return stepoverLevel(Radius(st.startVertex), Radius(st.endVertex), R, s, rt);
    };
    const auto skipped = [&](int step) {
        const Step &st = axis->steps[step];
        if (doneEdges.contains(st.edge))
            return true;
        if (!peaks.contains(st.startVertex) && !peaks.contains(st.endVertex))
            return true;
        const double N = levelOf(step);
        return N >= Radius(st.startVertex) && N >= Radius(st.endVertex);
    };

    int step = began;
    int followed = 0;
    while (skipped(step)) {
        MarkVisited(step);
        step = axis->steps[step].next;
        ++followed;
        if (step < 0 || step == walkStart || IsVisited(step) || followed > axis->steps.size())
            return;
    }

    ISLAND island;
    bool first = true;
    bool previousAdvanced = false;
    const int limit = StepLimit();
    for (int processed = 0;;) {
        const Step &st = axis->steps[step];
        const double rA = Radius(st.startVertex);
        const double rB = Radius(st.endVertex);
        const DPoint2 A = Pos(st.startVertex);
        const DPoint2 B = Pos(st.endVertex);
        const double N = levelOf(step);
        CrossingInfo crossings[MaxCrossings];
        const int c = FindAllCrossings(step, N, crossings);
        bool advance = true;
        if (c == 1) {
            const double t = crossings[0].t;
            const DPoint2 X = crossings[0].point;
            if (rA <= N) {
                if (first)
                    island.AppendOffsetPt(X);
                if (N < rB) {
                    EmitRawArc(step, t, 1.0, tol, island, false);
                    island.points.append(B);
                }
            } else {
                if (first)
                    island.AppendOffsetPt(A);
                EmitRawArc(step, 0.0, t, tol, island, false);
                island.AppendOffsetPt(X);
                advance = false;
            }
            first = false;
        } else if (c == 0) {
            if (first)
                island.AppendOffsetPt(A);
            if (rA <= N || rB <= N) {
                advance = processed == 0 || !previousAdvanced;
            } else {
                EmitRawArc(step, 0.0, 1.0, tol, island, true);
                island.AppendOffsetPt(B);
            }
            first = false;
        }
        island.values.clear();

        int nextStep;
        if (advance && st.next >= 0 && doneEdges.contains(axis->steps[st.next].edge))
            advance = false;
        previousAdvanced = advance;
        MarkVisited(step);
        if (advance) {
            nextStep = st.next;
        } else {
            nextStep = st.twin;
            if (nextStep < 0 || IsVisited(nextStep))
                break;
        }
        ++processed;
        if (processed >= limit || nextStep == began || nextStep < 0)
            break;
        step = nextStep;
    }
    CloseIsland(island, out);
}
