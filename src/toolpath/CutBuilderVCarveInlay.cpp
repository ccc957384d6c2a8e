// V-carved inlays: the pocket is a flat-bottomed V-carve at the inlay depth;
// the plug is cleared round the design level by level and its V walls are
// finished with the carve's walk, so that it fits the pocket upside down.
#include "toolpath/CutBuilder.h"

#include "cnc/tools/CNCProjectSetup.h"
#include "core/GeometryTolerances.h"
#include "geometry/MedialOffsetter.h"
#include "geometry/PathTree.h"
#include "operations/Cut_VCarve.h"
#include "operations/ToolMap.h"
#include "shapeops/FindNestedShapes.h"
#include "shapes/EasyShape.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr float InlaySortLinkLimitMm = 0.01f;
constexpr float InlayPi = 3.1415927f;

QString InlayText(const char *text) { return QCoreApplication::translate("CutBuilder", text); }

// The inlay's refusal of crossing shapes; true when the operation must stop.
bool InlayHasCrossings(const std::shared_ptr<OP_INFO> &record)
{
    Cut_Cnc *owner = record->op;
    const int crossings = CutBuilder::CountIntersections(record->flatShapes);
    if (crossings <= 0)
        return false;
    CutBuilder::AddOpError(owner,
                           InlayText("The V-Carved Inlay operation '%1' (#%2) contains %3 "
                                     "intersection(s) between shapes\nYou will need to fix "
                                     "these to continue.")
                               .arg(owner->name)
                               .arg(owner->opIndex + 1)
                               .arg(crossings));
    owner->troubleshoot = true;
    return true;
}

} // namespace

void CutBuilder::GenerateVCarveInlayPocketOp(const std::shared_ptr<OP_INFO> &record)
{
    auto *pocket = record->SettingsAs<Cut_VCarveInlayPocket>();
    if (!pocket || InlayHasCrossings(record))
        return;
    const CutSetting *previous = record->op->GetPrevLink();
    if (previous && previous->GetCutType() != CutSetting::VCarveClear)
        return;
    // The flat bottom is the inlay depth, whatever the carve's own limit says.
    GenerateVCarveCommon(record, pocket, static_cast<const Cut_VCarveClear *>(previous),
                         pocket->inlayDepth, true);
}

void CutBuilder::GenerateVCarveInlayPlugOp(const std::shared_ptr<OP_INFO> &record)
{
    auto *plug = record->SettingsAs<Cut_VCarveInlayPlug>();
    if (!plug || InlayHasCrossings(record))
        return;
    Cut_Cnc *owner = record->op;
    const CutSetting *previous = owner->GetPrevLink();
    if (previous && previous->GetCutType() != CutSetting::VCarveClear)
        return;
    const auto *clear = static_cast<const Cut_VCarveClear *>(previous);
    cncToolDef &tool = plug->tool;

    const float savedPassDepth = plug->passDepth;
    const int base = opProgressBase;
    VCarveToolInfo info;
    if (!VCarve_CommonSetup(record, tool, info, nullptr))
        return;
    const VCarvePlugLevels levels = VCarvePlugLevelsFor(*plug, tool, plug->passDepth);
    const double a = levels.fitDepth;
    const double outer0 = tool.GetVOffsetAtHeight(float(a));
    const double flatOffset = tool.GetVOffsetAtHeight(plug->surfaceGap);
    plug->passDepth = float(levels.step);

    // Roughing: at each level the outline of the plug at that height, cleared
    // inside by offsets (or, with a clearing tool, only where it cannot reach).
    auto outline
        = [&](double outOffset) { return EasyShape(record->flatShapes, false) + float(outOffset); };
    auto roughLevel = [&](const VCarvePlugLevel &level, QList<Shape *> &paths) {
        const double s
            = level.last && plug->useFinishStepover ? plug->finishStepOver : plug->stepOver;
        plug->finalDepth = float(plug->startDepth + level.depth);
        OFFSET_PASS pass = VCarveLevelPass(*record, paths, plug->startDepth, level.depth,
                                           level.previousDepth, 1.5 * s);
        QList<QList<GroupShape *>> groups;
        if (!clear) {
            pass.emission.linkLift = DepthRegionCuspHeight(tool, plug->stepOver);
            BuildOffsetGroupsFor(record, paths, paths, 0.0, s, true, progressValue,
                                 level.progressSpan, groups);
        } else {
            const double clearRadius = clear->tool.GetToolRadiusMm();
            if (level.outOffset > clearRadius + s) {
                const EasyShape area(paths, false);
                EasyShape inner = area + float(-clearRadius);
                EasyShape rest;
                const bool innerEmpty = inner.isEmpty();
                if (!innerEmpty) {
                    rest = area - (inner + float(clearRadius));
                    rest.DeleteSmallerThan(plug->stepOver * InlayPi * 2.0f);
                } else {
                    rest = EasyShape(paths, false);
                }
                QList<Shape *> restShapes = rest.toShapeList();
                if (!restShapes.isEmpty())
                    BuildOffsetGroupsFor(record, restShapes, paths, 0.0, s, innerEmpty,
                                         progressValue, level.progressSpan, groups);
                if (!innerEmpty) {
                    // The outline itself, which the clearing tool cannot follow.
                    PathTree tree;
                    tree.BuildFrom(paths, false, false, false, nullptr, 0, 0);
                    QList<GroupShape *> outlineGroups;
                    SortOffsets(&tree, outlineGroups, InlaySortLinkLimitMm, paths, true);
                    for (GroupShape *group : std::as_const(outlineGroups))
                        group->children.ownsNodes = false;
                    groups.append(outlineGroups);
                }
            }
        }
        for (const QList<GroupShape *> &list : std::as_const(groups))
            pass.groups.append(list);
        return pass;
    };
    QList<OFFSET_PASS> passes;
    if (!WalkVCarvePlugLevels(record, tool, levels, outer0, 0.15, outline, roughLevel, passes)) {
        FreeOffsetPasses(passes);
        plug->passDepth = savedPassDepth;
        return;
    }
    EmitOffsetPasses(record, passes, DepthOrderOf(plug));
    FreeOffsetPasses(passes);

    // Finishing: the plug's walls from the inlay's fitting depth, at most the
    // surface gap deeper.
    float deepest = 0.0f;
    bool cancelled = false;
    if (!record->flatShapes.isEmpty()) {
        const float savedStart = plug->startDepth;
        const float savedMaxDepth = plug->maxDepth;
        const bool savedUseMaxDepth = plug->useMaxDepth;
        plug->startDepth = float(plug->startDepth + a);
        plug->maxDepth = plug->surfaceGap;
        plug->useMaxDepth = true;
        plug->passDepth = plug->surfaceGap;

        FindNestedShapes nested;
        nested.Execute(record->flatShapes, nullptr);
        nested.OrderResults(toolPos);
        QList<int> weights;
        int total = 0;
        for (const FindNestedShapes::RESULT *area : std::as_const(nested.results)) {
            weights.append(std::max(VCarvePrimCount(area->shapes), 1));
            total += weights.last();
        }
        const int from = progressValue;
        const int range = base + 2000 - from;
        int done = 0;
        const int last = int(nested.results.size()) - 1;
        for (int index = 0; index <= last; ++index) {
            if (WasCancelled()) {
                cancelled = true;
                break;
            }
            const FindNestedShapes::RESULT *area = nested.results.at(index);
            const int start = from + int(double(done) / std::max(total, 1) * range);
            const int span = int(double(weights.at(index)) / std::max(total, 1) * range);
            done += weights.at(index);
            QList<PathShape *> copies;
            for (Shape *shape : area->shapes) {
                if (PathShape *path = shape->GetPath()) {
                    PathShape *copy = path->CopyPath();
                    copy->RemoveDegeneratePrims(MedialDegeneratePrimMm);
                    copies.append(copy);
                }
            }
            MedialOffsetter offsetter;
            offsetter.progress.dialog = progress;
            offsetter.progress.base = start;
            offsetter.progress.range = span * 3 / 4;
            offsetter.Init(copies);
            qDeleteAll(copies);
            if (offsetter.progress.cancelled || WasCancelled()) {
                cancelled = true;
                break;
            }
            const double maxR = offsetter.walker.GetMaxRadius(nullptr);
            if (maxR > area->bounds.w || maxR > area->bounds.h) {
                qDebug() << "VCarveInlayPlug: medial axis radius" << maxR << "exceeds source bounds"
                         << area->bounds.w << area->bounds.h << "- skipping group";
                AddOpWarning(owner,
                             InlayText("An area could not be carved (its medial axis is broken) "
                                       "and was skipped."),
                             true);
                continue;
            }
            if (clear)
                OutputVCarveRestOffsets(record, plug, clear, offsetter, flatOffset,
                                        plug->surfaceGap, -1, 0);
            OutputVCarve(record, offsetter.walker, VCarveWalkToleranceMm, flatOffset, deepest,
                         index == 0, index == last, info);
            SetProgressValue(start + span);
        }
        plug->startDepth = savedStart;
        plug->maxDepth = savedMaxDepth;
        plug->useMaxDepth = savedUseMaxDepth;
    }

    if (!cancelled && projectSetup && deepest > projectSetup->maxDepth) {
        AddOpWarning(owner,
                     InlayText("The operation '%1' (#%2) will reach a depth of %3")
                         .arg(owner->name)
                         .arg(owner->opIndex + 1)
                         .arg(QString::number(double(deepest))),
                     false);
    }
    plug->passDepth = savedPassDepth;
}
