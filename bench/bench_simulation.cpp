// Job-time planning and material-removal replay, each beside its baseline
// measured in the same run:
//  - MotionPlanner::Simulate of a 2 M-move relief raster (tiny collinear
//    moves, the backward pass's worst case) beside the G-code writer
//    writing the same job;
//  - a full simulation replay (reduced motion: one paint to the end) of
//    50 000 flat and ball moves on 600 x 400 mm at 10 cells/mm beside a bare
//    removeLine loop over the same moves, the loop once per row kernel.
//   build/bench/bench_simulation

#include "BenchMain.h"

#include "cnc/tools/CNCProjectSetup.h"
#include "core/Engine.h"
#include "core/UnitConv.h"
#include "document/Project.h"
#include "geometry/DepthBuffer.h"
#include "machine/device/UserDeviceDef.h"
#include "machine/protocol/Protocol_GCode_Custom.h"
#include "model3d/Map3dWidget.h"
#include "operations/Cut_Pocket.h"
#include "operations/ToolMap.h"
#include "preview/MotionPlanner.h"
#include "settings/Preferences.h"
#include "shapes/PathShape.h"
#include "toolpath/CutBuilder.h"
#include "ui/preview/SimulationWidget.h"

#include <QApplication>

#include <memory>

namespace {

constexpr int kRasterRows = 250;
constexpr int kRasterColumns = 8000; // 0.05 mm steps over 400 mm
constexpr int kRemovalMoves = 25000; // per tool

// Removed material in height steps: the replay and the loop must agree.
double Removed(const DepthBuffer &stock)
{
    double removed = 0;
    const qsizetype n = qsizetype(stock.cellsX) * stock.cellsY;
    for (qsizetype k = 0; k < n; ++k)
        removed += 0xFFFF - stock.depths[k];
    return removed;
}

VERT Move(float x, float y, float z, float feed)
{
    VERT v(x, y);
    v.c0x = 12000;
    v.c0y = z;
    v.c1x = feed;
    return v;
}

// A relief finishing raster: rows of tiny collinear moves, back and forth.
const PathShape &reliefRaster()
{
    static const std::unique_ptr<PathShape> path = [] {
        auto p = std::make_unique<PathShape>();
        p->verts.reserve(kRasterRows * (kRasterColumns + 1));
        for (int row = 0; row < kRasterRows; ++row) {
            for (int column = 0; column <= kRasterColumns; ++column) {
                const int c = row % 2 ? kRasterColumns - column : column;
                p->verts.append(Move(c * 0.05f, row * 0.4f, -1.0f, 40));
            }
        }
        for (int i = 0; i + 1 < p->verts.size(); ++i)
            p->prims.append(PRIM(PRIM_LINE, i, i + 1));
        return p;
    }();
    return *path;
}

void BM_GCodeWriterRelief(benchmark::State &state)
{
    ENG.deviceUnits.SetUnits(UNITS_MM_MIN);
    UserDeviceDef device;
    device.Set(QLatin1StringView("GCodeFlavor"), QStringLiteral("grbl"));
    Protocol_GCode_Custom protocol(GCodeFlavor_Grbl);
    protocol.SetDevicePointer(&device);
    const PathShape &path = reliefRaster();
    QList<GCodeJobOperation> operations { { nullptr, { &path } } };
    PROTOCOL_CUTSETTINGS settings;
    for (auto _ : state) {
        QByteArray out;
        protocol.GenerateJob(operations, Rect2(Point2(0, 0), Point2(400, 100)), settings, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["moves"] = double(path.prims.size());
}
BENCHMARK(BM_GCodeWriterRelief)->Unit(benchmark::kMillisecond);

void BM_PlannerSimulateRelief(benchmark::State &state)
{
    const PathShape &path = reliefRaster();
    MotionPlanner planner;
    planner.shapes.append({ const_cast<PathShape *>(&path), nullptr });
    float seconds = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(seconds = planner.Simulate());
    state.counters["job_s"] = seconds;
}
BENCHMARK(BM_PlannerSimulateRelief)->Unit(benchmark::kMillisecond);

// The removal world: a project with 600 x 400 x 20 mm stock, a flat and a
// ball mill, and one toolpath of level and sloped moves for each.
struct RemovalWorld {
    Preferences prefs;
    Project project;
    Cut_Pocket flat;
    Cut_Pocket ball;
    std::unique_ptr<CutBuilder> builder;

    RemovalWorld()
    {
        ENG.prefs = &prefs;
        ENG.project = &project;
        prefs.ReduceMotion = true;
        prefs.Antialiasing = false;
        project.cncSetup.stockWidth = 600;
        project.cncSetup.stockHeight = 400;
        project.cncSetup.maxDepth = 20;
        project.cncSetup.zZero = 0;
        project.cncSetup.UpdateComputedValues();
        flat.tool.type = cncToolDef::EndMill;
        flat.tool.diameterMm = 6;
        ball.tool.type = cncToolDef::BallMill;
        ball.tool.diameterMm = 6;
        builder = std::make_unique<CutBuilder>();
        for (int t = 0; t < 2; ++t) {
            auto record = std::make_shared<OP_INFO>();
            record->op = t == 0 ? static_cast<Cut_Cnc *>(&flat) : &ball;
            record->opIndex = t;
            auto *path = new PathShape;
            const float y0 = t == 0 ? 20.0f : 200.0f;
            // Rows of 2 mm moves, every fourth one sloped.
            for (int i = 0; i <= kRemovalMoves; ++i) {
                const int row = i / 280, column = i % 280;
                const float x = 10.0f + (row % 2 ? 279 - column : column) * 2.0f;
                const float z = -2.0f - (column % 4 == 3 ? 0.5f : 0.0f);
                path->verts.append(Move(x, y0 + row * 2.0f, z, 30));
            }
            for (int i = 0; i < kRemovalMoves; ++i)
                path->prims.append(PRIM(PRIM_LINE, i, i + 1));
            record->paths.append(path);
            builder->opInfos.append(record);
        }
    }
    ~RemovalWorld()
    {
        builder.reset();
        ENG.project = nullptr;
        ENG.prefs = nullptr;
    }
};

void BM_RemoveLineLoop(benchmark::State &state)
{
    const QList<DepthBuffer::SubtractRowFn> kernels = DepthBuffer::AvailableSubtractRows();
    if (state.range(0) >= kernels.size()) {
        state.SkipWithError("this processor has no such kernel");
        return;
    }
    DepthBuffer::ForceSubtractRow(kernels.at(int(state.range(0))));
    RemovalWorld world;
    DepthBuffer stock(Point3(0, 0, -20), Point3(600, 400, 20), 10);
    for (auto _ : state) {
        state.PauseTiming();
        stock.full();
        state.ResumeTiming();
        for (const auto &record : std::as_const(world.builder->opInfos)) {
            cncToolDef &tool = record->op->tool;
            DepthBuffer *grid = tool.toolMap()->getDepthBuffer(stock.getDpu());
            const auto *path = static_cast<const PathShape *>(record->paths.first());
            for (const PRIM &prim : path->prims) {
                const VERT &a = path->verts.at(prim.p0), &b = path->verts.at(prim.p1);
                stock.removeLine(*grid, Point3(a.vx, a.vy, a.c0y), Point3(b.vx, b.vy, b.c0y),
                                 record->opIndex + 1, &tool);
            }
        }
    }
    DepthBuffer::ForceSubtractRow(nullptr);
    state.counters["removed"] = Removed(stock);
    state.counters["ns/move"]
        = benchmark::Counter(double(2 * kRemovalMoves) * state.iterations(),
                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RemoveLineLoop)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_SimulationReplay(benchmark::State &state)
{
    RemovalWorld world;
    QWidget parent;
    parent.resize(800, 600);
    new Map3dWidget(&parent);
    auto *view = new SimulationWidget(&parent);
    view->resize(800, 600);
    view->quality = 10; // the loop's resolution: the floor decides on this stock
    Point3 start(0, 0, 1);
    view->SetCuts(*world.builder, start, true);
    view->grab(); // fills the segment list once, as the first paint does
    for (auto _ : state) {
        view->SetDrawStep(1);
        view->SetDrawStep(view->lastStep);
        view->grab();
    }
    state.counters["removed"] = Removed(view->stock);
    state.counters["ns/move"]
        = benchmark::Counter(double(2 * kRemovalMoves) * state.iterations(),
                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SimulationReplay)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchMain<QApplication>(argc, argv, BenchDebugOutput::Hidden);
}
