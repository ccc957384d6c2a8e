#include "preview/MotionPlanner.h"

#include "TestSupport.h"

#include "machine/device/UserDeviceDef.h"
#include "operations/CutSetting.h"
#include "shapes/PathShape.h"

#include <QJsonObject>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double Accel = 300.0; // the default X and Y acceleration

struct Move {
    float x, y, z, feed;
};

// A toolpath as the generator writes it: power in c0x, z in c0y, feed in c1x.
std::unique_ptr<PathShape> Toolpath(const std::vector<Move> &moves, float power = 1000.0f)
{
    auto path = std::make_unique<PathShape>();
    for (const Move &m : moves) {
        VERT v(m.x, m.y);
        v.c0x = power;
        v.c0y = m.z;
        v.c1x = m.feed;
        path->verts.append(v);
        if (path->verts.size() > 1)
            path->prims.append(PRIM(PRIM_LINE, path->verts.size() - 2, path->verts.size() - 1));
    }
    return path;
}

// Time of one block with a trapezoid or triangle from v0 to v1, cruising at vc.
double HandTime(double length, double v0, double vc, double v1)
{
    const double up = (vc * vc - v0 * v0) / (2 * Accel);
    const double down = (vc * vc - v1 * v1) / (2 * Accel);
    if (up + down <= length)
        return (vc - v0) / Accel + (vc - v1) / Accel + (length - up - down) / vc;
    const double peak = std::sqrt((2 * Accel * length + v0 * v0 + v1 * v1) / 2);
    return (peak - v0) / Accel + (peak - v1) / Accel;
}

float SimulatePaths(MotionPlanner &planner, const std::vector<PathShape *> &paths)
{
    planner.shapes.clear();
    for (PathShape *path : paths)
        planner.shapes.append({ path, nullptr });
    return planner.Simulate();
}

} // namespace

// Whole-job times against profiles computed by hand; the planner works in
// floats, so each must agree within 2 %.
TEST(MotionPlannerTest, JobTimesMatchHandComputedProfiles)
{
    struct Case {
        const char *name;
        std::vector<Move> moves;
        double expected;
    };
    std::vector<Case> cases;

    cases.push_back({ "one 100 mm move at 10 mm/s",
                      { { 0, 0, 0, 0 }, { 100, 0, 0, 10 } },
                      HandTime(100, 0, 10, 0) });
    EXPECT_NEAR(cases.back().expected, 10.0333, 1e-4);

    {
        const double s = std::sin(M_PI / 4);
        const double corner = std::sqrt(0.01 * Accel * s / (1 - s));
        EXPECT_NEAR(corner, 2.69, 0.01);
        cases.push_back({ "50 mm square at 100 mm/s",
                          { { 0, 0, 0, 0 },
                            { 50, 0, 0, 100 },
                            { 50, 50, 0, 100 },
                            { 0, 50, 0, 100 },
                            { 0, 0, 0, 100 } },
                          HandTime(50, 0, 100, corner) + 2 * HandTime(50, corner, 100, corner)
                              + HandTime(50, corner, 100, 0) });
    }
    {
        // The ring sees 63 blocks of 0.1 mm: it must be able to stop within 6.3 mm.
        std::vector<Move> moves { { 0, 0, 0, 0 } };
        for (int i = 1; i <= 1000; ++i)
            moves.push_back({ float(i) / 10.0f, 0, 0, 120 });
        const double cruise = std::sqrt(2 * Accel * 6.3);
        EXPECT_NEAR(cruise, 61.5, 0.05);
        cases.push_back({ "1000 collinear 0.1 mm moves", moves, HandTime(100, 0, cruise, 0) });
    }
    {
        // Five 20 mm passes back and forth: each reversal slows to minCornerSpeed.
        std::vector<Move> moves { { 0, 0, 0, 0 } };
        for (int i = 1; i <= 5; ++i)
            moves.push_back({ i % 2 ? 20.0f : 0.0f, 0, 0, 100 });
        const double time
            = HandTime(20, 0, 100, 1) + 3 * HandTime(20, 1, 100, 1) + HandTime(20, 1, 100, 0);
        cases.push_back({ "raster reversing", moves, time });
    }

    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto path = Toolpath(c.moves);
        MotionPlanner planner;
        const float seconds = SimulatePaths(planner, { path.get() });
        EXPECT_NEAR(seconds, c.expected, 0.02 * c.expected);
        EXPECT_FLOAT_EQ(planner.elapsedTime, seconds);
        EXPECT_NEAR(planner.cutTime, seconds, 1e-4);
        EXPECT_FLOAT_EQ(path->simEndTime, seconds);
        ++ran;
    }
    EXPECT_EQ(ran, 4);
}

TEST(MotionPlannerTest, EmptyJobTakesNoTimeAndLeavesOneEmptySpan)
{
    MotionPlanner planner;
    EXPECT_EQ(planner.Simulate(), 0.0f);
    EXPECT_EQ(planner.blockCount, 0u);
    EXPECT_EQ(planner.averageSpeed, 0.0f);
    ASSERT_EQ(planner.opSpans.size(), 1);
    EXPECT_EQ(planner.opSpans[0].op, nullptr);
    EXPECT_EQ(planner.opSpans[0].startTime, 0.0f);
    EXPECT_EQ(planner.opSpans[0].endTime, 0.0f);
}

// Axis limits cap a move's cruise speed by its direction; corners and
// reversals set the junction limit.
TEST(MotionPlannerTest, BlockLimitsFollowAxesAndJunctions)
{
    MotionPlanner planner;
    planner.Start(true);
    ASSERT_TRUE(planner.SubmitBlock(Point3(100, 100, 0), 1, 500, true, 0, 0, 0));
    const MotionPlanner::Block &diagonal = planner.blocks[0];
    EXPECT_NEAR(std::sqrt(diagonal.nominalSpeedSqr), 120 / std::sqrt(0.5), 0.05); // 169.7
    EXPECT_NEAR(diagonal.acceleration, 300 / std::sqrt(0.5), 0.05);
    EXPECT_EQ(diagonal.entrySpeedSqr, 0.0f); // from rest

    ASSERT_TRUE(planner.SubmitBlock(Point3(200, 200, 0), 1, 100, true, 0, 0, 1));
    EXPECT_FLOAT_EQ(planner.blocks[1].nominalSpeedSqr, 100.0f * 100.0f); // the feed decides
    EXPECT_FLOAT_EQ(planner.blocks[1].maxEntrySpeedSqr, 100.0f * 100.0f); // straight on

    ASSERT_TRUE(planner.SubmitBlock(Point3(150, 150, 0), 1, 100, true, 0, 0, 2));
    EXPECT_FLOAT_EQ(planner.blocks[2].maxEntrySpeedSqr, 1.0f); // minCornerSpeed²

    EXPECT_FALSE(planner.SubmitBlock(Point3(150, 150, 0), 1, 100, true, 0, 0, 3));
    EXPECT_EQ(planner.BlocksInRing(), 3);

    // An unchanged-coordinate marker keeps the previous value.
    ASSERT_TRUE(planner.SubmitBlock(
        Point3(MotionPlanner::UnchangedCoordinate, MotionPlanner::UnchangedCoordinate, -5), -1, 30,
        false, 0, 0, 4));
    EXPECT_EQ(planner.blocks[3].end.x, 150.0f);
    EXPECT_EQ(planner.blocks[3].end.y, 150.0f);
    EXPECT_EQ(planner.blocks[3].length, 5.0f);
    EXPECT_EQ(planner.blocks[3].power, -1.0f);
}

TEST(MotionPlannerTest, RingHoldsSixtyThreeBlocks)
{
    std::vector<Move> moves { { 0, 0, 0, 0 } };
    for (int i = 1; i <= 200; ++i)
        moves.push_back({ float(i), float(i % 2), 0, 50 });
    auto path = Toolpath(moves);
    MotionPlanner planner;
    planner.shapes.append({ path.get(), nullptr });
    planner.InitSim(true);
    EXPECT_EQ(planner.BlocksInRing(), 63);
    EXPECT_TRUE(planner.RingFull());
}

// Replay: inside a block the tool is part-way along it; past the end every
// remaining block retires once, then the idle state.
TEST(MotionPlannerTest, StepSimulationRetiresBlocksThenIdles)
{
    auto path
        = Toolpath({ { 0, 0, 0, 0 }, { 100, 0, 0, 10 }, { 100, 50, 0, 10 }, { 0, 50, -1, 10 } });
    MotionPlanner planner;
    planner.shapes.append({ path.get(), nullptr });
    const float total = planner.Simulate();

    planner.InitSim(false);
    planner.simTime = 5.0f;
    SimParams state;
    EXPECT_FALSE(planner.SimulateStep(state));
    EXPECT_GT(state.interp, 0.4f);
    EXPECT_LT(state.interp, 0.6f);
    EXPECT_EQ(state.power, 1000.0f);
    EXPECT_EQ(state.end.x, 100.0f);

    planner.simTime = total + 1.0f;
    int retired = 0;
    while (planner.SimulateStep(state))
        ++retired;
    EXPECT_EQ(retired, 3);
    EXPECT_EQ(state.power, -1.0f);
    EXPECT_EQ(state.interp, 0.0f);
    EXPECT_EQ(state.op, nullptr);
    EXPECT_NEAR(state.blockStartTime, total, 1e-3);
}

// Interpolation runs along the same profile as the block time: half the
// time of a symmetric block is half its length, and the fraction only grows.
TEST(MotionPlannerTest, InterpolationFollowsTheSpeedProfile)
{
    for (float feed : { 10.0f, 200.0f }) { // a trapezoid, then a triangle
        SCOPED_TRACE(feed);
        auto path = Toolpath({ { 0, 0, 0, 0 }, { 10, 0, 0, feed } });
        MotionPlanner planner;
        planner.shapes.append({ path.get(), nullptr });
        const float total = planner.Simulate();
        planner.InitSim(false);
        float previous = -1.0f;
        for (int i = 0; i <= 20; ++i) {
            planner.simTime = total * float(i) / 20.0f;
            SimParams state;
            planner.SimulateStep(state);
            if (planner.RingEmpty())
                break;
            EXPECT_GE(state.interp, previous);
            previous = state.interp;
            if (i == 10)
                EXPECT_NEAR(state.interp, 0.5f, 0.01f);
        }
    }
}

// Limits of 0, below 0 or beyond a float are raised when read, so the
// estimate stays finite and replay advances.
TEST(MotionPlannerTest, UnusableDeviceLimitsAreRaised)
{
    struct Case {
        const char *key;
        double value;
    };
    const Case cases[]
        = { { "Sim_MaxAccelX", 0 },    { "Sim_MaxSpeedX", -5 },    { "Sim_RapidSpeed", 0 },
            { "Sim_GlobalFactor", 0 }, { "Sim_MaxSpeedY", 1e300 }, { "Sim_MaxAccelY", -1e300 } };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        UserDeviceDef device;
        QJsonObject json;
        json.insert(QLatin1StringView(c.key), c.value);
        device.SetJsonObject(json);
        auto path = Toolpath({ { 10, 10, 0, 0 }, { 20, 20, 0, 0 } });
        MotionPlanner planner;
        planner.UpdateFromDeviceSettings(&device);
        planner.shapes.append({ path.get(), nullptr });
        planner.startPosition = Point3(0, 0, 0);
        const float total = planner.Simulate();
        EXPECT_TRUE(std::isfinite(total));
        EXPECT_GT(total, 0.0f);
        planner.InitSim(false);
        planner.simTime = total / 2;
        SimParams state;
        planner.SimulateStep(state);
        EXPECT_TRUE(std::isfinite(state.interp));
        ++ran;
    }
    EXPECT_EQ(ran, 6);
}

// Operations split the job into spans; toolpaths learn when they run.
TEST(MotionPlannerTest, SpansAndPathTimesFollowOperations)
{
    CutSetting first;
    CutSetting second;
    auto a = Toolpath({ { 0, 0, 0, 0 }, { 10, 0, 0, 10 } });
    auto b = Toolpath({ { 10, 0, 0, 0 }, { 20, 0, 0, 10 } });
    auto c = Toolpath({ { 30, 0, 0, 0 }, { 40, 0, 0, 10 } });
    MotionPlanner planner;
    planner.shapes = { { a.get(), &first }, { b.get(), &first }, { c.get(), &second } };
    const float total = planner.Simulate();
    ASSERT_EQ(planner.opSpans.size(), 2);
    EXPECT_EQ(planner.opSpans[0].op, &first);
    EXPECT_EQ(planner.opSpans[0].startTime, 0.0f);
    EXPECT_EQ(planner.opSpans[1].op, &second);
    EXPECT_EQ(planner.opSpans[0].endTime, planner.opSpans[1].startTime);
    EXPECT_FLOAT_EQ(planner.opSpans[1].endTime, total);
    EXPECT_FLOAT_EQ(b->simStartTime, a->simEndTime);
    EXPECT_FLOAT_EQ(c->simStartTime, b->simEndTime);
    EXPECT_NEAR(planner.cutDistance, 30.0f, 1e-4);
    EXPECT_NEAR(planner.rapidDistance, 10.0f, 1e-4);
}
