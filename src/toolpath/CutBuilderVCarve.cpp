// V-carving: the tool centre follows the medial axis of each closed area and
// goes as deep as the tool must to touch both walls there.
#include "toolpath/CutBuilder.h"

#include "cnc/tools/CNCProjectSetup.h"
#include "core/GeometryTolerances.h"
#include "core/Logging.h"
#include "geometry/MedialOffsetter.h"
#include "geometry/MedialWalker.h"
#include "operations/Cut_VCarve.h"
#include "operations/ToolMap.h"
#include "operations/cncToolDef.h"
#include "shapeops/FindNestedShapes.h"
#include "shapes/EasyShape.h"
#include "shapes/GroupShape.h"
#include "shapes/PathShape.h"
#include "toolpath/PathOutputHelper.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Degrees to radians as the carve's angle has always been converted (pi/180
// rounded to single precision), so depths match the tool's own tables.
constexpr double VCarveDegreesToRadians = 0.01745329238474369;
// How far (mm) the tapered end mill may travel at the surface between two
// stretches before it lifts to cross the gap at rapid.
constexpr float VCarveTipGapMm = 0.1f;
constexpr int VCarveIslandsPerCancelCheck = 32;
constexpr int VCarveMaxBallSteps = 16;
constexpr double VCarveBallStepsPerMm = 8.0;
// The rest clearing's reach test runs this far past the clearing tool.
constexpr double VCarveReachMarginMm = 0.001953125;
constexpr float VCarvePi = 3.1415927f;
// Of an operation's 2000 progress steps, what an inlay plug's levels may use.
constexpr int VCarvePlugLevelsProgress = 1400;

QString VCarveText(const char *text) { return QCoreApplication::translate("CutBuilder", text); }

// The point between a and b at which the radius, linear from ra to rb,
// reaches r.
DPoint2 VCarveRadiusPoint(const DPoint2 &a, const DPoint2 &b, double ra, double rb, double r)
{
    const double span = rb - ra;
    const double t = std::fabs(span) > 0.0 ? std::clamp((r - ra) / span, 0.0, 1.0) : 1.0;
    return DPoint2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}

} // namespace

int CutBuilder::VCarvePrimCount(const QList<Shape *> &shapes)
{
    int count = 0;
    for (Shape *shape : shapes) {
        if (PathShape *path = shape->GetPath())
            count += int(path->prims.size());
    }
    return count;
}

CutBuilder::VCarvePlugLevels CutBuilder::VCarvePlugLevelsFor(const Cut_VCarveInlayPlug &plug,
                                                             cncToolDef &tool, float passDepth)
{
    VCarvePlugLevels levels;
    levels.fitDepth = double(plug.inlayDepth) - plug.glueGap;
    levels.height = plug.surfaceGap + levels.fitDepth;
    tool.profileChanged = true;
    levels.step = std::min(double(passDepth), double(tool.toolMap()->tAt(1.0f)) * tool.lengthMm);
    if (levels.step > 0.0 && levels.height > 0.0)
        levels.count = std::max(int(std::ceil(levels.height / levels.step)), 1);
    return levels;
}

bool CutBuilder::WalkVCarvePlugLevels(
    const std::shared_ptr<OP_INFO> &record, cncToolDef &tool, const VCarvePlugLevels &levels,
    double outer0, double firstReport, const std::function<EasyShape(double)> &region,
    const std::function<OFFSET_PASS(const VCarvePlugLevel &, QList<Shape *> &)> &onLevel,
    QList<OFFSET_PASS> &passes)
{
    const int base = opProgressBase;
    auto reportLevel = [&](double fraction) {
        SetProgressValue(base + int(std::clamp(fraction, 0.0, 1.0) * 2000.0));
        return PumpAndCheckCancel();
    };
    VCarvePlugLevel level;
    level.progressSpan = VCarvePlugLevelsProgress / levels.count;
    double previousToolOffset = -1.0;
    for (int t = 1;; ++t) {
        if (reportLevel((t - 1 + firstReport) / levels.count))
            return false;
        level.depth = levels.DepthOf(t);
        level.last = levels.IsLast(t);
        const double toolOffset = tool.GetVOffsetAtHeight(float(level.depth));
        // The plug no longer widens: every further level would repeat this one.
        if (previousToolOffset >= toolOffset)
            return true;
        level.outOffset = outer0 - toolOffset;
        EasyShape area = region(level.outOffset);
        if (reportLevel((t - 1 + 0.3) / levels.count))
            return false;
        QList<Shape *> paths;
        for (PathShape *path : area.TakePaths())
            paths.append(path);
        if (!paths.isEmpty()) {
            const OFFSET_PASS pass = onLevel(level, paths);
            if (pass.groups.isEmpty())
                qDeleteAll(paths);
            else
                passes.append(pass);
            level.previousDepth = level.depth;
        }
        previousToolOffset = toolOffset;
        if (level.last || WasCancelled())
            return !WasCancelled();
    }
}

CutBuilder::OFFSET_PASS CutBuilder::VCarveLevelPass(const OP_INFO &record,
                                                    const QList<Shape *> &paths, double start,
                                                    double depth, double previousDepth,
                                                    double maxDirectLink)
{
    OFFSET_PASS pass;
    pass.areas = paths;
    pass.ownedShapes = paths;
    OFFSET_EMIT &emission = pass.emission;
    emission.rapidZ = record.stockTopZ + record.plungeClearance;
    emission.cutZ = float(record.stockTopZ - start - depth);
    emission.rampTopZ = float(record.stockTopZ - start - previousDepth);
    emission.linkBaseZ = emission.rampTopZ;
    emission.maxDirectLink = maxDirectLink;
    emission.linkLift = 0.0f;
    emission.retractAtEnd = true;
    emission.reverseForConventional = true;
    emission.firstLoopFeedScale = 1.0f;
    emission.dupPointDistSq = VCarveSamePointSquaredMm2;
    pass.finalDepth = float(start + depth);
    return pass;
}

bool CutBuilder::VCarve_CommonSetup(const std::shared_ptr<OP_INFO> &record, cncToolDef &tool,
                                    VCarveToolInfo &info, FindNestedShapes *nested)
{
    CheckForOpenShapes(record, VCarveText("contains one or more open shapes that will be skipped"));
    if (tool.includedAngleDegrees == 0.0f)
        return false;
    if (nested) {
        nested->Execute(record->flatShapes, nullptr);
        nested->OrderResults(toolPos);
    }
    info.tanHalfAngle = std::tan(double(tool.includedAngleDegrees) * 0.5 * VCarveDegreesToRadians);
    info.depthPerRadius = 1.0 / info.tanHalfAngle;
    info.toolRadius = tool.GetToolRadiusMm();
    info.toolLength = tool.lengthMm;
    info.tipDepthOffset = 0.0;
    if (tool.type == cncToolDef::TaperedBallMill) {
        info.tipRadius = tool.radiusMm;
        info.tipDepthOffset
            = double(float(info.tipRadius * info.depthPerRadius)) - double(info.tipRadius);
    } else if (tool.type == cncToolDef::TaperedEndMill) {
        info.tipRadius = tool.tipDiameterMm * 0.5f;
        info.tipDepthOffset = double(float(info.tipRadius * info.depthPerRadius));
    }
    return true;
}

void CutBuilder::OutputVCarve(const std::shared_ptr<OP_INFO> &record, MedialWalker &walker,
                              float tolerance, double maxRadius, float &deepest, bool first,
                              bool last, const VCarveToolInfo &info)
{
    Cut_Cnc *settings = record->Settings();
    cncToolDef &tool = settings->tool;
    QList<MedialWalker::ISLAND> islands;
    bool clamped = false;
    walker.BuildVCarve(maxRadius, tolerance, islands, clamped);

    if (maxRadius > 0.0) {
        int capped = 0;
        double largest = 0.0;
        for (MedialWalker::ISLAND &island : islands) {
            for (float &radius : island.values) {
                if (radius > maxRadius) {
                    largest = std::max(largest, double(radius));
                    radius = float(maxRadius);
                    ++capped;
                }
            }
        }
        if (capped > 0)
            qWarning() << "VCarve: BuildVCarve returned" << capped
                       << "points past the depth limit (max radius" << largest << "vs limit"
                       << maxRadius << ") - capped";
    }

    DPoint2 cursor(toolPos.x, toolPos.y);
    walker.SortIslands(cursor, islands);
    toolPos = Point2(float(cursor.x), float(cursor.y));

    const float surfaceZ = record->stockTopZ - settings->startDepth;
    // Gaps narrower than a flat tip are crossed at the retract height above
    // the cut surface, never below the stock top plus the clearance.
    const float liftZ = std::max(record->retractZ - settings->startDepth,
                                 record->stockTopZ + record->plungeClearance);
    const float feed = settings->feedRate;
    const float spindle = settings->spindleSpeed;
    const bool ball = tool.type == cncToolDef::TaperedBallMill;
    const bool flatTip = tool.type == cncToolDef::TaperedEndMill;
    const bool vbit = tool.type == cncToolDef::VBit;
    ToolMap *map = ball ? tool.toolMap() : nullptr;
    const double tip = info.tipRadius;

    PathOutputHelper out;
    out.SetOperation(record);
    out.NewPath();
    out.SetSpindle(spindle);

    auto moveTo = [&](const DPoint2 &p, double depth) {
        out.SetXY(float(p.x), float(p.y));
        out.SetZ(float(double(surfaceZ) - depth));
        out.SetFeed(feed);
        out.AppendMove(false);
    };
    auto ballDepth = [&](double radius) {
        return double(map->tAt(float(radius / info.toolRadius))) * info.toolLength;
    };

    bool anyOutput = false;
    for (qsizetype index = 0; index < islands.size(); ++index) {
        if (index % VCarveIslandsPerCancelCheck == 0 && PumpAndCheckCancel()) {
            out.EndPath();
            return;
        }
        const MedialWalker::ISLAND &island = islands.at(index);
        if (island.points.isEmpty())
            continue;
        const DPoint2 &start = island.points.first();
        out.SetXY(float(start.x), float(start.y));
        out.SetZ(first && !anyOutput ? record->safeZ : record->retractZ);
        out.AppendRapid();
        anyOutput = true;
        out.SetFeed(feed);
        out.SetSpindle(spindle);

        DPoint2 previous = start;
        double t = 0.0;
        for (qsizetype k = 0; k < island.points.size(); ++k) {
            const DPoint2 &point = island.points.at(k);
            const double w = k < island.values.size() ? double(island.values.at(k)) : 0.0;
            if (vbit) {
                const double depth = w * info.depthPerRadius;
                deepest = std::max(deepest, float(depth));
                moveTo(point, depth);
            } else if (flatTip) {
                if (t >= tip && w >= tip) {
                    const double depth = w * info.depthPerRadius - info.tipDepthOffset;
                    deepest = std::max(deepest, float(depth));
                    moveTo(point, depth);
                } else if (t < tip && w >= tip) {
                    const DPoint2 b = VCarveRadiusPoint(previous, point, t, w, tip);
                    const float dx = out.cur.vx - float(b.x);
                    const float dy = out.cur.vy - float(b.y);
                    if (dx * dx + dy * dy > VCarveTipGapMm * VCarveTipGapMm) {
                        if (out.Z() < liftZ) {
                            out.SetZ(liftZ);
                            out.AppendRapid();
                        }
                        out.SetXY(float(b.x), float(b.y));
                        out.AppendRapid();
                        out.SetFeed(feed);
                    }
                    moveTo(b, 0.0);
                    const double depth = w * info.depthPerRadius - info.tipDepthOffset;
                    deepest = std::max(deepest, float(depth));
                    moveTo(point, depth);
                } else if (t >= tip && w < tip) {
                    moveTo(VCarveRadiusPoint(previous, point, t, w, tip), 0.0);
                }
            } else if (ball) {
                if (t >= tip && w >= tip) {
                    const double depth = ballDepth(w);
                    deepest = std::max(deepest, float(depth));
                    moveTo(point, depth);
                } else {
                    const double length = std::hypot(point.x - previous.x, point.y - previous.y);
                    int n = std::min(int(length * VCarveBallStepsPerMm), VCarveMaxBallSteps);
                    if (n == 0)
                        n = 1;
                    auto steps
                        = [&](const DPoint2 &a, const DPoint2 &b, double ra, double rb, int count) {
                              for (int j = 0; j < count; ++j) {
                                  const double f = double(j) / n;
                                  moveTo(DPoint2(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f),
                                         ballDepth(ra + (rb - ra) * f));
                              }
                          };
                    if (t < tip && w < tip) {
                        steps(previous, point, t, w, n);
                    } else if (t < tip) {
                        const DPoint2 b = VCarveRadiusPoint(previous, point, t, w, tip);
                        steps(previous, b, t, tip, n + 1);
                    } else {
                        const DPoint2 b = VCarveRadiusPoint(previous, point, t, w, tip);
                        const double depthB = ballDepth(tip);
                        deepest = std::max(deepest, float(depthB));
                        moveTo(b, depthB);
                        steps(b, point, tip, w, n);
                    }
                    const double depth = ballDepth(w);
                    deepest = std::max(deepest, float(depth));
                    moveTo(point, depth);
                }
            }
            previous = point;
            t = w;
        }
        out.SetZ(record->retractZ);
        out.AppendRapid();
    }
    out.SetZ(last ? record->safeZ : record->retractZ);
    if (out.path && !out.path->verts.isEmpty())
        out.AppendRapid();
    out.EndPath();
}

void CutBuilder::GenerateVCarveOp(const std::shared_ptr<OP_INFO> &record)
{
    auto *carve = record->SettingsAs<Cut_VCarve>();
    if (!carve)
        return;
    Cut_Cnc *owner = record->op;
    const int crossings = CountIntersections(record->flatShapes);
    if (crossings > 0) {
        AddOpError(owner,
                   VCarveText("The V-Carving operation '%1' (#%2) contains %3 intersection(s) "
                              "between shapes\nYou will need to fix these to continue.")
                       .arg(owner->name)
                       .arg(owner->opIndex + 1)
                       .arg(crossings));
        owner->troubleshoot = true;
        return;
    }
    const CutSetting *previous = owner->GetPrevLink();
    if (previous && previous->GetCutType() != CutSetting::VCarveClear)
        return;
    GenerateVCarveCommon(record, carve, static_cast<const Cut_VCarveClear *>(previous),
                         carve->maxDepth, carve->useMaxDepth);
}

void CutBuilder::GenerateVCarveCommon(const std::shared_ptr<OP_INFO> &record, Cut_VCarve *carve,
                                      const Cut_VCarveClear *clear, float maxDepth,
                                      bool useMaxDepth)
{
    Cut_Cnc *owner = record->op;
    const float savedPassDepth = carve->passDepth;
    const int base = opProgressBase;
    cncToolDef &tool = carve->tool;
    VCarveToolInfo info;
    FindNestedShapes nested;
    if (!VCarve_CommonSetup(record, tool, info, &nested))
        return;

    const int total = std::max(VCarvePrimCount(record->flatShapes), 1);

    tool.profileChanged = true;
    const float coneHeight = tool.toolMap()->tAt(1.0f) * float(info.toolLength);
    const float passDepth = std::min(carve->passDepth, coneHeight);
    carve->passDepth = passDepth;
    const bool limited = useMaxDepth && maxDepth != 0.0f;
    const double flatOffset = limited ? tool.GetVOffsetAtHeight(maxDepth) : 0.0;
    const float flatLimit = useMaxDepth ? maxDepth : 0.0f;

    struct VCarveGroup {
        std::unique_ptr<MedialOffsetter> offsetter;
        int areaIndex = 0;
        int progressBase = 0;
        int progressSpan = 0;
        float groupFinalDepth = 0.0f;
    };
    std::vector<VCarveGroup> groups;
    QList<OFFSET_PASS> passes;
    bool anyPass = false;
    bool cancelled = false;
    int done = 0;
    const auto areaCount = int(nested.results.size());
    for (int areaIndex = 0; areaIndex < areaCount && !cancelled; ++areaIndex) {
        const FindNestedShapes::RESULT *area = nested.results.at(areaIndex);
        if (area->shapes.isEmpty())
            continue;
        const int weight = VCarvePrimCount(area->shapes);
        const int start = base + int(double(done) / total * 2000.0);
        const int span = int(double(std::max(weight, 1)) / total * 2000.0);
        done += weight;
        SetProgressValue(start);

        QList<PathShape *> copies;
        for (Shape *shape : area->shapes) {
            if (PathShape *path = shape->GetPath()) {
                PathShape *copy = path->CopyPath();
                copy->RemoveDegeneratePrims(MedialDegeneratePrimMm);
                copies.append(copy);
            }
        }
        auto offsetter = std::make_unique<MedialOffsetter>();
        offsetter->progress.dialog = progress;
        offsetter->progress.base = start;
        offsetter->progress.range = span * 3 / 4;
        offsetter->Init(copies);
        qDeleteAll(copies);
        if (offsetter->progress.cancelled || WasCancelled()) {
            cancelled = true;
            break;
        }
        SetProgressValue(start + span * 3 / 4);
        const double maxR = offsetter->walker.GetMaxRadius(nullptr);
        const Rect2 &bounds = area->bounds;
        if (maxR > bounds.w || maxR > bounds.h) {
            qDebug() << "VCarve: medial axis radius" << maxR << "exceeds source bounds" << bounds.w
                     << bounds.h << "- aborting this group";
            // The job must not look complete when an area is left uncut.
            AddOpWarning(owner,
                         VCarveText("An area could not be carved (its medial axis is broken) "
                                    "and was skipped."),
                         true);
            continue;
        }
        bool produced = false;
        const int passBase = start + span * 3 / 4;
        if (clear && useMaxDepth) {
            BuildVCarveOffsetPasses(record, carve, *offsetter, flatOffset, 0.0, passDepth, maxDepth,
                                    true, produced, passBase, span / 8, passes);
        } else if (!clear) {
            BuildVCarveOffsetPasses(record, carve, *offsetter, flatOffset, 0.0, passDepth,
                                    flatLimit, false, produced, passBase, span / 8, passes);
        }
        anyPass = anyPass || produced;
        if (WasCancelled()) {
            cancelled = true;
            break;
        }
        offsetter->Reset();
        groups.push_back({ std::move(offsetter), areaIndex, start, span, carve->finalDepth });
    }

    if (!cancelled)
        EmitOffsetPasses(record, passes, DepthOrderOf(carve));
    FreeOffsetPasses(passes);

    float deepest = 0.0f;
    for (const VCarveGroup &group : groups) {
        if (cancelled || PumpAndCheckCancel()) {
            cancelled = true;
            break;
        }
        carve->finalDepth = group.groupFinalDepth;
        if (clear && useMaxDepth) {
            const double flatDepth = record->opType == CutSetting::VCarveInlayPocket
                ? static_cast<Cut_VCarveInlayPocket *>(carve)->inlayDepth
                : carve->maxDepth;
            OutputVCarveRestOffsets(record, carve, clear, *group.offsetter, flatOffset, flatDepth,
                                    group.progressBase + group.progressSpan * 7 / 8,
                                    group.progressSpan / 8);
        }
        if (DoLogging)
            qDebug() << "Starting VCarve";
        OutputVCarve(record, group.offsetter->walker, VCarveWalkToleranceMm, flatOffset, deepest,
                     group.areaIndex == 0 && !anyPass, group.areaIndex == areaCount - 1, info);
        SetProgressValue(group.progressBase + group.progressSpan);
    }

    if (!cancelled && projectSetup && deepest > projectSetup->maxDepth) {
        AddOpWarning(owner,
                     VCarveText("The operation '%1' (#%2) will reach a depth of %3")
                         .arg(owner->name)
                         .arg(owner->opIndex + 1)
                         .arg(QString::number(double(deepest))),
                     false);
    }
    carve->passDepth = savedPassDepth;
}

void CutBuilder::OutputVCarveRestOffsets(const std::shared_ptr<OP_INFO> &record, Cut_VCarve *carve,
                                         const Cut_VCarveClear *clear, MedialOffsetter &offsetter,
                                         double flatOffset, double flatDepth, int progressBase,
                                         int progressSpan)
{
    if (flatOffset == 0.0)
        return;
    offsetter.Reset();
    if (!offsetter.DoStep(flatOffset, 0.0, 0.0))
        return;
    EasyShape flatArea;
    flatArea.AddFlatShapes(offsetter.results, true);
    offsetter.Reset();

    const double clearRadius = clear->tool.GetToolRadiusMm();
    EasyShape rest;
    if (offsetter.DoStep(clearRadius + flatOffset + VCarveReachMarginMm, 0.0, 0.0)) {
        EasyShape reached;
        reached.AddFlatShapes(offsetter.results, true);
        offsetter.Reset();
        rest = flatArea - (reached + float(clearRadius + 2.0 * VCarveReachMarginMm));
        rest.DeleteSmallerThan(carve->finishStepOver * VCarvePi * 2.0f);
    } else {
        offsetter.Reset();
        rest = flatArea;
    }
    QList<Shape *> areas = rest.toShapeList();
    QList<Shape *> boundary = flatArea.toShapeList();
    if (areas.isEmpty())
        return;
    // The V-bit finishes the flat bottom where the clearing tool could not reach.
    OutputOffsetPathsFor(record, areas, boundary, 0.0, carve->finishStepOver, carve->startDepth,
                         flatDepth, false, progressBase, progressSpan);
}

void CutBuilder::outputGeneratedOffsetPaths(const std::shared_ptr<OP_INFO> &record,
                                            PathOutputHelper &out, QList<GroupShape *> &groups,
                                            QList<Shape *> &boundary, double startDepth,
                                            double depth, double step)
{
    Cut_Cnc *settings = record->Settings();
    OFFSET_EMIT emission;
    emission.rapidZ = record->stockTopZ + record->plungeClearance;
    emission.cutZ = float(double(record->stockTopZ) - startDepth - depth);
    emission.rampTopZ = record->stockTopZ - settings->startDepth;
    emission.linkBaseZ = emission.rampTopZ;
    emission.maxDirectLink = step * 1.5;
    emission.linkLift = 0.0f;
    emission.retractAtEnd = true;
    emission.reverseForConventional = true;
    emission.firstLoopFeedScale = 1.0f;
    emission.dupPointDistSq = VCarveSamePointSquaredMm2;
    EmitOffsetGroups(record, out, groups, boundary, emission);
}
