#include "DeformTool.h"

#include <QCoreApplication>

DeformTool::DeformTool(const QList<PathShape *> &paths)
    : PointDeformTool(paths, UndoType_ChangeDeformPoints,
                      QCoreApplication::translate("DeformTool", "Deform shapes"))
{
    const Rect2 &f = Frame();
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            grid[row][column] = Point2(f.x + f.w * column / 3.0f, f.y + f.h * row / 3.0f);
    }
}

void DeformTool::DoUpdate() { Rebuild(); }

Point2 DeformTool::MapUnit(float u, float v) const
{
    auto bernstein = [](float t, float out[4]) {
        const float s = 1.0f - t;
        out[0] = s * s * s;
        out[1] = 3.0f * s * s * t;
        out[2] = 3.0f * s * t * t;
        out[3] = t * t * t;
    };
    float bu[4];
    float bv[4];
    bernstein(u, bu);
    bernstein(v, bv);
    Point2 p(0, 0);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            p = p + grid[row][column] * (bv[row] * bu[column]);
    }
    return p;
}
