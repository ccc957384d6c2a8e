#pragma once

#include "geometry/Voro.h"

#include "core/DPoint2.h"

#include <QList>

class MedialProgressCB;
class PathShape;
struct MedialAxis;

// The medial axis (skeleton) of a region bounded by one outer path and its
// holes: the centres of maximal inscribed circles with their clearance, the
// boundary points those circles touch, and directed half-edges (`Step`s)
// that walk round the whole skeleton with the boundary on the right.
// Coordinates are millimetres in the design's world frame; index -1 is
// "none". Built by computeMedialAxis; walkers write only Step::visitStamp.
//
//   MedialAxis axis = computeMedialAxis(outer, holes, quantization, 0.03, nullptr);
//   for (const Step &s : axis.steps)
//       s.MidRadius(axis, 0.5); // clearance half-way along the step

// One flattened boundary segment.
struct SiteSegment {
    DPoint2 a;
    DPoint2 b;
};

// Where a site came from on the input paths.
struct SiteSource {
    int path = -1; // 0 the outer path, 1.. the holes in list order
    int prim = -1; // primitive index in that path
    double t0 = 0.0; // curve parameter of the site's start on the primitive
    double t1 = 1.0; // ... of its end (swapped when the loop was reversed)
};

struct MedialVertex {
    DPoint2 pos;
    double radius = 0.0; // clearance: distance to the nearest site
    QList<int> edges; // incident edges, insertion order
    QList<int> contacts; // this vertex's contacts, counter-clockwise
    int kind = 0; // 0 a Voronoi vertex, 2 a neck point added by the split
};

// One edge of the axis.
struct Segment2D {
    int vertex0 = -1;
    int vertex1 = -1;
    int site0 = -1; // kind 3: the site whose end point is the focus
    int site1 = -1; // kind 3: the directrix site
    // 1 segment/segment (straight, radius linear), 2 point/point (straight),
    // 3 point/segment (parabolic).
    int kind = 0;
    DPoint2 focus; // kind 3
    DPoint2 pointA; // kind 3: directrix start; kind 2: first point site
    DPoint2 pointB; // kind 3: directrix end; kind 2: second point site
    int directrixSite = -1; // kind 3: equal to site1
    // Kind 3: directrix parameters (pointA + t (pointB - pointA)) of the
    // projections of vertex0 and vertex1, not clamped.
    double t0 = 0.0;
    double t1 = 0.0;
};

// A point where a vertex's clearance circle touches the boundary.
struct MedialContact {
    int site = -1;
    double t = 0.0; // on the site, clamped to 0..1
    DPoint2 point;
    int path = -1;
    int prim = -1;
    double primParam = 0.0; // curve parameter on the source primitive
    int loop = -1; // 0 outer, then holes
    int vertex = -1;
    int nextOnLoop = -1;
    int prevOnLoop = -1;
    int nextAtVertex = -1;
    int prevAtVertex = -1;
    bool active = true;
};

// One direction of one edge. The queries evaluate the step on the axis that
// holds it; a parameter t runs from 0 at startVertex to 1 at endVertex. On a
// parabolic edge t is not proportional to arc length.
struct Step {
    enum JUNCT : int {
        JUNCT_START = 0,
        JUNCT_END = 1,
    };

    int edge = -1;
    int startVertex = -1;
    int endVertex = -1;
    int next = -1; // taken after arriving at endVertex
    int prev = -1;
    int twin = -1;
    int visitStamp = 0; // walker bookkeeping
    DPoint2 startContact; // right-side contact at startVertex
    DPoint2 endContact;
    bool startContactCached = false;
    bool endContactCached = false;

    // pos(endVertex) - pos(startVertex); (0, 0) unless both are in range.
    DPoint2 Chord(const MedialAxis &axis) const;
    // Unit right-hand normal of the chord; (0, 0) for a chord below 1e-10.
    DPoint2 Perp(const MedialAxis &axis) const;
    // The boundary point on the step's right seen from p; p itself when the
    // edge, a site or the direction is missing.
    DPoint2 RightSideContact(const MedialAxis &axis, const DPoint2 &p) const;
    double EndRadius(const MedialAxis &axis) const;
    // Whether d stays below the step's clearance.
    bool WithinOffset(const MedialAxis &axis, double d) const;
    DPoint2 Midpoint(const MedialAxis &axis, double t) const;
    // Clearance at t.
    double MidRadius(const MedialAxis &axis, double t) const;
    // The point at distance d from the boundary related to the step's end.
    DPoint2 OffsetPoint(const MedialAxis &axis, double d) const;
    // Where the clearance equals d, in 0..1, or -1.
    double FindCrossingT(const MedialAxis &axis, double d) const;
    // The parabola's vertex on a parabolic step, or -1.
    double ParabolicVertexT(const MedialAxis &axis) const;
    // The point where the clearance equals d; false (out unchanged) for none.
    bool FindCrossingPoint(const MedialAxis &axis, double d, DPoint2 &out) const;
    bool IsFocusSideOnRight(const MedialAxis &axis) const;

    // The cached contact of one end, or the computed one when not cached.
    DPoint2 CachedContact(const MedialAxis &axis, JUNCT end) const;
};

struct MedialAxis {
    QList<MedialVertex> vertices;
    QList<Segment2D> edges;
    QList<MedialContact> contacts;
    QList<SiteSource> siteSources;
    QList<SiteSegment> sites; // outer loop first (counter-clockwise), then holes (clockwise)
    QList<Step> steps; // edge e owns steps 2e (vertex0 to vertex1) and 2e + 1
    QList<int> loopStarts; // one step of every cycle of next links
    double flattenTolerance = 0.0; // chord tolerance of curves (mm)

    bool IsEmpty() const { return vertices.isEmpty() && sites.isEmpty(); }
};

// The parabola with focus `focus` and directrix line ab, at the point above
// the directrix point a + s (b - a), s = t0 + t (t1 - t0).
DPoint2 evalParabolicArc(const DPoint2 &focus, const DPoint2 &a, const DPoint2 &b, double t0,
                         double t1, double t);
DPoint2 evalParabolicArc(const Segment2D &edge, double t);

// The grids the callers hand to computeMedialAxis: fitted to the region
// (2^30 steps over its larger side, for pockets and V-carving), or fixed at
// 0.1 µm round the origin (centre lines).
voro::Quantization MedialFittedGrid();
voro::Quantization MedialFixedGrid();

// The medial axis of the region inside `outer` and outside every hole.
// `tolerance` drives the spike filter only: 0 off, positive relative to a
// vertex radius, negative an absolute distance (mm). `progress` may be null;
// a cancel leaves the partial axis described with the phases.
MedialAxis computeMedialAxis(const PathShape *outer, const QList<const PathShape *> &holes,
                             voro::Quantization quantization, double tolerance,
                             MedialProgressCB *progress);
