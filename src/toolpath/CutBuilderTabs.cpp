// Tabs: positions along each cut path, the tab geometry of a pass, and the
// moves that climb over a tab while a primitive is cut.
#include "toolpath/CutBuilder.h"

#include "core/LineGeometry.h"
#include "core/GeometryTolerances.h"
#include "geometry/PathWalker.h"
#include "operations/Cut_Profile.h"
#include "shapes/PathShape.h"
#include "toolpath/PathOutputHelper.h"

#include <QCoreApplication>

#include <cmath>

namespace {

constexpr float TabFlankMm = 0.01f;
constexpr int TabMaxRounds = 90000;

QString TabText(const char *text) { return QCoreApplication::translate("CutBuilder", text); }

// Z of the straight line through a and b (as (distance, Z)) at distance s.
float TabLineZ(const Point2 &a, const Point2 &b, float s)
{
    if (b.x == a.x)
        return b.y;
    return a.y + (s - a.x) * (b.y - a.y) / (b.x - a.x);
}

// Distance where the line (p0, p1) meets the line (q0, q1); p0.x when parallel.
float TabLinesMeet(const Point2 &p0, const Point2 &p1, const Point2 &q0, const Point2 &q1)
{
    const double rx = p1.x - p0.x;
    const double ry = p1.y - p0.y;
    const double sx = q1.x - q0.x;
    const double sy = q1.y - q0.y;
    const double denom = rx * sy - ry * sx;
    if (std::fabs(denom) < TabLinesMinDeterminantMm2)
        return p0.x;
    const double t = ((q0.x - p0.x) * sy - (q0.y - p0.y) * sx) / denom;
    return float(p0.x + t * rx);
}

float CutLineZ(float cutZ, float s, float lapLength, float lapDescent, float lapStartZ)
{
    if (lapDescent != 0.0f && lapLength > 0.0f)
        return float(double(lapStartZ) + double(lapDescent) * double(s) / double(lapLength));
    return cutZ;
}

} // namespace

void CutBuilder::FilterTabs(Cut_Profile *operation, QList<Shape *> &paths,
                            QHash<Shape *, QList<float>> &table)
{
    const float size = operation->Tabs.size;
    const float hw = 0.5f * size + operation->tool.GetToolRadiusMm();
    for (Shape *shape : std::as_const(paths)) {
        PathShape *path = shape->GetPath();
        if (!path || shape->Tabs(false, false).isEmpty())
            continue;
        const QList<float> gaps = path->genTabOffsets(size);
        if (gaps.isEmpty())
            continue;
        QList<float> kept;
        float running = 0.0f;
        for (float gap : gaps) {
            running += gap;
            if (kept.isEmpty() || running - hw > hw + kept.last())
                kept.append(running);
        }
        const float length = float(path->Length());
        if (path->IsClosed() && kept.size() >= 2 && hw + kept.last() >= length + kept.first() - hw)
            kept.removeLast();
        table.insert(shape, kept);
    }
}

void CutBuilder::InitTabVar(TabVars &vars, QList<float> &positions,
                            const std::shared_ptr<OP_INFO> &record, Cut_Profile *operation,
                            PathShape *path, float cutZ, float &startZ, bool &extended,
                            float lapLength, float lapDescent, float lapStartZ)
{
    vars.topStart = vars.topEnd = vars.rampStart = vars.rampEnd = -1.0f;
    vars.index = vars.preparedIndex = -1;
    vars.halfWidth = 0.5f * operation->Tabs.size + operation->tool.GetToolRadiusMm();
    vars.state = 0;
    vars.topZ = record->stockTopZ - operation->startDepth;
    vars.baseZ = record->stockTopZ - operation->finalDepth;
    // A tab as high as the whole cut is a full retract. This changes the
    // generation's own copy of the settings, never the user's operation.
    if (operation->finalDepth > operation->startDepth
        && operation->Tabs.thickness >= operation->finalDepth - operation->startDepth)
        operation->Tabs.tabType = CNCTabs::FullRetract;
    else if (operation->Tabs.tabType == CNCTabs::PartialRetract
             || operation->Tabs.tabType == CNCTabs::Ramp)
        vars.topZ = vars.baseZ + operation->Tabs.thickness;
    if (positions.isEmpty())
        return;
    vars.index = 0;
    vars.pathLength = float(path->Length());
    // A tab crossing the seam of a closed path is cut at both ends of the
    // walk; an open path has no seam, so no copy.
    const bool closed = path->IsClosed();
    if (closed && !extended && vars.halfWidth > vars.pathLength - positions.last()) {
        positions.prepend(positions.last() - vars.pathLength);
        extended = true;
    }
    SetupTab(vars, positions, operation, cutZ, lapLength, lapDescent, lapStartZ);
    if (vars.state != -1) {
        int atStart = 0;
        if (vars.topEnd < 0.0f)
            atStart = 3;
        else if (vars.topStart < 0.0f)
            atStart = 2;
        else if (vars.rampStart < 0.0f)
            atStart = 1;
        if (atStart > 0) {
            vars.state = atStart;
            if (closed && !extended) {
                positions.append(vars.pathLength + positions.at(vars.index));
                extended = true;
            }
        }
    }
    if (vars.topZ >= startZ) {
        if (vars.state == 1)
            startZ = std::min(vars.topZ, TabLineZ(vars.upFoot, vars.upTop, 0.0f));
        else if (vars.state == 2)
            startZ = vars.topZ;
        else if (vars.state == 3)
            startZ = std::min(vars.topZ, TabLineZ(vars.downTop, vars.downFoot, 0.0f));
    }
}

void CutBuilder::SetupTab(TabVars &vars, QList<float> &positions, Cut_Profile *operation,
                          float cutZ, float lapLength, float lapDescent, float lapStartZ)
{
    if (positions.isEmpty() || vars.index < 0 || vars.index == vars.preparedIndex)
        return;
    vars.preparedIndex = vars.index;
    if (vars.index >= positions.size()) {
        vars.state = -1;
        vars.index = -1;
        vars.topStart = vars.topEnd = vars.rampStart = vars.rampEnd = -1.0f;
        return;
    }
    vars.state = 0;
    const float c = positions.at(vars.index);
    const float zoneStart = c - vars.halfWidth;
    const float zoneEnd = c + vars.halfWidth;
    const float diameter = operation->tool.diameterMm;
    if (operation->Tabs.tabType == CNCTabs::Ramp) {
        if (diameter < operation->Tabs.size) {
            vars.topStart = c - operation->tool.GetToolRadiusMm();
            vars.topEnd = c + operation->tool.GetToolRadiusMm();
        } else {
            vars.topStart = vars.topEnd = c;
        }
    } else {
        vars.topStart = zoneStart + TabFlankMm;
        vars.topEnd = zoneEnd - TabFlankMm;
    }
    vars.upFoot = Point2(zoneStart, vars.baseZ);
    vars.upTop = Point2(vars.topStart, vars.topZ);
    vars.downTop = Point2(vars.topEnd, vars.topZ);
    vars.downFoot = Point2(zoneEnd, vars.baseZ);
    const float zA = CutLineZ(cutZ, zoneStart, lapLength, lapDescent, lapStartZ);
    const float zB = CutLineZ(cutZ, zoneEnd, lapLength, lapDescent, lapStartZ);
    vars.rampStart
        = TabLinesMeet(Point2(zoneStart, zA), Point2(zoneEnd, zB), vars.upFoot, vars.upTop);
    vars.rampEnd = TabLinesMeet(Point2(vars.rampStart, zA), Point2(zoneEnd, zB), vars.downTop,
                                vars.downFoot);
}

void CutBuilder::GenerateTabPrims(TabVars &vars, QList<float> &positions, Cut_Profile *operation,
                                  Cut_Cnc *owner, float cutZ, float endDistance, double &walked,
                                  float &remaining, int &lastVertex, const PRIM &prim,
                                  PathOutputHelper &out, PathShape *path, PathWalker &walker,
                                  float lapLength, float lapDescent, float lapStartZ)
{
    const float feed = operation->feedRate;
    if (vars.topZ <= cutZ && lapDescent == 0.0f) {
        out.SetFeed(feed);
        return;
    }
    const float descentFeed
        = operation->Tabs.tabType == CNCTabs::Ramp ? operation->rampRate : operation->plungeRate;
    auto lineZ = [&](float s) { return CutLineZ(cutZ, s, lapLength, lapDescent, lapStartZ); };
    auto moveAlong = [&](float to, float z, float moveFeed) {
        const float step = to - float(walked);
        if (step > 0.0f)
            walker.AdvanceBy_fast(step, false);
        Point2 p;
        walker.GetPoint(p);
        out.SetXY(p.x, p.y);
        out.SetZ(z);
        out.SetFeed(moveFeed);
        out.AppendMove(false);
        remaining -= std::max(step, 0.0f);
        walked = to;
    };
    auto finishPrimitive = [&](float z) {
        const Point2 end = path->verts.at(prim.p1).Pos();
        out.SetXY(end.x, end.y);
        out.SetZ(z);
        out.SetFeed(feed);
        out.AppendMove(false);
        lastVertex = prim.p1;
        walked += remaining;
        walker.AdvanceToNextPrim_fast();
        remaining = 0.0f;
    };
    auto beyond = [&](float s) { return s > endDistance || s < float(walked); };

    int rounds = 0;
    for (; rounds < TabMaxRounds; ++rounds) {
        SetupTab(vars, positions, operation, cutZ, lapLength, lapDescent, lapStartZ);
        if (vars.index < 0 || vars.rampStart > endDistance)
            break;
        if (lapDescent != 0.0f && !(vars.topZ > lineZ(vars.topStart))
            && !(vars.topZ > lineZ(vars.topEnd)))
            vars.state = 4;
        if (vars.state == 0) {
            if (walked > vars.rampStart) {
                AddOpWarning(owner, TabText("Unable to apply tabs, shape is likely too small"),
                             true);
                break;
            }
            moveAlong(vars.rampStart, lineZ(vars.rampStart), feed);
            vars.state = 1;
        } else if (vars.state == 1) {
            if (beyond(vars.topStart)) {
                finishPrimitive(
                    std::min(vars.topZ, TabLineZ(vars.upFoot, vars.upTop, endDistance)));
                break;
            }
            moveAlong(vars.topStart, vars.topZ, feed);
            vars.state = 2;
        } else if (vars.state == 2) {
            if (vars.topStart == vars.topEnd) {
                vars.state = 3;
                continue;
            }
            if (beyond(vars.topEnd)) {
                finishPrimitive(out.Z());
                break;
            }
            moveAlong(vars.topEnd, vars.topZ, feed);
            vars.state = 3;
        } else if (vars.state == 3) {
            if (beyond(vars.rampEnd)) {
                finishPrimitive(std::max(lineZ(endDistance),
                                         TabLineZ(vars.downTop, vars.downFoot, endDistance)));
                break;
            }
            moveAlong(vars.rampEnd, lineZ(vars.rampEnd), descentFeed);
            vars.state = 4;
        } else {
            ++vars.index;
        }
    }
    // A part that breaks free silently is worse than a warning: say so and
    // point the troubleshooter at it.
    if (rounds >= TabMaxRounds - 1)
        AddOpWarning(owner,
                     TabText("Unable to generate Tabs, please check the dimensions of the shape"),
                     true);
    out.SetFeed(feed);
}

TabRelocator::Outcome CutBuilder::RelocateTabsToOffsets(
    QStringList &warnings, const QList<Shape *> &sources, QList<Shape *> &offsets,
    QList<QList<int>> &tags, TabAssignment *assignmentOut, std::optional<PathRTreeMap> &sourceTrees,
    float offset, float tolerance, std::optional<PathRTreeMap> &offsetTrees,
    const QList<QList<int>> *allowed)
{
    return TabRelocator::Relocate(warnings, sources, offsets, tags, assignmentOut, sourceTrees,
                                  offset, tolerance, offsetTrees, allowed);
}
