#include "toolpath/CutBuilder.h"

#include "core/ProgressReporter.h"
#include "geometry/RasterFill.h"
#include "operations/Cut_Pocket.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "toolpath/CutOptimizer.h"
#include "toolpath/PathOutputHelper.h"

#include <QHash>

#include <utility>

namespace {

// One area's raster lines and outline, made once and cut at every level.
struct RasterArea {
    QList<Shape *> lines; // until moved into lineGroups
    QList<GroupShape *> lineGroups; // own their paths
    QList<GroupShape *> outlineGroups; // hold the area's paths without owning them
    bool prepared = false;

    ~RasterArea()
    {
        qDeleteAll(lines);
        qDeleteAll(lineGroups);
        for (GroupShape *group : std::as_const(outlineGroups))
            CutBuilder::CB_EmptyGroupContents(group, false);
        qDeleteAll(outlineGroups);
    }
};

} // namespace

void CutBuilder::CB_EmptyGroupContents(GroupShape *group, bool deleteChildren)
{
    while (Shape *child = group->FirstChild()) {
        group->RemoveShape(child, false);
        if (deleteChildren)
            delete child;
    }
}

void CutBuilder::CutPocketRasterRegions(const std::shared_ptr<OP_INFO> &record,
                                        FindNestedShapes &areas, bool noOutline,
                                        REST_POCKET_AREAS *rest)
{
    auto *pocket = record->SettingsAs<Cut_Pocket>();
    if (!pocket || areas.results.isEmpty())
        return;
    const bool outline = !noOutline && (pocket->outlinePass == 1 || pocket->outlinePass == 2);
    int base = opProgressBase;
    const int count = int(areas.results.size());

    // 1. Fill every area once.
    QHash<AREA *, std::shared_ptr<RasterArea>> raster;
    QList<AREA *> filled;
    for (int i = 0; i < count; ++i) {
        AREA *area = areas.results.at(i);
        if (progress)
            progress->SetValue(base + i * 1000 / count);
        RasterFill fill;
        for (Shape *shape : std::as_const(area->shapes)) {
            if (shape->GetType() == ShapeType::Path)
                fill.inputs.append(shape);
        }
        fill.Execute(pocket->stepOver, pocket->rasterAngle);
        auto lines = std::make_shared<RasterArea>();
        for (PathShape *line : std::exchange(fill.outputs, {}))
            lines->lines.append(line);
        raster.insert(area, lines);
        filled.append(area);
        if (WasCancelled())
            return;
    }

    // 2-3. Levels.
    DEPTH_REGIONS regions;
    regions.rasterLinks = true;
    QHash<AREA *, AREA *> sourceOf;
    QHash<AREA *, int> levelNumber;
    BuildPocketLevels(*record, pocket, filled, rest, regions, sourceOf, levelNumber);

    // 4. Order; the last level entry with something to cut.
    QList<AREA *> ordered;
    OrderDepthRegions(regions, DepthOrderOf(pocket), toolPos, ordered);
    AREA *last = nullptr;
    for (AREA *entry : std::as_const(ordered)) {
        AREA *source = sourceOf.value(entry, nullptr);
        if (source
            && (!raster.value(source)->lines.isEmpty() || (outline && !source->shapes.isEmpty())))
            last = entry;
    }

    // 5-6. Emission, level by level.
    const float linkLift = DepthRegionCuspHeight(pocket->tool, pocket->stepOver);
    PathOutputHelper helper;
    helper.SetOperation(record);
    prevRegion = nullptr;
    base += 1000;
    for (qsizetype j = 0; j < ordered.size(); ++j) {
        if (WasCancelled())
            break;
        if (progress)
            progress->SetValue(base + int(j * 1000 / ordered.size()));
        AREA *entry = ordered.at(j);
        AREA *source = sourceOf.value(entry, nullptr);
        if (!source)
            continue;
        RasterArea &area = *raster.value(source);
        if (!area.prepared) {
            area.prepared = true;
            CB_OptimizeRasterResults(area.lines, toolPos);
            for (Shape *line : std::exchange(area.lines, {})) {
                auto *group = new GroupShape;
                group->AddShape(line, false);
                area.lineGroups.append(group);
            }
            if (outline) {
                QList<Shape *> shapes = source->shapes;
                GeneratePocketProfileShapes(record, shapes);
                for (Shape *shape : std::as_const(shapes)) {
                    auto *path = shape->GetType() == ShapeType::Path
                        ? static_cast<PathShape *>(shape)
                        : nullptr;
                    if (!path || path->prims.isEmpty() || path->verts.isEmpty())
                        continue;
                    auto *group = new GroupShape;
                    group->AddShape(path, false);
                    area.outlineGroups.append(group);
                }
            }
        }

        const int level = levelNumber.value(entry, 0);
        OFFSET_EMIT emission = PocketEmission(*record, regions, rest, linkLift);
        SetPocketLevel(emission, *record, pocket, regions, entry, level);
        emission.rapidZ = record->plungeClearance + emission.rampTopZ;

        struct List {
            QList<GroupShape *> *groups;
            float dupPointDistSq;
        };
        QList<List> lists;
        if (outline && pocket->outlinePass == 1)
            lists.append({ &area.outlineGroups, 0.0f });
        lists.append({ &area.lineGroups, -1.0f });
        if (outline && pocket->outlinePass == 2)
            lists.append({ &area.outlineGroups, 0.0f });
        lists.removeIf([](const List &list) { return list.groups->isEmpty(); });
        for (qsizetype k = 0; k < lists.size(); ++k) {
            emission.dupPointDistSq = lists.at(k).dupPointDistSq;
            emission.retractAtEnd = entry == last && k + 1 == lists.size();
            EmitOffsetGroups(record, helper, *lists.at(k).groups, entry->shapes, emission);
        }
    }

    // 7.
    prevRegion = nullptr;
    helper.EndPath();
}

void CutBuilder::GeneratePocketProfileShapes(const std::shared_ptr<OP_INFO> &record,
                                             QList<Shape *> &shapes)
{
    OrderShapes(shapes, depGraph, toolPos, CutOptimizer::InnerFirst | CutOptimizer::ShortTravel,
                true);
    const int direction = record->Settings()->cutDirection;
    for (Shape *shape : std::as_const(shapes)) {
        if (shape->GetType() != ShapeType::Path)
            continue;
        auto *path = static_cast<PathShape *>(shape);
        if (path->prims.isEmpty() || path->verts.isEmpty() || !path->IsSealed())
            continue;
        const float area = path->ComputeArea();
        if ((area > 0.0f && direction == 1) || (area < 0.0f && direction == 0))
            path->Reverse();
    }
}
