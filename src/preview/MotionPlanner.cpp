#include "preview/MotionPlanner.h"

#include "machine/device/UserDeviceDef.h"
#include "operations/CutSetting.h"
#include "shapes/PathShape.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

constexpr float NoAccelerationLimit = 1e23f;
// Cosines beyond this count as a reversal (or, negated, as straight on).
constexpr float ReversalCosine = 0.999999f;

bool SameProfileCruise(const MotionPlanner::Block &block, float nextEntrySqr)
{
    return block.entrySpeedSqr == block.nominalSpeedSqr && nextEntrySqr == block.nominalSpeedSqr;
}

// The block's speed profile: accelerate, cruise, decelerate, or a triangle
// when the block is too short to reach its cruise speed.
struct BlockProfile {
    float vi = 0, vn = 0, vo = 0, a = 0, length = 0;
    float ta = 0, da = 0, td = 0, dd = 0;
    bool trapezoid = true;
    // Triangle values.
    float vHi = 0, vLo = 0, t1 = 0, shortLength = 0, vPeak = 0;

    BlockProfile(const MotionPlanner::Block &block, float nextEntrySqr)
        : vi(std::sqrt(block.entrySpeedSqr))
        , vn(std::sqrt(block.nominalSpeedSqr))
        , vo(std::sqrt(nextEntrySqr))
        , a(block.acceleration)
        , length(block.length)
    {
        ta = (vn - vi) / a;
        da = (vi + 0.5f * a * ta) * ta;
        td = (vn - vo) / a;
        dd = (vn - 0.5f * a * td) * td;
        trapezoid = length >= da + dd;
        if (!trapezoid) {
            vHi = std::max(vi, vo);
            vLo = std::min(vi, vo);
            t1 = (vHi - vLo) / a;
            shortLength = length - 0.5f * (vi + vo) * t1;
            vPeak = std::sqrt(vHi * vHi + a * shortLength);
        }
    }

    float Duration() const
    {
        if (trapezoid)
            return ta + td + (length - da - dd) / vn;
        return t1 + shortLength / (0.5f * (vHi + vPeak));
    }

    float DistanceAt(float tau) const
    {
        if (trapezoid) {
            const float cruiseTime = (length - da - dd) / vn;
            if (tau <= ta)
                return vi * tau + 0.5f * a * tau * tau;
            if (tau <= ta + cruiseTime)
                return da + vn * (tau - ta);
            const float late = tau - ta - cruiseTime;
            return da + (length - da - dd) + vn * late - 0.5f * a * late * late;
        }
        const float peakTime = shortLength / (0.5f * (vHi + vPeak));
        if (vi >= vo) {
            if (tau <= peakTime / 2)
                return vi * tau + 0.5f * a * tau * tau;
            const float late = tau - peakTime / 2;
            return shortLength / 2 + vPeak * late - 0.5f * a * late * late;
        }
        if (tau <= t1 + peakTime / 2)
            return vi * tau + 0.5f * a * tau * tau;
        const float late = tau - t1 - peakTime / 2;
        return shortLength / 2 + 0.5f * (vi + vo) * t1 + vPeak * late - 0.5f * a * late * late;
    }
};

bool ShapeHasPrims(const MotionPlanner::MP_SHAPE &shape)
{
    return shape.path && !shape.path->prims.isEmpty();
}

} // namespace

MotionPlanner::MotionPlanner()
    : axisAccel { params.maxAccelX, params.maxAccelY, params.maxAccelZ }
    , travelSpeed(params.rapidSpeed)
    , blocks(new Block[RingSize])
{
}

MotionPlanner::~MotionPlanner() = default;

void MotionPlanner::UpdateFromDeviceSettings(UserDeviceDef *device)
{
    if (device)
        params.ReadFromDeviceProfile(*device);
    params.RaiseToUsableLimits();
    axisAccel[0] = params.maxAccelX;
    axisAccel[1] = params.maxAccelY;
    axisAccel[2] = params.maxAccelZ;
}

void MotionPlanner::UpdateMotionParams(const MP_SHAPE &shape)
{
    if (!shape.path || !shape.op) {
        travelSpeed = params.rapidSpeed;
        return;
    }
    const float base = travelSpeed;
    const CutSetting *op = shape.op;
    if (op->IsCut() || op->IsOffsetVector()) {
        axisAccel[0] = params.maxAccelX;
        axisAccel[1] = params.maxAccelY;
        axisAccel[2] = params.maxAccelZ;
        travelSpeed = params.rapidSpeed * params.globalFactor;
        passes = 1;
    } else if (op->IsImage() || op->IsScanVector()) {
        axisAccel[0] = params.scanAccelX;
        axisAccel[1] = params.scanAccelY;
        axisAccel[2] = params.scanAccelZ;
        const float feed = op->GetFeedRate();
        float speed = base;
        if (!params.fastWhiteScan)
            speed = feed;
        else if (params.fastWhiteScanSpeed == 0.0f)
            speed = params.rapidSpeed;
        else if (params.fastWhiteScanSpeed > feed)
            speed = params.fastWhiteScanSpeed;
        travelSpeed = speed * params.globalFactor;
        passes = 1;
    } else {
        travelSpeed = base * params.globalFactor;
    }
}

void MotionPlanner::SkipEmptyShapes()
{
    while (shapeIndex < shapes.size() && !ShapeHasPrims(shapes.at(shapeIndex)))
        ++shapeIndex;
}

void MotionPlanner::AdvanceToNextShape()
{
    ++shapeIndex;
    passIndex = 0;
    segIndex = 0;
    atPrimEnd = 0;
    SkipEmptyShapes();
    if (shapeIndex < shapes.size())
        UpdateMotionParams(shapes.at(shapeIndex));
}

void MotionPlanner::Start(bool resetTotals)
{
    shapeIndex = passIndex = segIndex = atPrimEnd = 0;
    if (resetTotals) {
        blockCount = 0;
        totalDistance = rapidDistance = cutDistance = cutTime = rapidTime = 0.0f;
    }
    stepCount = 0;
    elapsedTime = 0.0f;
    blockTime = 0.0f;
    tail = head = planned = 0;
    nextHead = 1;
    passes = 1;
    prevNominalSpeedSqr = 0.0f;
    // A second run starts from the same speeds as the first.
    travelSpeed = params.rapidSpeed;
    SkipEmptyShapes();
    if (shapeIndex < shapes.size()) {
        UpdateMotionParams(shapes.at(shapeIndex));
        prevUnitDir[0] = prevUnitDir[1] = prevUnitDir[2] = 0.0f;
        prevPosition = startPosition;
    }
}

void MotionPlanner::InitSim(bool resetTotals)
{
    Start(resetTotals);
    while (!RingFull() && ConsumeBlock()) { }
}

bool MotionPlanner::ConsumeBlock()
{
    while (shapeIndex < shapes.size()) {
        const MP_SHAPE &shape = shapes.at(shapeIndex);
        if (!ShapeHasPrims(shape)) {
            AdvanceToNextShape();
            continue;
        }
        const PathShape *path = shape.path;
        const PRIM &prim = path->prims.at(segIndex);
        const int vertexIndex = atPrimEnd ? prim.p1 : prim.p0;
        // A primitive naming no vertex moves nowhere rather than reading past the list.
        const bool known = vertexIndex >= 0 && vertexIndex < path->verts.size();
        const VERT vertex
            = known ? path->verts.at(vertexIndex) : VERT(prevPosition.x, prevPosition.y);
        const Point3 target(vertex.vx, vertex.vy, known ? vertex.c0y : prevPosition.z);
        bool produced = false;
        const int shapeNumber = shapeIndex;
        const int passNumber = passIndex;
        const int segNumber = segIndex;
        if (atPrimEnd) {
            const float feed = vertex.c1x;
            const float speed = feed > 0.0f && std::isfinite(feed) ? feed : travelSpeed;
            produced
                = SubmitBlock(target, vertex.c0x, speed, true, shapeNumber, passNumber, segNumber);
            atPrimEnd = 0;
            if (++segIndex >= path->prims.size()) {
                segIndex = 0;
                if (++passIndex >= passes)
                    AdvanceToNextShape();
            }
        } else {
            if (segIndex == 0) {
                travelSpeed = params.rapidSpeed;
                produced = SubmitBlock(target, -1.0f, params.rapidSpeed, false, shapeNumber,
                                       passNumber, segNumber);
                UpdateMotionParams(shape);
            } else {
                produced = SubmitBlock(target, -1.0f, travelSpeed, false, shapeNumber, passNumber,
                                       segNumber);
            }
            atPrimEnd = 1;
        }
        if (produced)
            return true;
    }
    return false;
}

bool MotionPlanner::SubmitBlock(Point3 target, float powerValue, float speed, bool cutting,
                                int shape, int pass, int segment)
{
    if (target.x == UnchangedCoordinate)
        target.x = prevPosition.x;
    if (target.y == UnchangedCoordinate)
        target.y = prevPosition.y;
    if (target.z == UnchangedCoordinate)
        target.z = prevPosition.z;
    const float d[3]
        = { target.x - prevPosition.x, target.y - prevPosition.y, target.z - prevPosition.z };
    const float lengthSqr = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (lengthSqr == 0.0f)
        return false;
    const float length = std::sqrt(lengthSqr);
    Block &block = blocks[head];
    block.length = length;
    block.start = prevPosition;
    block.end = target;
    block.power = cutting ? powerValue : -1.0f;
    block.shapeRef = shape * 4 + (speed >= travelSpeed ? 1 : 0);
    block.passIndex = pass;
    block.segIndex = segment;

    const float maxSpeed[3] = { params.maxSpeedX, params.maxSpeedY, params.maxSpeedZ };
    float unit[3];
    float acceleration = NoAccelerationLimit;
    float nominal = speed;
    for (int axis = 0; axis < 3; ++axis) {
        unit[axis] = d[axis] / length;
        if (unit[axis] != 0.0f) {
            const float share = std::fabs(unit[axis]);
            acceleration = std::min(acceleration, axisAccel[axis] / share);
            nominal = std::min(nominal, maxSpeed[axis] / share);
        }
    }
    // Limits are raised when read, but a feed from a toolpath is not: a
    // block must always move.
    if (!(acceleration >= MinimumMotionLimit) || !std::isfinite(acceleration))
        acceleration = MinimumMotionLimit;
    if (!(nominal >= MinimumMotionLimit) || !std::isfinite(nominal))
        nominal = MinimumMotionLimit;
    block.acceleration = acceleration;
    block.nominalSpeedSqr = nominal * nominal;

    float junctionSqr = 0.0f;
    if (head == tail) {
        block.entrySpeedSqr = 0.0f;
    } else {
        const float cosine
            = -(unit[0] * prevUnitDir[0] + unit[1] * prevUnitDir[1] + unit[2] * prevUnitDir[2]);
        const float minSqr = params.minCornerSpeed * params.minCornerSpeed;
        if (cosine > ReversalCosine) {
            junctionSqr = minSqr;
        } else {
            const float clamped = std::max(cosine, -ReversalCosine);
            const float s = std::sqrt(0.5f * (1.0f - clamped));
            junctionSqr = std::max(params.cornerTolerance * acceleration * s / (1.0f - s), minSqr);
        }
    }
    block.maxEntrySpeedSqr = std::min({ junctionSqr, block.nominalSpeedSqr, prevNominalSpeedSqr });

    prevUnitDir[0] = unit[0];
    prevUnitDir[1] = unit[1];
    prevUnitDir[2] = unit[2];
    prevNominalSpeedSqr = block.nominalSpeedSqr;
    prevPosition = target;
    head = nextHead;
    nextHead = Next(head);
    RecalculatePlanSpeeds();
    return true;
}

void MotionPlanner::RecalculatePlanSpeeds()
{
    const int last = Prev(head);
    if (last == planned)
        return;
    Block &newest = blocks[last];
    newest.entrySpeedSqr
        = std::min(newest.maxEntrySpeedSqr, 2.0f * newest.acceleration * newest.length);

    for (int i = Prev(last); i != planned; i = Prev(i)) {
        Block &block = blocks[i];
        const Block &after = blocks[Next(i)];
        if (block.entrySpeedSqr != block.maxEntrySpeedSqr)
            block.entrySpeedSqr
                = std::min(block.maxEntrySpeedSqr,
                           after.entrySpeedSqr + 2.0f * block.acceleration * block.length);
    }

    for (int i = Next(planned);; i = Next(i)) {
        const Block &before = blocks[Prev(i)];
        Block &block = blocks[i];
        if (before.entrySpeedSqr < block.entrySpeedSqr) {
            const float reachable
                = before.entrySpeedSqr + 2.0f * before.acceleration * before.length;
            if (reachable < block.entrySpeedSqr) {
                block.entrySpeedSqr = reachable;
                planned = i;
            }
        }
        if (block.entrySpeedSqr == block.maxEntrySpeedSqr)
            planned = i;
        if (i == last)
            break;
    }
}

const MotionPlanner::Block *MotionPlanner::NextBlock() const
{
    const int next = Next(tail);
    return next == head ? nullptr : &blocks[next];
}

float MotionPlanner::ComputeBlockTime(const Block &block) const
{
    const Block *next = NextBlock();
    const float nextEntrySqr = next ? next->entrySpeedSqr : 0.0f;
    if (SameProfileCruise(block, nextEntrySqr))
        return block.length / std::sqrt(block.nominalSpeedSqr);
    return BlockProfile(block, nextEntrySqr).Duration();
}

float MotionPlanner::ComputeBlockInterp(const Block &block) const
{
    const float tau = simTime - elapsedTime;
    if (tau >= blockTime || blockTime <= 0.0f)
        return 1.0f;
    if (tau <= 0.0f)
        return 0.0f;
    const Block *next = NextBlock();
    const float nextEntrySqr = next ? next->entrySpeedSqr : 0.0f;
    if (SameProfileCruise(block, nextEntrySqr))
        return tau / blockTime;
    const float s = BlockProfile(block, nextEntrySqr).DistanceAt(tau) / block.length;
    return std::clamp(s, 0.0f, 1.0f);
}

float MotionPlanner::Simulate()
{
    Start(true);
    while (!RingFull() && ConsumeBlock()) { }
    blockCount = 0;
    opSpans.clear();

    int previousShape = -1;
    CutSetting *spanOp = nullptr;
    float spanStart = 0.0f;
    while (!RingEmpty()) {
        if (!RingFull())
            ConsumeBlock();
        const Block &block = blocks[tail];
        const int shape = block.shapeRef >> 2;
        if (shape != previousShape) {
            if (previousShape >= 0 && previousShape < shapes.size()
                && shapes.at(previousShape).path)
                shapes.at(previousShape).path->simEndTime = elapsedTime;
            if (shape >= 0 && shape < shapes.size()) {
                const MP_SHAPE &current = shapes.at(shape);
                if (current.path)
                    current.path->simStartTime = elapsedTime;
                if (current.op && current.op != spanOp) {
                    if (spanOp)
                        opSpans.append({ spanOp, spanStart, elapsedTime });
                    spanOp = current.op;
                    spanStart = elapsedTime;
                }
            }
            previousShape = shape;
        }
        const float t = ComputeBlockTime(block);
        ++blockCount;
        elapsedTime += t;
        totalDistance += block.length;
        if (block.power >= 0.0f) {
            cutDistance += block.length;
            cutTime += t;
        } else {
            rapidDistance += block.length;
            rapidTime += t;
        }
        DiscardCurrentBlock();
    }
    if (!shapes.isEmpty() && shapes.last().path)
        shapes.last().path->simEndTime = elapsedTime;
    opSpans.append({ spanOp, spanStart, elapsedTime });
    averageSpeed = elapsedTime > 0.0f ? totalDistance / elapsedTime : 0.0f;

    const int whole = int(std::floor(elapsedTime));
    const int hundredths = int(std::floor(100.0f * elapsedTime)) % 100;
    qDebug().noquote() << "total time:"
                       << QString::asprintf("%d:%02d.%02d", whole / 60, whole % 60, hundredths)
                       << "distance:" << totalDistance << "avg speed:" << averageSpeed
                       << "segments:" << blockCount;
    return elapsedTime;
}

bool MotionPlanner::SimulateStep(SimParams &out)
{
    if (RingEmpty()) {
        GetSimParams(out);
        return false;
    }
    if (!RingFull())
        ConsumeBlock();
    blockTime = ComputeBlockTime(blocks[tail]);
    GetSimParams(out);
    if (simTime > elapsedTime + blockTime) {
        elapsedTime += blockTime;
        blockTime = 0.0f;
        DiscardCurrentBlock();
        ++stepCount;
        return true;
    }
    return false;
}

void MotionPlanner::GetSimParams(SimParams &out) const
{
    if (RingEmpty()) {
        out.start = out.end = prevPosition;
        out.power = -1.0f;
        out.interp = 0.0f;
        out.rapid = true;
        out.op = nullptr;
        out.blockStartTime = out.blockEndTime = elapsedTime;
        out.speedSqr = travelSpeed * travelSpeed;
        return;
    }
    const Block &block = blocks[tail];
    out.start = block.start;
    out.end = block.end;
    out.power = block.power;
    out.rapid = (block.shapeRef & 3) != 0;
    const int shape = block.shapeRef >> 2;
    if (shape >= 0 && shape < shapes.size())
        out.op = shapes.at(shape).op;
    else
        qDebug() << "curPath: " << shapeIndex << " pBlock->shapeIndex: " << shape;
    out.blockStartTime = elapsedTime;
    out.blockEndTime = elapsedTime + blockTime;
    out.speedSqr = block.nominalSpeedSqr;
    out.interp = simTime - elapsedTime >= blockTime ? 1.0f : ComputeBlockInterp(block);
}

bool MotionPlanner::GetBlockInfo(int &shape, int &pass, int &segment) const
{
    if (RingEmpty())
        return false;
    const Block &block = blocks[tail];
    shape = block.shapeRef >> 2;
    pass = block.passIndex;
    segment = block.segIndex;
    return true;
}

bool MotionPlanner::GetBlockSpeed(float &speed) const
{
    if (RingEmpty())
        return false;
    speed = std::sqrt(blocks[tail].nominalSpeedSqr);
    return true;
}

float MotionPlanner::CurrentExitSpeedSqr() const
{
    if (RingEmpty())
        return 0.0f;
    const Block *next = NextBlock();
    return next ? next->entrySpeedSqr : 0.0f;
}

float MotionPlanner::CurrentExitSpeed() const { return std::sqrt(CurrentExitSpeedSqr()); }

void MotionPlanner::DiscardCurrentBlock()
{
    if (RingEmpty())
        return;
    if (tail == planned)
        planned = Next(planned);
    tail = Next(tail);
}
