#pragma once

#include "nesting/collision/collision_detection/CDEngine.h"
#include "nesting/collision/geometry/ShapeModification.h"
#include "nesting/optimizer/sample/Search.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace pellwick::optimizer {

struct SeparatorConfig {
    std::uint64_t log_level = 3;
    std::uint64_t stall_iteration_limit = 200;
    std::uint64_t strike_limit = 3;
    std::uint64_t worker_count = 3;
    sample::SampleBudget samples { 50, 25, 3 };
};

struct ExplorationConfig {
    std::chrono::nanoseconds time_limit { 0 };
    std::optional<std::uint64_t> failed_attempt_limit;
    float width_shrink_step = 0.001f;
    float pool_pick_stddev = 0.25f;
    float large_item_share = 0.75f;
    SeparatorConfig separation { 3, 200, 3, 3, { 50, 25, 3 } };
};

struct ShrinkDecay {
    enum class Kind : std::uint8_t { TimeBased = 0, FailureBased = 1 };
    Kind kind = Kind::TimeBased;
    float decay_factor = 0.0f;
};

struct CompressionConfig {
    std::chrono::nanoseconds time_limit { 0 };
    float shrink_step_max = 0.0005f;
    float shrink_step_min = 0.00001f;
    ShrinkDecay shrink_decay;
    SeparatorConfig separation { 4, 100, 5, 3, { 50, 25, 3 } };
};

struct OptimizerConfig {
    std::optional<std::uint64_t> rng_seed;
    ExplorationConfig expl_cfg;
    CompressionConfig cmpr_cfg;
    quorrin::collision_detection::cd_engine::CDEConfig cde_config {
        4, 16, { { { { 64, 0.0f }, { 16, 0.8f }, { 8, 0.9f } } }, 1, 0 }
    };
    std::optional<float> simplify_tolerance = 0.001f;
    std::optional<float> offset;
    std::optional<std::pair<float, float>> narrow_concavity_cutoff = std::pair { 0.01f, 0.01f };

    quorrin::geometry::shape_modification::ShapeModifyConfig shape_modify_config() const
    {
        return { simplify_tolerance, offset, narrow_concavity_cutoff };
    }
};

// A duration as single-precision seconds: whole seconds plus nanoseconds / 1e9.
inline float seconds_f32(std::chrono::nanoseconds duration)
{
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(duration);
    return static_cast<float>(whole.count())
        + static_cast<float>((duration - whole).count()) / 1e9f;
}

// The constructive builder's fixed budget.
constexpr sample::SampleBudget LBFSampleBudget { 1000, 0, 3 };

} // namespace pellwick::optimizer
