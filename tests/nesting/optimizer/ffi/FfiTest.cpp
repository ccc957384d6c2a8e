#include "nesting/optimizer/ffi/pellwick.h"

#include "../SeparationTestSupport.h"

#include "nesting/collision/util/FatalError.h"
#include "nesting/collision/util/Log.h"
#include "nesting/optimizer/optimizer/SeparatorWorker.h"

#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

// Armed per thread: the n-th allocation from now throws, as an exhausted
// allocator would.
thread_local long t_failAfter = -1;

} // namespace

void *operator new(std::size_t size)
{
    if (t_failAfter > 0 && --t_failAfter == 0)
        throw std::bad_alloc();
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The nothrow forms too (std::stable_sort's buffer uses them): otherwise the
// runtime's own new pairs with the free above.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }

namespace {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint, false, true>;

std::filesystem::path sourceRoot()
{
    return std::filesystem::path(OSTRANE_TEST_SOURCE_DIR)
        .parent_path()
        .parent_path()
        .parent_path()
        .parent_path();
}

// One input item with its own storage.
struct InputItem {
    std::uint64_t id = 0;
    std::uint64_t demand = 1;
    std::vector<float> angles;
    bool anglesGiven = false;
    std::vector<float> points; // x, y pairs
};

struct Report {
    int kind;
    float width;
    std::vector<CPellwickPlacement> placements;
};

struct RunResult {
    int status = -1;
    std::vector<Report> reports;
    Report final {};
    std::string error;
    std::string raw;
};

// Called with every report's kind, and the handle of the running call.
std::function<void(int, CPellwickHandle *)> g_onReport;
CPellwickHandle *g_handle = nullptr;

void collect(const CPellwickResult *result, int kind, void *user)
{
    if (g_onReport)
        g_onReport(kind, g_handle);
    auto *reports = static_cast<std::vector<Report> *>(user);
    reports->push_back({ kind, result->strip_width,
                         std::vector<CPellwickPlacement>(
                             result->placements, result->placements + result->placement_count) });
}

struct Options {
    std::uint64_t seed = 1;
    bool stopFirst = false;
    const char *name = "test";
    long failAfter = -1;
};

RunResult optimize(const std::vector<InputItem> &items, float height, const Options &options = {})
{
    std::vector<CPellwickItem> records;
    for (const InputItem &item : items) {
        CPellwickItem record {};
        record.id = item.id;
        record.demand = item.demand;
        record.angles = item.anglesGiven ? item.angles.data() : nullptr;
        record.angle_count = static_cast<std::uint32_t>(item.angles.size());
        record.points = item.points.data();
        record.point_count = static_cast<std::uint32_t>(item.points.size() / 2);
        records.push_back(record);
    }
    CPellwickInstance instance {};
    instance.name = options.name;
    instance.strip_height = height;
    instance.items = records.data();
    instance.item_count = static_cast<std::uint32_t>(records.size());
    CPellwickHandle *handle = pellwick_create_handle();
    g_handle = handle;
    if (options.stopFirst)
        pellwick_stop(handle);
    RunResult run;
    CPellwickResult result {};
    t_failAfter = options.failAfter;
    // Each phase's second of budget ends after a fixed number of clock reads.
    SeparationTest::SteppingClock clock(std::chrono::milliseconds(50));
    run.status = pellwick_optimize(handle, &instance, 1, 1, options.seed, 1, collect, &run.reports,
                                   &result);
    t_failAfter = -1;
    if (run.status == 0) {
        run.final = { 4, result.strip_width,
                      std::vector<CPellwickPlacement>(result.placements,
                                                      result.placements + result.placement_count) };
    } else {
        run.error = pellwick_last_error() ? pellwick_last_error() : "";
        run.raw = pellwick_last_error_raw() ? pellwick_last_error_raw() : "";
        pellwick_free_error(pellwick_last_error());
    }
    pellwick_free_result(&result);
    pellwick_free_result(&result);
    pellwick_free_handle(handle);
    return run;
}

std::vector<float> box(float w, float h, float x = 0, float y = 0)
{
    return { x, y, x + w, y, x + w, y + h, x, y + h };
}

std::vector<float> starOutline(std::mt19937 &rng, float cx, float cy)
{
    std::uniform_real_distribution<float> size(4.0f, 11.0f), jitter(0.8f, 1.0f);
    const float outer = size(rng);
    const int vertices = 6 + 2 * int(rng() % 5);
    std::vector<float> points;
    for (int i = 0; i < vertices; ++i) {
        const double angle = 2.0 * M_PI * i / vertices;
        const float r = (i % 2 == 0 ? outer : outer * 0.55f) * jitter(rng);
        points.push_back(cx + r * float(std::cos(angle)));
        points.push_back(cy + r * float(std::sin(angle)));
    }
    return points;
}

BPolygon placedOutline(const InputItem &item, const CPellwickPlacement &p)
{
    BPolygon polygon;
    const double r = double(p.rotation) * M_PI / 180.0;
    for (std::size_t k = 0; k + 1 < item.points.size(); k += 2) {
        const double x = item.points[k], y = item.points[k + 1];
        bg::append(polygon.outer(),
                   BPoint(std::cos(r) * x - std::sin(r) * y + p.x,
                          std::sin(r) * x + std::cos(r) * y + p.y));
    }
    bg::correct(polygon);
    return polygon;
}

// The independent check: input outlines moved by the reported placements
// overlap nowhere and stay inside the strip.
void expectFeasible(const std::vector<InputItem> &items, const Report &report, float height)
{
    std::vector<BPolygon> placed;
    for (const CPellwickPlacement &p : report.placements) {
        ASSERT_LT(p.item_id, items.size());
        placed.push_back(placedOutline(items[p.item_id], p));
        bg::model::box<BPoint> envelope;
        bg::envelope(placed.back(), envelope);
        EXPECT_GE(envelope.min_corner().x(), -1e-3);
        EXPECT_GE(envelope.min_corner().y(), -1e-3);
        EXPECT_LE(envelope.max_corner().x(), report.width + 1e-3);
        EXPECT_LE(envelope.max_corner().y(), height + 1e-3);
    }
    for (std::size_t a = 0; a < placed.size(); ++a) {
        for (std::size_t b = a + 1; b < placed.size(); ++b) {
            std::vector<BPolygon> overlap;
            bg::intersection(placed[a], placed[b], overlap);
            double area = 0;
            for (const auto &piece : overlap)
                area += bg::area(piece);
            const double smaller = std::min(bg::area(placed[a]), bg::area(placed[b]));
            EXPECT_LE(area, 1e-6 * smaller) << "parts " << a << " and " << b;
        }
    }
}

} // namespace

TEST(FfiTest, HeaderCompilesAsC11WithTheDocumentedLayout)
{
    if (std::system("command -v gcc >/dev/null 2>&1") != 0)
        FAIL() << "gcc is missing: install the Debian package gcc";
    const auto folder = std::filesystem::temp_directory_path()
        / ("pellwick-c11-" + std::to_string(std::random_device {}()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "check.c") << R"(#include "nesting/optimizer/ffi/pellwick.h"
#include <stddef.h>
_Static_assert(sizeof(CPellwickInstance) == 32, "instance");
_Static_assert(sizeof(CPellwickItem) == 48, "item");
_Static_assert(sizeof(CPellwickResult) == 32, "result");
_Static_assert(sizeof(CPellwickPlacement) == 24, "placement");
_Static_assert(offsetof(CPellwickInstance, strip_height) == 8, "");
_Static_assert(offsetof(CPellwickInstance, items) == 16, "");
_Static_assert(offsetof(CPellwickInstance, item_count) == 24, "");
_Static_assert(offsetof(CPellwickItem, demand) == 8, "");
_Static_assert(offsetof(CPellwickItem, angles) == 16, "");
_Static_assert(offsetof(CPellwickItem, angle_count) == 24, "");
_Static_assert(offsetof(CPellwickItem, points) == 32, "");
_Static_assert(offsetof(CPellwickItem, point_count) == 40, "");
_Static_assert(offsetof(CPellwickResult, density) == 4, "");
_Static_assert(offsetof(CPellwickResult, run_time_sec) == 8, "");
_Static_assert(offsetof(CPellwickResult, placements) == 16, "");
_Static_assert(offsetof(CPellwickResult, placement_count) == 24, "");
_Static_assert(offsetof(CPellwickPlacement, rotation) == 8, "");
_Static_assert(offsetof(CPellwickPlacement, x) == 12, "");
_Static_assert(offsetof(CPellwickPlacement, y) == 16, "");
int main(void) { return pellwick_optimize == 0; }
)";
    const std::string command = "gcc -std=c11 -pedantic -Werror -fsyntax-only -I'"
        + (sourceRoot() / "src").string() + "' '" + (folder / "check.c").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::filesystem::remove_all(folder);
    EXPECT_EQ(status, 0);
}

#ifdef __SANITIZE_ADDRESS__
// The path of the address sanitizer's runtime this process runs with.
static std::string loadedSanitizerRuntime()
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const std::size_t slash = line.find('/');
        if (slash != std::string::npos && line.find("libasan.so", slash) != std::string::npos)
            return line.substr(slash);
    }
    return {};
}
#endif

TEST(FfiTest, PythonCtypesDrivesTheSharedLibrary)
{
    const char *build = std::getenv("OSTRANE_BUILD_DIR");
    ASSERT_NE(build, nullptr) << "OSTRANE_BUILD_DIR is not set";
    const auto library = std::filesystem::path(build) / "src" / "nesting" / "libpellwick.so";
    ASSERT_TRUE(std::filesystem::exists(library)) << library << " is not built (target pellwick)";
    if (std::system("python3 -c 'import ctypes' >/dev/null 2>&1") != 0)
        FAIL() << "python3 is missing: install the Debian package python3";
    const auto script = std::filesystem::path(OSTRANE_TEST_SOURCE_DIR) / "pellwick_ctypes.py";
    std::string command = "python3 '" + script.string() + "' '" + library.string() + "'";
#ifdef __SANITIZE_ADDRESS__
    // An instrumented library loads into python only behind the sanitizer's
    // runtime, which must come first; python's own allocations are not ours
    // to judge.
    const std::string runtime = loadedSanitizerRuntime();
    ASSERT_FALSE(runtime.empty()) << "the sanitizer runtime is not mapped into this test";
    command = "LD_PRELOAD='" + runtime + "' ASAN_OPTIONS=detect_leaks=0 " + command;
#endif
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(FfiTest, BadInputsFailWithTheirTexts)
{
    const std::string prefix = "Ruze Doru Unsuccessful: ";
    // Null arguments first: nothing is logged for them.
    CPellwickResult result {};
    CPellwickInstance instance {};
    CPellwickHandle *handle = pellwick_create_handle();
    EXPECT_EQ(pellwick_optimize(nullptr, &instance, 1, 1, 1, 1, nullptr, nullptr, &result), -1);
    EXPECT_EQ(std::string(pellwick_last_error()), prefix + "missing required input");
    EXPECT_EQ(std::string(pellwick_last_error_raw()),
              "null pointer passed for handle, instance, or result_out");
    CPellwickItem nullPoints {};
    nullPoints.demand = 1;
    nullPoints.point_count = 4;
    instance.items = &nullPoints;
    instance.item_count = 1;
    instance.strip_height = 10;
    EXPECT_EQ(pellwick_optimize(handle, &instance, 1, 1, 1, 1, nullptr, nullptr, &result), -1);
    EXPECT_EQ(std::string(pellwick_last_error()), prefix + "missing required input");
    instance.items = nullptr;
    EXPECT_EQ(pellwick_optimize(handle, &instance, 1, 1, 1, 1, nullptr, nullptr, &result), -1);
    EXPECT_EQ(std::string(pellwick_last_error()), prefix + "missing required input");
    pellwick_free_handle(handle);
    EXPECT_EQ(result.placements, nullptr);

    auto square = [](std::uint64_t id, std::uint64_t demand) {
        return InputItem { id, demand, {}, false, box(4, 4) };
    };
    struct Case {
        const char *name;
        std::vector<InputItem> items;
        float height;
        const char *itemName;
        const char *user;
    } cases[] = {
        { "bad name", { square(0, 1) }, 10, "\xff", "input data could not be converted" },
        { "two points",
          { { 0, 1, {}, false, { 0, 0, 1, 1 } } },
          10,
          "x",
          "a shape has fewer than 3 points" },
        { "ids 0 and 2",
          { square(0, 1), square(2, 1) },
          10,
          "x",
          "item identifiers must be consecutive starting from 0" },
        { "no demand",
          { square(0, 0) },
          10,
          "x",
          "at least one shape with non-zero quantity is required" },
        { "no items", {}, 10, "x", "at least one shape with non-zero quantity is required" },
        { "zero height", { square(0, 1) }, 0, "x", "material height must be greater than zero" },
        { "oversize total",
          { square(0, PELLWICK_MAX_TOTAL_DEMAND), square(1, 1) },
          10,
          "x",
          "an unexpected error occurred. Please check the diagnostic log for details." },
        { "too tall",
          { { 0, 1, { 0 }, true, box(2, 11) } },
          10,
          "x",
          "one or more shapes are too large to fit within the material height" },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Options options;
        options.name = c.itemName;
        const RunResult run = optimize(c.items, c.height, options);
        EXPECT_EQ(run.status, -1);
        EXPECT_EQ(run.error, prefix + c.user) << run.raw;
        EXPECT_TRUE(run.reports.empty());
        ++ran;
    }
    EXPECT_EQ(ran, 8);
    const RunResult reversed = optimize({ square(1, 1), square(0, 1) }, 10);
    EXPECT_EQ(reversed.status, 0) << reversed.raw;
}

TEST(FfiTest, ExhaustedMemoryIsAFailureNotAnAbort)
{
    std::mt19937 rng(9);
    std::vector<InputItem> items;
    for (std::uint64_t id = 0; id < 5; ++id)
        items.push_back({ id, 1, {}, false, starOutline(rng, 0, 0) });
    int failures = 0;
    for (long after : { 50L, 2000L, 20000L, 200000L }) {
        SCOPED_TRACE(after);
        Options options;
        options.failAfter = after;
        const RunResult run = optimize(items, 40, options);
        if (run.status == -1) {
            EXPECT_EQ(run.raw, "pellwick panicked: memory exhausted");
            ++failures;
        }
    }
    EXPECT_GE(failures, 2);
}

TEST(FfiTest, StopBeforeTheCallStillReturnsTheStartingLayout)
{
    std::vector<InputItem> items { { 0, 3, {}, false, box(10, 5, 100, 50) },
                                   { 1, 2, { 0, 90 }, true, box(3, 7) } };
    Options options;
    options.stopFirst = true;
    const RunResult run = optimize(items, 12, options);
    ASSERT_EQ(run.status, 0) << run.raw;
    ASSERT_GE(run.reports.size(), 2u);
    EXPECT_EQ(run.reports.front().kind, 0);
    EXPECT_EQ(run.reports.back().kind, 4);
    int finals = 0;
    for (const Report &r : run.reports)
        finals += r.kind == 4;
    EXPECT_EQ(finals, 1);
    EXPECT_EQ(run.final.placements.size(), 5u);
    for (const CPellwickPlacement &p : run.final.placements) {
        if (p.item_id == 1)
            EXPECT_TRUE(std::fabs(p.rotation) < 1e-3f || std::fabs(p.rotation - 90) < 1e-3f)
                << p.rotation;
    }
    expectFeasible(items, run.final, 12);
}

TEST(FfiTest, StartingLayoutsAreOverlapFreeForEveryRotationMode)
{
    struct Mode {
        const char *name;
        bool anglesGiven;
        std::vector<float> angles;
    } modes[] = { { "no rotation", true, { 0 } },
                  { "listed", true, { 0, 90, 180, 270 } },
                  { "free", false, {} } };
    int ran = 0;
    for (const Mode &mode : modes) {
        SCOPED_TRACE(mode.name);
        std::mt19937 rng(21);
        std::vector<InputItem> items;
        for (std::uint64_t id = 0; id < 20; ++id)
            items.push_back(
                { id, 1, mode.angles, mode.anglesGiven, starOutline(rng, float(id) * 7 - 30, 15) });
        const RunResult run = optimize(items, 40);
        ASSERT_EQ(run.status, 0) << run.raw;
        ASSERT_EQ(run.final.placements.size(), 20u);
        expectFeasible(items, run.final, 40);
        ++ran;
    }
    EXPECT_EQ(ran, 3);
}

TEST(FfiTest, APartAlmostAsTallAsTheStripIsPlaced)
{
    std::vector<InputItem> items { { 0, 2, { 0 }, true, box(3, 9.99f) },
                                   { 1, 1, { 0, 90 }, true, box(5, 4) } };
    const RunResult run = optimize(items, 10);
    ASSERT_EQ(run.status, 0) << run.raw;
    expectFeasible(items, run.final, 10);
}

TEST(FfiTest, SeedZeroIsLoggedAndReproducesTheRun)
{
    std::mutex mutex;
    std::vector<std::string> lines;
    auto previous = quorrin::util::log::set_sink([&](auto, std::string_view, std::string_view m) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.emplace_back(m);
    });
    std::mt19937 rng(4);
    std::vector<InputItem> items;
    for (std::uint64_t id = 0; id < 6; ++id)
        items.push_back({ id, 2, {}, false, starOutline(rng, 0, 0) });
    Options unseeded;
    unseeded.seed = 0;
    const RunResult first = optimize(items, 30, unseeded);
    quorrin::util::log::set_sink(previous);
    ASSERT_EQ(first.status, 0) << first.raw;

    std::uint64_t seed = 0;
    bool logged = false;
    const std::regex pattern(R"(\[FFI\] no seed provided, using: (\d+))");
    for (const std::string &line : lines) {
        std::smatch match;
        if (std::regex_match(line, match, pattern)) {
            seed = std::stoull(match[1]);
            logged = true;
        }
    }
    ASSERT_TRUE(logged);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "[FFI] configured to explore for 1s and compress for 1s"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "[FFI] loaded instance test with #12 items (handle mode)"),
              lines.end());

    Options seeded;
    seeded.seed = seed;
    const RunResult again = optimize(items, 30, seeded);
    ASSERT_EQ(again.status, 0);
    ASSERT_EQ(first.reports.front().kind, 0);
    const auto &a = first.reports.front().placements;
    const auto &b = again.reports.front().placements;
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(CPellwickPlacement)), 0);
}

namespace {

std::vector<InputItem> crowdedStars()
{
    std::mt19937 rng(4);
    std::vector<InputItem> items;
    for (std::uint64_t id = 0; id < 6; ++id)
        items.push_back({ id, 2, {}, false, starOutline(rng, 0, 0) });
    return items;
}

[[noreturn]] void injectedWorkerFault() { quorrin::util::fatal("injected worker fault"); }

} // namespace

TEST(FfiTest, FatalErrorInAWorkerFailsTheCallAndTheProcessGoesOn)
{
    const auto items = crowdedStars();
    pellwick::optimizer::set_worker_fault_for_testing(&injectedWorkerFault);
    const RunResult failed = optimize(items, 30);
    pellwick::optimizer::set_worker_fault_for_testing(nullptr);
    EXPECT_EQ(failed.status, -1);
    EXPECT_EQ(failed.raw, "pellwick panicked: injected worker fault");
    EXPECT_EQ(failed.error,
              "Ruze Doru Unsuccessful: an unexpected error occurred. Please check the diagnostic "
              "log for details.");
    const RunResult again = optimize(items, 30);
    EXPECT_EQ(again.status, 0) << again.raw;
}

TEST(FfiTest, SkipEndsExplorationOnlyAndStopEndsTheRunWithinAnIteration)
{
    const auto items = crowdedStars();
    std::mutex mutex;
    std::vector<std::string> lines;
    auto previous = quorrin::util::log::set_sink([&](auto, std::string_view, std::string_view m) {
        std::lock_guard<std::mutex> lock(mutex);
        lines.emplace_back(m);
    });
    auto countAfter = [&](std::size_t from, const std::string &text) {
        return std::count_if(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(),
                             [&](const std::string &line) { return line.find(text) == 0; });
    };

    // Skip at the first report: exploration ends, compression still runs.
    std::size_t skippedAt = 0;
    g_onReport = [&](int kind, CPellwickHandle *handle) {
        if (kind == 0 && skippedAt == 0) {
            std::lock_guard<std::mutex> lock(mutex);
            skippedAt = lines.size();
            pellwick_skip_phase(handle);
        }
    };
    const RunResult skipped = optimize(items, 30);
    ASSERT_EQ(skipped.status, 0) << skipped.raw;
    // Exploration had not separated yet; compression's separator does not log.
    EXPECT_EQ(countAfter(skippedAt, "[SEP] separating"), 0);
    EXPECT_EQ(countAfter(skippedAt, "[EXPL] finished"), 1);
    EXPECT_EQ(countAfter(skippedAt, "[CMPR] finished"), 1);
    EXPECT_GE(countAfter(skippedAt, "[CMPR] "), 2); // at least one attempt before finishing

    // Stop at the first report after the start (an improvement inside a
    // separation, or its outcome): nothing improves after it, compression
    // makes no attempt, one final report.
    lines.clear();
    std::size_t stoppedAt = 0;
    int seen = 0;
    bool stopped = false;
    g_onReport = [&](int, CPellwickHandle *handle) {
        if (++seen == 2) {
            stopped = true;
            pellwick_stop(handle);
        }
    };
    const RunResult run = optimize(items, 30);
    g_onReport = nullptr;
    quorrin::util::log::set_sink(previous);
    ASSERT_EQ(run.status, 0) << run.raw;
    ASSERT_TRUE(stopped);
    stoppedAt = 1;
    int finals = 0;
    for (std::size_t i = stoppedAt + 1; i < run.reports.size(); ++i) {
        EXPECT_NE(run.reports[i].kind, 2) << i;
        EXPECT_NE(run.reports[i].kind, 3) << i;
        finals += run.reports[i].kind == 4;
    }
    EXPECT_EQ(finals, 1);
    EXPECT_EQ(run.reports.back().kind, 4);
    EXPECT_EQ(countAfter(0, "[CMPR] success"), 0);
    EXPECT_EQ(countAfter(0, "[CMPR] failed"), 0);
}
