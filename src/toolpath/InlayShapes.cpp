#include "toolpath/CutBuilder.h"

#include "core/GeometryTolerances.h"
#include "geometry/Offsetter.h"
#include "operations/Cut_Pocket.h"
#include "operations/Cut_Profile.h"
#include "shapes/OutputTolerance.h"
#include "shapes/PathShape.h"

#include <QCoreApplication>

#include <cmath>
#include <optional>
#include <utility>

namespace {

QString InlayShapesText(const char *text)
{
    return QCoreApplication::translate("CutBuilder", text);
}

// The offset of shapes by distance, or null when nothing is left.
Shape *InlayOffset(const QList<Shape *> &shapes, float distance)
{
    Offsetter offsetter;
    offsetter.offset = distance;
    offsetter.shapes = shapes;
    if (!offsetter.Compute(false, false, nullptr))
        return nullptr;
    return std::exchange(offsetter.result, nullptr);
}

QList<Shape *> InlayShapeList(Shape *shape)
{
    QList<Shape *> list;
    CutBuilder::CB_OpResultToList(shape, list);
    return list;
}

// A working record for the inlay's temporary operation, holding the
// record's flat shapes until the work is done.
std::shared_ptr<OP_INFO> InlayWorkingRecord(OP_INFO &record, Cut_Cnc *temporary)
{
    auto copy = std::make_shared<OP_INFO>();
    copy->op = temporary;
    copy->opIndex = record.opIndex;
    copy->opType = record.opType;
    copy->stockTopZ = record.stockTopZ;
    copy->stockBottomZ = record.stockBottomZ;
    copy->retractZ = record.retractZ;
    copy->safeZ = record.safeZ;
    copy->plungeClearance = record.plungeClearance;
    copy->flatShapes = std::exchange(record.flatShapes, {});
    return copy;
}

void TakeInlayResults(OP_INFO &record, OP_INFO &copy, const Cut_Cnc &temporary)
{
    qDeleteAll(record.flatShapes);
    record.flatShapes = std::exchange(copy.flatShapes, {});
    record.paths.append(std::exchange(copy.paths, {}));
    for (const QString &text : temporary.warnings)
        CutBuilder::AddOpWarning(record.op, text, temporary.troubleshoot);
    for (const QString &text : temporary.errors)
        CutBuilder::AddOpError(record.op, text);
}

} // namespace

bool CutBuilder::GenerateInlayShapes(const std::shared_ptr<OP_INFO> &record, float allowance)
{
    Cut_Cnc *op = record->Settings();
    const float radius = op->tool.GetToolRadiusMm();
    bool hadTabs = false;
    for (Shape *shape : std::as_const(record->flatShapes))
        hadTabs = hadTabs || !shape->Tabs(false, false).isEmpty();

    // In, out by twice as much, in again: what the tool cannot make goes.
    Shape *shrunk = InlayOffset(record->flatShapes, -radius);
    if (!shrunk)
        return false;
    const QList<Shape *> shrunkList = InlayShapeList(shrunk);
    Shape *grown = InlayOffset(shrunkList, 2.0f * radius);
    qDeleteAll(shrunkList);
    if (!grown)
        return false;
    const QList<Shape *> grownList = InlayShapeList(grown);
    Shape *result = InlayOffset(grownList, -radius + allowance);
    qDeleteAll(grownList);
    if (!result)
        return false;

    QList<Shape *> old = std::exchange(record->flatShapes, {});
    for (Shape *shape : InlayShapeList(result)) {
        static_cast<PathShape *>(shape)->RemoveDegeneratePrims(DegeneratePrimToleranceMm);
        record->flatShapes.append(shape);
    }
    UpdateStartPoints(old, record->flatShapes, op->tool.diameterMm * 1.5f + allowance, nullptr);
    if (hadTabs) {
        // Three offsets lie between the outlines and the drawn shapes, so no
        // vertex ids lead back: the tabs go where they land. Corners and
        // features the tool cannot make move the outline by about the tool
        // radius, which sets the search. A shape's own outline still touches
        // it, shifted by the allowance, where a neighbour's does not: a tab
        // goes only to an outline of its own shape, so a shape too small to
        // inlay never pins its tab on the one beside it.
        const float touchReach = std::fabs(allowance) + InlayTouchSlackMm;
        const QList<QList<int>> ownOutlines
            = TabRelocator::OffsetsTouchingSources(old, record->flatShapes, touchReach);
        QList<QList<int>> noIds;
        std::optional<PathRTreeMap> sourceTrees;
        std::optional<PathRTreeMap> outlineTrees;
        const TabRelocator::Outcome outcome = RelocateTabsToOffsets(
            record->op->warnings, old, record->flatShapes, noIds, nullptr, sourceTrees,
            -radius + allowance, OutputToleranceMm(), outlineTrees, &ownOutlines);
        // A tab that found no outline lets the part break free.
        if (outcome.notFound > 0)
            AddOpWarning(record->op,
                         InlayShapesText("Unable to generate Tabs, please check the dimensions "
                                         "of the shape"),
                         true);
    }
    for (Shape *shape : std::as_const(old)) {
        flatSources.remove(shape);
        delete shape;
    }
    return !record->flatShapes.isEmpty();
}

void CutBuilder::GenerateFemalePocketOp(const std::shared_ptr<OP_INFO> &record)
{
    auto *female = record->SettingsAs<Cut_FemalePocket>();
    if (!female)
        return;
    CheckForOpenShapes(record, InlayShapesText("contains one or more open shapes"));
    Cut_Pocket pocket;
    pocket.CopyFrom(static_cast<const Cut_Pocket &>(*female));
    pocket.stockToLeave = 0.0f;
    const std::shared_ptr<OP_INFO> copy = InlayWorkingRecord(*record, &pocket);
    if (GenerateInlayShapes(copy, female->allowance))
        GeneratePocketOp(copy, false, nullptr);
    else
        AddOpWarning(&pocket, InlayShapesText("is too small to inlay with the selected tool"),
                     false);
    TakeInlayResults(*record, *copy, pocket);
}

void CutBuilder::GenerateMaleInlayOp(const std::shared_ptr<OP_INFO> &record)
{
    auto *male = record->SettingsAs<Cut_MaleInlay>();
    if (!male)
        return;
    CheckForOpenShapes(record, InlayShapesText("contains one or more open shapes"));
    Cut_Profile profile;
    profile.Cut_Cnc::CopyFrom(*male);
    profile.whichSide = CutSide_Outside;
    profile.stockToLeave = 0.0f;
    profile.Tabs = male->Tabs;
    const std::shared_ptr<OP_INFO> copy = InlayWorkingRecord(*record, &profile);
    if (GenerateInlayShapes(copy, -male->allowance))
        GenerateProfileOp(copy, false);
    else
        AddOpWarning(&profile, InlayShapesText("is too small to inlay with the selected tool"),
                     false);
    TakeInlayResults(*record, *copy, profile);
}
