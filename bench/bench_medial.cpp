// The medial axis of a 200-glyph sign in DejaVu Sans: a plate round the
// lettering with every glyph contour as a hole, as a pocket or a V-carve of
// the background sees it. Reported against the bare Voronoi construction of
// the same flattened segments, and with the passes of a medial fill.
//   build/bench/bench_medial
// The "segments/s" counters compare with the 30-65 k segments/s of a bare
// Voronoi build on this machine.

#include "BenchMain.h"

#include "geometry/MedialAxis.h"
#include "geometry/MedialWalker.h"
#include "geometry/Voro.h"

#include "shapes/PathShape.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainterPath>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int BenchMedialGlyphs = 200;
constexpr int BenchMedialLineLength = 40;
constexpr double BenchMedialGlyphHeightMm = 10.0;
constexpr int BenchMedialPasses = 20;

struct BenchMedialSign {
    std::unique_ptr<PathShape> plate;
    std::vector<std::unique_ptr<PathShape>> contours;
    QList<const PathShape *> holes;
};

// One closed path per subpath of the painter path, curves kept as cubics.
void benchMedialContours(const QPainterPath &painterPath, BenchMedialSign &sign)
{
    PathShape *current = nullptr;
    const auto close = [&]() {
        if (!current)
            return;
        if (current->verts.size() >= 2
            && current->verts.last().Pos() == current->verts.first().Pos()) {
            current->verts.removeLast();
            current->prims.last().p1 = 0;
        } else if (!current->prims.isEmpty()) {
            current->prims.append(PRIM(PRIM_LINE, int(current->verts.size()) - 1, 0));
        }
        if (current->prims.size() < 2)
            sign.contours.pop_back();
        current = nullptr;
    };
    for (int i = 0; i < painterPath.elementCount(); ++i) {
        const QPainterPath::Element e = painterPath.elementAt(i);
        const Point2 p(float(e.x), float(e.y));
        if (e.isMoveTo()) {
            close();
            sign.contours.push_back(std::make_unique<PathShape>());
            current = sign.contours.back().get();
            current->verts.append(VERT(p));
        } else if (e.isLineTo()) {
            current->verts.append(VERT(p));
            current->prims.append(
                PRIM(PRIM_LINE, int(current->verts.size()) - 2, int(current->verts.size()) - 1));
        } else if (e.type == QPainterPath::CurveToElement) {
            const QPainterPath::Element c2 = painterPath.elementAt(i + 1);
            const QPainterPath::Element end = painterPath.elementAt(i + 2);
            current->verts.last().SetOut(p);
            VERT v(Point2(float(end.x), float(end.y)));
            v.SetIn(Point2(float(c2.x), float(c2.y)));
            current->verts.append(v);
            current->prims.append(
                PRIM(PRIM_BEZIER, int(current->verts.size()) - 2, int(current->verts.size()) - 1));
            i += 2;
        }
    }
    close();
}

bool benchMedialSign(benchmark::State &state, BenchMedialSign &sign)
{
    const int id = QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        state.SkipWithError("DejaVuSans.ttf is not installed (fonts-dejavu-core)");
        return false;
    }
    QFont font(families.first());
    font.setPixelSize(100);
    const QString words = QStringLiteral("SphinxOfBlackQuartzJudgeMyVow");
    QPainterPath painterPath;
    for (int line = 0; line * BenchMedialLineLength < BenchMedialGlyphs; ++line) {
        QString text;
        while (text.size() < BenchMedialLineLength)
            text += words;
        text = text.left(
            std::min(BenchMedialLineLength, BenchMedialGlyphs - line * BenchMedialLineLength));
        painterPath.addText(0, line * 140.0, font, text);
    }
    // Glyph units to millimetres, y up.
    QTransform toMm;
    toMm.scale(BenchMedialGlyphHeightMm / 100.0, -BenchMedialGlyphHeightMm / 100.0);
    painterPath = toMm.map(painterPath);
    benchMedialContours(painterPath, sign);
    QRectF box = painterPath.boundingRect().adjusted(-5, -5, 5, 5);
    sign.plate = std::make_unique<PathShape>();
    for (const QPointF &corner :
         { box.bottomLeft(), box.bottomRight(), box.topRight(), box.topLeft() })
        sign.plate->verts.append(VERT(float(corner.x()), float(corner.y())));
    for (int i = 0; i < 4; ++i)
        sign.plate->prims.append(PRIM(PRIM_LINE, i, (i + 1) % 4));
    for (const auto &contour : sign.contours)
        sign.holes.append(contour.get());
    return true;
}

MedialAxis benchMedialAxis(const BenchMedialSign &sign)
{
    return computeMedialAxis(sign.plate.get(), sign.holes, MedialFittedGrid(), 0.03, nullptr);
}

void BM_MedialAxisOfSign(benchmark::State &state)
{
    BenchMedialSign sign;
    if (!benchMedialSign(state, sign))
        return;
    qsizetype sites = 0;
    qsizetype edges = 0;
    for (auto _ : state) {
        const MedialAxis axis = benchMedialAxis(sign);
        sites = axis.sites.size();
        edges = axis.edges.size();
        benchmark::DoNotOptimize(edges);
    }
    state.counters["glyph contours"] = double(sign.contours.size());
    state.counters["sites"] = double(sites);
    state.counters["axis edges"] = double(edges);
    state.counters["segments/s"] = benchmark::Counter(double(sites) * double(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MedialAxisOfSign)->Unit(benchmark::kMillisecond);

void BM_BareVoronoiOfSign(benchmark::State &state)
{
    BenchMedialSign sign;
    if (!benchMedialSign(state, sign))
        return;
    const MedialAxis axis = benchMedialAxis(sign);
    QList<voro::InputSegment> input;
    for (const SiteSegment &s : axis.sites)
        input.append({ s.a, s.b, int32_t(input.size()) });
    for (auto _ : state) {
        const voro::Diagram diagram = voro::compute(input, MedialFittedGrid(), nullptr, 0.0, 1.0);
        benchmark::DoNotOptimize(diagram.edges.size());
    }
    state.counters["sites"] = double(input.size());
    state.counters["segments/s"] = benchmark::Counter(
        double(input.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareVoronoiOfSign)->Unit(benchmark::kMillisecond);

void BM_MedialPassesOfSign(benchmark::State &state)
{
    BenchMedialSign sign;
    if (!benchMedialSign(state, sign))
        return;
    MedialAxis axis = benchMedialAxis(sign);
    MedialWalker walker;
    walker.Init(axis);
    const double maxRadius = walker.GetMaxRadius(nullptr);
    int passes = 0;
    for (auto _ : state) {
        passes = 0;
        for (double R = 0.5; R < maxRadius && passes < BenchMedialPasses; R += 0.5, ++passes) {
            QList<MedialWalker::ISLAND> islands;
            walker.BuildOffset(R, 0.02, islands);
            benchmark::DoNotOptimize(islands.size());
        }
    }
    state.counters["passes"] = double(passes);
}
BENCHMARK(BM_MedialPassesOfSign)->Unit(benchmark::kMillisecond);

void BM_VCarveOfSign(benchmark::State &state)
{
    BenchMedialSign sign;
    if (!benchMedialSign(state, sign))
        return;
    MedialAxis axis = benchMedialAxis(sign);
    MedialWalker walker;
    walker.Init(axis);
    qsizetype points = 0;
    for (auto _ : state) {
        QList<MedialWalker::ISLAND> islands;
        bool clamped = false;
        walker.BuildVCarve(0.0, 0.05, islands, clamped);
        points = 0;
        for (const MedialWalker::ISLAND &island : islands)
            points += island.points.size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(points);
}
BENCHMARK(BM_VCarveOfSign)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Fonts need a GUI application.
    return BenchMain<QGuiApplication>(argc, argv);
}
