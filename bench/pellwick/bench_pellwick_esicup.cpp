// The optimizer on the public ESICUP strip-packing instances: each converted
// by the project's converter into an instance file in the build folder, read
// back, run for 60 s (48 s explore, 12 s compress) on 8 workers with a fixed
// seed, and its exported solution checked with Boost.Geometry against the
// input outlines (pairwise overlap, inside the strip, density). A second run
// per instance measures how long a stop takes. The cut-rectangle puzzle
// (200 x 100 cut into 12 parts, 30 s) shows the gain over the start.
//   build/bench/pellwick/bench_pellwick_esicup --benchmark_counters_tabular=true
//   (OSTRANE_BENCH_SECONDS=10 shortens every run to that many seconds)
#include "nesting/collision/io/Importer.h"
#include "nesting/collision/probs/spp/io/SPImportExport.h"
#include "nesting/collision/util/Log.h"
#include "nesting/optimizer/optimizer/Config.h"
#include "nesting/optimizer/optimizer/Optimize.h"
#include "nesting/optimizer/util/io/ReadSppInput.h"
#include "nesting/tool/EsicupConverter.h"
#include "nesting/tool/SolutionFile.h"

#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

namespace {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;
namespace ext = quorrin::io::ext_repr;
namespace spp = quorrin::probs::spp::io::ext_repr;

double benchSeconds(double full)
{
    if (const char *text = std::getenv("OSTRANE_BENCH_SECONDS"))
        return std::min(full, std::atof(text));
    return full;
}

// Evaluations per second from the separator's summary lines.
class EvalRateLog {
public:
    EvalRateLog()
    {
        quorrin::util::log::set_sink([this](auto, std::string_view, std::string_view message) {
            static const std::regex rate(R"(\[SEP\] finished, evals/s: (\d+) K)");
            std::cmatch match;
            const std::string text(message);
            std::smatch found;
            if (std::regex_search(text, found, rate)) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_sum += std::stod(found[1]) * 1000.0;
                ++m_count;
            }
        });
    }
    ~EvalRateLog()
    {
        quorrin::util::log::set_sink([](auto, auto, auto) {});
    }
    double mean()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count ? m_sum / m_count : 0.0;
    }

private:
    std::mutex m_mutex;
    double m_sum = 0.0;
    std::size_t m_count = 0;
};

struct Checked {
    double density = 0.0;
    std::size_t overlaps = 0;
    std::size_t outside = 0;
};

BPolygon placedOutline(const ext::ExtSPolygon &ring, const ext::ExtTransformation &t)
{
    const double a = double(t.rotation) * M_PI / 180.0;
    BPolygon polygon;
    for (const auto &[x, y] : ring.points)
        bg::append(polygon.outer(),
                   BPoint(std::cos(a) * x - std::sin(a) * y + t.translation.first,
                          std::sin(a) * x + std::cos(a) * y + t.translation.second));
    bg::correct(polygon);
    return polygon;
}

// The exported solution against the input outlines, independently of the engine.
Checked checkSolution(const spp::ExtSPInstance &instance, const spp::ExtSPSolution &solution)
{
    std::vector<BPolygon> placed;
    for (const auto &p : solution.layout.placed_items)
        placed.push_back(placedOutline(
            std::get<ext::ExtSPolygon>(instance.items[p.item_id].base.shape), p.transformation));
    Checked out;
    double area = 0.0;
    const double h = instance.strip_height, w = solution.strip_width;
    const double slack = 1e-4 * std::max(h, w);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        area += bg::area(placed[i]);
        bg::model::box<BPoint> box;
        bg::envelope(placed[i], box);
        if (box.min_corner().x() < -slack || box.min_corner().y() < -slack
            || box.max_corner().x() > w + slack || box.max_corner().y() > h + slack)
            ++out.outside;
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            std::vector<BPolygon> common;
            bg::intersection(placed[i], placed[j], common);
            double overlap = 0.0;
            for (const auto &part : common)
                overlap += bg::area(part);
            if (overlap > 1e-6 * std::min(bg::area(placed[i]), bg::area(placed[j])))
                ++out.overlaps;
        }
    }
    out.density = area / (w * h);
    return out;
}

std::string esicupDir() { return OSTRANE_ESICUP_DIR; }

spp::ExtSPInstance instanceFile(const std::string &name)
{
    std::ifstream in(esicupDir() + "/" + name + ".xml");
    std::stringstream xml;
    xml << in.rdbuf();
    auto converted = pellwick::tool::convert_esicup_xml(xml.str());
    if (!converted)
        throw std::runtime_error(converted.error().text());
    const std::string path = std::string(OSTRANE_BENCH_OUT) + "/" + name + ".json";
    std::ofstream(path) << pellwick::tool::instance_file_text(converted.value());
    auto read = pellwick::util::io::read_spp_input(path);
    if (!read)
        throw std::runtime_error(read.error().text());
    return read.value().instance;
}

struct RunOutcome {
    spp::ExtSPSolution solution;
    double seconds = 0.0;
    std::chrono::steady_clock::time_point returned;
};

RunOutcome runOptimizer(const spp::ExtSPInstance &ext, double exploreSeconds,
                        double compressSeconds, std::atomic<bool> *stop = nullptr)
{
    pellwick::optimizer::OptimizerConfig config;
    config.expl_cfg.time_limit = std::chrono::nanoseconds(std::int64_t(exploreSeconds * 1e9));
    config.cmpr_cfg.time_limit = std::chrono::nanoseconds(std::int64_t(compressSeconds * 1e9));
    config.expl_cfg.separation.worker_count = 8;
    config.cmpr_cfg.separation.worker_count = 8;
    quorrin::io::import::Importer importer;
    importer.cde_config = config.cde_config;
    importer.shape_modify_config = config.shape_modify_config();
    const auto instance = quorrin::probs::spp::io::import_instance(importer, ext).take();
    auto skipFlag = std::make_shared<std::atomic<bool>>(false);
    auto stopFlag = std::make_shared<std::atomic<bool>>(false);
    pellwick::util::SignalTerminator terminator(skipFlag, stopFlag);
    std::thread relay;
    std::atomic<bool> done { false };
    if (stop)
        relay = std::thread([&] {
            while (!done) {
                if (stop->load()) {
                    stopFlag->store(true);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    pellwick::util::NullListener quiet;
    pellwick::util::Rng rng(20261217);
    const auto start = std::chrono::steady_clock::now();
    const auto final = pellwick::optimizer::optimize(
        instance, rng, quiet, terminator, config.expl_cfg, config.cmpr_cfg, std::nullopt);
    RunOutcome out;
    out.returned = std::chrono::steady_clock::now();
    out.seconds = std::chrono::duration<double>(out.returned - start).count();
    done = true;
    if (relay.joinable())
        relay.join();
    out.solution = quorrin::probs::spp::io::export_solution(instance, final, start);
    return out;
}

void BM_Esicup(benchmark::State &state, const std::string &name)
{
    const auto ext = instanceFile(name);
    for (auto _ : state) {
        EvalRateLog rates;
        const double total = benchSeconds(60.0);
        const RunOutcome run = runOptimizer(ext, total * 0.8, total * 0.2);
        const Checked checked = checkSolution(ext, run.solution);
        state.counters["density_pct"] = checked.density * 100.0;
        state.counters["reported_pct"] = run.solution.density * 100.0;
        state.counters["evals_per_s"] = rates.mean();
        state.counters["overlaps"] = double(checked.overlaps);
        state.counters["outside"] = double(checked.outside);

        // Stop latency: a long run stopped after two seconds.
        std::atomic<bool> stop { false };
        std::chrono::steady_clock::time_point stoppedAt;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::seconds(2));
            stoppedAt = std::chrono::steady_clock::now();
            stop = true;
        });
        const RunOutcome stopped = runOptimizer(ext, 600.0, 600.0, &stop);
        stopper.join();
        state.counters["stop_latency_ms"]
            = std::chrono::duration<double, std::milli>(stopped.returned - stoppedAt).count();
    }
}

// 200 x 100 cut into a 4 x 3 grid of jagged cells: a perfect fit of density 1.
spp::ExtSPInstance cutRectangle(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> shift(-7.0f, 7.0f);
    const int nx = 4, ny = 3;
    std::vector<std::vector<ext::ExtPoint>> node(nx + 1, std::vector<ext::ExtPoint>(ny + 1));
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j) {
            float x = 200.0f * i / nx, y = 100.0f * j / ny;
            if (i > 0 && i < nx)
                x += shift(rng);
            if (j > 0 && j < ny)
                y += shift(rng);
            node[i][j] = { x, y };
        }
    // A bent midpoint on every inner edge, shared by the two cells beside it.
    auto mid = [&](ext::ExtPoint a, ext::ExtPoint b, bool inner) {
        ext::ExtPoint m { (a.first + b.first) / 2, (a.second + b.second) / 2 };
        if (inner) {
            const float dx = b.first - a.first, dy = b.second - a.second;
            const float len = std::hypot(dx, dy);
            const float s = shift(rng);
            m.first += -dy / len * s;
            m.second += dx / len * s;
        }
        return m;
    };
    std::vector<std::vector<ext::ExtPoint>> hMid(nx, std::vector<ext::ExtPoint>(ny + 1));
    std::vector<std::vector<ext::ExtPoint>> vMid(nx + 1, std::vector<ext::ExtPoint>(ny));
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j <= ny; ++j)
            hMid[i][j] = mid(node[i][j], node[i + 1][j], j > 0 && j < ny);
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j < ny; ++j)
            vMid[i][j] = mid(node[i][j], node[i][j + 1], i > 0 && i < nx);
    spp::ExtSPInstance instance;
    instance.name = "cut_rectangle";
    instance.strip_height = 100.0f;
    std::uint64_t id = 0;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            spp::ExtItem item;
            item.base.id = id++;
            item.demand = 1;
            item.base.allowed_orientations = std::vector<float> { 0, 90, 180, 270 };
            item.base.shape = ext::ExtSPolygon { { node[i][j], hMid[i][j], node[i + 1][j],
                                                   vMid[i + 1][j], node[i + 1][j + 1],
                                                   hMid[i][j + 1], node[i][j + 1], vMid[i][j] } };
            instance.items.push_back(std::move(item));
        }
    return instance;
}

void BM_CutRectangle(benchmark::State &state)
{
    const auto ext = cutRectangle(static_cast<unsigned>(state.range(0)));
    for (auto _ : state) {
        const double total = benchSeconds(30.0);
        const RunOutcome run = runOptimizer(ext, total * 0.8, total * 0.2);
        const Checked checked = checkSolution(ext, run.solution);
        state.counters["density_pct"] = checked.density * 100.0;
        state.counters["overlaps"] = double(checked.overlaps);
        state.counters["outside"] = double(checked.outside);
        // The starting layout alone: a run stopped before it begins.
        std::atomic<bool> stop { true };
        const RunOutcome start = runOptimizer(ext, 1.0, 1.0, &stop);
        state.counters["start_density_pct"] = checkSolution(ext, start.solution).density * 100.0;
    }
}

} // namespace

BENCHMARK(BM_CutRectangle)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);
#define OSTRANE_ESICUP(name)                                                                       \
    BENCHMARK_CAPTURE(BM_Esicup, name, #name)->Iterations(1)->Unit(benchmark::kSecond);
OSTRANE_ESICUP(albano)
OSTRANE_ESICUP(blaz)
OSTRANE_ESICUP(dagli)
OSTRANE_ESICUP(fu)
OSTRANE_ESICUP(mao)
OSTRANE_ESICUP(marques)
OSTRANE_ESICUP(shapes0)
OSTRANE_ESICUP(shapes1)
OSTRANE_ESICUP(shirts)
OSTRANE_ESICUP(swim)
OSTRANE_ESICUP(trousers)

BENCHMARK_MAIN();
