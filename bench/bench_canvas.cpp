// Repainting the design canvas: a page of 10 000 closed outlines of 100
// vertices each (1 M vertices) at 1920 × 1080, at fit and at 20× zoom,
// beside a bare QPainter loop that draws the same outlines, already mapped
// to pixels, into the same image size; plus a wheel step and a pan step.
//   build/bench/bench_canvas

#include "BenchMain.h"

#include "core/Engine.h"
#include "core/Layer.h"
#include "core/MinList.h"
#include "document/Project.h"
#include "settings/Preferences.h"
#include "shapes/PathShape.h"
#include "ui/mainwindow/EditWindow.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kShapes = 10000;
constexpr int kVertices = 100;

struct CanvasWorld {
    CanvasWorld()
    {
        ENG.prefs = &prefs;
        for (int i = 0; i < Layer::Count; ++i) {
            layers.push_back(std::make_unique<Layer>(i, i >= 30 ? Layer::ToolKind : 0));
            layers.back()->color = QColor::fromHsv((i * 37) % 360, 200, 200);
            ENG.layers.append(layers.back().get());
        }
        ENG.project = &project;
        ENG.workspace.SetWorkpieceSize(Point2(1000, 600));
        ENG.workspace.ShowWorkpieceView();
        // 100 × 100 small wavy rings over the page.
        for (int s = 0; s < kShapes; ++s) {
            auto *path = new PathShape;
            const float cx = 5 + 9.9f * (s % 100);
            const float cy = 3 + 5.9f * (s / 100);
            for (int v = 0; v < kVertices; ++v) {
                const double a = 2 * M_PI * v / kVertices;
                const double r = 2.5 + 0.4 * std::sin(7 * a);
                path->verts.append(VERT(float(cx + r * std::cos(a)), float(cy + r * std::sin(a))));
                path->prims.append(PRIM(PRIM_LINE, v, (v + 1) % kVertices));
            }
            path->SetLayer(layers[size_t(s % 30)].get());
            project.AddShape(path, false);
        }
        canvas = std::make_unique<EditWindow>(nullptr);
        canvas->resize(1920, 1080);
        canvas->ZoomToPage();
    }
    ~CanvasWorld()
    {
        canvas.reset();
        ENG.project = nullptr;
        ENG.prefs = nullptr;
        ENG.layers.clear();
    }

    Preferences prefs;
    std::vector<std::unique_ptr<Layer>> layers;
    Project project;
    std::unique_ptr<EditWindow> canvas;
};

CanvasWorld &World()
{
    static CanvasWorld world;
    return world;
}

void SetZoom(float relativeToFit)
{
    World().canvas->ZoomToPage();
    World().canvas->ZoomRelative(relativeToFit / 0.96f);
}

void BM_CanvasRepaint(benchmark::State &state)
{
    SetZoom(float(state.range(0)));
    for (auto _ : state) {
        QImage image = World().canvas->RenderToImage();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["frames/s"]
        = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["points"] = double(EditWindow::s_stats.points);
}
BENCHMARK(BM_CanvasRepaint)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

// The floor: the same outlines as pixel polylines, drawn with one
// drawPolyline each and the same pens, into an image of the same size.
void BM_BarePainterLoop(benchmark::State &state)
{
    SetZoom(float(state.range(0)));
    EditWindow &canvas = *World().canvas;
    canvas.BuildViewMatrices();
    const QTransform view = canvas.ViewTransform();
    const QRectF screen(0, 0, 1920, 1080);
    std::vector<std::pair<QColor, QPolygonF>> outlines;
    for (MinNode *node = World().project.PageShapes(0)->head; node; node = node->next) {
        auto *path = static_cast<PathShape *>(node);
        QPolygonF polygon;
        for (const VERT &v : std::as_const(path->verts))
            polygon.append(view.map(QPointF(v.vx, v.vy)));
        polygon.append(polygon.first());
        if (polygon.boundingRect().intersects(screen))
            outlines.emplace_back(path->layer->color, polygon);
    }
    for (auto _ : state) {
        QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (const auto &[colour, polygon] : outlines) {
            painter.setPen(QPen(colour, 0));
            painter.drawPolyline(polygon);
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["frames/s"]
        = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BarePainterLoop)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

// One wheel notch, or one 40-pixel pan, followed by the repaint it causes.
void BM_WheelStepRepaint(benchmark::State &state)
{
    SetZoom(1);
    bool in = true;
    for (auto _ : state) {
        World().canvas->ZoomRelative(Point2(960, 540), in ? 1 / 0.85f : 0.85f);
        in = !in;
        QImage image = World().canvas->RenderToImage();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_WheelStepRepaint)->Unit(benchmark::kMillisecond);

void BM_PanStepRepaint(benchmark::State &state)
{
    SetZoom(1);
    float step = 40;
    for (auto _ : state) {
        World().canvas->PanView(Point2(step, 0));
        step = -step;
        QImage image = World().canvas->RenderToImage();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PanStepRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return BenchMain<QApplication>(argc, argv); }
