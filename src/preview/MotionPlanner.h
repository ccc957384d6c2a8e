#pragma once

#include "preview/MotionPlannerParams.h"

#include "core/Point3.h"

#include <QList>

#include <cstdint>
#include <memory>

class CutSetting;
class PathShape;
class Protocol;
class UserDeviceDef;

// A run of consecutive toolpaths of one operation and when the job reaches
// and leaves it (seconds from the job start).
struct OpTimeSpan {
    CutSetting *op = nullptr;
    float startTime = 0.0f;
    float endTime = 0.0f;
};

// The simulated machine at one moment: the block being run and how far
// along it the tool is. Millimetres and seconds.
struct SimParams {
    Point3 start;
    Point3 end;
    float power = -1.0f; // -1 when not cutting
    float interp = 0.0f; // fraction of the block's length covered
    bool rapid = true;
    CutSetting *op = nullptr; // null when idle
    float blockStartTime = 0.0f;
    float blockEndTime = 0.0f;
    float speedSqr = 0.0f; // squared cruise speed, (mm/s)²
    int32_t segIndex = 0; // free for the caller (the simulation view numbers its segments)
};

// Times a job the way a controller with look-ahead runs it: every straight
// move is a block with a trapezoidal speed profile, blocks meet at corner
// speeds from a junction deviation, and a ring of 64 blocks (63 in use) is
// planned backwards and forwards. Lengths in mm, speeds in mm/s, times in s,
// all single precision as a controller computes.
//
//   MotionPlanner planner;
//   planner.UpdateFromDeviceSettings(device);
//   planner.shapes = { { path, op }, ... };
//   float seconds = planner.Simulate();        // estimate
//   planner.InitSim(false);                    // or replay
//   planner.simTime = t; while (planner.SimulateStep(state)) { }
//
// Used on one thread; the shapes and operations are not owned.
class MotionPlanner {
public:
    struct MP_SHAPE {
        PathShape *path = nullptr;
        CutSetting *op = nullptr;
    };

    struct Block {
        float entrySpeedSqr = 0.0f;
        float maxEntrySpeedSqr = 0.0f;
        float nominalSpeedSqr = 0.0f;
        float acceleration = 0.0f;
        float length = 0.0f;
        float power = -1.0f;
        Point3 start;
        Point3 end;
        int32_t shapeRef = 0; // shape index × 4; bit 0 rapid
        int32_t passIndex = 0;
        int32_t segIndex = 0;
    };

    static constexpr int RingSize = 64;
    // A target coordinate with this exact value keeps the previous one.
    static constexpr float UnchangedCoordinate = -1e26f;

    MotionPlanner();
    ~MotionPlanner();
    MotionPlanner(const MotionPlanner &) = delete;
    MotionPlanner &operator=(const MotionPlanner &) = delete;

    void UpdateFromDeviceSettings(UserDeviceDef *device);
    void Start(bool resetTotals);
    void InitSim(bool resetTotals);
    bool ConsumeBlock();
    float Simulate();
    bool SubmitBlock(Point3 target, float powerValue, float speed, bool cutting, int shape,
                     int pass, int segment);
    void RecalculatePlanSpeeds();
    void UpdateMotionParams(const MP_SHAPE &shape);
    void ResetMotionParams() { travelSpeed = params.rapidSpeed; }
    float ComputeBlockTime(const Block &block) const;
    float ComputeBlockInterp(const Block &block) const;
    bool SimulateStep(SimParams &out);
    void GetSimParams(SimParams &out) const;
    bool GetBlockInfo(int &shape, int &pass, int &segment) const;
    bool GetBlockSpeed(float &speed) const;
    float CurrentExitSpeedSqr() const;
    float CurrentExitSpeed() const;
    void DiscardCurrentBlock();

    bool RingEmpty() const { return tail == head; }
    bool RingFull() const { return nextHead == tail; }
    int BlocksInRing() const { return (head - tail + RingSize) % RingSize; }

    MotionPlannerParams params;
    QList<OpTimeSpan> opSpans;
    float totalDistance = 0.0f;
    float rapidDistance = 0.0f;
    float cutDistance = 0.0f;
    float elapsedTime = 0.0f; // also the start time of the current replay block
    float cutTime = 0.0f;
    float rapidTime = 0.0f;
    float averageSpeed = 0.0f;
    uint32_t blockCount = 0;
    QList<MP_SHAPE> shapes;
    float axisAccel[3];
    float travelSpeed;
    int32_t passes = 1;
    float prevNominalSpeedSqr = 0.0f;
    Point3 prevPosition;
    float prevUnitDir[3] = { 0.0f, 0.0f, 0.0f };
    Point3 startPosition;
    std::unique_ptr<Block[]> blocks;
    int32_t tail = 0;
    int32_t head = 0;
    int32_t nextHead = 1;
    int32_t planned = 0;
    int32_t stepCount = 0;
    int32_t shapeIndex = 0;
    int32_t passIndex = 0;
    int32_t segIndex = 0;
    int32_t atPrimEnd = 0;
    float blockTime = 0.0f;
    float simTime = 0.0f; // the replay's target, written by the caller

private:
    static int Next(int index) { return (index + 1) % RingSize; }
    static int Prev(int index) { return (index + RingSize - 1) % RingSize; }
    const Block *NextBlock() const;
    // Moves the walk to the next shape that has primitives.
    void AdvanceToNextShape();
    void SkipEmptyShapes();
};
