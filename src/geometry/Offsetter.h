#pragma once

#include <QList>
#include <QString>

#include <memory>

class PathShape;
class QProgressDialog;
class Shape;

// Grows or shrinks a set of shapes by a signed distance and hands the
// outlines back as new paths. The shapes are flattened into world
// coordinates, each closed outline is oriented by how deeply other outlines
// contain it (even depth: outer, odd: hole), and the offset runs on Clipper's
// integer engine at OffsetUnitsPerMm. Overlapping outers merge: a zero
// distance gives the union of the closed outlines.
//
//   Offsetter offsetter;
//   offsetter.offset = 1.5f;
//   offsetter.shapes = shapes;               // not taken over
//   offsetter.Compute(false, false, nullptr);
//   Shape *outline = std::exchange(offsetter.result, nullptr);
//
// One thread at a time; the GUI thread only when `progress` is set.
class Offsetter {
public:
    // Corner style of joins, and of the ends of open paths.
    enum Corner : unsigned {
        CornerRound = 0, // round joins, round ends
        CornerSquare = 1, // square joins, square ends
        CornerMiter = 2, // mitred joins (limit OffsetMiterLimit), butt ends
    };

    Offsetter();
    // Frees the prepared copies and a result that was not taken.
    ~Offsetter();

    Offsetter(const Offsetter &) = delete;
    Offsetter &operator=(const Offsetter &) = delete;

    // --- Settings, set before Compute ----------------------------------------
    float offset = 0.0f; // mm; > 0 grows outward, < 0 shrinks
    unsigned corner = CornerRound;
    QList<Shape *> shapes; // the input; not owned
    // Clipper arc tolerance in engine units (1/OffsetUnitsPerMm mm); 0 picks
    // 0.8 below an offset of 0.2 mm and 2 from there on.
    double arcTolerance = 0.0;
    // Optional progress; its cancel button stops the run. Not owned; used
    // between engine calls and in our loops (Clipper has no hook).
    QProgressDialog *progress = nullptr;
    int progressMin = 0;
    int progressMax = 0;

    // --- Results -----------------------------------------------------------------
    // Null, one closed PathShape of lines, or a GroupShape of two or more.
    // The taker sets it to null.
    Shape *result = nullptr;
    // Flattened copies of `shapes`, kept between runs; owned.
    QList<PathShape *> prepared;
    float preparedTolerance = -1.0f;
    bool fast = false; // coarser flattening (0.125 mm); from Compute
    bool arcFit = false; // from Compute

    // One offset run over `shapes` into `result` (a result not taken is
    // freed first). fast flattens more coarsely; arcFit (without fast)
    // refits runs of result lines as arcs within a quarter of the output
    // tolerance. vertexTags,
    // when given, receives one list per result path with, for every vertex,
    // (source ordinal << 16) | (source vertex index & 0xFFFF) of the prepared
    // vertex nearest to it. False on bad input (a coordinate out of range or
    // not finite), an engine failure or a cancel; result is then null and
    // errorString() says why. An empty input or an offset that eats
    // everything is a success with a null result.
    bool Compute(bool fast, bool arcFit, QList<QList<int>> *vertexTags);

    // Moves the result's paths into list; result becomes null.
    void TransferResultsTo(QList<Shape *> &list);

    // Frees the prepared copies; the input list, the settings and an untaken
    // result stay.
    void Release();

    // The arc tolerance a run uses (engine units).
    double EffectiveArcTolerance() const;

    QString errorString() const { return m_errorString; }

private:
    struct EngineInput;

    bool Prepare();
    // True when the user cancelled.
    bool ReportProgress(double fraction);
    void CollectVertexTags(const QList<PathShape *> &outputs, QList<QList<int>> &tags) const;

    // The prepared paths in engine units, oriented; rebuilt with `prepared`.
    std::unique_ptr<EngineInput> m_input;
    QString m_errorString;
};
