#pragma once

#include "ui/tools/PointDeformTool.h"

#include <array>

// Warps paths bilinearly: the corners of their frame follow four points
// (corners[row][column]; row 0 the frame's low y, column 0 its low x).
class WarpTool : public PointDeformTool {
public:
    using Corners = std::array<std::array<Point2, 2>, 2>;
    using Points = Corners;

    explicit WarpTool(const QList<PathShape *> &paths);

    // Undoes and drops the pending result and warps the paths again from
    // the corners. The flag is the tool's own (a final update); it does not
    // change the result.
    void DoUpdate(bool final);
    // Takes the corners and updates, as an undo record puts them back.
    void MovePoints(const Corners &points)
    {
        corners = points;
        DoUpdate(true);
    }

    Corners corners;

protected:
    Point2 MapUnit(float u, float v) const override;
};
