// Flutes: grooves along each path whose depth follows the operation's depth
// curve, each pass starting from the end nearer to the tool.
#include "toolpath/CutBuilder.h"

#include "core/DPoint2.h"
#include "core/GeometryTolerances.h"
#include "geometry/PathWalker.h"
#include "operations/Cut_Flute.h"
#include "shapes/PathShape.h"
#include "toolpath/CutOptimizer.h"
#include "toolpath/PathOutputHelper.h"

#include <cmath>
#include <memory>

namespace {

constexpr float FluteNoLiftMm = 0.1f;

} // namespace

void CutBuilder::GenerateFluteOp(const std::shared_ptr<OP_INFO> &record)
{
    auto *flute = record->SettingsAs<Cut_Flute>();
    if (!flute)
        return;
    OrderFromStartPoints(record->flatShapes);

    OrderFlatShapes(record, CutOptimizer::ShortTravel, false);

    const int passes = int(std::ceil((flute->finalDepth - flute->startDepth) / flute->passDepth));
    const float z0 = record->stockTopZ - flute->startDepth;
    bool firstApproach = true;
    Point2 P = toolPos;
    PathOutputHelper out;
    out.SetOperation(record);
    out.SetSpindle(flute->spindleSpeed);
    QList<PathShape *> paths;
    for (Shape *shape : std::as_const(record->flatShapes)) {
        if (shape->GetType() == ShapeType::Path
            && !static_cast<PathShape *>(shape)->prims.isEmpty())
            paths.append(static_cast<PathShape *>(shape));
    }
    for (int i = 0; i < paths.size(); ++i) {
        PathShape *path = paths.at(i);
        const double length = path->Length();
        out.NewPath();
        for (int k = 1; k <= passes; ++k) {
            const float approachZ = (i == 0 && k == 1) ? record->safeZ : record->retractZ;
            const float depth
                = std::min(flute->finalDepth, flute->startDepth + k * flute->passDepth)
                - flute->startDepth;
            QList<DPoint2> curve;
            flute->GenerateFluteDepthProfile(length, depth, curve);
            const Point2 F = path->verts.at(path->prims.first().p0).Pos();
            const Point2 E = path->verts.at(path->prims.last().p1).Pos();
            std::unique_ptr<PathShape> reversed;
            PathShape *walkPath = path;
            if ((P - F).LengthSquared() > (P - E).LengthSquared()) {
                reversed.reset(path->CopyPath());
                reversed->Reverse();
                walkPath = reversed.get();
                std::reverse(curve.begin(), curve.end());
                if (!curve.isEmpty()) {
                    const double base = curve.first().x;
                    for (DPoint2 &point : curve)
                        point.x = base - point.x;
                }
            }
            PathWalker walker;
            walker.SetShape(walkPath);
            double walked = 0.0;
            double previousX = 0.0;
            double previousDepth = curve.isEmpty() ? 0.0 : curve.first().y;
            bool firstPoint = true;
            // Each round either takes a curve point or ends a primitive.
            const int rounds = int(curve.size()) + 2 * int(walkPath->prims.size()) + 2;
            for (int j = 0, round = 0; j < curve.size() && round < rounds; ++round) {
                double x = curve.at(j).x;
                double d = curve.at(j).y;
                const float rest = walker.NextPrimLength() - walker.primDist;
                double step = x - walked;
                bool again = false;
                if (step > rest + FluteStepSlackMm) {
                    if (rest <= FluteStepSlackMm) {
                        // At a primitive's end: go on with the next one.
                        if (!walker.AdvanceToNextPrim_fast())
                            break;
                        continue;
                    }
                    const double at = walked + rest;
                    const double span = x - previousX;
                    d = span > 0.0 ? previousDepth + (d - previousDepth) * (at - previousX) / span
                                   : d;
                    x = at;
                    step = rest;
                    again = true;
                }
                const bool more = walker.AdvanceBy_fast(float(std::max(step, 0.0)), false);
                walked += std::max(step, 0.0);
                Point2 Q;
                walker.GetPoint(Q);
                const float distance = (P - Q).Length();
                const float targetZ = z0 - float(d);
                if (firstPoint) {
                    if (!firstApproach && distance > FluteNoLiftMm) {
                        out.SetZ(record->retractZ);
                        out.AppendRapid();
                    }
                    // The operation's first path always comes down from the
                    // approach height: the tool stands at the safe height.
                    if (firstApproach || distance > FluteNoLiftMm) {
                        out.SetXY(Q.x, Q.y);
                        out.SetZ(approachZ);
                        out.AppendRapid();
                        if (z0 + record->plungeClearance < approachZ) {
                            out.SetZ(z0 + record->plungeClearance);
                            out.AppendRapid();
                        }
                        out.SetZ(z0);
                        out.SetFeed(flute->plungeRate);
                        out.AppendMove(false);
                    }
                    firstApproach = false;
                    firstPoint = false;
                } else {
                    out.SetFeed(targetZ - out.Z() > 2.0f * distance ? flute->plungeRate
                                                                    : flute->feedRate);
                }
                out.SetXY(Q.x, Q.y);
                out.SetZ(targetZ);
                out.AppendMove(false);
                P = Q;
                previousX = x;
                previousDepth = d;
                if (!more || std::fabs(walked - length) < FluteEndToleranceMm)
                    break;
                if (!again)
                    ++j;
            }
            if (i == paths.size() - 1 && k == passes) {
                out.SetZ(record->safeZ);
                out.AppendRapid();
            }
        }
    }
    out.EndPath();
    toolPos = P;
}
