#pragma once

#include "core/DPoint2.h"

#include <QList>
#include <QString>

#include <cstdint>

class MedialProgressCB;

// The front end between the medial-axis code and the segment Voronoi
// construction: boundary segments are snapped to an integer grid, the
// diagram is built, and its vertices and primary edges come back in the
// input's coordinates, each edge labelled with the kinds of boundary
// features on its two sides.
namespace voro {

struct InputSegment {
    DPoint2 a;
    DPoint2 b;
    int32_t id = 0; // the caller's running number; not read here
};

struct Quantization {
    // 1: fit the grid to the input's bounds; other values: the fixed grid
    // of step `cell` around the origin.
    int32_t mode = 0;
    double cell = 0.0001; // mm
    int32_t bits = 30; // mode 1: the larger extent is split into 2^bits steps (8..30)
    double minCell = 1e-9; // mode 1: the step never goes below this (mm)
};

struct Vertex {
    double x = 0.0;
    double y = 0.0;
    bool touchesPoint = false; // a cell meeting here belongs to a segment end point
};

struct Edge {
    int32_t startVertex = -1; // -1: infinite at that end
    int32_t endVertex = -1;
    int32_t site0 = -1; // source index of the segment owning the cell on this side
    int32_t site1 = -1; // ... on the twin's side
    bool isSegment0 = false; // the cell is a segment's interior (false: an end point)
    bool isSegment1 = false;
    // 1 segment/segment (straight), 2 point/point (straight), 3 point/segment
    // (parabolic), 0 when a side has no cell.
    int32_t kind = 0;
    DPoint2 point0; // side 0 is a point: that input point
    DPoint2 point1;
};

struct Diagram {
    QList<Vertex> vertices;
    QList<Edge> edges;
    // Set when the input was refused (a coordinate not finite or too large
    // for the grid); the diagram is then empty.
    QString errorString;
};

// Largest |quantised coordinate| the construction accepts (signed 32 bits).
inline constexpr double MaxGridCoordinate = 2147483647.0;

// The grid the segments snap to: its origin and step (mm). The fitted grid
// (mode 1) centres on the segments' bounds; a fixed grid, or bounds of no
// size, uses the origin and q.cell.
void GridFor(const QList<InputSegment> &segments, const Quantization &q, DPoint2 &origin,
             double &step);

// Builds the diagram of the segments. cb (may be null) is asked with
// fractions between from and to; an answer of true stops the work and the
// diagram holds what was converted so far (the caller learns of the cancel
// through its callback). A segment whose ends snap to one grid point is
// left out.
Diagram compute(const QList<InputSegment> &segments, Quantization q, MedialProgressCB *cb,
                double from, double to);

} // namespace voro
