// The image-shape processing chain on photograph-sized images: an 8-bit
// 8000 × 6000 picture and a 16-bit 4000 × 3000 depth map. Each step is timed
// on its own (curve, blur of radius 20, unsharp mask), then a repeated
// request with unchanged settings, which must cost nothing. peak_MB is the
// process's peak resident size so far: run one benchmark per process for
// per-step figures, e.g.
//   build/bench/bench_bitmap --benchmark_filter=Blur/8
#include "BenchMain.h"

#include "shapes/BitmapCache.h"
#include "shapes/BitmapShape.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <sys/resource.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

constexpr int BenchEnhanceRadius = 20;

struct BenchSize {
    int width;
    int height;
    QImage::Format format;
};

// Arg 8: the 8-bit photograph; arg 16: the 16-bit depth map.
BenchSize benchSizeFor(int bits)
{
    return bits == 16 ? BenchSize { 4000, 3000, QImage::Format_Grayscale16 }
                      : BenchSize { 8000, 6000, QImage::Format_Grayscale8 };
}

QImage benchImage(int bits)
{
    const BenchSize size = benchSizeFor(bits);
    QImage image(size.width, size.height, size.format);
    for (int y = 0; y < size.height; ++y) {
        if (bits == 16) {
            auto *row = reinterpret_cast<uint16_t *>(image.scanLine(y));
            for (int x = 0; x < size.width; ++x)
                row[x] = uint16_t((x * 37 + y * 91 + (x * y) % 1013) * 7);
        } else {
            uchar *row = image.scanLine(y);
            for (int x = 0; x < size.width; ++x)
                row[x] = uchar(x * 37 + y * 91 + (x * y) % 17 * 13);
        }
    }
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    return image;
}

// A shape with the picture as its source, adjustments set, nothing built.
std::unique_ptr<BitmapShape> benchShape(int bits)
{
    auto shape = std::make_unique<BitmapShape>();
    shape->SetupFrom(benchImage(bits), false, true, true, false);
    shape->Brightness = 0.05f;
    shape->Contrast = 0.2f;
    shape->Gamma = 1.3f;
    shape->EnhanceRadius = BenchEnhanceRadius;
    shape->EnhanceAmount = 1.5f;
    shape->EnhanceDenoise = 3;
    return shape;
}

void benchReportPeak(benchmark::State &state)
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.counters["Mpixel"] = double(benchSizeFor(int(state.range(0))).width)
        * benchSizeFor(int(state.range(0))).height / 1e6;
}

void BM_BitmapCurve(benchmark::State &state)
{
    auto shape = benchShape(int(state.range(0)));
    for (auto _ : state) {
        shape->lastBrightness = -1.0f; // a changed setting: the curve runs
        benchmark::DoNotOptimize(shape->AdjustBrightContrast());
    }
    benchReportPeak(state);
}
BENCHMARK(BM_BitmapCurve)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_BitmapBlur(benchmark::State &state)
{
    auto shape = benchShape(int(state.range(0)));
    shape->AdjustBrightContrast();
    for (auto _ : state) {
        shape->blurDirty = true;
        shape->GaussianBlur();
        benchmark::DoNotOptimize(shape->blurredImage.constBits());
    }
    benchReportPeak(state);
}
BENCHMARK(BM_BitmapBlur)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

// The sharpening alone, on a curved image whose blur exists: each round
// restores the curved image (shared, so the step copies it as in the chain).
void BM_BitmapUnsharpMask(benchmark::State &state)
{
    auto shape = benchShape(int(state.range(0)));
    shape->AdjustBrightContrast();
    shape->GaussianBlur();
    const QImage curved = shape->adjustedImage;
    for (auto _ : state) {
        shape->adjustedImage = curved;
        shape->lastRadius = -1;
        benchmark::DoNotOptimize(shape->UnsharpMask());
    }
    benchReportPeak(state);
}
BENCHMARK(BM_BitmapUnsharpMask)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

// The whole chain once, then requests with nothing changed.
void BM_BitmapChainFirst(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto shape = benchShape(int(state.range(0)));
        state.ResumeTiming();
        benchmark::DoNotOptimize(shape->GetProcessed().constBits());
        state.PauseTiming();
        shape.reset();
        state.ResumeTiming();
    }
    benchReportPeak(state);
}
BENCHMARK(BM_BitmapChainFirst)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_BitmapChainRepeat(benchmark::State &state)
{
    auto shape = benchShape(int(state.range(0)));
    shape->GetProcessed();
    for (auto _ : state)
        benchmark::DoNotOptimize(shape->GetProcessed().constBits());
    benchReportPeak(state);
}
BENCHMARK(BM_BitmapChainRepeat)->Arg(8)->Arg(16);

void BM_BitmapCacheKey(benchmark::State &state)
{
    const QImage image = benchImage(int(state.range(0)));
    BitmapCache cache;
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.GenHash(&image));
    benchReportPeak(state);
}
BENCHMARK(BM_BitmapCacheKey)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Image shapes make pixmaps, which need a GUI application.
    return BenchMain<QGuiApplication>(argc, argv);
}
