#include "nesting/optimizer/optimizer/Compress.h"

#include "nesting/collision/util/Clock.h"
#include "nesting/collision/util/FatalError.h"
#include "nesting/collision/util/FloatText.h"
#include "nesting/collision/util/Log.h"

#include <cmath>
#include <string>

namespace pellwick::optimizer {

using quorrin::probs::spp::entities::SPInstance;
using quorrin::probs::spp::entities::SPSolution;
using quorrin::util::float_text_3;

namespace {

constexpr const char *CompressTarget = "pellwick::optimizer::compress";

// Integer power by repeated squaring in single precision.
float powiF32(float base, std::uint32_t exponent)
{
    float result = 1.0f;
    while (exponent > 0) {
        if (exponent & 1u)
            result *= base;
        base *= base;
        exponent >>= 1;
    }
    return result;
}

} // namespace

float compression_shrink_step(const CompressionConfig &config, std::uint32_t failures,
                              std::chrono::nanoseconds elapsed)
{
    if (config.shrink_decay.kind == ShrinkDecay::Kind::FailureBased)
        return config.shrink_step_max * powiF32(config.shrink_decay.decay_factor, failures);
    return config.shrink_step_max
        + (config.shrink_step_min - config.shrink_step_max) * seconds_f32(elapsed)
        / seconds_f32(config.time_limit);
}

SPSolution run_compress_phase(const SPInstance &instance, Separator &separator,
                              const SPSolution &start, util::SolutionListener &listener,
                              util::Terminator &terminator, const CompressionConfig &config)
{
    using quorrin::util::log::info;
    SPSolution best = start;
    const auto startInstant = quorrin::util::clock::now();
    std::uint32_t failures = 0;
    while (!terminator.kill()) {
        const float step
            = compression_shrink_step(config, failures, quorrin::util::clock::now() - startInstant);
        if (!(step >= config.shrink_step_min))
            break;
        separator.change_strip_width(best.strip.width, std::nullopt);
        separator.rollback(best, std::nullopt);
        const float width = separator.prob().strip().width;
        if (!(width > 0.0f) || std::isinf(width))
            quorrin::util::fatal("cannot draw a split position in a strip of width "
                                 + float_text_3(width));
        const float split = separator.rng().next_unit_f32() * width;
        separator.change_strip_width((1.0f - step) * best.strip.width, split);
        auto [solution, tracker] = separator.separate_with_strikes(terminator, listener);
        if (tracker.get_total_loss() == 0.0f) {
            info(CompressTarget,
                 "[CMPR] success at " + float_text_3(step * 100.0f) + "% ("
                     + float_text_3(solution.strip.width) + " | "
                     + float_text_3(solution.density(instance) * 100.0f) + "%)");
            listener.report(util::ReportKind::CmprFeasible, solution, instance);
            best = std::move(solution);
        } else {
            info(CompressTarget, "[CMPR] failed at " + float_text_3(step * 100.0f) + "%");
            ++failures;
        }
    }
    const float from = start.density(instance);
    const float to = best.density(instance);
    info(CompressTarget,
         "[CMPR] finished, compressed from " + float_text_3(from * 100.0f) + "% to "
             + float_text_3(to * 100.0f) + "% (+" + float_text_3((to - from) * 100.0f) + "%)");
    return best;
}

} // namespace pellwick::optimizer
