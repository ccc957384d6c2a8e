#include "PathRefit.h"

#include "core/BezierGeometry.h"
#include "shapes/PathShape.h"
#include "shapes/ShapeTypes.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr float RefitRadiansPerDegree = 0.017453292f;
// Shares of the tolerance: Bézier flattening, longest polyline step, and
// the spacing below which points merge.
constexpr float RefitFlattenShare = 0.1f;
constexpr float RefitStepShare = 4.0f;
constexpr float RefitSpacingShare = 0.01f;
// Smoothing resamples at most this fine: a share of the smoothing length.
constexpr float RefitSmoothResampleDivisor = 8.0f;

struct RefitSubpath {
    QList<Point2> points;
    bool closed = false;
    int cornerIndex = -1;
    float cornerTurn = 0.0f;
};

FitSegment refitPieceOf(const PathShape &path, const PRIM &prim)
{
    FitSegment piece;
    const VERT &a = path.verts[prim.p0];
    const VERT &b = path.verts[prim.p1];
    piece.start = a.Pos();
    piece.end = b.Pos();
    if (prim.T == PRIM_BEZIER) {
        piece.type = FitSegment::Bezier;
        piece.control1 = a.Out();
        piece.control2 = b.In();
    } else {
        piece.type = FitSegment::Line;
        piece.control1 = piece.start;
        piece.control2 = piece.end;
    }
    return piece;
}

float refitTurn(const FitSegment &before, const FitSegment &after)
{
    return std::acos(std::clamp(before.EndTangent().Dot(after.StartTangent()), -1.0f, 1.0f));
}

QList<Point2> refitResample(const QList<Point2> &points, float spacing)
{
    QList<Point2> out { points.first() };
    float sinceLast = 0.0f;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const Point2 a = points[i - 1];
        const Point2 b = points[i];
        const float length = (b - a).Length();
        float along = 0.0f;
        while (length - along >= spacing - sinceLast) {
            along += spacing - sinceLast;
            out.append(a + (b - a) * (along / length));
            sinceLast = 0.0f;
        }
        sinceLast += length - along;
    }
    if (sinceLast <= spacing / 2.0f && out.size() > 1)
        out.last() = points.last();
    else
        out.append(points.last());
    return out;
}

void refitSmooth(RefitSubpath &subpath, float smoothLength, float tolerance)
{
    const float spacing
        = std::min(RefitStepShare * tolerance, smoothLength / RefitSmoothResampleDivisor);
    subpath.cornerIndex = -1;
    QList<Point2> points = refitResample(subpath.points, spacing);
    if (subpath.closed)
        points.last() = points.first();
    const int n = int(points.size());
    const int distinct = subpath.closed ? n - 1 : n;
    int half = int(std::lround(smoothLength / 2.0f / spacing));
    if (subpath.closed)
        half = std::min(half, (n - 2) / 2);
    if (distinct <= 2 || half <= 0) {
        subpath.points = points;
        return;
    }
    QList<Point2> smoothed(n);
    if (subpath.closed) {
        double sx = 0.0, sy = 0.0;
        const auto at = [&](int k) { return points[((k % distinct) + distinct) % distinct]; };
        for (int k = -half; k <= half; ++k) {
            sx += at(k).x;
            sy += at(k).y;
        }
        const double count = 2.0 * half + 1.0;
        for (int j = 0; j < distinct; ++j) {
            smoothed[j] = Point2(float(sx / count), float(sy / count));
            sx += at(j + half + 1).x - at(j - half).x;
            sy += at(j + half + 1).y - at(j - half).y;
        }
        smoothed[n - 1] = smoothed[0];
    } else {
        // Prefix sums give each point its own window, narrowing at the ends.
        QList<double> px(n + 1, 0.0), py(n + 1, 0.0);
        for (int k = 0; k < n; ++k) {
            px[k + 1] = px[k] + points[k].x;
            py[k + 1] = py[k] + points[k].y;
        }
        for (int j = 0; j < n; ++j) {
            const int w = std::min({ half, j, n - 1 - j });
            const double count = 2.0 * w + 1.0;
            smoothed[j] = Point2(float((px[j + w + 1] - px[j - w]) / count),
                                 float((py[j + w + 1] - py[j - w]) / count));
        }
    }
    subpath.points = smoothed;
}

} // namespace

void AppendFitSegments(PathShape *path, const QList<FitSegment> &pieces, bool close,
                       bool smoothSeam)
{
    if (!path || pieces.isEmpty())
        return;
    const int firstVertex = int(path->verts.size());
    const int firstPrim = int(path->prims.size());
    path->verts.append(VERT(pieces.first().start));
    const auto appendBezier = [&](const Point2 &c1, const Point2 &c2, const Point2 &end) {
        const int from = int(path->verts.size()) - 1;
        path->verts[from].SetOut(c1);
        path->verts.append(VERT(end, Point2(1, 0), c2));
        path->prims.append(PRIM(PRIM_BEZIER, from, from + 1));
    };
    const auto appendLine = [&](const Point2 &end) {
        const int from = int(path->verts.size()) - 1;
        path->verts.append(VERT(end));
        path->prims.append(PRIM(PRIM_LINE, from, from + 1));
    };
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        const FitSegment &piece = pieces[k];
        if (k > 0)
            path->verts.last().sm = piece.corner ? 0 : 1;
        switch (piece.type) {
        case FitSegment::Bezier:
            appendBezier(piece.control1, piece.control2, piece.end);
            break;
        case FitSegment::Arc: {
            QList<Point2> arc;
            const int count = MakeBezierArc(piece.center, piece.radius, piece.startAngle,
                                            piece.startAngle + piece.sweep, arc);
            if (count <= 0) {
                appendLine(piece.end);
                break;
            }
            for (int q = 0; q < count; ++q) {
                if (q > 0)
                    path->verts.last().sm = 1;
                const bool lastQuarter = q == count - 1;
                appendBezier(arc[4 * q + 1], arc[4 * q + 2],
                             lastQuarter ? piece.end : arc[4 * q + 3]);
            }
            break;
        }
        default:
            appendLine(piece.end);
            break;
        }
    }
    if (close && int(path->verts.size()) - firstVertex > 2) {
        const VERT removed = path->verts.takeLast();
        path->verts[firstVertex].SetIn(removed.In());
        path->verts[firstVertex].sm = smoothSeam ? 1 : 0;
        if (path->prims.size() > firstPrim)
            path->prims.last().p1 = firstVertex;
    }
    path->MarkContentChanged();
}

PathShape *RefitPath(const PathShape *path, const PathRefitOptions &options)
{
    if (!path || path->prims.isEmpty() || !(options.tolerance > 0.0f))
        return nullptr;
    const float t = options.tolerance;
    std::unique_ptr<PathShape> result(static_cast<PathShape *>(path->Copy(nullptr)));
    result->BakeTransform(PathShape::BAKE_UNLESS_TRANSLATION);
    const float flatten = RefitFlattenShare * t;
    const float maxStep = RefitStepShare * t;
    const float minSpacing = RefitSpacingShare * t;

    QList<RefitSubpath> subpaths;
    const auto &prims = result->prims;
    const auto &verts = result->verts;
    const qsizetype vertexCount = verts.size();
    for (qsizetype k = 0; k < prims.size();) {
        qsizetype end = k + 1;
        while (end < prims.size() && prims[end].p0 == prims[end - 1].p1)
            ++end;
        RefitSubpath subpath;
        bool valid = true;
        for (qsizetype i = k; i < end && valid; ++i)
            valid = prims[i].p0 >= 0 && prims[i].p1 >= 0 && prims[i].p0 < vertexCount
                && prims[i].p1 < vertexCount;
        if (!valid) {
            k = end;
            continue;
        }
        subpath.points.append(verts[prims[k].p0].Pos());
        FitSegment previous;
        for (qsizetype i = k; i < end; ++i) {
            const FitSegment piece = refitPieceOf(*result, prims[i]);
            if (i > k) {
                const float turn = refitTurn(previous, piece);
                if (turn > subpath.cornerTurn) {
                    subpath.cornerTurn = turn;
                    subpath.cornerIndex = int(subpath.points.size()) - 1;
                }
            }
            previous = piece;
            QList<Point2> flat;
            if (piece.type == FitSegment::Bezier)
                SubdivideBezier(piece.start, piece.control1, piece.control2, piece.end, flatten,
                                flat);
            else
                flat = { piece.start, piece.end };
            for (qsizetype f = 1; f < flat.size(); ++f) {
                const Point2 a = flat[f - 1];
                const Point2 b = flat[f];
                const int parts = std::max(1, int(std::ceil((b - a).Length() / maxStep)));
                for (int p = 1; p <= parts; ++p) {
                    const Point2 q = a + (b - a) * (float(p) / float(parts));
                    if ((q - subpath.points.last()).Length() > minSpacing)
                        subpath.points.append(q);
                }
            }
        }
        const bool closes = prims[end - 1].p1 == prims[k].p0
            || (subpath.points.last() - subpath.points.first()).Length() <= minSpacing;
        if (closes && subpath.points.size() > 3) {
            subpath.closed = true;
            subpath.points.last() = subpath.points.first();
            const float turn = refitTurn(previous, refitPieceOf(*result, prims[k]));
            if (turn > subpath.cornerTurn) {
                subpath.cornerTurn = turn;
                subpath.cornerIndex = 0;
            }
        }
        if (subpath.points.size() > 1)
            subpaths.append(subpath);
        k = end;
    }

    CurveFitOptions fit;
    fit.tolerance = t;
    fit.segmentTypes = CurveFitOptions::Lines | CurveFitOptions::Arcs | CurveFitOptions::Beziers;
    fit.cornerAngle = options.cornerAngle;
    fit.cornerReach = 3.0f;
    fit.chordDeviation = 0.0f;
    result->ClearPrimsAndVerts();
    for (RefitSubpath &subpath : subpaths) {
        if (options.preSmooth > 0.0f)
            refitSmooth(subpath, options.preSmooth, t);
        QList<FitSegment> pieces;
        const QList<Point2> &points = subpath.points;
        const int n = int(points.size());
        if (subpath.closed && subpath.cornerIndex >= 0
            && subpath.cornerTurn > options.cornerAngle * RefitRadiansPerDegree) {
            QList<Point2> rotated;
            rotated.reserve(n);
            for (int i = subpath.cornerIndex; i < n - 1; ++i)
                rotated.append(points[i]);
            for (int i = 0; i <= subpath.cornerIndex; ++i)
                rotated.append(points[i]);
            CurveFit(rotated, 0, int(rotated.size()) - 1, fit, pieces);
            AppendFitSegments(result.get(), pieces, true, false);
        } else if (subpath.closed) {
            const bool smooth = CurveFitClosed(points, fit, pieces);
            AppendFitSegments(result.get(), pieces, true, smooth);
        } else {
            CurveFit(points, 0, n - 1, fit, pieces);
            AppendFitSegments(result.get(), pieces, false, false);
        }
    }
    result->ComputeBounds();
    return result.release();
}
