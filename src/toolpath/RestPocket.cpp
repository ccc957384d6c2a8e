#include "toolpath/CutBuilder.h"

#include "operations/Cut_Pocket.h"
#include "shapes/EasyShape.h"
#include "shapes/PathShape.h"
#include "toolpath/CutOptimizer.h"
#include "toolpath/PathOutputHelper.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// Shrinking by the clearing tool and growing back by a hair more keeps the
// straight walls of the reached area just outside the pocket's, so only
// corners and narrows are left as rest.
constexpr float RestShrinkExtraMm = 0.001953125f;
constexpr float RestGrowExtraMm = 0.00390625f;
// Rest areas this small (mm²) are noise of the offsets.
constexpr float RestMinAreaMm2 = 0.01f;
// The rest tool drops into cleared space this far (mm) from its edge.
constexpr float RestClearanceMm = 0.05f;

QString RestText(const char *text) { return QCoreApplication::translate("CutBuilder", text); }

} // namespace

void CutBuilder::GenerateRestPocketOp(const std::shared_ptr<OP_INFO> &record)
{
    auto *rest = record->SettingsAs<Cut_RestPocket>();
    if (!rest)
        return;
    const CutSetting *live = record->op;

    // 1-2. The tool that cleared before, and the depths of the chain.
    const bool hasPrevious = live->GetPrevLink() != nullptr;
    if (hasPrevious) {
        const auto *previous = dynamic_cast<const Cut_Cnc *>(live->GetPrevLink());
        const int kind = live->GetPrevLink()->GetCutType();
        if (!previous || (kind != CutSetting::Pocket && kind != CutSetting::RestPocket))
            return;
        rest->clearDiameter = previous->tool.diameterMm;
    }
    if (const auto *primary = dynamic_cast<const Cut_Cnc *>(live->GetPrimaryLink())) {
        rest->startDepth = primary->startDepth;
        rest->finalDepth = primary->finalDepth;
    }

    // 3.
    CheckForOpenShapes(record, RestText("contains one or more open shapes"));

    // 4-8. What the clearing tool could not reach, widened by this tool.
    REST_POCKET_AREAS areas;
    for (Shape *shape : std::as_const(record->flatShapes))
        areas.sourceShapes.append(shape->Copy(nullptr));
    const EasyShape pocket(record->flatShapes, true);
    const float clear = rest->clearDiameter;
    const EasyShape reached = (pocket + (-0.5f * clear - rest->stockToLeave - RestShrinkExtraMm))
        + (0.5f * clear + RestGrowExtraMm);
    EasyShape remainder = pocket - reached;
    remainder.DeleteSmallerThan(RestMinAreaMm2);
    const float radius = rest->tool.GetRadiusAtHeight(rest->finalDepth);
    if (hasPrevious) {
        areas.clearedInterior = (reached + -(RestClearanceMm + radius)).TakeShapes();
        areas.toolBoundary = (pocket + -radius).TakeShapes();
    }
    QList<Shape *> work = (pocket & (remainder + rest->tool.diameterMm)).TakeShapes();
    const bool raster = rest->pocketMethod != CutPocketMethod_Offset;
    QList<Shape *> outline;
    if (!work.isEmpty() && rest->outlinePass != 0 && raster)
        outline = (pocket + -radius).TakeShapes();

    // 10.
    for (Shape *shape : std::as_const(record->flatShapes)) {
        flatSources.remove(shape);
        delete shape;
    }
    record->flatShapes = work;

    // 11.
    if (!work.isEmpty()) {
        const bool separateOutline = raster && !rest->useTrochoidal;
        if (rest->outlinePass == 1 && separateOutline)
            GeneratePocketProfilePass(record, true, false, outline);
        GeneratePocketOp(record, true, rest->useClearedPocket ? &areas : nullptr);
        if (rest->outlinePass == 2 && separateOutline)
            GeneratePocketProfilePass(record, false, true, outline);
    }
    qDeleteAll(outline);
}

void CutBuilder::GeneratePocketProfilePass(const std::shared_ptr<OP_INFO> &record, bool first,
                                           bool last, QList<Shape *> &outline)
{
    Cut_Cnc *op = record->Settings();
    OrderShapes(outline, depGraph, toolPos, CutOptimizer::InnerFirst | CutOptimizer::ShortTravel,
                true);
    const int levels = PocketLevelCount(op);
    float approachZ = first ? record->safeZ : record->retractZ;
    PathOutputHelper out;
    out.SetOperation(record);
    out.SetSpindle(op->spindleSpeed);

    qsizetype lastIndex = -1;
    for (qsizetype i = 0; i < outline.size(); ++i) {
        PathShape *path = outline.at(i)->GetType() == ShapeType::Path
            ? static_cast<PathShape *>(outline.at(i))
            : nullptr;
        if (path && !path->prims.isEmpty() && !path->verts.isEmpty())
            lastIndex = i;
    }
    auto move = [&out](const Point2 &p, float z, float feed) {
        out.SetXY(p.x, p.y);
        out.SetZ(z);
        out.SetFeed(feed);
        out.AppendMove(false);
    };
    for (qsizetype i = 0; i <= lastIndex; ++i) {
        if (outline.at(i)->GetType() != ShapeType::Path)
            continue;
        auto *path = static_cast<PathShape *>(outline.at(i));
        if (path->prims.isEmpty() || path->verts.isEmpty())
            continue;
        const bool closed = path->IsSealed();
        if (closed) {
            const float area = path->ComputeArea();
            if ((area > 0.0f && op->cutDirection == 1) || (area < 0.0f && op->cutDirection == 0))
                path->Reverse();
        }
        const Point2 start = path->verts.at(path->prims.first().p0).Pos();
        const Point2 end = path->verts.at(path->prims.last().p1).Pos();
        out.NewPath();
        const float top = record->stockTopZ - op->startDepth;
        move(start, approachZ, 0.0f);
        move(start, top + record->plungeClearance, 0.0f);
        move(start, top, op->plungeRate);
        float currentZ = top;
        for (int j = 1; j <= levels; ++j) {
            const float z = PocketLevelZ(*record, op, j);
            if (op->cutEntryType == 1) {
                GeneratePassZigZagRampMove(path, record, op, j, out, currentZ, z, 0.0f, false);
            } else {
                // Entry types without a move of their own plunge too: the
                // outline must never be cut at the height it started from.
                move(start, z, op->plungeRate);
            }
            currentZ = z;
            for (const PRIM &prim : std::as_const(path->prims))
                move(path->verts.at(prim.p1).Pos(), z, op->feedRate);
            if (!closed && j < levels) {
                move(end, record->retractZ, 0.0f);
                move(start, record->retractZ, 0.0f);
                currentZ = record->retractZ;
            }
        }
        const float leaveZ = last && i == lastIndex ? record->safeZ : record->retractZ;
        move(end, leaveZ, 0.0f);
        approachZ = record->retractZ;
        toolPos = end;
    }
    out.EndPath();
}
