// Profiles and bores: offset to the chosen side, ordered inner first, cut in
// depth passes with a plunge, zig-zag ramp or spiral entry, over tabs.
#include "toolpath/CutBuilder.h"

#include "core/GeometryTolerances.h"
#include "geometry/OffsetOpenPath.h"
#include "geometry/Offsetter.h"
#include "geometry/PathTree.h"
#include "geometry/PathWalker.h"
#include "operations/Cut_Profile.h"
#include "shapes/PathShape.h"
#include "toolpath/CutOptimizer.h"
#include "toolpath/PathOutputHelper.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace {

constexpr double ProfileOpenMiterLimit = 2.0;
constexpr float RampMinDegrees = 1.0f;
constexpr float RampMaxDegrees = 89.0f;
constexpr double RampDegreesToRadians = 0.017453292;

QString ProfileText(const char *text) { return QCoreApplication::translate("CutBuilder", text); }

bool IsOpenShape(Shape *shape)
{
    PathShape *path = shape->GetPath();
    return path && !path->IsSealed();
}

// Tab positions of a path walked backwards.
QList<float> MirroredTabs(const QList<float> &tabs, float length)
{
    QList<float> mirrored;
    mirrored.reserve(tabs.size());
    for (auto it = tabs.crbegin(); it != tabs.crend(); ++it)
        mirrored.append(length - *it);
    return mirrored;
}

} // namespace

void CutBuilder::RemoveDegenerates(QList<Shape *> &shapes, QList<QList<int>> *tags)
{
    for (int i = 0; i < shapes.size(); ++i) {
        if (shapes.at(i)->GetType() != ShapeType::Path)
            continue;
        auto *path = static_cast<PathShape *>(shapes.at(i));
        QList<int> *pathTags = nullptr;
        if (tags && tags->size() == shapes.size() && (*tags)[i].size() == path->prims.size())
            pathTags = &(*tags)[i];
        path->RemoveDegeneratePrims(DegeneratePrimToleranceMm, pathTags);
    }
}

void CutBuilder::UpdateStartPoints(QList<Shape *> &sources, QList<Shape *> &offsets, float reach,
                                   QList<QList<int>> *tags)
{
    QSet<Shape *> handled;
    for (Shape *source : std::as_const(sources)) {
        PathShape *sourcePath = source->GetPath();
        if (!sourcePath || sourcePath->StartV < 0 || sourcePath->verts.isEmpty())
            continue;
        const int index = std::min(int(sourcePath->StartV), int(sourcePath->verts.size()) - 1);
        const Point2 start = sourcePath->verts.at(index).Pos();
        const float grow = reach + 0.1f;
        for (int i = 0; i < offsets.size(); ++i) {
            Shape *offset = offsets.at(i);
            PathShape *path = offset->GetPath();
            if (!path || handled.contains(offset) || path->prims.isEmpty())
                continue;
            const Rect2 b = *offset->GetBounds();
            if (start.x < b.x - grow || start.x > b.x + b.w + grow || start.y < b.y - grow
                || start.y > b.y + b.h + grow)
                continue;
            float best = 1e26f;
            int bestPrim = -1;
            for (int p = 0; p < path->prims.size(); ++p) {
                const float d2
                    = (path->verts.at(path->prims.at(p).p0).Pos() - start).LengthSquared();
                if (d2 < best) {
                    best = d2;
                    bestPrim = p;
                }
            }
            if (bestPrim < 0 || best > reach * reach + ProfileStartReachSlackMm2)
                continue;
            QList<int> *pathTags = nullptr;
            if (tags && tags->size() == offsets.size() && (*tags)[i].size() == path->prims.size())
                pathTags = &(*tags)[i];
            path->Shift(bestPrim, pathTags);
            path->ReindexVerts(pathTags);
            path->StartV = 0;
            handled.insert(offset);
        }
    }
}

void CutBuilder::ReportVanishedShapes(Cut_Cnc *owner, const QList<Shape *> &sources,
                                      const QList<Shape *> &offsets, double distance)
{
    // An inside offset wider than a shape leaves nothing of it: the shape is
    // not cut, and the user must hear about it.
    const float grow = float(std::fabs(distance)) + VanishedBoundsSlackMm;
    for (Shape *source : sources) {
        Rect2 area = *source->GetBounds();
        area.x -= grow;
        area.y -= grow;
        area.w += 2.0f * grow;
        area.h += 2.0f * grow;
        bool found = false;
        for (Shape *offset : offsets) {
            if (area.Intersects(*offset->GetBounds())) {
                found = true;
                break;
            }
        }
        if (!found) {
            AddOpWarning(owner,
                         ProfileText("One or more shapes are too small for the tool and were "
                                     "skipped"),
                         true);
            return;
        }
    }
}

void CutBuilder::CheckForOpenShapes(const std::shared_ptr<OP_INFO> &record, const QString &message)
{
    QList<Shape *> removed;
    for (qsizetype i = record->flatShapes.size() - 1; i >= 0; --i) {
        if (IsOpenShape(record->flatShapes.at(i)))
            removed.append(record->flatShapes.takeAt(i));
    }
    for (Shape *shape : std::as_const(removed)) {
        flatSources.remove(shape);
        delete shape;
    }
    if (!removed.isEmpty())
        AddOpWarning(record->op, message, true);
}

QList<Shape *> CutBuilder::TakeOpenShapes(QList<Shape *> &shapes)
{
    QList<Shape *> open;
    for (qsizetype i = shapes.size() - 1; i >= 0; --i) {
        if (IsOpenShape(shapes.at(i)))
            open.prepend(shapes.takeAt(i));
    }
    return open;
}

void CutBuilder::OffsetOpenShapesToSide(const std::shared_ptr<OP_INFO> &record, Cut_Cnc *operation,
                                        double distance, bool inside, bool tabsEnabled,
                                        const QList<Shape *> &openShapes,
                                        QHash<Shape *, Point2> &startPoints)
{
    if (openShapes.isEmpty())
        return;
    const double signedDistance = inside ? distance : -distance;
    const bool conventional = operation->cutDirection == 1;
    const bool reverse = (!conventional && !inside) || (conventional && inside);
    bool mixed = false;
    bool droppedTabs = false;
    for (Shape *shape : openShapes) {
        PathShape *path = shape->GetPath();
        QList<PathShape *> pieces;
        if (path)
            path->CompoundToPaths(pieces);
        const bool split = !pieces.isEmpty();
        if (!split && path)
            pieces.append(path);
        for (PathShape *piece : std::as_const(pieces)) {
            PathShape *result = OffsetOpenPath(*piece, signedDistance, OFFSET_CORNER_ROUND,
                                               ProfileOpenArcToleranceMm, ProfileOpenMiterLimit);
            if (!result) {
                mixed = true;
                continue;
            }
            if (!result->tabs.isEmpty() || !shape->tabs.isEmpty()) {
                result->ClearTabs();
                droppedTabs = droppedTabs || tabsEnabled;
            }
            if (reverse)
                result->Reverse();
            result->SetFlags(ShapeFlag::flattened);
            if (!result->verts.isEmpty())
                startPoints.insert(
                    result,
                    result->verts.at(result->prims.isEmpty() ? 0 : result->prims.at(0).p0).Pos());
            record->flatShapes.append(result);
        }
        if (split)
            qDeleteAll(pieces);
        flatSources.remove(shape);
        delete shape;
    }
    if (mixed)
        AddOpWarning(record->op,
                     ProfileText("Contains shapes that mix open and closed paths, and the closed "
                                 "parts were skipped"),
                     false);
    if (droppedTabs)
        AddOpWarning(record->op,
                     ProfileText("Tabs are not supported on open shapes, and were skipped"), false);
}

void CutBuilder::RestoreOpenShapeDirection(Shape *shape, const QHash<Shape *, Point2> &startPoints)
{
    const auto found = startPoints.constFind(shape);
    PathShape *path = shape->GetPath();
    if (found == startPoints.cend() || !path || path->prims.isEmpty())
        return;
    const Point2 first = path->verts.at(path->prims.at(0).p0).Pos();
    if (first.x != found->x || first.y != found->y)
        path->Reverse();
}

namespace {

// The part both ramp variants share: to the path's start at currentZ, down
// to the ramp top, then forward along the path descending half the height
// and back to the start descending the other half. Returns the path length;
// the caller makes the last move down to its level.
float EmitZigZagRamp(PathShape *path, const OP_INFO &record, const Cut_Cnc *operation,
                     PathOutputHelper &out, float currentZ, float top, float targetZ)
{
    const Point2 first = path->verts.at(path->prims.at(0).p0).Pos();
    out.SetSpindle(operation->spindleSpeed);
    out.SetXY(first.x, first.y);
    out.SetZ(currentZ);
    out.SetFeed(0.0f);
    if (!out.SameXYZ())
        out.AppendMove(false);
    if (out.Z() != top) {
        if (out.Z() > top + record.plungeClearance) {
            out.SetZ(top + record.plungeClearance);
            out.AppendRapid();
        }
        out.SetZ(top);
        out.SetFeed(operation->plungeRate);
        out.AppendMove(false);
    }
    const float height = top - targetZ;
    PathWalker walker;
    walker.SetShape(path);
    const float pathLength = float(path->Length());
    if (height > 0.0f && pathLength > 0.5f) {
        const float angle = std::clamp(operation->rampAngle, RampMinDegrees, RampMaxDegrees);
        const float leg = float(height / std::tan(angle * RampDegreesToRadians)) * 0.5f;
        const bool closed = path->IsSealed();
        walker.wrap = closed;
        const float legLength = closed ? leg : std::min(leg, pathLength);
        const float turnZ = top - height * 0.5f;
        QList<VERT> points;
        float walked = 0.0f;
        for (int guard = 0; guard < 100000; ++guard) {
            const float next = walker.NextPrimLength();
            const float left = legLength - walked;
            Point2 p;
            if (next < left && next > 0.0f) {
                walker.AdvanceToNextPrim_fast();
                walked += next;
                walker.GetPoint(p);
                out.SetXY(p.x, p.y);
                out.SetZ(top + (walked / legLength) * (turnZ - top));
            } else if (next <= 0.0f && left > 0.0f) {
                walker.AdvanceToNextPrim_fast();
                continue;
            } else {
                walker.AdvanceBy_fast(left, false);
                walker.GetPoint(p);
                out.SetXY(p.x, p.y);
                out.SetZ(turnZ);
                walked = legLength;
            }
            out.SetFeed(operation->rampRate);
            points.append(out.cur);
            if (walked >= legLength)
                break;
        }
        for (const VERT &v : std::as_const(points)) {
            out.cur = v;
            out.AppendMove(false);
        }
        for (qsizetype i = points.size() - 2; i >= 0; --i) {
            out.cur = points.at(i);
            out.SetZ(2.0f * turnZ - Toolpath::Z(points.at(i)));
            out.AppendMove(false);
        }
    }
    return pathLength;
}

void EmitRampLanding(PathShape *path, const Cut_Cnc *operation, PathOutputHelper &out, float z,
                     float pathLength)
{
    const Point2 first = path->verts.at(path->prims.at(0).p0).Pos();
    out.SetXY(first.x, first.y);
    out.SetZ(z);
    out.SetFeed(pathLength > 0.5f ? operation->rampRate : operation->plungeRate);
    out.AppendMove(false);
}

} // namespace

void CutBuilder::GeneratePassZigZagRampMove(PathShape *path, const std::shared_ptr<OP_INFO> &record,
                                            Cut_Cnc *operation, int pass, PathOutputHelper &out,
                                            float &currentZ, float targetZ, float topOffset,
                                            bool fromMaterialTop)
{
    if (currentZ <= targetZ || path->prims.isEmpty())
        return;
    const float top = (fromMaterialTop && pass == 1)
        ? record->stockTopZ
        : topOffset + record->stockTopZ - operation->startDepth - (pass - 1) * operation->passDepth;
    const float pathLength = EmitZigZagRamp(path, *record, operation, out, currentZ, top, targetZ);
    const float finalLevel = record->stockTopZ - operation->finalDepth;
    const float passLevel = record->stockTopZ - operation->startDepth - pass * operation->passDepth;
    currentZ = finalLevel > passLevel ? finalLevel : std::max(targetZ, passLevel);
    EmitRampLanding(path, operation, out, currentZ, pathLength);
}

void CutBuilder::GenerateExactZigZagRampMove(PathShape *path,
                                             const std::shared_ptr<OP_INFO> &record,
                                             Cut_Cnc *operation, PathOutputHelper &out,
                                             float &currentZ, float rampTopZ, float targetZ,
                                             bool fromMaterialTop)
{
    if (currentZ <= targetZ || path->prims.isEmpty())
        return;
    const float top = fromMaterialTop ? record->stockTopZ : rampTopZ;
    const float pathLength = EmitZigZagRamp(path, *record, operation, out, currentZ, top, targetZ);
    currentZ = targetZ;
    EmitRampLanding(path, operation, out, currentZ, pathLength);
}

void CutBuilder::GenerateProfileOp(const std::shared_ptr<OP_INFO> &record, bool isBore)
{
    auto *profile = record->SettingsAs<Cut_Profile>();
    if (!profile)
        return;
    Cut_Cnc *owner = record->op;
    const int side = isBore ? CutSide_Inside : profile->whichSide;
    if (side == CutSide_None) {
        AddOpWarning(owner, ProfileText("Has the 'side' option set to 'None' and will be skipped"),
                     false);
        return;
    }
    const cncToolDef &tool = profile->tool;
    const bool tabsOn = profile->Tabs.enabled;
    QHash<Shape *, Point2> startPoints;
    if (side != CutSide_On) {
        QList<Shape *> open;
        if (isBore)
            CheckForOpenShapes(record,
                               ProfileText("Contains one or more open shapes, but is not set to "
                                           "'Along Line'"));
        else
            open = TakeOpenShapes(record->flatShapes);
        bool tabsInUse = false;
        if (tabsOn) {
            for (Shape *shape : std::as_const(record->flatShapes))
                tabsInUse = tabsInUse || !shape->Tabs(false, false).isEmpty();
        }
        const float r = tool.type == cncToolDef::RoundOver
            ? tool.GetToolRadiusMm() - tool.radiusMm
            : tool.GetRadiusAtHeight(profile->finalDepth);
        const bool inside = side == CutSide_Inside;
        float distance = profile->stockToLeave + r;
        float reach = 3.0f * r + profile->stockToLeave;
        if (profile->reliefPass && profile->cutEntryType != 2
            && tool.type != cncToolDef::RoundOver) {
            distance = profile->reliefDist + r;
            reach = 3.0f * r + profile->reliefDist;
        }
        if (inside)
            distance = -distance;
        if (!record->flatShapes.isEmpty()) {
            Offsetter offsetter;
            offsetter.corner = Offsetter::CornerRound;
            offsetter.offset = distance;
            offsetter.arcTolerance = offsetArcTolerance;
            offsetter.shapes = record->flatShapes;
            QList<QList<int>> tags;
            if (!offsetter.Compute(false, false, tabsInUse ? &tags : nullptr)) {
                AddOpWarning(owner,
                             ProfileText("The shapes could not be offset and were skipped: %1")
                                 .arg(offsetter.errorString()),
                             true);
            }
            QList<Shape *> sources = record->flatShapes;
            record->flatShapes.clear();
            offsetter.TransferResultsTo(record->flatShapes);
            ReportVanishedShapes(owner, sources, record->flatShapes, distance);
            RemoveDegenerates(record->flatShapes, tabsInUse ? &tags : nullptr);
            UpdateStartPoints(sources, record->flatShapes, reach, tabsInUse ? &tags : nullptr);
            if (tabsInUse) {
                // The tags name the offsetter's own flat copies (one per
                // source, perhaps turned round); they take the user's tabs.
                QList<Shape *> tagSources;
                const bool aligned = offsetter.prepared.size() == sources.size();
                for (int i = 0; i < offsetter.prepared.size(); ++i) {
                    PathShape *prepared = offsetter.prepared.at(i);
                    if (aligned) {
                        prepared->SetTabs(sources.at(i)->Tabs(false, false), true);
                        prepared->SetTabsClean();
                    }
                    tagSources.append(prepared);
                }
                std::optional<PathRTreeMap> sourceTrees;
                std::optional<PathRTreeMap> offsetTrees;
                const TabRelocator::Outcome outcome = RelocateTabsToOffsets(
                    owner->warnings, tagSources, record->flatShapes, tags, nullptr, sourceTrees,
                    distance, offsetter.preparedTolerance, offsetTrees);
                // A tab that found no offset path lets the part break free.
                if (outcome.notFound > 0)
                    AddOpWarning(owner,
                                 ProfileText("Unable to generate Tabs, please check the "
                                             "dimensions of the shape"),
                                 true);
            }
            offsetter.Release();
            for (Shape *source : std::as_const(sources))
                flatSources.remove(source);
            qDeleteAll(sources);
        }
        OffsetOpenShapesToSide(record, profile, r + profile->stockToLeave, inside, tabsOn, open,
                               startPoints);
    }

    QHash<Shape *, QList<float>> tabTable;
    if (tabsOn)
        FilterTabs(profile, record->flatShapes, tabTable);

    OrderInnerFirst(record);
    const float areaSign = side == CutSide_On ? 0.0f : (side == CutSide_Outside ? -1.0f : 1.0f);
    CutOffsetPaths(record, profile, tabsOn ? profile : nullptr, areaSign, startPoints, tabTable);
}

void CutBuilder::OrderShapes(QList<Shape *> &shapes, DepGraph &graph, const Point2 &start,
                             uint32_t options, bool innerFirst, bool nearestIndex)
{
    if (shapes.isEmpty())
        return;
    PathTree tree;
    tree.markHoles = true;
    tree.BuildFrom(shapes, false, false, false, nullptr, 0, 0);
    graph.Reset();
    for (Shape *shape : std::as_const(shapes))
        graph.AddObject(shape, DepNode::Default);
    if (innerFirst) {
        // A path is cut only after the paths nested directly inside it.
        for (PathTree::INFO *entry : std::as_const(tree.entries)) {
            if (entry->parent && entry->parent->shape && entry->shape)
                graph.AddDependency(entry->parent->shape, DepNode::Default, entry->shape,
                                    DepNode::Default);
        }
    }
    graph.FindSources();
    CutOptimizer optimizer;
    optimizer.shapes = shapes;
    optimizer.graph = &graph;
    optimizer.tree = &tree;
    optimizer.start = start;
    optimizer.options = options;
    optimizer.nearestIndex = nearestIndex;
    optimizer.orderPasses = { CutOptimizer::ByScore };
    optimizer.Optimize();
    shapes = optimizer.shapes;
}

void CutBuilder::OrderFlatShapes(const std::shared_ptr<OP_INFO> &record, uint32_t options,
                                 bool innerFirst)
{
    OrderShapes(record->flatShapes, depGraph, toolPos, options, innerFirst);
}

void CutBuilder::OrderInnerFirst(const std::shared_ptr<OP_INFO> &record)
{
    OrderFlatShapes(
        record, CutOptimizer::InnerFirst | CutOptimizer::ShortTravel | CutOptimizer::AllowReverse,
        true);
}

void CutBuilder::CutOffsetPaths(const std::shared_ptr<OP_INFO> &record, Cut_Cnc *settings,
                                Cut_Profile *tabSettings, float areaSign,
                                const QHash<Shape *, Point2> &startPoints,
                                const QHash<Shape *, QList<float>> &tabTable)
{
    const float top = record->stockTopZ;
    const bool spiral = settings->cutEntryType == 2;
    const int passes
        = int(std::ceil((settings->finalDepth - settings->startDepth) / settings->passDepth));
    const int count = passes + (spiral ? 1 : 0);
    auto level = [&](int k) {
        return std::max(top - settings->finalDepth,
                        top - settings->startDepth - k * settings->passDepth);
    };

    PathOutputHelper out;
    out.SetOperation(record);
    const QList<Shape *> cutOrder = record->flatShapes;
    for (int i = 0; i < cutOrder.size(); ++i) {
        Shape *shape = cutOrder.at(i);
        if (shape->GetType() != ShapeType::Path)
            continue;
        auto *path = static_cast<PathShape *>(shape);
        if (path->prims.isEmpty() || path->verts.isEmpty())
            continue;
        QList<float> tabs = tabTable.value(shape);
        RestoreOpenShapeDirection(shape, startPoints);
        const bool closed = path->IsClosed();
        if (closed && areaSign != 0.0f) {
            const float area = areaSign * path->ComputeArea(nullptr);
            const bool conventional = settings->cutDirection == 1;
            if ((area > 0.0f && conventional) || (area < 0.0f && !conventional)) {
                path->Reverse();
                tabs = MirroredTabs(tabs, float(path->Length()));
            }
        }
        const Point2 first = path->verts.at(path->prims.at(0).p0).Pos();
        out.NewPath();
        out.SetSpindle(settings->spindleSpeed);
        out.SetXY(first.x, first.y);
        out.SetZ(i == 0 ? record->safeZ : record->retractZ);
        out.AppendRapid();
        const float z0 = top - settings->startDepth;
        if (z0 + record->plungeClearance < out.Z()) {
            out.SetZ(z0 + record->plungeClearance);
            out.AppendRapid();
        }
        out.SetZ(z0);
        out.SetFeed(settings->plungeRate);
        out.AppendMove(false);

        const float pathLength = float(path->Length());
        auto cutPrims = [&](PathShape *walkPath, QList<float> &positions, TabVars &vars, float cutZ,
                            float lapLength, float lapDescent, float lapStartZ, bool stayFlat) {
            PathWalker walker;
            walker.SetShape(walkPath);
            double walked = 0.0;
            for (const PRIM &prim : std::as_const(walkPath->prims)) {
                float remaining = walker.NextPrimLength();
                const float endDistance = float(walked) + remaining;
                int lastVertex = prim.p0;
                if (tabSettings && !positions.isEmpty())
                    GenerateTabPrims(vars, positions, tabSettings, record->op, cutZ, endDistance,
                                     walked, remaining, lastVertex, prim, out, walkPath, walker,
                                     lapLength, lapDescent, lapStartZ);
                if (remaining > 0.0f) {
                    const Point2 end = walkPath->verts.at(prim.p1).Pos();
                    out.SetXY(end.x, end.y);
                    const float s = float(walked) + remaining;
                    out.SetZ(stayFlat || lapDescent == 0.0f
                                 ? cutZ
                                 : lapStartZ + (s / lapLength) * lapDescent);
                    out.SetFeed(settings->feedRate);
                    out.AppendMove(false);
                    walked += remaining;
                    walker.AdvanceToNextPrim_fast();
                }
            }
        };

        if (spiral) {
            std::unique_ptr<PathShape> reversed;
            QList<float> reversedTabs;
            if (!closed) {
                reversed.reset(path->CopyPath());
                reversed->Reverse();
                reversedTabs = MirroredTabs(tabs, pathLength);
            }
            float zs = z0;
            for (int k = 1; k <= count; ++k) {
                const bool backwards = !closed && k % 2 == 0;
                PathShape *lapPath = backwards ? reversed.get() : path;
                QList<float> positions = backwards ? reversedTabs : tabs;
                const float target = level(std::min(k, passes));
                const float descent = target - zs;
                TabVars vars;
                bool extended = false;
                float startZ = zs;
                if (tabSettings)
                    InitTabVar(vars, positions, record, tabSettings, lapPath, target, startZ,
                               extended, pathLength, descent, zs);
                cutPrims(lapPath, positions, vars, target, pathLength, descent, zs, k == count);
                zs = std::min(zs, target);
            }
        } else {
            bool extended = false;
            for (int k = 1; k <= count; ++k) {
                const float cutZ = level(k);
                float startZ = cutZ;
                TabVars vars;
                if (tabSettings)
                    InitTabVar(vars, tabs, record, tabSettings, path, cutZ, startZ, extended, 0.0f,
                               0.0f, 0.0f);
                float currentZ = out.Z();
                if (settings->cutEntryType == 1) {
                    GeneratePassZigZagRampMove(path, record, settings, k, out, currentZ, startZ,
                                               0.0f, false);
                    // A start inside a tab stays on the tab's height.
                    if (out.Z() < startZ) {
                        out.SetZ(startZ);
                        out.SetFeed(settings->plungeRate);
                        out.AppendMove(false);
                    }
                } else if (startZ != currentZ) {
                    // Plunge, and the entry types a profile has no ramp for:
                    // never cut the first stretch in the air.
                    out.SetXY(first.x, first.y);
                    out.SetFeed(settings->plungeRate);
                    out.AppendMove(false);
                    out.SetZ(startZ);
                    out.AppendMove(false);
                }
                cutPrims(path, tabs, vars, cutZ, 0.0f, 0.0f, 0.0f, true);
                if (!closed && k < count) {
                    out.SetZ(record->retractZ);
                    out.AppendRapid();
                    out.SetXY(first.x, first.y);
                    out.AppendRapid();
                }
            }
        }
        out.SetZ(i == cutOrder.size() - 1 ? record->safeZ : record->retractZ);
        out.AppendRapid();
        toolPos = Point2(out.cur.vx, out.cur.vy);
    }
    out.EndPath();
}
