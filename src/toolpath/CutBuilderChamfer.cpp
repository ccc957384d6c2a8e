// Chamfers: a V-bit's bevel along the shapes' edges, as deep as the width
// needs, cut like a profile without tabs.
#include "toolpath/CutBuilder.h"

#include "cnc/tools/CNCProjectSetup.h"
#include "core/GeometryTolerances.h"
#include "geometry/Offsetter.h"
#include "operations/Cut_Profile.h"
#include "shapes/PathShape.h"

#include <QCoreApplication>

#include <cmath>

namespace {

constexpr double ChamferDegreesToRadians = 0.017453292;

QString ChamferText(const char *text) { return QCoreApplication::translate("CutBuilder", text); }

} // namespace

void CutBuilder::GenerateChamferOp(const std::shared_ptr<OP_INFO> &record)
{
    auto *chamfer = record->SettingsAs<Cut_Chamfer>();
    if (!chamfer)
        return;
    Cut_Cnc *owner = record->op;
    const cncToolDef &tool = chamfer->tool;
    const double angle = tool.includedAngleDegrees;
    if (angle < 1.0) {
        AddOpWarning(owner, ChamferText("uses a bit with an invalid included angle value"), false);
        return;
    }
    const double half = angle * 0.5 * ChamferDegreesToRadians;
    const double R = tool.radiusMm;
    const double g = R > 0.0 ? R * std::cos(half) : 0.0;
    const double f = R > 0.0 ? R / std::sin(half) - R : 0.0;
    if (chamfer->chamferWidth > tool.GetToolRadiusMm() - g) {
        AddOpWarning(owner, ChamferText("is too wide for the selected bit"), false);
        return;
    }
    const double k = std::tan(3.14159265358979323846 * 0.5 - half);
    const double depth = k * (chamfer->chamferWidth + chamfer->tipOffset);
    const double edge = chamfer->startFromEdge ? k * chamfer->tipOffset : 0.0;
    // The record's settings are a copy: the user's depths stay as they are.
    const float start = chamfer->startDepth;
    chamfer->startDepth = float(start + edge - f);
    chamfer->finalDepth = float(start + depth - f);
    if (projectSetup && depth - f > projectSetup->maxDepth)
        AddOpWarning(owner, ChamferText("will cut to a depth of %1").arg(depth - f), false);

    QList<Shape *> open = TakeOpenShapes(record->flatShapes);
    const bool inside = chamfer->whichSide == CutSide_Inside;
    if (!record->flatShapes.isEmpty()) {
        QList<Shape *> sources = record->flatShapes;
        // First a zero offset merges overlapping shapes, then the tip offset.
        Offsetter merge;
        merge.corner = Offsetter::CornerSquare;
        merge.offset = 0.0f;
        merge.arcTolerance = offsetArcTolerance;
        merge.shapes = sources;
        merge.Compute(false, false, nullptr);
        QList<Shape *> merged;
        merge.TransferResultsTo(merged);
        merge.Release();

        Offsetter offsetter;
        offsetter.corner = Offsetter::CornerRound;
        offsetter.offset = inside ? -chamfer->tipOffset : chamfer->tipOffset;
        offsetter.arcTolerance = offsetArcTolerance;
        offsetter.shapes = merged;
        if (!offsetter.Compute(false, false, nullptr))
            AddOpWarning(owner,
                         ChamferText("The shapes could not be offset and were skipped: %1")
                             .arg(offsetter.errorString()),
                         true);
        record->flatShapes.clear();
        offsetter.TransferResultsTo(record->flatShapes);
        offsetter.Release();
        qDeleteAll(merged);
        for (Shape *shape : std::as_const(record->flatShapes)) {
            if (shape->GetType() == ShapeType::Path)
                static_cast<PathShape *>(shape)->RemoveDegeneratePrims(DegeneratePrimToleranceMm,
                                                                       nullptr);
        }
        UpdateStartPoints(sources, record->flatShapes, 3.0f * chamfer->tipOffset, nullptr);
        for (Shape *source : std::as_const(sources))
            flatSources.remove(source);
        qDeleteAll(sources);
    }
    QHash<Shape *, Point2> startPoints;
    OffsetOpenShapesToSide(record, chamfer, chamfer->tipOffset, inside, false, open, startPoints);
    OrderInnerFirst(record);
    CutOffsetPaths(record, chamfer, nullptr, 1.0f, startPoints, {});
}
