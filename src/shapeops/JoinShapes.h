#pragma once

#include <QList>

class PathShape;

// Joins open paths end to end where their free ends lie within a tolerance,
// and closes a chain whose two ends meet. Paths join only with paths of the
// same colour layer. Work is linear in the number of paths: ends are found
// through a grid of tolerance-sized cells.
//
//   JoinShapes joiner;
//   joiner.SetTolerance(0.01f);
//   joiner.SetShapes(paths);
//   if (joiner.Execute()) paths = joiner.Results(); // delete what left the list
class JoinShapes {
public:
    // Millimetres; values below MinToleranceMm are raised to it.
    static constexpr float MinToleranceMm = 1e-6f;

    void SetTolerance(float toleranceMm) { m_tolerance = toleranceMm; }
    // Undo is recorded by the editing action that wraps the joiner; imports
    // turn it off. Kept so both callers read the same.
    void SetRecordUndo(bool record) { m_recordUndo = record; }
    // The paths to join, not owned. A path that is not a single open run of
    // primitives passes through unchanged; the others have their transform
    // baked into their vertices.
    void SetShapes(const QList<PathShape *> &paths) { m_paths = paths; }
    // True when at least one join or closure was made. Results() then holds,
    // in the order of the input, every input path that took part in nothing
    // and one new path (owned by the caller) per chain; the input paths that
    // are not in Results() are the caller's to delete.
    bool Execute();
    const QList<PathShape *> &Results() const { return m_results; }

private:
    float m_tolerance = 0.01f;
    bool m_recordUndo = true;
    QList<PathShape *> m_paths;
    QList<PathShape *> m_results;
};
