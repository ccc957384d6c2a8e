#pragma once

#include "geometry/MedialWalker.h"

#include <QList>

#include <memory>

class PathShape;

// The graph the centre-line builders share: one path per region whose
// vertices are the distinct centre-line points and whose line primitives
// are the distinct segments, with the radius per vertex and the axis edge
// per primitive beside it.
struct CentreLineGraph {
    std::unique_ptr<PathShape> path;
    QList<float> vertRadius;
    QList<int> primEdge;
    // Per island point: the graph vertex it became (-1 for islands of one point).
    QList<QList<int>> pointVertex;
};

// Builds the graph from centre-line islands. edgeLists may be empty (no
// edge per primitive is then recorded); xf, when given, maps each point
// before it is looked up.
CentreLineGraph BuildCentreLineGraph(const QList<MedialWalker::ISLAND> &islands,
                                     const QList<QList<int>> &edgeLists, const Matrix2 *xf);

// Disjoint sets of vertices; a set is named by its smallest member.
class CentreLineSets {
public:
    explicit CentreLineSets(qsizetype count);
    int Find(int v);
    void Unite(int a, int b);

private:
    QList<int> m_parent;
};

// Per vertex, the primitives that use it, in primitive order (a primitive
// counts once at each end).
QList<QList<int>> CentreLineIncidence(const PathShape *graph);
