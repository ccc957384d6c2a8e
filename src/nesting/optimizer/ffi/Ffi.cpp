// The nine exported functions of the optimizer's flat interface. Nothing may
// escape them: every failure, a fatal error or an exhausted allocator on any
// thread included, becomes -1 and the two thread-local texts.
#include "nesting/optimizer/ffi/pellwick.h"

#include "nesting/collision/io/Importer.h"
#include "nesting/collision/probs/spp/io/SPImportExport.h"
#include "nesting/collision/util/FatalError.h"
#include "nesting/collision/util/Log.h"
#include "nesting/optimizer/optimizer/Optimize.h"
#include "nesting/optimizer/util/Utf8.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <string>

struct CPellwickHandle {
    pellwick::util::Flag skip;
    pellwick::util::Flag stop;
};

namespace pellwick::ffi {

namespace {

constexpr const char *FfiTarget = "pellwick::ffi";

struct ErrorRow {
    const char *pattern;
    const char *user;
};

// Searched in order; the first pattern found anywhere in the raw text wins.
constexpr ErrorRow ErrorMessageMap[] = {
    { "Simple polygon must have at least 3 points", "a shape has fewer than 3 points" },
    { "Simple polygon should not contain duplicate points", "a shape has duplicate vertices" },
    { "Simple polygon has non-consecutive duplicate vertices", "a shape has duplicate vertices" },
    { "Simple polygon has no area", "a shape has zero area" },
    { "degenerate edge", "a shape contains a zero-length edge" },
    { "Offset resulted in an empty polygon", "a shape is too thin to be offset for clearance" },
    { "No support for multipolygons yet", "multi-polygon shapes are not supported" },
    { "No support for multipolygon shapes yet", "multi-polygon shapes are not supported" },
    { "invalid rectangle", "invalid rectangle dimensions" },
    { "invalid circle radius", "invalid circle radius" },
    { "invalid circle center", "invalid circle center" },
    { "strip height must be positive", "material height must be greater than zero" },
    { "strip maximum width must be positive", "material width must be greater than zero" },
    { "strip width must be positive", "material width must be greater than zero" },
    { "strip-width is running away",
      "one or more shapes are too large to fit within the material height" },
    { "All items should have consecutive IDs",
      "item identifiers must be consecutive starting from 0" },
    { "All bins should have consecutive IDs",
      "bin identifiers must be consecutive starting from 0" },
    { "must have at least one item with positive demand",
      "at least one shape with non-zero quantity is required" },
    { "must have at least one bin with positive stock",
      "at least one bin with non-zero stock is required" },
    { "Quality zones must have unique qualities", "quality zones must have unique quality values" },
    { "All quality zones must be below", "quality zone value exceeds the supported range" },
    { "All quality zones must have lower quality than",
      "quality zone value exceeds the supported range" },
    { "null pointer passed", "missing required input" },
    { "invalid UTF-8", "input contains invalid text encoding" },
    { "failed to convert input", "input data could not be converted" },
    { "null callback pointer", "a required callback was not provided" },
    { "could not create output directory", "output directory could not be created" },
    { "tracker error", "an internal error occurred" },
    { "None hazard should never be collision hazard", "an internal error occurred" },
    { "Both nodes are none", "an internal error occurred" },
    { "no predefined containers for strip packing", "an internal error occurred" },
    { "Hazard presence cannot be None", "an internal error occurred" },
    { "should have been handled above", "an internal error occurred" },
    { "search_placement should always return", "an internal error occurred" },
    { "no surrogate present", "an internal error occurred" },
    { "no ray found", "an internal error occurred" },
    { "Cannot compute percentile of an empty slice", "an internal error occurred" },
    { "could not write svg", "an internal error occurred" },
    { "index out of bounds", "an internal error occurred" },
    { "unknown panic", "an internal error occurred" },
};
static_assert(std::size(ErrorMessageMap) == 40);

thread_local std::optional<std::string> t_lastError;
thread_local std::optional<std::string> t_lastErrorRaw;

std::optional<std::string> storable(std::string text)
{
    if (text.find('\0') != std::string::npos)
        return std::nullopt;
    return text;
}

void set_last_error(const std::string &raw)
{
    std::string user
        = "Ruze Doru Unsuccessful: an unexpected error occurred. Please check the diagnostic log "
          "for details.";
    for (const ErrorRow &row : ErrorMessageMap) {
        if (raw.find(row.pattern) != std::string::npos) {
            user = std::string("Ruze Doru Unsuccessful: ") + row.user;
            break;
        }
    }
    t_lastError = storable(std::move(user));
    t_lastErrorRaw = storable(raw);
}

// The caller's result record for a solution; placements allocated with malloc.
CPellwickResult to_c_result(const quorrin::probs::spp::entities::SPInstance &instance,
                            const quorrin::probs::spp::entities::SPSolution &solution,
                            quorrin::util::clock::Instant epoch)
{
    const auto out = quorrin::probs::spp::io::export_solution(instance, solution, epoch);
    CPellwickResult result {};
    result.strip_width = out.strip_width;
    result.density = out.density;
    result.run_time_sec = out.run_time_sec;
    const auto &placed = out.layout.placed_items;
    if (!placed.empty()) {
        auto *array = static_cast<CPellwickPlacement *>(
            std::calloc(placed.size(), sizeof(CPellwickPlacement)));
        if (!array)
            throw std::bad_alloc();
        for (std::size_t i = 0; i < placed.size(); ++i) {
            array[i].item_id = placed[i].item_id;
            array[i].rotation = placed[i].transformation.rotation;
            array[i].x = placed[i].transformation.translation.first;
            array[i].y = placed[i].transformation.translation.second;
        }
        result.placements = array;
        result.placement_count = static_cast<std::uint32_t>(placed.size());
    }
    return result;
}

class CallbackListener : public util::SolutionListener {
public:
    CallbackListener(CPellwickCallback callback, void *user, quorrin::util::clock::Instant epoch)
        : m_callback(callback)
        , m_user(user)
        , m_epoch(epoch)
    {
    }
    void report(util::ReportKind kind, const quorrin::probs::spp::entities::SPSolution &solution,
                const quorrin::probs::spp::entities::SPInstance &instance) override
    {
        CPellwickResult result = to_c_result(instance, solution, m_epoch);
        m_callback(&result, static_cast<int>(kind), m_user);
        pellwick_free_result(&result);
    }

private:
    CPellwickCallback m_callback;
    void *m_user;
    quorrin::util::clock::Instant m_epoch;
};

std::uint64_t systemSeed()
{
    thread_local std::mt19937 generator { std::random_device {}() };
    const std::uint64_t low = generator();
    const std::uint64_t high = generator();
    return low | (high << 32);
}

// 600 s split 80 % / 20 % with the fractions in single precision.
constexpr std::chrono::nanoseconds DefaultExploreTime
    = std::chrono::seconds(480) + std::chrono::nanoseconds(7153);
constexpr std::chrono::nanoseconds DefaultCompressTime
    = std::chrono::seconds(120) + std::chrono::nanoseconds(1788);

struct InputError {
    std::string raw;
};

// The external instance, or the raw text of what is wrong with the input.
quorrin::probs::spp::io::ext_repr::ExtSPInstance externalInstance(const CPellwickInstance &in)
{
    quorrin::probs::spp::io::ext_repr::ExtSPInstance ext;
    if (in.name) {
        const std::string_view name(in.name);
        if (const std::size_t bad = util::invalid_utf8_offset(name); bad != std::string_view::npos)
            throw InputError { "failed to convert input: invalid utf-8 sequence from index "
                               + std::to_string(bad) };
        ext.name = std::string(name);
    } else {
        ext.name = "unnamed";
    }
    if (in.item_count > 0 && !in.items)
        throw InputError { "null pointer passed for items" };
    std::uint64_t demand = 0;
    std::uint64_t points = 0;
    for (std::uint32_t i = 0; i < in.item_count; ++i) {
        const CPellwickItem &item = in.items[i];
        if (item.point_count > 0 && !item.points)
            throw InputError { "null pointer passed for the points of item " + std::to_string(i) };
        if (item.point_count > PELLWICK_MAX_POINTS_PER_ITEM)
            throw InputError { "item " + std::to_string(item.id) + " has "
                               + std::to_string(item.point_count) + " points, above the limit of "
                               + std::to_string(PELLWICK_MAX_POINTS_PER_ITEM) };
        demand += item.demand > PELLWICK_MAX_TOTAL_DEMAND ? PELLWICK_MAX_TOTAL_DEMAND + 1
                                                          : item.demand;
        points += item.point_count;
    }
    if (demand > PELLWICK_MAX_TOTAL_DEMAND)
        throw InputError { "total demand is above the limit of "
                           + std::to_string(PELLWICK_MAX_TOTAL_DEMAND) + " copies" };
    if (points > PELLWICK_MAX_TOTAL_POINTS)
        throw InputError { "total point count " + std::to_string(points) + " is above the limit of "
                           + std::to_string(PELLWICK_MAX_TOTAL_POINTS) };

    ext.items.reserve(in.item_count);
    for (std::uint32_t i = 0; i < in.item_count; ++i) {
        const CPellwickItem &item = in.items[i];
        quorrin::probs::spp::io::ext_repr::ExtItem extItem;
        extItem.base.id = item.id;
        extItem.demand = item.demand;
        if (item.angles && item.angle_count > 0)
            extItem.base.allowed_orientations
                = std::vector<float>(item.angles, item.angles + item.angle_count);
        quorrin::io::ext_repr::ExtSPolygon ring;
        ring.points.reserve(item.point_count);
        for (std::uint32_t k = 0; k < item.point_count; ++k)
            ring.points.emplace_back(item.points[2 * k], item.points[2 * k + 1]);
        extItem.base.shape = std::move(ring);
        ext.items.push_back(std::move(extItem));
    }
    ext.strip_height = in.strip_height;
    return ext;
}

int optimize(CPellwickHandle *handle, const CPellwickInstance *instance, std::uint64_t exploreSecs,
             std::uint64_t compressSecs, std::uint64_t seed, std::uint8_t earlyTermination,
             CPellwickCallback callback, void *user, CPellwickResult *resultOut)
{
    using quorrin::util::log::info;
    const auto callStart = quorrin::util::clock::now();
    util::SignalTerminator terminator(handle->skip, handle->stop);
    const auto ext = externalInstance(*instance);

    optimizer::OptimizerConfig config;
    if (earlyTermination) {
        config.expl_cfg.failed_attempt_limit = 10;
        config.cmpr_cfg.shrink_decay = { optimizer::ShrinkDecay::Kind::FailureBased, 0.9f };
    }
    config.expl_cfg.time_limit = exploreSecs
        ? std::chrono::nanoseconds(std::chrono::seconds(exploreSecs))
        : DefaultExploreTime;
    config.cmpr_cfg.time_limit = compressSecs
        ? std::chrono::nanoseconds(std::chrono::seconds(compressSecs))
        : DefaultCompressTime;
    if (seed != 0) {
        config.rng_seed = seed;
    } else {
        seed = systemSeed();
        quorrin::util::log::warning(FfiTarget,
                                    "[FFI] no seed provided, using: " + std::to_string(seed));
    }
    util::Rng rng(seed);
    info(FfiTarget,
         "[FFI] configured to explore for "
             + std::to_string(
                 std::chrono::duration_cast<std::chrono::seconds>(config.expl_cfg.time_limit)
                     .count())
             + "s and compress for "
             + std::to_string(
                 std::chrono::duration_cast<std::chrono::seconds>(config.cmpr_cfg.time_limit)
                     .count())
             + "s");

    quorrin::io::import::Importer importer;
    importer.cde_config = config.cde_config;
    importer.shape_modify_config = config.shape_modify_config();
    auto imported = quorrin::probs::spp::io::import_instance(importer, ext);
    if (!imported) {
        set_last_error(imported.error().text());
        return -1;
    }
    const auto &spInstance = imported.value();
    info(FfiTarget,
         "[FFI] loaded instance " + ext.name + " with #"
             + std::to_string(spInstance.total_item_qty()) + " items (handle mode)");

    util::NullListener quiet;
    CallbackListener forward(callback, user, callStart);
    util::SolutionListener &listener = callback ? static_cast<util::SolutionListener &>(forward)
                                                : static_cast<util::SolutionListener &>(quiet);
    const auto final = optimizer::optimize(spInstance, rng, listener, terminator, config.expl_cfg,
                                           config.cmpr_cfg, std::nullopt);
    *resultOut = to_c_result(spInstance, final, callStart);
    return 0;
}

} // namespace

} // namespace pellwick::ffi

extern "C" {

CPellwickHandle *pellwick_create_handle(void)
{
    return new CPellwickHandle { std::make_shared<std::atomic<bool>>(false),
                                 std::make_shared<std::atomic<bool>>(false) };
}

void pellwick_free_handle(CPellwickHandle *handle) { delete handle; }

void pellwick_skip_phase(CPellwickHandle *handle)
{
    if (handle)
        handle->skip->store(true, std::memory_order_relaxed);
}

void pellwick_stop(CPellwickHandle *handle)
{
    if (handle)
        handle->stop->store(true, std::memory_order_relaxed);
}

int pellwick_optimize(CPellwickHandle *handle, const CPellwickInstance *instance,
                      uint64_t explore_secs, uint64_t compress_secs, uint64_t seed,
                      uint8_t early_termination, CPellwickCallback callback, void *user,
                      CPellwickResult *result_out)
{
    using pellwick::ffi::set_last_error;
    if (!handle || !instance || !result_out) {
        set_last_error("null pointer passed for handle, instance, or result_out");
        return -1;
    }
    try {
        try {
            return pellwick::ffi::optimize(handle, instance, explore_secs, compress_secs, seed,
                                           early_termination, callback, user, result_out);
        } catch (const pellwick::ffi::InputError &error) {
            set_last_error(error.raw);
        } catch (const quorrin::util::FatalError &error) {
            set_last_error(std::string("pellwick panicked: ") + error.what());
        } catch (const std::bad_alloc &) {
            set_last_error("pellwick panicked: memory exhausted");
        } catch (const std::exception &error) {
            set_last_error(std::string("pellwick panicked: ") + error.what());
        } catch (...) {
            set_last_error("pellwick panicked: unknown panic");
        }
    } catch (...) {
        // Even the error texts could not be stored.
    }
    return -1;
}

void pellwick_free_result(CPellwickResult *result)
{
    if (!result || !result->placements || result->placement_count == 0)
        return;
    std::free(result->placements);
    result->placements = nullptr;
    result->placement_count = 0;
}

const char *pellwick_last_error(void)
{
    return pellwick::ffi::t_lastError ? pellwick::ffi::t_lastError->c_str() : nullptr;
}

const char *pellwick_last_error_raw(void)
{
    return pellwick::ffi::t_lastErrorRaw ? pellwick::ffi::t_lastErrorRaw->c_str() : nullptr;
}

void pellwick_free_error(const char *text)
{
    if (!text)
        return;
    pellwick::ffi::t_lastError.reset();
    pellwick::ffi::t_lastErrorRaw.reset();
}

} // extern "C"
