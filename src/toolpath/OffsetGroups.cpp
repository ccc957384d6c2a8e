#include "toolpath/CutBuilder.h"

#include "cnc/tools/CNCProjectSetup.h"
#include "core/GeometryTolerances.h"
#include "core/ProgressReporter.h"
#include "geometry/MedialOffsetter.h"
#include "geometry/PathTree.h"
#include "operations/Cut_Cnc.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "toolpath/PathOutputHelper.h"

#include <QDebug>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// A rest descent is looked for at most this far (squared mm) from its target.
constexpr double RestDescentReachSq = 625.0;

PathShape *FirstPathChild(GroupShape *group)
{
    if (!group)
        return nullptr;
    Shape *child = group->FirstChild();
    return child && child->GetType() == ShapeType::Path ? static_cast<PathShape *>(child) : nullptr;
}

Point2 FirstVertex(PathShape *path) { return path->verts.at(path->prims.at(0).p0).Pos(); }
Point2 LastVertex(PathShape *path) { return path->verts.at(path->prims.last().p1).Pos(); }

bool HasLastOutput(const PathOutputHelper &out) { return out.path && !out.path->verts.isEmpty(); }

void ReverseGroupChildren(GroupShape *group)
{
    QList<Shape *> children;
    for (Shape *child = group->FirstChild(); child; child = GroupShape::NextSibling(child))
        children.append(child);
    for (Shape *child : std::as_const(children))
        group->RemoveShape(child, false);
    for (qsizetype i = children.size() - 1; i >= 0; --i)
        group->AddShape(children.at(i), false);
}

// The smallest area first found for which accept holds.
CutBuilder::AREA *SmallestArea(const QList<CutBuilder::AREA *> &areas,
                               const std::function<bool(CutBuilder::AREA *)> &accept)
{
    CutBuilder::AREA *best = nullptr;
    float bestSize = 1e30f;
    for (CutBuilder::AREA *area : areas) {
        if (area->shapes.isEmpty() || !accept(area))
            continue;
        const float size = area->bounds.w * area->bounds.h;
        if (size < bestSize) {
            bestSize = size;
            best = area;
        }
    }
    return best;
}

} // namespace

void CutBuilder::SortOffsets(PathTree *tree, QList<GroupShape *> &groups, float linkLimit,
                             const QList<Shape *> &boundary, bool insideOut)
{
    if (!tree)
        return;
    QList<GroupShape *> made;
    std::sort(tree->entries.begin(), tree->entries.end(),
              [](const PathTree::INFO *a, const PathTree::INFO *b) { return a->depth < b->depth; });
    for (PathTree::INFO *entry : std::as_const(tree->entries)) {
        if (!entry->path)
            continue;
        entry->path->SetFlagTo(ShapeFlag::innermostLoop, entry->children.isEmpty());
        entry->path->SetFlagTo(ShapeFlag::outermostLoop, entry->parent == nullptr);
    }

    // Nearest walk over the bounds centres within each depth.
    Point2 reference = toolPos;
    QList<PathTree::INFO *> &entries = tree->entries;
    NearestCentreWalk(
        entries, reference,
        [](const PathTree::INFO *a, const PathTree::INFO *b) { return a->depth == b->depth; },
        [](const PathTree::INFO *entry) {
            return entry->path ? std::optional<Point2>(entry->path->GetBounds()->GetCenter())
                               : std::nullopt;
        });

    // Chains from the deepest loop outward while each parent has no other child.
    bool haveEnd = false;
    Point2 lastEnd;
    while (!entries.isEmpty()) {
        PathTree::INFO *entry = entries.first();
        for (PathTree::INFO *candidate : std::as_const(entries)) {
            if (candidate->depth > entry->depth)
                entry = candidate;
        }
        GroupShape *group = nullptr;
        while (entry) {
            PathTree::INFO *parent = entry->parent;
            PathShape *path = entry->path;
            if (path && !path->prims.isEmpty()) {
                if (haveEnd && path->IsSealed()) {
                    float best = 1e26f;
                    int bestPrim = 0;
                    for (int i = 0; i < path->prims.size(); ++i) {
                        const Point2 d = path->verts.at(path->prims.at(i).p0).Pos() - lastEnd;
                        const float distance = d.x * d.x + d.y * d.y;
                        if (distance < best) {
                            best = distance;
                            bestPrim = i;
                        }
                    }
                    if (bestPrim != 0)
                        path->Shift(bestPrim);
                }
                const Point2 first = FirstVertex(path);
                if (haveEnd && group && (first - lastEnd).Length() > linkLimit
                    && LineCrossesPath_Pocket(lastEnd, first, boundary))
                    group = nullptr;
                if (!group) {
                    group = new GroupShape;
                    made.append(group);
                }
                group->AddShape(path, true);
                lastEnd = LastVertex(path);
                haveEnd = true;
            } else {
                delete entry->shape;
            }
            tree->RemoveEntry(entry);
            if (!parent || !parent->children.isEmpty())
                break;
            entry = parent;
        }
    }

    if (!insideOut) {
        std::reverse(made.begin(), made.end());
        for (GroupShape *group : std::as_const(made))
            ReverseGroupChildren(group);
    }
    groups.append(made);
}

void CutBuilder::BuildOffsetGroupsFor(const std::shared_ptr<OP_INFO> &record, QList<Shape *> &areas,
                                      QList<Shape *> &boundary, double startOffset, double step,
                                      bool includeStart, int progressBase, int progressSpan,
                                      QList<QList<GroupShape *>> &out)
{
    if (!(step > 0.0))
        return;
    FindNestedShapes finder;
    finder.Execute(areas, nullptr);
    finder.OrderResults(toolPos);
    const bool useProgress = progressBase >= 0 && progress;
    int total = 0;
    for (Shape *shape : std::as_const(areas)) {
        if (PathShape *path = shape->GetPath())
            total += int(path->prims.size());
    }
    total = std::max(total, 1);
    const Cut_Cnc *settings = record->Settings();
    const bool endMill = settings->tool.type == cncToolDef::EndMill;
    const double maxStep = endMill ? settings->tool.GetToolRadiusMm() : 2.0 * step;

    int done = 0;
    for (AREA *area : std::as_const(finder.results)) {
        if (useProgress && progress->IsCancelled())
            return;
        QList<PathShape *> paths;
        int count = 0;
        for (Shape *shape : std::as_const(area->shapes)) {
            if (PathShape *path = shape->GetPath()) {
                paths.append(path);
                count += int(path->prims.size());
            }
        }
        const int start = progressBase + int(double(done) / total * progressSpan);
        const int share = int(double(std::max(count, 1)) / total * progressSpan);
        done += count;

        MedialOffsetter offsetter;
        if (useProgress) {
            offsetter.progress.dialog = progress;
            offsetter.progress.base = start;
            offsetter.progress.range = share * 3 / 4;
        }
        offsetter.Init(paths);
        if (useProgress && progress->IsCancelled())
            return;
        // Past the widest inscribed circle nothing is left; the bound keeps a
        // faulty axis from looping.
        const double maxRadius = offsetter.walker.GetMaxRadius(nullptr);
        double last = startOffset;
        for (int k = includeStart ? 0 : 1;; ++k) {
            const double offset = startOffset + k * step;
            if (offset > maxRadius + step || !offsetter.DoStep(offset, step, maxStep))
                break;
            last = offset;
        }
        if (endMill)
            offsetter.DoFinalLargeOffsetStep(last, step, maxStep);
        offsetter.FinalizePass();
        QList<GroupShape *> groups;
        SortOffsets(offsetter.tree, groups, float(step), boundary, true);
        offsetter.Reset();
        out.append(groups);
        if (useProgress)
            progress->SetValue(start + share);
    }
}

bool CutBuilder::FindRestDescent(const Point2 &target, const OFFSET_EMIT &emission,
                                 Point2 &descent) const
{
    if (!emission.restDescentAreas)
        return false;
    const QList<Shape *> &cleared = *emission.restDescentAreas;
    int inside = 0;
    for (Shape *shape : cleared) {
        if (shape->GetType() == ShapeType::Path
            && static_cast<PathShape *>(shape)->Contains(target))
            ++inside;
    }
    if (inside % 2 == 1) {
        descent = target;
        return true;
    }
    double best = 1e30;
    double bestX = 0.0;
    double bestY = 0.0;
    for (Shape *shape : cleared) {
        if (shape->GetType() != ShapeType::Path)
            continue;
        const auto *path = static_cast<const PathShape *>(shape);
        for (const PRIM &prim : path->prims) {
            const VERT &v0 = path->verts.at(prim.p0);
            const VERT &v1 = path->verts.at(prim.p1);
            const double ex = double(v1.vx) - v0.vx;
            const double ey = double(v1.vy) - v0.vy;
            const double lengthSq = ex * ex + ey * ey;
            if (lengthSq == 0.0)
                continue;
            const double t = std::clamp(
                ((double(target.x) - v0.vx) * ex + (double(target.y) - v0.vy) * ey) / lengthSq, 0.0,
                1.0);
            const double px = v0.vx + t * ex;
            const double py = v0.vy + t * ey;
            const double dx = px - target.x;
            const double dy = py - target.y;
            const double d = dx * dx + dy * dy;
            if (d < best) {
                best = d;
                bestX = px;
                bestY = py;
            }
        }
    }
    if (best > RestDescentReachSq)
        return false;
    const Point2 drop { float(bestX), float(bestY) };
    if (emission.restBoundary && LineCrossesPath_Raster(drop, target, *emission.restBoundary))
        return false;
    if (emission.regions && emission.region) {
        const auto level = emission.regions->levelOf.constFind(emission.region);
        if (level != emission.regions->levelOf.cend()) {
            for (AREA *other : std::as_const(emission.regions->levels.at(*level)->results)) {
                if (other->shapes.constData() == emission.region->shapes.constData())
                    continue;
                for (Shape *shape : std::as_const(other->shapes)) {
                    if (shape->GetType() == ShapeType::Path
                        && LineCrossesPath_Pocket(drop, target, static_cast<PathShape *>(shape)))
                        return false;
                }
                if (!other->shapes.isEmpty() && other->shapes.first()->GetType() == ShapeType::Path
                    && static_cast<PathShape *>(other->shapes.first())->Contains(drop))
                    return false;
            }
        }
    }
    descent = drop;
    return true;
}

void CutBuilder::EmitOffsetGroups(const std::shared_ptr<OP_INFO> &record, PathOutputHelper &out,
                                  QList<GroupShape *> &groups, const QList<Shape *> &boundary,
                                  const OFFSET_EMIT &emission)
{
    Cut_Cnc *op = record->Settings();
    const float pocketLift = projectSetup ? projectSetup->pocketLift : 0.0f;
    const float projectRetractZ = projectSetup ? projectSetup->retractHeightZ : record->retractZ;
    const bool outputBefore = !record->paths.isEmpty();
    const float startZ = outputBefore ? record->retractZ : record->safeZ;
    float linkZ = startZ;
    float currentZ = startZ;

    if (emission.reverseForConventional && op->cutDirection == 1) {
        for (GroupShape *group : std::as_const(groups)) {
            for (Shape *child = group->FirstChild(); child;
                 child = GroupShape::NextSibling(child)) {
                if (child->GetType() == ShapeType::Path)
                    static_cast<PathShape *>(child)->Reverse();
            }
        }
    }

    PathShape *firstPath = groups.isEmpty() ? nullptr : FirstPathChild(groups.first());
    if (firstPath && firstPath->prims.isEmpty())
        firstPath = nullptr;
    const Point2 firstPoint = firstPath ? FirstVertex(firstPath) : Point2();
    Point2 descent;
    const bool restDescent
        = firstPath && emission.restDescentAreas && FindRestDescent(firstPoint, emission, descent);

    bool regionLink = false;
    bool inPlace = false;
    bool passOverFirst = false;
    std::optional<Point2> via;
    if (emission.regions && prevRegion && firstPath) {
        regionLink = true;
        const float h1 = GetDepthRegionRetractHeight(prevRegion, toolPos, emission.region,
                                                     firstPoint, emission.noLiftLinkHalf,
                                                     *emission.regions, emission.linkLift, &via);
        linkZ = h1;
        if (restDescent) {
            std::optional<Point2> via2;
            const float h2 = GetDepthRegionRetractHeight(
                prevRegion, toolPos, emission.region, descent, emission.noLiftLinkHalf,
                *emission.regions, emission.linkLift, &via2);
            if (h1 < h2) {
                passOverFirst = true;
            } else {
                linkZ = h2;
                via = via2;
            }
        } else if (!via && HasLastOutput(out)) {
            const VERT &last = out.path->verts.last();
            if (h1 <= Toolpath::Z(last) + InPlaceToleranceMm
                && std::fabs(last.vx - firstPoint.x) <= InPlaceToleranceMm
                && std::fabs(last.vy - firstPoint.y) <= InPlaceToleranceMm) {
                inPlace = true;
                linkZ = Toolpath::Z(last);
                currentZ = linkZ;
            }
        }
    }

    const float spindle = op->spindleSpeed;
    auto rapidTo = [&](float x, float y, float z) {
        out.SetXY(x, y);
        out.SetZ(z);
        out.SetSpindle(spindle);
        out.SetFeed(0.0f);
        out.AppendMove(false);
        currentZ = z;
    };
    auto rapidZ = [&](float z) {
        // Only meaningful when the helper has a position.
        out.SetZ(z);
        out.SetSpindle(spindle);
        out.SetFeed(0.0f);
        out.AppendMove(false);
        currentZ = z;
    };
    auto feedTo = [&](float x, float y, float z, float feed) {
        out.SetXY(x, y);
        out.SetZ(z);
        out.SetSpindle(spindle);
        out.SetFeed(feed);
        out.AppendMove(false);
        currentZ = z;
    };

    bool continuing = inPlace;
    for (qsizetype g = 0; g < groups.size(); ++g) {
        GroupShape *group = groups.at(g);
        const bool hadOutput = HasLastOutput(out);
        if (!continuing)
            out.NewPath();
        bool atDepth = false;
        if (g == 0 && !inPlace) {
            // Rise where the tool is before any sideways move.
            if (!hadOutput)
                out.SetXY(toolPos.x, toolPos.y);
            if (outputBefore)
                rapidZ(linkZ);
            else
                currentZ = linkZ;
            if (regionLink && via)
                rapidTo(via->x, via->y, linkZ);
            if (restDescent) {
                if (passOverFirst)
                    rapidTo(firstPoint.x, firstPoint.y, linkZ);
                rapidTo(descent.x, descent.y, linkZ);
                if (currentZ > emission.cutZ + record->plungeClearance)
                    rapidZ(emission.cutZ + record->plungeClearance);
                feedTo(descent.x, descent.y, emission.cutZ, op->plungeRate);
                atDepth = true;
            }
        }

        bool firstChild = true;
        for (Shape *child = group->FirstChild(); child; child = GroupShape::NextSibling(child)) {
            if (child->GetType() != ShapeType::Path)
                continue;
            auto *path = static_cast<PathShape *>(child);
            if (path->prims.isEmpty())
                continue;
            if (firstChild) {
                firstChild = false;
                const Point2 v = FirstVertex(path);
                if (atDepth) {
                    feedTo(v.x, v.y, currentZ, op->feedRate);
                } else if (op->cutEntryType == 1) {
                    if (continuing)
                        feedTo(v.x, v.y, currentZ, op->feedRate);
                    GenerateExactZigZagRampMove(path, record, op, out, currentZ, emission.rampTopZ,
                                                emission.cutZ, false);
                } else {
                    // A plunge, also for entry types this emission has no
                    // move of its own for: cutting the loops at the link
                    // height would cut nothing and look like success.
                    if (continuing)
                        feedTo(v.x, v.y, currentZ, op->feedRate);
                    else
                        rapidTo(v.x, v.y, currentZ);
                    if (emission.rapidZ < currentZ)
                        rapidZ(emission.rapidZ);
                    const float top = record->stockTopZ - op->startDepth;
                    if (currentZ > top)
                        feedTo(v.x, v.y, top, op->plungeRate);
                    feedTo(v.x, v.y, emission.cutZ, op->plungeRate);
                }
            }
            const float feed = op->feedRate
                * (path->HasFlag(ShapeFlag::innermostLoop) ? emission.firstLoopFeedScale : 1.0f);
            out.SetSpindle(spindle);
            out.SetFeed(feed);
            out.SetZ(currentZ);
            auto appendPoint = [&](const VERT &v, bool always) {
                out.SetXY(v.vx, v.vy);
                if (always || !HasLastOutput(out) || !out.SameXY(emission.dupPointDistSq))
                    out.AppendMove(false);
            };
            const qsizetype primCount = path->prims.size();
            for (qsizetype i = 0; i < primCount; ++i) {
                const PRIM &prim = path->prims.at(i);
                appendPoint(path->verts.at(prim.p0), false);
                appendPoint(path->verts.at(prim.p1), i == primCount - 1);
            }
        }

        continuing = false;
        if (g + 1 == groups.size()) {
            if (emission.retractAtEnd)
                rapidZ(emission.useEndRetractZ ? emission.endRetractZ : record->retractZ);
        } else {
            PathShape *next = FirstPathChild(groups.at(g + 1));
            if (!next || next->prims.isEmpty()) {
                rapidZ(record->retractZ);
            } else {
                const Point2 p = FirstVertex(next);
                const Point2 c(out.cur.vx, out.cur.vy);
                const bool crosses = emission.rasterLinks ? LineCrossesPath_Raster(c, p, boundary)
                                                          : LineCrossesPath_Pocket(c, p, boundary);
                if (crosses && emission.regions) {
                    std::optional<Point2> detour;
                    const float z = GetDepthRegionRetractHeight(
                        emission.region, c, emission.region, p, emission.noLiftLinkHalf,
                        *emission.regions, emission.linkLift, &detour);
                    rapidZ(std::max(z, currentZ));
                    if (detour)
                        rapidTo(detour->x, detour->y, currentZ);
                } else if (crosses) {
                    rapidZ(record->retractZ);
                } else if ((p - c).Length() <= emission.maxDirectLink) {
                    continuing = true;
                } else {
                    rapidZ(pocketLift != 0.0f
                               ? std::max(emission.linkLift, pocketLift) + emission.linkBaseZ
                               : projectRetractZ);
                }
            }
        }
        if (HasLastOutput(out))
            toolPos = Point2(out.cur.vx, out.cur.vy);
    }
    if (emission.regions)
        prevRegion = emission.region;
}

void CutBuilder::EmitOffsetPasses(const std::shared_ptr<OP_INFO> &record,
                                  QList<OFFSET_PASS> &passes, DepthOrder order)
{
    DEPTH_REGIONS regions;
    QHash<AREA *, int> passOf;
    QHash<AREA *, QList<GroupShape *>> groupsOf;
    for (qsizetype i = 0; i < passes.size(); ++i) {
        OFFSET_PASS &pass = passes[i];
        auto *set = new FindNestedShapes;
        set->Execute(pass.areas, nullptr);
        regions.AddRegion(set, pass.emission.cutZ);
        for (AREA *area : std::as_const(set->results))
            passOf.insert(area, int(i));
        if (set->results.isEmpty())
            continue;
        for (GroupShape *group : std::as_const(pass.groups)) {
            AREA *owner = nullptr;
            PathShape *first = FirstPathChild(group);
            if (group->FirstChild()) {
                for (AREA *area : std::as_const(set->results)) {
                    for (Shape *child = group->FirstChild(); child && !owner;
                         child = GroupShape::NextSibling(child)) {
                        if (area->shapes.contains(child))
                            owner = area;
                    }
                    if (owner)
                        break;
                }
                if (!owner && first && !first->prims.isEmpty()) {
                    const Point2 v = FirstVertex(first);
                    owner = SmallestArea(set->results, [&v](AREA *area) {
                        return area->shapes.first()->GetType() == ShapeType::Path
                            && static_cast<PathShape *>(area->shapes.first())->Contains(v);
                    });
                }
                if (!owner) {
                    const Rect2 childBounds = *group->FirstChild()->GetBounds();
                    owner = SmallestArea(set->results, [&childBounds](AREA *area) {
                        return area->shapes.first()->GetBounds()->Contains(childBounds,
                                                                           GroupBoundsToleranceMm);
                    });
                }
            }
            if (!owner) {
                qWarning() << "VCarve: offset group found in no island - assigning it to the first";
                owner = set->results.first();
            }
            groupsOf[owner].append(group);
        }
    }

    QList<AREA *> ordered;
    OrderDepthRegions(regions, order, toolPos, ordered);
    AREA *lastWithGroups = nullptr;
    for (AREA *area : std::as_const(ordered)) {
        if (!groupsOf.value(area).isEmpty())
            lastWithGroups = area;
    }

    PathOutputHelper helper;
    helper.SetOperation(record);
    prevRegion = nullptr;
    Cut_Cnc *settings = record->Settings();
    const float savedFinalDepth = settings->finalDepth;
    for (AREA *area : std::as_const(ordered)) {
        auto found = groupsOf.find(area);
        if (found == groupsOf.end() || found->isEmpty())
            continue;
        const OFFSET_PASS &pass = passes.at(passOf.value(area));
        OFFSET_EMIT emission = pass.emission;
        emission.regions = &regions;
        emission.region = area;
        emission.noLiftLinkHalf = 0.0f;
        emission.retractAtEnd = area == lastWithGroups;
        settings->finalDepth = pass.finalDepth;
        EmitOffsetGroups(record, helper, *found, area->shapes, emission);
    }
    settings->finalDepth = savedFinalDepth;
    prevRegion = nullptr;
    helper.EndPath();
}

void CutBuilder::FreeOffsetPasses(QList<OFFSET_PASS> &passes)
{
    for (OFFSET_PASS &pass : passes) {
        qDeleteAll(pass.groups);
        qDeleteAll(pass.ownedShapes);
    }
    passes.clear();
}
