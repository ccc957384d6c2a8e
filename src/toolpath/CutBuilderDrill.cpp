// Drilling: one hole at the centre of each shape, nearest hole next.
#include "toolpath/CutBuilder.h"

#include "operations/Cut_Drill.h"
#include "shapes/Shape.h"
#include "toolpath/PathOutputHelper.h"

#include <QCoreApplication>

#include <cmath>

namespace {

constexpr double DrillDegreesToRadians = 0.017453292;
// Vertical travel counts a little more when choosing the next hole.
constexpr float DrillYTravelWeight = 1.1f;
constexpr float SpotDepthMm = 0.5f;

// Greedy nearest-next order from the origin; the first of equal holes wins.
QList<Point2> OrderHoles(QList<Point2> holes)
{
    QList<Point2> ordered;
    ordered.reserve(holes.size());
    Point2 at(0.0f, 0.0f);
    while (!holes.isEmpty()) {
        float best = 1e26f;
        qsizetype bestIndex = 0;
        for (qsizetype i = 0; i < holes.size(); ++i) {
            const float dx = holes.at(i).x - at.x;
            const float dy = holes.at(i).y - at.y;
            const float cost = dx * dx + DrillYTravelWeight * dy * dy;
            if (cost < best) {
                best = cost;
                bestIndex = i;
            }
        }
        at = holes.at(bestIndex);
        ordered.append(at);
        holes[bestIndex] = holes.last();
        holes.removeLast();
    }
    return ordered;
}

} // namespace

void CutBuilder::GenerateDrillOp(const std::shared_ptr<OP_INFO> &record)
{
    auto *drill = record->SettingsAs<Cut_Drill>();
    if (!drill || record->shapes.isEmpty())
        return;
    const cncToolDef &tool = drill->tool;

    QList<Point2> holes;
    holes.reserve(record->shapes.size());
    for (Shape *shape : std::as_const(record->shapes))
        holes.append(shape->GetBounds()->GetCenter());
    holes = OrderHoles(holes);

    const float start = drill->startDepth;
    float bottom = Cut_Drill::getCutDepth(tool, drill->finalDepth, drill->useBitTip);
    float total = bottom - start;
    float step = drill->drillEntryType == Cut_Drill::Plunge ? total : drill->passDepth;
    if (drill->drillEntryType == Cut_Drill::Countersink) {
        const float halfAngle = tool.includedAngleDegrees * 0.5f;
        const bool pointed = tool.type == cncToolDef::Drill || tool.type == cncToolDef::VBit;
        if (!pointed || tool.diameterMm < drill->holeDiameter || !(halfAngle > 0.0f)
            || !(halfAngle < 90.0f)) {
            AddOpWarning(
                record->op,
                QCoreApplication::translate(
                    "CutBuilder", "failed because the countersink depth could not be calculated."),
                false);
            return;
        }
        bottom = start
            + float((drill->holeDiameter * 0.5) / std::tan(halfAngle * DrillDegreesToRadians));
        total = step = bottom - start;
    } else if (drill->drillEntryType == Cut_Drill::Spot) {
        bottom = start + SpotDepthMm;
        total = step = SpotDepthMm;
    }
    const int count = step > 0.0f ? int(std::ceil(total / step)) : 0;

    PathOutputHelper out;
    out.SetOperation(record);
    out.NewPath();
    out.SetSpindle(drill->spindleSpeed);
    out.SetXY(holes.first().x, holes.first().y);
    out.SetZ(record->safeZ);
    out.AppendRapid();
    const float top = record->stockTopZ;
    for (const Point2 &hole : std::as_const(holes)) {
        out.SetXY(hole.x, hole.y);
        out.SetZ(record->retractZ);
        out.AppendRapid();
        toolPos = hole;
        out.SetZ(top - start);
        out.SetFeed(drill->plungeRate);
        out.AppendMove(false);
        for (int k = 1; k <= count; ++k) {
            const float plungeZ = std::max(top - bottom, top - start - float(k) * step);
            out.SetZ(plungeZ);
            out.SetFeed(drill->plungeRate);
            out.AppendMove(false);
            if (k < count) {
                out.SetZ(drill->drillRetractType == Cut_Drill::Partial
                             ? plungeZ + drill->retractDistance
                             : top + drill->retractDistance);
            } else {
                out.SetZ(record->retractZ);
            }
            out.SetFeed(drill->retractRate);
            out.AppendMove(false);
        }
    }
    out.SetZ(record->safeZ);
    out.AppendRapid();
    out.EndPath();
}
