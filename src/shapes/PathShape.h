#pragma once

#include "shapes/PathElements.h"
#include "shapes/QSVector.h"
#include "shapes/Shape.h"

#include "core/DPoint2.h"

#include <QList>
#include <QPainterPath>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class CutSetting;

// How AddLeads shapes a lead move.
enum LEAD_STYLE : int32_t {
    LEAD_LINE = 0, // a straight line
    LEAD_ARC = 1, // a circular arc tangent to the path, flattened to lines
};

// The general path shape: vertices and the lines and cubic Béziers (PRIM)
// that join them, possibly several subpaths. Most geometry code reads and
// builds this form. Vertices, control points and tabs are in shape
// coordinates; bounds, hit tests, snaps, joins and lengths work in world
// coordinates (XForm followed by the parent groups' transforms).
class PathShape : public Shape {
public:
    // How BakeTransform treats a transform that only translates.
    enum BAKE_TYPE : int32_t {
        BAKE_ALWAYS = 0, // bake any transform but the identity
        BAKE_UNLESS_TRANSLATION = 1, // bake only what is more than a translation
    };

    // Bits of treeFlags; their meaning belongs to the path tree and toolpath code.
    static constexpr uint8_t TreeFlagsCopiedMask = (1u << 0) | (1u << 3) | (1u << 4);

    PathShape();
    ~PathShape() override;

    // Registers the vertex and primitive lists in the open project's share
    // caches, so identical paths keep one storage; nothing without a project.
    void Share();
    // Empties both lists, leaving the share caches first.
    void ClearPrimsAndVerts();

    // --- Shape ---------------------------------------------------------------
    int GetType() const override { return ShapeType::Path; }
    PathShape *GetPath() override { return this; }
    bool IsClosed() override;
    Shape *Copy(ShapeCopyCallback *callback) const override;
    void ComputeBounds() override;
    void UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                      bool includeDisabled, bool force) override;
    bool PathCrosses(const Point2 &point, float tolerance, const Shape **hit,
                     bool includeHidden) override;
    bool PathCrosses(const Rect2 &rect, bool includeHidden) override;
    void GetSnapsNear(const Point2 &point, float tolerance, QList<UISnap> &snaps,
                      int mask) override;
    bool IsWeldableShape() override { return IsClosed(); }

    // --- Data model ------------------------------------------------------------
    // Grows rect by the outline under the world transform followed by matrix,
    // when cut is given and is output (or includeDisabled).
    void UpdateTransformedFrameBounds(const CutSetting *cut, const Matrix2 &matrix, Rect2 &rect,
                                      bool &initialised, bool includeDisabled, bool force);
    // A copy of type `PathShape *`, for callers that need the path.
    PathShape *CopyPath(ShapeCopyCallback *callback = nullptr) const;
    // The common shape state and the run-time marks, not the geometry.
    void CopyPropertiesTo(PathShape *target) const;
    // The path in shape coordinates.
    QPainterPath BuildPainterPath() const;
    // The four control points of a Bézier primitive; false (out untouched) for a line.
    bool BezierPoints(int primIndex, Point2 *out) const;
    // Inserts a vertex and renumbers the primitives; marks nothing changed.
    void InsertAndShiftVerts(const VERT &vertex, int index);

    // --- Topology --------------------------------------------------------------
    // Closed: every subpath ends at its first vertex by index. Sealed: the
    // same by vertex value. Both are cached in the shape flags.
    bool IsSealed();
    // More than one subpath in primitive order (the wrap does not count).
    bool IsCompound() const;
    // The primitives at the free ends of the first open place; false for a
    // closed loop or no primitives (outputs untouched).
    bool GetEndIndices(int &startPrim, int &endPrim) const;
    // Whether vertex is a free end of an open subpath; prim is its primitive.
    bool IsVertDisconnected(int vertex, int &prim) const;
    int CountVertIndexUsage(int vertex) const;
    void BakeTransform(BAKE_TYPE type);
    // A new path (owned by the caller) of this one joined end to end with
    // other at their nearest free ends within joinTolerance; null when none.
    PathShape *JoinWith(PathShape *other, float joinTolerance, float closeTolerance);
    PathShape *JoinAt(PathShape *other, int thisPrim, int thisEnd, int otherPrim, int otherEnd,
                      float closeTolerance);
    // The following leave the flags alone; callers mark the shape changed.
    void Shift(int count, QList<int> *perPrim = nullptr);
    void Reverse();
    void ReindexVerts(QList<int> *perPrim = nullptr);
    bool SortPrimsIntoSequence();
    // One new path per subpath, appended to out (owned by the caller).
    void CompoundToPaths(QList<PathShape *> &out);
    std::vector<std::unique_ptr<PathShape>> CompoundToPaths2();

    // --- Measurement, hit tests and snapping -------------------------------
    int GetClosestPrimIndex(const Point2 &point);
    // A null matrix means the world transform.
    double Length(const Matrix2 *matrix = nullptr);
    double PrimLength(int prim, const Matrix2 *matrix = nullptr);
    // Compares the sum of chords (world), not the curve length.
    bool IsLongerThan(float length);
    // Signed: positive counter-clockwise (y up). Open paths count their closing edge.
    float ComputeArea(const Matrix2 *matrix = nullptr);
    bool Close(float tolerance, bool moveEnds);
    bool IsConvex() const;
    bool IsCircle();
    bool AllPrimsAreLines() const;
    bool IsAxisAlignedRectangle();
    // The four corners (world) in path order when the path is a rectangle of
    // four lines; reorders the primitives into sequence on the way.
    std::optional<std::array<Point2, 4>> IsRectangle();
    // The run of circular arcs of one centre and radius around prim.
    bool GetBezierArcInfo(int prim, int &firstPrim, int &count, Point2 &centre, float &radius);

    // --- Tabs, perforation and leads ----------------------------------------------
    // Distances along the path (straight chords of the stored vertices)
    // from its start to the first tab and then from tab to tab; tabs farther
    // than tolerance from every primitive are left out.
    QList<float> genTabOffsets(float tolerance);
    // Appends other's vertices and primitives (renumbered); marks the bounds stale.
    void Append(const PathShape *other);
    // Appends every piece in order, reserving once for all of them (a bar code
    // can have tens of thousands of modules).
    void Append(const QList<PathShape *> &pieces);
    // A dashed copy (caller owns): dashes of cutLength, gaps of gapLength, the
    // first dash firstCut long when that is positive. World positions, lines only.
    PathShape *GeneratePerforation(float cutLength, float gapLength, float firstCut);
    // The path cut into pieces (caller owns) alternating between cut stretches
    // (lines) and tab stretches (no primitives, tabPiece set), each tab
    // tabWidth wide and centred on its tab position; empty without tabs. The
    // two unnamed arguments are accepted and not used.
    QList<PathShape *> genTabs(float tabWidth, float, float);
    // The path with openings at its tabs (caller owns).
    PathShape *GenerateTabs(float tabWidth, float, float);
    // As GenerateTabs, with the cut stretches perforated.
    PathShape *GenerateTabsWithPerf(float tabWidth, float, float, float cutLength, float gapLength,
                                    float firstCut);
    // Adds lead moves of the given length before the first and after the last
    // primitive; a positive angle (degrees) turns them away from the inside.
    void AddLeads(bool leadIn, bool leadOut, float length, float angle, LEAD_STYLE style);

    // --- Containment ---------------------------------------------------------------
    // Even-odd crossing rule in world coordinates, Béziers flattened. A point
    // on the outline counts as inside; onEdge, when given, tells that case.
    bool Contains(const Point2 &p, bool *onEdge = nullptr);
    // Whether other lies wholly inside this closed path (its outline may touch
    // this outline only at this path's vertices).
    bool Contains(PathShape *other);
    // For a convex outline: every tested point on the same side of every edge.
    bool ConvexContains(PathShape *other, bool checkBounds);
    bool ConvexContains(const Point2 &p, bool checkBounds);
    // Whether the inside of the closed path lies beyond the primitive seen from
    // the named side (stored positions probed just off its middle); true for
    // every primitive of an open path.
    bool PrimFacesLeft(int prim);
    bool PrimFacesRight(int prim);
    bool PrimFacesDown(int prim);
    bool PrimFacesUp(int prim);
    // The same rule on the stored positions, every primitive as its chord.
    bool Contains_simple(PathShape *other, bool verticesOnly);
    bool Contains_simple(const Point2 &p);
    // Whether the chords of the two paths cross away from their end points.
    bool Intersects_simple(PathShape *other);

    // --- Cutting -----------------------------------------------------------------------
    // Divides the path into the parts inside and outside the closed cutter.
    // True: inside and outside are new paths owned by the caller. False: the
    // path was not divided; inside or outside is this path itself (or both
    // are null for a path without primitives).
    bool CutWith(PathShape *cutter, PathShape *&inside, PathShape *&outside);

    // --- Fitting and simplification (stored positions) ---------------------------------
    // Replaces runs of lines on a circle (at most a quarter turn each) by arcs.
    bool ArcFit(float tolerance);
    // Straightens nearly straight Béziers and merges runs of collinear lines.
    bool LineFit(float tolerance);
    // Splits primitives longer than maxLength into equal lines.
    void LimitPrimLength(float maxLength);
    // Removes primitives no longer than tolerance and merges lines that
    // continue each other; primMap, when it has one entry per primitive,
    // stays aligned with prims.
    bool RemoveDegeneratePrims(float tolerance, QList<int> *primMap = nullptr);
    void Validate() { }
    bool Approximate(float) { return false; }

    // --- Vertex removal, comparison and gaps -------------------------------------------
    // Deletes a vertex, joining the primitives on either side of it; the
    // outputs let RestoreVertex put it back exactly.
    bool RemoveVertex(int vertex, int &inPrim, int &outPrim, VERT &savedVertex,
                      QList<PRIM> &savedPrims);
    void RestoreVertex(int vertex, int inPrim, int outPrim, const VERT &savedVertex,
                       const QList<PRIM> &savedPrims, int startV);
    // Whether other describes the same outline within tolerance (world), in
    // either direction and from any starting primitive.
    bool WithinTolerance(PathShape *other, float tolerance);
    // How far this path can move down (negativeDirection) or up before its
    // facing edges touch other's; distance is the largest float when no
    // facing edges overlap.
    bool SmallestVerticalDistanceTo(PathShape *other, float &distance, bool negativeDirection);
    // The same along x: left (negativeDirection) or right.
    bool SmallestHorizontalDistanceTo(PathShape *other, float &distance, bool negativeDirection);

    // --- Fields -----------------------------------------------------------------
    QSVector<PRIM> prims; // drawing order
    QSVector<VERT> verts;
    int32_t StartV = -1; // chosen start vertex for cutting; -1 none
    int32_t Direction = 0; // chosen cut direction; 0 unchanged
    uint8_t treeFlags = 0; // five run-time bits of the path tree; not stored
    float treeValue = 0.0f;
    int32_t treeIndex = -1;
    bool tabPiece = false; // a path made for a tab stretch; not stored, not copied
    // When the job-time simulation reaches and leaves this toolpath (seconds).
    float simStartTime = 0.0f;
    float simEndTime = 0.0f;

private:
    Matrix2 WorldTransform() const;
    // The world (or given) control polygon of a primitive.
    void MappedPrim(const PRIM &prim, const Matrix2 &m, Point2 out[4]) const;
    // Whether prim continues from the one before it in list order (cyclic).
    bool ContinuesFromPrevious(int prim) const;
    bool SinglePrimArc(int prim, const Matrix2 &world, DPoint2 &centre, double &radius) const;
};
