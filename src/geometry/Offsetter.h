#pragma once

#include <polyclipping/clipper.hpp>

#include <QList>
#include <QPainterPath>
#include <QString>

#include <memory>

class GroupShape;
class Layer;
class PathShape;
class PathTree;
class ProgressReporter;
class Shape;

// Grows or shrinks a set of shapes by a signed distance and hands the
// outlines back as new paths. The shapes are flattened into world
// coordinates, each closed outline is oriented by how deeply other outlines
// contain it (even depth: outer, odd: hole), and the offset runs on Clipper's
// integer engine at OffsetUnitsPerMm. Overlapping outers merge: a zero
// distance gives the union of the closed outlines. In repeat mode the
// offset is applied again and again (k × offset, k = 0, 1, ...) until
// nothing is left, and the rings come back sorted into a containment tree.
//
//   Offsetter offsetter;
//   offsetter.offset = 1.5f;
//   offsetter.shapes = shapes;               // not taken over
//   offsetter.Compute(false, false, nullptr);
//   Shape *outline = std::exchange(offsetter.result, nullptr);
//
// Vertex tags ((ordinal << 16) | (vertex index & 0xFFFF) of the source
// vertex an output vertex was derived from) are recovered after each run
// from the geometry: a join vertex takes its corner, a crossing the lower end
// of the source edge it lies over. One thread at a time, any thread: progress
// goes through the reporter.
class Offsetter {
public:
    // Corner style of joins, and of the ends of open paths.
    enum Corner : unsigned {
        CornerRound = 0, // round joins, round ends
        CornerSquare = 1, // square joins, square ends
        CornerMiter = 2, // mitred joins (limit OffsetMiterLimit), butt ends
    };

    Offsetter();
    // Frees the prepared copies and a result that was not taken; never the
    // sorted rings or their tree.
    ~Offsetter();

    Offsetter(const Offsetter &) = delete;
    Offsetter &operator=(const Offsetter &) = delete;

    // --- Settings, set before Compute ----------------------------------------
    float offset = 0.0f; // mm; > 0 grows outward, < 0 shrinks
    // Degrees; a magnitude above 180 means none. Otherwise the caps of
    // single points and the ends of butt-ended open paths are stretched per
    // axis by (sin t, cos t), t = endAngle × π / 90.
    float endAngle = -3.4028235e38f;
    unsigned corner = CornerRound;
    QList<Shape *> shapes; // the input; not owned
    bool repeat = false; // concentric rings until nothing is left
    // Rings computed at once in repeat mode (each on its own thread); 0: one
    // per processor.
    int repeatThreads = 0;
    // Clipper arc tolerance in engine units (1/OffsetUnitsPerMm mm); 0 picks
    // 0.8 below an offset of 0.2 mm and 2 from there on.
    double arcTolerance = 0.0;
    bool noTree = false; // skip the containment analysis (no orientation fix)
    bool outerOnly = false; // offset only the paths no other path contains
    bool dropVanishing = false; // leave out leaf paths the offset shrinks away
    // Optional progress between progressMin and progressMax; a cancel stops
    // the run. Not owned; asked between engine calls and in our loops
    // (Clipper has no hook), from the thread that runs Compute.
    ProgressReporter *progress = nullptr;
    int progressMin = 0;
    int progressMax = 0;

    // --- Results -----------------------------------------------------------------
    // Null, one closed PathShape of lines, or a GroupShape of two or more.
    // The taker sets it to null.
    Shape *result = nullptr;
    // Repeat mode: every ring, flat, and their containment tree; both belong
    // to the caller (the offsetter never frees them).
    QList<Shape *> sortedResults;
    PathTree *sortedTree = nullptr;

    // --- Preparation, kept between runs ---------------------------------------
    QList<PathShape *> prepared; // flattened copies of `shapes`; owned
    float preparedTolerance = -1.0f;
    PathTree *tree = nullptr; // containment of `prepared`; owned
    bool fast = false; // coarser flattening (0.125 mm); from Compute
    bool arcFit = false; // from Compute
    double scale = 2048.0; // document units to engine units
    int joinType = -1; // ClipperLib join type, from `corner`
    int endType = -1; // ClipperLib end type of open paths, from `corner`
    int preparedJoinType = -1; // with which the engine's paths were added
    bool preparedOuterOnly = false;
    QList<int> layerCounts; // prepared paths per layer index
    QList<Layer *> layers; // the layer seen at each index
    float initialArea = 0.01f; // net area of the prepared paths (repeat progress)

    // One offset run (or in repeat mode the series of rings) over `shapes`
    // into `result` (or `sortedResults` and `sortedTree`); a result not
    // taken is freed first. fast flattens more coarsely; arcFit (without
    // fast) refits runs of result lines as arcs within a quarter of the
    // output tolerance. vertexTags, when given, receives one list per result
    // path (appended) with the tag of every vertex. False on bad input (a
    // coordinate out of range or not finite), an engine failure or a cancel
    // of a single run; result is then null and errorString() says why. An
    // empty input or an offset that eats everything is a success with a null
    // result. A cancel in repeat mode keeps the rings made so far.
    bool Compute(bool fast, bool arcFit, QList<QList<int>> *vertexTags);
    // Offsets each shape on its own; result is a group of every path made
    // (even one), or null.
    bool ComputeIndividually(bool fast, bool arcFit);

    // Moves the result's paths into list; result becomes null.
    void TransferResultsTo(QList<Shape *> &list);
    // Empties the group of rings breadth-first into sortedResults and builds
    // sortedTree over them.
    void SortInnerToOuter(GroupShape *rings);

    // Frees the prepared copies and their tree; the input list, the settings
    // and an untaken result stay.
    void Release();

    // The arc tolerance a run uses (engine units).
    double EffectiveArcTolerance() const;
    // Signed area of a path, or the sum over a group's children.
    static float GetAreaFor(Shape *shape);
    // The layer most prepared paths are on (the first on a tie), else the
    // first seen, else null.
    Layer *GetMostUsedLayerSetting() const;

    QString errorString() const { return m_errorString; }

private:
    struct EngineInput;

    bool Prepare();
    void PrepareShape(int ordinal, Shape *shape);
    void AddLayerIndex(Layer *layer);
    // One engine run at k × offset into result (and tags).
    bool RunOnce(double delta, QList<QList<int>> *vertexTags);
    // False, with the reason, when the offset would leave the engine's range.
    bool CheckReach(double delta);
    // Turns an engine solution into result (and tags).
    bool BuildResult(ClipperLib::Paths &solution, double delta, QList<QList<int>> *vertexTags);
    // True when the user cancelled.
    bool ReportProgress(double fraction);
    bool ProgressCancelled() const;
    void SetProgressValue(int value);
    void CollectVertexTags(const ClipperLib::Paths &solution, double delta,
                           QList<QList<int>> &tags) const;
    void StretchEnds(ClipperLib::Paths &solution, double delta) const;

    ClipperLib::ClipperOffset m_engine;
    std::unique_ptr<EngineInput> m_input;
    QString m_errorString;
};

// The outline of a painter path without self-overlaps (even-odd or winding
// by the path's fill rule); curves must already be lines.
QPainterPath SimplifyWithClipper(const QPainterPath &path);
