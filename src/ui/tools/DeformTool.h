#pragma once

#include "ui/tools/PointDeformTool.h"

#include <array>

// Deforms paths through a bicubic patch whose 4 × 4 control points start
// evenly spread over their frame (grid[row][column], row 0 at the frame's
// low y), so the untouched grid changes nothing.
class DeformTool : public PointDeformTool {
public:
    using Grid = std::array<std::array<Point2, 4>, 4>;
    using Points = Grid;

    explicit DeformTool(const QList<PathShape *> &paths);

    // Undoes and drops the pending result and deforms the paths again from the grid.
    void DoUpdate();
    // Takes the grid and updates, as an undo record puts it back.
    void MovePoints(const Grid &points)
    {
        grid = points;
        DoUpdate();
    }

    Grid grid;

protected:
    Point2 MapUnit(float u, float v) const override;
};
