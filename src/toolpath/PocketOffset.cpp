#include "toolpath/CutBuilder.h"

#include "core/ProgressReporter.h"
#include "core/GeometryTolerances.h"
#include "geometry/MedialOffsetter.h"
#include "operations/Cut_Pocket.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "toolpath/PathOutputHelper.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>

namespace {

QString OffsetPocketText(const char *text)
{
    return QCoreApplication::translate("CutBuilder", text);
}

void FreeGroupLists(QHash<CutBuilder::AREA *, QList<GroupShape *>> &groupsOf)
{
    for (QList<GroupShape *> &groups : groupsOf)
        qDeleteAll(groups);
    groupsOf.clear();
}

} // namespace

void CutBuilder::CutPocketOffsetRegions(const std::shared_ptr<OP_INFO> &record,
                                        FindNestedShapes &areas, REST_POCKET_AREAS *rest)
{
    auto *pocket = record->SettingsAs<Cut_Pocket>();
    if (!pocket || areas.results.isEmpty())
        return;
    const cncToolDef &tool = pocket->tool;
    const float radius = tool.GetRadiusAtHeight(pocket->finalDepth);
    const float step = pocket->stepOver;
    const int count = int(areas.results.size());
    const int share = 2000 / count;
    const int base = opProgressBase;
    const bool insideOut = pocket->GetCutType() != CutSetting::Surfacing;

    // 1. The loops of each area, computed once for every level.
    QHash<AREA *, QList<GroupShape *>> groupsOf;
    QList<AREA *> withGroups;
    bool broken = false;
    for (int i = 0; i < count; ++i) {
        AREA *area = areas.results.at(i);
        const int start = i * 2000 / count + base;
        if (progress)
            progress->SetValue(start);
        MedialOffsetter offsetter;
        offsetter.progress.dialog = progress;
        offsetter.progress.base = start;
        offsetter.progress.range = 2 * share / 3;
        QList<PathShape *> copies;
        for (Shape *shape : std::as_const(area->shapes)) {
            if (PathShape *path = shape->GetPath()) {
                PathShape *copy = path->CopyPath();
                copy->RemoveDegeneratePrims(MedialDegeneratePrimMm);
                copies.append(copy);
            }
        }
        offsetter.Init(copies);
        qDeleteAll(copies);
        if (WasCancelled()) {
            FreeGroupLists(groupsOf);
            return;
        }

        QList<GroupShape *> groups;
        const double maxOffset = offsetter.walker.GetMaxRadius(nullptr);
        qDebug() << "maxOffset:" << maxOffset;
        if (maxOffset > area->bounds.w || maxOffset > area->bounds.h) {
            qDebug() << "- Source bounds are:" << area->bounds.w << area->bounds.h;
            qDebug() << "- Offset is broken - aborting";
            broken = true;
            continue;
        }
        if (progress)
            progress->SetValue(start + 2 * share / 3);
        for (int k = 0;; ++k) {
            const double offset = k * double(step);
            if (!offsetter.DoStep(offset, step, radius))
                break;
            if (offset > maxOffset) {
                qDebug() << "Offset output more than expected passes";
                break;
            }
        }
        if (step > radius)
            offsetter.DoFinalLargeOffsetStep(0.0, step, radius);
        offsetter.FinalizePass();
        if (progress)
            progress->SetValue(start + share * 3 / 4);
        if (offsetter.tree)
            SortOffsets(offsetter.tree, groups, tool.diameterMm, area->shapes, insideOut);
        offsetter.Reset();
        if (groups.isEmpty()) {
            // Nothing inside the outline: cut the outline itself.
            for (Shape *shape : std::as_const(area->shapes)) {
                if (shape->GetType() != ShapeType::Path)
                    continue;
                auto *group = new GroupShape;
                group->AddShape(static_cast<PathShape *>(shape)->CopyPath(), false);
                groups.append(group);
            }
        }
        if (pocket->cutDirection == 1) {
            for (GroupShape *group : std::as_const(groups)) {
                for (Shape *child = group->FirstChild(); child;
                     child = GroupShape::NextSibling(child)) {
                    if (child->GetType() == ShapeType::Path)
                        static_cast<PathShape *>(child)->Reverse();
                }
            }
        }
        groupsOf.insert(area, groups);
        withGroups.append(area);
    }
    if (broken) {
        // The user must know that part of the pocket stays uncut.
        AddOpWarning(record->op,
                     OffsetPocketText("has one or more areas whose clearing could not be "
                                      "computed; they will not be cut"),
                     true);
    }

    // 2-3. One level of copies of the areas per depth pass.
    DEPTH_REGIONS regions;
    QHash<AREA *, AREA *> sourceOf;
    QHash<AREA *, int> levelNumber;
    BuildPocketLevels(*record, pocket, withGroups, rest, regions, sourceOf, levelNumber);

    // 4. Cutting order.
    QList<AREA *> ordered;
    OrderDepthRegions(regions, DepthOrderOf(pocket), toolPos, ordered);
    AREA *last = nullptr;
    for (AREA *entry : std::as_const(ordered)) {
        if (sourceOf.contains(entry))
            last = entry;
    }

    // 5-6. Emission.
    OFFSET_EMIT emission
        = PocketEmission(*record, regions, rest, DepthRegionCuspHeight(tool, step));
    emission.firstLoopFeedScale
        = pocket->useInitialFeedScale ? pocket->initialFeedScale / 100.0f : 1.0f;
    emission.rapidZ = record->plungeClearance + record->stockTopZ - pocket->startDepth;
    emission.dupPointDistSq = PocketSamePointSquaredMm2;
    PathOutputHelper helper;
    helper.SetOperation(record);
    prevRegion = nullptr;
    for (AREA *entry : std::as_const(ordered)) {
        AREA *source = sourceOf.value(entry, nullptr);
        if (!source)
            continue;
        QList<GroupShape *> &groups = groupsOf[source];
        if (groups.isEmpty())
            continue;
        SetPocketLevel(emission, *record, pocket, regions, entry, levelNumber.value(entry));
        emission.retractAtEnd = entry == last;
        EmitOffsetGroups(record, helper, groups, entry->shapes, emission);
    }

    // 7.
    prevRegion = nullptr;
    helper.EndPath();
    FreeGroupLists(groupsOf);
}
