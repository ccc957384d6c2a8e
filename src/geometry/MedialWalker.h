#pragma once

#include "geometry/MedialAxis.h"

#include "core/DPoint2.h"
#include "core/DRect2.h"

#include <QList>
#include <QSet>

#include <functional>

// Walks the steps of a MedialAxis and turns it into tool paths: closed
// offset passes at a distance R from the boundary, V-carve paths and centre
// lines carrying the inscribed radius per point, and the extra moves of
// large-stepover clearing. Distances are millimetres; the walker writes only
// the steps' visitStamp, so one walker (and thread) per axis at a time.
//
//   MedialWalker walker;
//   walker.Init(axis);
//   QList<MedialWalker::ISLAND> passes;
//   walker.BuildOffset(1.0, 0.02, passes); // the offset 1 mm inside the boundary
class MedialWalker {
public:
    // One output path.
    struct ISLAND {
        QList<DPoint2> points; // offset islands are closed
        QList<float> values; // one per point for V-carve and centre lines; else empty
        DRect2 bounds; // filled by CalcBounds only

        // Appends p unless it lies within 1e-4 of the last point.
        void AppendOffsetPt(const DPoint2 &p);
        void CalcBounds();
        // Drops points within tol of the chord, keeping turns over a right angle.
        void OptimizePath(double tol);
        // As OptimizePath, also keeping points whose value leaves the chord's by tol.
        void OptimizeVCarve(double tol);
    };

    // Samples of a curved or non-linear step.
    struct PARA_PTS {
        QList<DPoint2> points;
        QList<double> radii;
        QList<double> params;
        QList<DPoint2> crossPoints;
        QList<double> crossParams;
    };

    // One crossing of a radius level on a step.
    struct CrossingInfo {
        double t = 0.0;
        DPoint2 point;
        bool rising = false; // the radius just after t exceeds the level
    };
    static constexpr int MaxCrossings = 4;

    // --- Life cycle and passes -------------------------------------------------
    void Init(MedialAxis &axis);
    void ResetVisits();
    void Start();
    void BuildOffset(double R, double tol, QList<ISLAND> &out);
    void BuildOffset_internal(double R, double tol, QList<ISLAND> &out, double R2, double rt);
    // The largest vertex radius reached from the loop starts; 0 without an axis.
    double GetMaxRadius(DPoint2 *where);
    // Orders islands nearest-first from cursor, rotating each to start at its
    // nearest point; cursor ends at the last chosen entry point.
    void SortIslands(DPoint2 &cursor, QList<ISLAND> &islands);

    // --- Large-stepover passes ------------------------------------------------
    void BuildOffset_LargeStepover(double R, double tol, double s, double rt, QList<ISLAND> &out);
    void BuildOffset_LargeStepover_FinalPass(double R, double tol, double s, double rt,
                                             QList<ISLAND> &out);
    void SecondaryWalk(int step, double tol, double R, double R2, double rt, ISLAND &island);
    void BuildOffset_FinalPass_Internal(double R, double tol, double s, double rt,
                                        const QSet<int> &peaks, QList<ISLAND> &out);

    // --- V-carve and centre lines ------------------------------------------------
    // maxRadius <= 0: no depth limit. clamped tells whether any point was held
    // at maxRadius.
    void BuildVCarve(double maxRadius, double tol, QList<ISLAND> &out, bool &clamped);
    void BuildVCarve_internal(double maxRadius, double tol, ISLAND &island, bool &clamped);
    void BuildCenterline(double tol, QList<ISLAND> &out);
    // Parabolic steps at 0.01 whatever the first argument; one edge index per point.
    void BuildCenterline(double, QList<ISLAND> &out, QList<QList<int>> &edgeLists);
    void BuildCenterline_internal(double tol, ISLAND &island);
    void BuildCenterline_internal(double, ISLAND &island, QList<int> &edges);

    // --- Queries on one step ---------------------------------------------------------
    bool StepStartWithinOffset(int s, double R) const;
    bool StepEndWithinOffset(int s, double R) const;
    bool StepOutsideOffset(int s, double R) const;
    bool FindParabolaCrossingPoints(int s, double R, PARA_PTS &pts) const;
    DPoint2 StepMidpoint(int s, double t) const;
    double StepMidRadius(int s, double t) const;
    DPoint2 RightSideContact(int s, Step::JUNCT j) const;
    DPoint2 RightSideContact(int s, const DPoint2 &P) const;
    double FindCrossingT(int s, double R) const;
    bool FindCrossingPoint(int s, double R, DPoint2 &out) const;
    int FindNextUnvisitedIsland(double R);
    int FindAllCrossings(int s, double R, CrossingInfo *info) const;
    DPoint2 ComputeOffsetPoint(int s, const DPoint2 &P, double r, double D) const;
    DPoint2 ComputeOffsetPoint(int s, double t, double D) const;

    // --- Sampling and emitters -----------------------------------------------------
    void SubdivideParabola(const Segment2D &edge, const DPoint2 &siteA, const DPoint2 &siteB,
                           const DPoint2 &P0, const DPoint2 &P1, bool forward, double t0, double t1,
                           PARA_PTS &pts, double tol) const;
    void SubdivideParabola(int s, PARA_PTS &pts) const;
    void SubdivideNonLinear(const DPoint2 &siteA, const DPoint2 &siteB, const DPoint2 &A,
                            const DPoint2 &B, double r0, double r1, double t0, double t1,
                            double tol, PARA_PTS &pts, int depth) const;
    void SubdivideNonLinear(int s, double tol, PARA_PTS &pts) const;
    void EmitRawArc(int s, double t0, double t1, double tol, ISLAND &island, bool withRadii) const;
    void EmitClampedArc(int s, double t0, double t1, double D, double tol, ISLAND &island) const;

    // --- State ---------------------------------------------------------------------------
    int current = -1;
    MedialAxis *axis = nullptr;
    int walkStart = -1;
    QList<int> startStack;
    int passStamp = 1;
    int scanPos = 0;
    QSet<int> doneEdges; // edges finished by secondary walks, until the final pass

private:
    bool IsVisited(int s) const;
    void MarkVisited(int s);
    bool IsBoundaryLeaf(int v) const;
    double Radius(int v) const;
    DPoint2 Pos(int v) const;
    // The step's point on its parabola at step parameter t.
    DPoint2 ParabolaPoint(int s, double t) const;
    // Samples of the axis itself between t0 and t1 (interior points only).
    void RawSamples(int s, double t0, double t1, double tol, bool withRadii, PARA_PTS &pts) const;
    void EmitArc(const DPoint2 &P, const DPoint2 &Q, const DPoint2 &C, double R, double tol,
                 double theta, ISLAND &island) const;
    // Closes an island and appends it when it is worth keeping.
    static void CloseIsland(ISLAND &island, QList<ISLAND> &out);
    // Starts a pass and runs walk() from every loop start, then (when
    // scanRadius >= 0) from every further step the scan finds at that radius.
    void WalkStarts(double scanRadius, const std::function<void()> &walk);
    int StepLimit() const { return 2 * int(axis ? axis->steps.size() : 0) + 1; }
};

// The arc rule of the walks: normalises the sweep a1 - a0 into -pi..pi (in
// single-precision pi), returns the number of chords for radius R and chord
// tolerance tol, sets step to sweep / count and a1 to a0 + sweep.
int MW_GetArcStartEndStep(double a0, double &a1, double R, double tol, double &step, int &count);
