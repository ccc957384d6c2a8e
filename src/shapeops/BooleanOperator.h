#pragma once

#include <QList>
#include <QString>

class PathShape;
class ProgressReporter;
class Shape;

// The operation of BooleanOperator::Compute; other values act as subtract.
enum BoolOpType : int {
    BoolOp_Subtract = 0, // first operand minus second
    BoolOp_Intersect = 1,
    BoolOp_Union = 2,
    BoolOp_Xor = 3,
};

// Difference, intersection, union or exclusive or of two shapes as new
// closed paths. Both operands are flattened (or supplied flat), scaled once
// to BooleanUnitsPerMm and clipped in one Clipper run with the even-odd rule
// for each operand: a region one operand covers twice counts as outside it.
// The operands are never changed. Made on the stack for one computation:
//
//   BooleanOperator op;
//   op.subjectShape = a;
//   op.clipShape = b;
//   op.Compute(BoolOp_Union, false, false);
//   Shape *united = std::exchange(op.result, nullptr);
class BooleanOperator {
public:
    BooleanOperator();
    // Frees the flattened copies (not supplied paths, not the result).
    ~BooleanOperator();

    BooleanOperator(const BooleanOperator &) = delete;
    BooleanOperator &operator=(const BooleanOperator &) = delete;

    Shape *subjectShape = nullptr; // first operand; may be a group; not owned
    Shape *clipShape = nullptr; // second operand; not owned
    QList<PathShape *> subjectPaths; // the first operand as flat paths
    QList<PathShape *> clipPaths;
    // Null, one new PathShape, or a new GroupShape of two or more; the
    // caller takes it (the operator never deletes it).
    Shape *result = nullptr;
    bool coarse = false; // from Compute: flatten at 0.15 mm instead of 0.025 mm
    bool refitArcs = false; // from Compute
    // Progress between 0 and the number of operand paths; a cancel stops
    // the run. Not owned. Without one, a run on the GUI thread shows a modal
    // progress dialog once the work lasts a moment, unless quiet is set.
    ProgressReporter *progress = nullptr;
    bool quiet = false;
    // The caller filled subjectPaths and clipPaths and keeps them: nothing is
    // flattened, cleared or deleted.
    bool pathsSupplied = false;

    // Runs the clip into `result` (which is overwritten: take it first).
    // Result paths are closed polylines on the layer most operand paths use;
    // neighbouring vertices closer than 0.0125 mm in x and y merge into their
    // midpoint. With refitArcs (and not coarse) runs of result lines become
    // arcs within a quarter of the output tolerance. False, with `result` null and
    // errorString() set, on a coordinate out of the engine's range, an
    // engine failure or a cancel; an empty result is a success.
    bool Compute(BoolOpType op, bool coarse, bool refitArcs);

    // Deletes the flattened paths unless supplied, and empties both lists.
    void Release();

    QString errorString() const { return m_errorString; }

private:
    QString m_errorString;
};
