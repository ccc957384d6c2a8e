// A user's job from file to controller, for the sign sample of the end-to-end
// tests: open the project, generate its toolpaths, write the grbl job and
// stream it over a pty to the scripted controller answering at once. Each
// stage alone, then the whole path:
//   build/bench/bench_e2e

#include "BenchMain.h"

#include "../tests/toolpath/ToolpathJobKit.h"

#include "settings/Preferences.h"
#include "cnc/tools/CNCProjectSetup.h"
#include "core/Engine.h"
#include "core/Layer.h"
#include "document/OperationsManager.h"
#include "core/UnitConv.h"
#include "document/Project.h"
#include "operations/CutSetting.h"
#include "toolpath/CutBuilder.h"

#include "FakeGrbl.h"
#include "GrblRig.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using OstraneTest::FakeGrbl;
using OstraneTest::GrblRig;

QString e2eSignPath()
{
    return QDir(QStringLiteral(OSTRANE_SOURCE_DIR))
        .filePath(QStringLiteral("tests/data/e2e/sign.rane"));
}

// The document world a project needs: layers, preferences, the project.
struct E2eWorld {
    E2eWorld()
    {
        for (int i = 0; i < Layer::Count; ++i) {
            layers.push_back(std::make_unique<Layer>(i, i >= 30 ? Layer::ToolKind : 0));
            ENG.layers.append(layers.back().get());
        }
        ENG.prefs = &prefs;
    }
    ~E2eWorld()
    {
        ENG.project = nullptr;
        ENG.operations->Reset();
        ENG.layers.clear();
        ENG.prefs = nullptr;
    }

    bool open()
    {
        project = std::make_unique<Project>();
        ENG.project = project.get();
        return project->OpenFile(e2eSignPath());
    }

    bool generate()
    {
        builder = std::make_unique<CutBuilder>();
        Point2 start(0.0f, 0.0f);
        builder->Generate(ENG.operations.get(), start, project->cncSetup, {});
        return !builder->aborted;
    }

    QByteArray write()
    {
        ENG.deviceUnits.SetUnits(UNITS_MM_MIN);
        return ToolpathTestKit::GenerateJob(*builder, "grbl");
    }

    std::vector<std::unique_ptr<Layer>> layers;
    Preferences prefs;
    std::unique_ptr<Project> project;
    std::unique_ptr<CutBuilder> builder;
};

FakeGrbl::Options e2eInstantReplies()
{
    FakeGrbl::Options options;
    options.replyDelayMs = 0;
    return options;
}

// The scripted controller on a pty, answering at once, in a folder of its own.
struct E2eController {
    QTemporaryDir folder;
    GrblRig rig { FakeGrbl::Link::Pty, folder.path(), e2eInstantReplies() };
};

bool e2eStream(GrblRig &rig, const QByteArray &program)
{
    int lines = 0;
    for (const QByteArray &line : program.split('\n')) {
        const QByteArray t = line.trimmed();
        lines += !t.isEmpty() && !t.startsWith(';');
    }
    rig.fake.Arm();
    QByteArray data = program;
    return rig.protocol->SendCutData(data, false, Protocol::JobData) == 0
        && rig.fake.waitFor([&] { return rig.fake.armedLines().size() >= lines; }, 600000)
        && rig.WaitIdle();
}

void BM_E2eOpen(benchmark::State &state)
{
    E2eWorld world;
    for (auto _ : state) {
        if (!world.open()) {
            state.SkipWithError("the sample did not open");
            return;
        }
    }
}

void BM_E2eGenerate(benchmark::State &state)
{
    E2eWorld world;
    if (!world.open()) {
        state.SkipWithError("the sample did not open");
        return;
    }
    for (auto _ : state) {
        // Without the cache: every run computes every operation.
        for (CutSetting *op : ENG.operations->GetOperations())
            op->Uncache();
        if (!world.generate()) {
            state.SkipWithError("generation stopped");
            return;
        }
    }
}

void BM_E2eWrite(benchmark::State &state)
{
    E2eWorld world;
    if (!world.open() || !world.generate()) {
        state.SkipWithError("no toolpaths");
        return;
    }
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = world.write().size();
    state.counters["job_bytes"] = double(bytes);
}

void BM_E2eStream(benchmark::State &state)
{
    E2eWorld world;
    if (!world.open() || !world.generate()) {
        state.SkipWithError("no toolpaths");
        return;
    }
    const QByteArray program = world.write();
    E2eController controller;
    if (!controller.rig.Start()) {
        state.SkipWithError("the rig did not start");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!e2eStream(controller.rig, program)) {
            state.SkipWithError("the job did not arrive");
            return;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// The whole path, with each stage's time as a counter (milliseconds).
void BM_E2eWhole(benchmark::State &state)
{
    E2eWorld world;
    E2eController controller;
    if (!controller.rig.Start()) {
        state.SkipWithError("the rig did not start");
        return;
    }
    double stage[4] = {};
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        const auto t0 = Clock::now();
        const bool opened = world.open();
        const auto t1 = Clock::now();
        const bool generated = opened && world.generate();
        const auto t2 = Clock::now();
        const QByteArray program = generated ? world.write() : QByteArray();
        const auto t3 = Clock::now();
        const bool streamed = !program.isEmpty() && e2eStream(controller.rig, program);
        const auto t4 = Clock::now();
        if (!streamed) {
            state.SkipWithError("the job did not reach the controller");
            return;
        }
        const auto ms = [](auto a, auto b) {
            return std::chrono::duration<double, std::milli>(b - a).count();
        };
        stage[0] += ms(t0, t1);
        stage[1] += ms(t1, t2);
        stage[2] += ms(t2, t3);
        stage[3] += ms(t3, t4);
        state.SetIterationTime(std::chrono::duration<double>(t4 - t0).count());
    }
    const double n = double(state.iterations());
    state.counters["open_ms"] = stage[0] / n;
    state.counters["generate_ms"] = stage[1] / n;
    state.counters["write_ms"] = stage[2] / n;
    state.counters["stream_ms"] = stage[3] / n;
}

BENCHMARK(BM_E2eOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_E2eGenerate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_E2eWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_E2eStream)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_E2eWhole)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) { return BenchMain<QGuiApplication>(argc, argv); }
