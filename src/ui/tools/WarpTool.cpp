#include "WarpTool.h"

#include <QCoreApplication>

WarpTool::WarpTool(const QList<PathShape *> &paths)
    : PointDeformTool(paths, UndoType_ChangeWarpPoints,
                      QCoreApplication::translate("WarpTool", "Warp shapes"))
{
    const Rect2 &f = Frame();
    corners[0][0] = Point2(f.x, f.y);
    corners[0][1] = Point2(f.x + f.w, f.y);
    corners[1][0] = Point2(f.x, f.y + f.h);
    corners[1][1] = Point2(f.x + f.w, f.y + f.h);
}

void WarpTool::DoUpdate(bool final)
{
    Q_UNUSED(final);
    Rebuild();
}

Point2 WarpTool::MapUnit(float u, float v) const
{
    const Point2 low = corners[0][0] + (corners[0][1] - corners[0][0]) * u;
    const Point2 high = corners[1][0] + (corners[1][1] - corners[1][0]) * u;
    return low + (high - low) * v;
}
