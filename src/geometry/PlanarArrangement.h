#pragma once

#include "PathRTree.h"

#include "core/DPoint2.h"
#include "core/GeometryTolerances.h"
#include "core/Point2.h"
#include "core/Rect2.h"

#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QPair>
#include <QPolygonF>
#include <QSet>

#include <array>
#include <cstdint>

// The plane cut into the areas bounded by a set of overlapping outlines, for
// the shape-maker tool. The input outlines come as cubic curves (lines in
// the same four-point form); Build computes every crossing, welds points
// closer than ArrangementWeldDistance into shared vertices, splits the curves
// into edges and links them into half-edges, loops and faces. Each input
// shape becomes an owner that covers faces (odd-even over its closed
// contours) and chain edges (its open contours). Commit and Trim change only
// the owners, never the geometry, and report which owners were replaced.
//
//   PlanarArrangement arrangement;
//   arrangement.Build(curves);              // document units
//   const int face = arrangement.FaceAt(pointer);
//   const auto result = arrangement.Commit({ face }, true);
//
// Half-edges are numbers, not records: edge e has 2e (from -> to, along its
// points) and 2e+1 (back); the twin of h is h ^ 1. Bounded areas lie to the
// left of their loops, so their outer loops run counter-clockwise (y up).
// User-interface thread only; no locks.
class PlanarArrangement {
public:
    // Start, first control, second control, end.
    using Cubic = std::array<DPoint2, 4>;
    // Crossing parameters, one on each curve, in the order found.
    using ParameterPairs = QList<QPair<double, double>>;

    // One primitive of the input outlines.
    struct Curve {
        Cubic points;
        bool isLine = false; // Build sets a line's control points to its thirds
        int owner = 0; // the input shape
        int contour = 0; // the sub-path, counted over all shapes
        bool closed = false; // the contour is closed
    };

    struct Vertex {
        DPoint2 pos; // the first point welded in; never moved
        QList<int> outgoing; // half-edges leaving, counter-clockwise
    };

    // One piece of a curve between two vertices (possibly the same one).
    struct Edge {
        Cubic points; // the ends are exactly the vertex positions
        bool isLine = false;
        int from = -1;
        int to = -1;
        QList<int> owners; // live owners using the edge, ascending
        QList<int> contours; // contours that produced it, in arrival order
        QList<DPoint2> polyline; // flattened, from points[0] to points[3]
    };

    // A closed walk of half-edges.
    struct Loop {
        QList<int> halfEdges;
        QPolygonF polygon;
        double area = 0.0; // signed, counter-clockwise positive
        Rect2 bounds;
        int face = -1; // -1: bounds the unbounded outside
    };

    // A bounded area: outer loop first, then its holes.
    struct Face {
        QList<int> loops;
        double area = 0.0; // of the outer loop; holes not subtracted
        Rect2 bounds;
        QPainterPath path; // odd-even fill of all loops
        int component = -1; // connected component of the outer loop
    };

    struct Owner {
        bool alive = true;
        QSet<int> faces; // covered by the owner's area
        QSet<int> chainEdges; // edges of the open outline parts
        QSet<int> edges; // every edge of the outline
        bool closed = false;
        QList<QList<int>> loops; // half-edge walks; empty for owners Build made
        int shapeIndex = -1; // the tool's; not used here
        bool toolMade = false; // the tool's; not used here
    };

    struct CommitResult {
        QList<int> consumed; // owners replaced or removed
        QList<int> areaHits; // consumed owners whose area met the selection
        QList<QPair<int, int>> added; // (new owner, origin owner or -1), in creation order
    };

    PlanarArrangement();

    // --- Construction ------------------------------------------------------------
    void Clear();
    void Build(QList<Curve> curves);
    int WeldVertex(const DPoint2 &p);
    void AddEdge(const Cubic &points, bool isLine, int from, int to, int contour);
    // The half-edge's polyline without its end point, appended to polygon.
    void AppendHalfEdgePoints(int halfEdge, QPolygonF &polygon) const;

    // --- Topology (run by Build) ---------------------------------------------------
    void SortOutgoing();
    void BuildLoops();
    void BuildFaces();

    // --- Owners and regions ----------------------------------------------------------
    void BuildOwners(const QList<Curve> &curves);
    // Faces that cannot reach the outside without crossing one of the edges.
    QSet<int> EnclosedFaces(const QSet<int> &edgeSet) const;
    void UpdateEdgeOwners();
    void UpdateRegions();

    // --- Picking ------------------------------------------------------------------------
    // The owned edge nearest to point within maxDistance, or -1.
    int EdgeAt(const Point2 &point, double maxDistance) const;
    // The run of edges through degree-two vertices with the edge's owners.
    QList<int> Segment(int edge) const;
    // The smallest face under the point, or -1 (also in the outer region).
    int FaceAt(const Point2 &point) const;
    QList<int> RegionFaces(int face) const;
    // -1 for no face and for the outer region.
    int RegionOf(int face) const;

    // --- Editing ---------------------------------------------------------------------------
    // makeArea true merges the selected faces into new owners; false only
    // erases them from the shapes that cover them.
    CommitResult Commit(const QSet<int> &selected, bool makeArea);
    CommitResult Trim(const QList<int> &edgeList);
    void RestoreOwners(const QList<Owner> &saved);
    void AddAreaOwners(const QSet<int> &faceSet, int origin, QSet<int> &keptEdges,
                       CommitResult &result);
    void AddChainOwners(const QSet<int> &edgeSet, int origin, CommitResult &result);
    bool BordersSelection(int edge, const QSet<int> &selected) const;

    // --- Cubic primitives (doubles, t in [0, 1]) ------------------------------------------
    static DPoint2 Evaluate(const Cubic &curve, double t);
    static void Split(const Cubic &curve, double s, Cubic &first, Cubic &second);
    // The curve restricted to [a, b], 0 <= a < b <= 1.
    static Cubic SubCurve(const Cubic &curve, double a, double b);
    // The parameter of the curve point nearest to p.
    static double ClosestParameter(const Cubic &curve, const DPoint2 &p);
    // Appends the crossings of a and b, their parameters mapped into [a0, a1]
    // and [b0, b1]. Callers start at depth 0.
    static void IntersectBeziers(const Cubic &a, const Cubic &b, int depth, ParameterPairs &out,
                                 double a0 = 0.0, double a1 = 1.0, double b0 = 0.0,
                                 double b1 = 1.0);
    // Whether b lies along a part of a, in either direction.
    static bool IsSubCurve(const Cubic &a, const Cubic &b);
    // Whether two points are one within the weld distance.
    static bool SamePoint(const DPoint2 &p, const DPoint2 &q);
    // The axis-aligned box of the four control points.
    struct Box {
        double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    };
    static Box ControlBox(const Cubic &curve);
    // Twice the signed area of the closed polygon, counter-clockwise positive.
    static double ShoelaceSum(const QPolygonF &polygon);

    // Half-edge helpers.
    int OriginOf(int halfEdge) const;
    int DestinationOf(int halfEdge) const;
    // The face on the half-edge's own side, -1 for the outside.
    int FaceOfHalfEdge(int halfEdge) const;
    // The direction the half-edge leaves its origin in: towards the nearest
    // control point that is not on the origin, (1, 0) when none is.
    DPoint2 TangentOf(int halfEdge) const;

    // --- Data, read by the tool ------------------------------------------------------------
    QList<Vertex> vertices;
    QList<Edge> edges;
    QList<Loop> loops;
    QList<Face> faces;
    QList<int> next; // per half-edge: its successor on its loop
    QList<int> loopOf; // per half-edge: its loop
    QList<Owner> owners;
    QList<int> regionOf; // per face
    int outerRegion = -1;
    QHash<std::uint64_t, QList<int>> weldGrid; // cell (x high, y low) -> vertices
    QHash<std::uint64_t, QList<int>> edgesByVertices; // (smaller, larger) -> edges
    PathRTree faceTree;
    PathRTree edgeTree;

private:
    // Inserts box k with ids[k], in an order that keeps tree nodes compact.
    static void InsertInSpatialOrder(PathRTree &tree, const QList<Rect2> &boxes,
                                     const QList<int> &ids);

    QHash<int, QList<int>> m_regionFaces; // region -> its faces, ascending
    // Whether every face of the owner is also covered by another live owner.
    bool FacesCoveredByOthers(int owner) const;
    QList<int> TraceChain(int start, const QHash<int, int> &partner, QSet<int> &visited) const;
};
