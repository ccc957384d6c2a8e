#pragma once

#include "core/Point2.h"

#include <QHash>
#include <QList>

#include <cstdint>

class DepGraph;
class PathShape;
class PathTree;
class ProgressReporter;
class Shape;

// Orders one operation's paths for cutting, and chooses where each path
// starts and which way it runs. A generator fills shapes, the dependency
// graph and containment tree of those shapes, the tool position (start),
// the option bits and the criteria, then calls Optimize; shapes then holds
// the cutting order. The graph and tree are consumed. Not synchronised.
//
//   CutOptimizer optimizer;
//   optimizer.shapes = paths; optimizer.graph = &graph; optimizer.tree = &tree;
//   optimizer.start = toolPos; optimizer.options = CutOptimizer::InnerFirst
//       | CutOptimizer::ShortTravel | CutOptimizer::AllowReverse;
//   optimizer.orderPasses = { CutOptimizer::ByScore };
//   optimizer.Optimize();
class CutOptimizer {
public:
    enum Pass : int { ByGroup = 0, ByLayer = 1, ByPriority = 2, ByScore = 3 };
    enum Option : uint32_t {
        InnerFirst = 0x1,
        ScanDirection = 0x4,
        ShortTravel = 0x8,
        EntryDirection = 0x10,
        KeepDirection = 0x20,
        BestStart = 0x40,
        Corners = 0x80,
        AllowReverse = 0x100,
    };

    CutOptimizer();

    void Optimize();

    // Each gives the shapes at [first, end) keys within [first, end).
    void OrderByGroup(int first, int end);
    void OrderByLayer(int first, int end);
    void OrderByPriority(int first, int end);
    void OrderByScore(int first, int end);
    void OrderByScan(int first, int end);

    // Axis signs of the way a closed path leaves its start primitive (entry)
    // and arrives back at it (exit), ignoring steps under 2 mm on an axis.
    void GetEntryExitDirections(PathShape *path, int startPrim, Point2 &entry, Point2 &exit) const;
    void SetIsGalvo(bool galvo);
    void SetProgress(ProgressReporter *reporter, int from, int to);

    int OrderKey(const Shape *shape) const { return m_keys.value(shape, 0); }

    QList<Shape *> shapes; // not owned
    QList<int> orderPasses;
    DepGraph *graph = nullptr;
    uint32_t options = 0;
    Point2 direction { 1.0f, 0.0f }; // scan direction
    float gridSize = 25.0f; // scan step (mm)
    Point2 axisWeights { 1.0f, 1.5f };
    Point2 start; // the tool position, moved as paths are chosen
    Point2 biasDirection;
    Point2 lastDirection;
    Point2 mirroredDirection;
    Point2 farPoint; // the scan origin
    PathTree *tree = nullptr;
    // Off, the order comes from scoring every path at every step: the
    // reference the nearest-first index must match.
    bool nearestIndex = true;
    ProgressReporter *progress = nullptr;
    int progressBase = 0;
    int progressSpan = 0;

private:
    struct Choice {
        double score = 0.0;
        int shift = 0;
        bool reverse = false;
    };
    bool Score(PathShape *path, const QHash<PathShape *, bool> &available, double best,
               Choice &out) const;
    double Weighted(const Point2 &d) const;
    double ScanTerm(const Point2 &p) const;

    QHash<const Shape *, int> m_keys;
    double m_directionWeight = 0.1;
};
