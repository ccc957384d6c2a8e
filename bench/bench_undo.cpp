// The eraser's pixel patch on a photograph-sized 8-bit image (8000 × 8000)
// with a stroke over 2 % of its pixels: building the patch (which applies
// it), building it alone, then undoing and redoing it. patch_bytes is what the record keeps,
// raw_bytes the pixels of the whole image, changed_px the stroke's pixels.
#include "BenchMain.h"

#include "shapes/BitmapShape.h"
#include "undo/UndoPatchBitmap.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <cmath>
#include <cstdlib>
#include <memory>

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

} // namespace

int main(int argc, char **argv)
{
    // Image shapes make pixmaps, which need a GUI application.
    return BenchMain<QGuiApplication>(argc, argv);
}
