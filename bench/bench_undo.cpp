// The eraser's pixel patch on a photograph-sized 8-bit image (8000 × 8000)
// with a stroke over 2 % of its pixels: building the patch (which applies
// it), building it alone, then undoing and redoing it; and deleting every
// other shape of pages growing tenfold. patch_bytes is what the record keeps,
// raw_bytes the pixels of the whole image, changed_px the stroke's pixels.
#include "BenchMain.h"
#include "BenchScaling.h"
#include "BenchShapes.h"

#include "core/Engine.h"
#include "document/Project.h"
#include "shapes/BitmapShape.h"
#include "undo/UndoDeleteShapes.h"
#include "undo/UndoPatchBitmap.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int BenchSide = 8000;
// A band this wide along a wave across the image covers 2 % of it.
constexpr int BenchStrokeWidth = BenchSide / 50;

QImage benchPhoto()
{
    QImage image(BenchSide, BenchSide, QImage::Format_Grayscale8);
    for (int y = 0; y < BenchSide; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < BenchSide; ++x)
            row[x] = uchar(x * 37 + y * 91 + (x * y) % 17 * 13);
    }
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    return image;
}

// The erased image and the stroke's bounding rectangle.
QImage benchErase(const QImage &photo, QRect &area, qint64 &changed)
{
    QImage after = photo.copy();
    area = QRect();
    changed = 0;
    for (int x = 0; x < BenchSide; ++x) {
        const int centre
            = BenchSide / 2 + int(std::lround(BenchSide / 5 * std::sin(x * 6.283185 / BenchSide)));
        const int top = centre - BenchStrokeWidth / 2;
        for (int y = top; y < top + BenchStrokeWidth; ++y) {
            if (after.scanLine(y)[x] != 255)
                ++changed;
            after.scanLine(y)[x] = 255;
        }
        area |= QRect(x, top, 1, BenchStrokeWidth);
    }
    return after;
}

struct BenchWorld {
    QImage photo = benchPhoto();
    QImage erased;
    QRect area;
    qint64 changed = 0;
    BenchWorld() { erased = benchErase(photo, area, changed); }

    std::unique_ptr<BitmapShape> Shape() const
    {
        auto shape = std::make_unique<BitmapShape>();
        shape->SetupFrom(photo, false, true, true, false);
        return shape;
    }
};

const BenchWorld &benchWorld()
{
    static const BenchWorld world;
    return world;
}

void benchReport(benchmark::State &state, const UndoPatchBitmap &patch)
{
    const BenchWorld &world = benchWorld();
    state.counters["patch_bytes"] = double(patch.PackedBytes());
    state.counters["raw_bytes"] = double(qint64(BenchSide) * BenchSide);
    state.counters["changed_px"] = double(world.changed);
    state.counters["runs"] = double(patch.RunCount());
}

void BM_PatchBuildAndApply(benchmark::State &state)
{
    const BenchWorld &world = benchWorld();
    std::unique_ptr<UndoPatchBitmap> patch;
    for (auto _ : state) {
        state.PauseTiming();
        patch.reset();
        auto shape = world.Shape();
        state.ResumeTiming();
        patch = std::make_unique<UndoPatchBitmap>(shape.get(), world.photo, world.erased,
                                                  world.area, QStringLiteral("Erase"));
        state.PauseTiming();
        benchReport(state, *patch);
        patch.reset();
        shape.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PatchBuildAndApply)->Unit(benchmark::kMillisecond)->Iterations(3);

// The scan and packing alone: the patch is made for an image of another
// size than the shape's, so applying it stops at once.
void BM_PatchBuildOnly(benchmark::State &state)
{
    const BenchWorld &world = benchWorld();
    BitmapShape small;
    small.SetupFrom(QImage(1, 1, QImage::Format_Grayscale8), false, true, true, false);
    for (auto _ : state) {
        UndoPatchBitmap patch(&small, world.photo, world.erased, world.area,
                              QStringLiteral("Erase"));
        benchmark::DoNotOptimize(patch.PackedBytes());
        state.PauseTiming();
        benchReport(state, patch);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PatchBuildOnly)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PatchUndoRedo(benchmark::State &state)
{
    const BenchWorld &world = benchWorld();
    auto shape = world.Shape();
    UndoPatchBitmap patch(shape.get(), world.photo, world.erased, world.area,
                          QStringLiteral("Erase"));
    for (auto _ : state) {
        patch.Undo();
        patch.Redo();
    }
    benchReport(state, patch);
}
BENCHMARK(BM_PatchUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(3);

double benchSecondsOf(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Undo and redo each against building the patch, measured side by side:
// the counters are the medians' ratios (undo_per_build, redo_per_build).
void BM_PatchUndoRedoPerBuild(benchmark::State &state)
{
    const BenchWorld &world = benchWorld();
    BitmapShape small;
    small.SetupFrom(QImage(1, 1, QImage::Format_Grayscale8), false, true, true, false);
    auto shape = world.Shape();
    UndoPatchBitmap patch(shape.get(), world.photo, world.erased, world.area,
                          QStringLiteral("Erase"));
    std::vector<double> build, undo, redo;
    for (auto _ : state) {
        build.push_back(benchSecondsOf([&] {
            UndoPatchBitmap alone(&small, world.photo, world.erased, world.area,
                                  QStringLiteral("Erase"));
            benchmark::DoNotOptimize(alone.PackedBytes());
        }));
        undo.push_back(benchSecondsOf([&] { patch.Undo(); }));
        redo.push_back(benchSecondsOf([&] { patch.Redo(); }));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["build_ms"] = median(build) * 1e3;
    state.counters["undo_ms"] = median(undo) * 1e3;
    state.counters["redo_ms"] = median(redo) * 1e3;
    state.counters["undo_per_build"] = median(undo) / median(build);
    state.counters["redo_per_build"] = median(redo) / median(build);
}
BENCHMARK(BM_PatchUndoRedoPerBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

// Deleting every other shape of a page of n rectangles as one step, then
// undoing and redoing it: each shape's page is found and left in constant
// time, so the whole grows with n.
void BM_DeleteScatteredScaling(benchmark::State &state)
{
    const int count = int(state.range(0));
    BenchScalingTimer timer(state, "delete every other shape, undo, redo");
    Project *saved = ENG.project;
    for (auto _ : state) {
        auto project = std::make_unique<Project>();
        ENG.project = project.get();
        QList<Shape *> everyOther;
        for (int i = 0; i < count; ++i) {
            PathShape *shape = BenchRect(float(i % 300) * 2.0f, float(i / 300) * 2.0f, 1.0f, 1.0f);
            project->AddShape(shape, false);
            if (i % 2 == 1)
                everyOther.append(shape);
        }
        std::unique_ptr<UndoDeleteShapes> record;
        {
            auto lap = timer.StartLap();
            record = std::make_unique<UndoDeleteShapes>(everyOther, false);
            record->Undo();
            record->Redo();
        }
        record.reset();
        project.reset();
    }
    ENG.project = saved;
}
BENCHMARK(BM_DeleteScatteredScaling)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Image shapes make pixmaps, which need a GUI application.
    return BenchMain<QGuiApplication>(argc, argv);
}
