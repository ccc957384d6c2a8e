#include "nesting/optimizer/optimizer/Separator.h"

#include "nesting/collision/util/Clock.h"
#include "nesting/collision/util/FatalError.h"
#include "nesting/collision/util/FloatText.h"
#include "nesting/collision/util/Log.h"
#include "nesting/optimizer/util/FormatLogNumber.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>

namespace pellwick::optimizer {

using quorrin::entities::layout::PItemKey;
using quorrin::probs::spp::entities::SPInstance;
using quorrin::probs::spp::entities::SPProblem;
using quorrin::probs::spp::entities::SPSolution;
using quorrin::util::float_text_3;
using util::FormatLogNumber;

namespace {

constexpr const char *SeparatorTarget = "pellwick::optimizer::separator";

std::size_t separatorPoolSize(std::uint64_t workerCount)
{
    if (workerCount > 0)
        return workerCount;
    const unsigned processors = std::thread::hardware_concurrency();
    return processors > 0 ? processors : 1;
}

std::uint64_t saturatingU64(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 18446744073709551616.0f)
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

} // namespace

Separator::Separator(SPInstance instance, SPProblem prob, util::Rng rng,
                     const SeparatorConfig &config)
    : m_config(config)
    , m_instance(std::move(instance))
    , m_prob(std::move(prob))
    , m_ct(m_prob.layout())
    , m_rng(rng)
{
    rebuildWorkers();
    m_pool = std::make_unique<quorrin::util::ThreadPool>(separatorPoolSize(config.worker_count));
}

void Separator::rebuildWorkers()
{
    m_workers.clear();
    m_workers.reserve(m_config.worker_count);
    for (std::uint64_t i = 0; i < m_config.worker_count; ++i)
        m_workers.emplace_back(m_prob, m_ct, m_rng.child(), m_config.samples);
}

void Separator::log(const std::string &message) const
{
    // Levels above Info (Debug, Trace) are never written.
    if (m_config.log_level <= 3)
        quorrin::util::log::info(SeparatorTarget, message);
}

Separator::Result Separator::separate_with_strikes(util::Terminator &terminator,
                                                   util::SolutionListener &listener)
{
    Result best { m_prob.save(), m_ct.save() };
    float loss = m_ct.get_total_loss();
    log("[SEP] separating at width: " + float_text_3(m_prob.strip().width)
        + " and loss: " + FormatLogNumber(loss) + " ");

    std::uint64_t strikes = 0;
    std::int32_t iterations = 0;
    std::uint64_t moves = 0;
    std::uint64_t evals = 0;
    const auto start = quorrin::util::clock::now();
    float minLoss = loss;
    bool solved = false;
    bool interrupted = false;

    while (!solved && !interrupted && strikes < m_config.strike_limit && !terminator.kill()) {
        const float strikeStart = m_ct.get_total_loss();
        if (m_config.stall_iteration_limit > 0) {
            minLoss = loss;
            std::uint64_t stall = 0;
            while (stall < m_config.stall_iteration_limit) {
                const auto [m, e] = move_items_multi();
                loss = m_ct.get_total_loss();
                moves += m;
                evals += e;
                if (loss == 0.0f) {
                    log("[SEP] [s:" + std::to_string(strikes) + ",i:" + std::to_string(iterations)
                        + "] (S)  min_l: " + FormatLogNumber(loss));
                    best = { m_prob.save(), m_ct.save() };
                    solved = true;
                    break;
                }
                if (loss < minLoss) {
                    log("[SEP] [s:" + std::to_string(strikes) + ",i:" + std::to_string(iterations)
                        + "] (*) min_l: " + FormatLogNumber(loss));
                    {
                        const SPSolution improving = m_prob.save();
                        listener.report(util::ReportKind::ExplImproving, improving, m_instance);
                    }
                    if (loss < 0.98f * minLoss)
                        stall = 0;
                    best = { m_prob.save(), m_ct.save() };
                    minLoss = loss;
                } else {
                    ++stall;
                }
                m_ct.update_weights();
                ++iterations;
                // A stop, skip or deadline ends the separation within one
                // iteration, not only between strikes.
                if (terminator.kill()) {
                    interrupted = true;
                    break;
                }
            }
        }
        if (solved)
            break;
        if (minLoss >= 0.98f * strikeStart)
            ++strikes;
        else
            strikes = 0;
        m_prob.restore(best.first);
        m_ct.restore_but_keep_weights(best.second, m_prob.layout());
    }

    const float t = seconds_f32(quorrin::util::clock::now() - start);
    const float fEvals = static_cast<float>(evals);
    const float fMoves = static_cast<float>(moves);
    log("[SEP] finished, evals/s: " + std::to_string(saturatingU64(fEvals / (1000.0f * t)))
        + " K, evals/move: " + FormatLogNumber(fEvals / fMoves)
        + ", moves/s: " + FormatLogNumber(fMoves / t)
        + ", iter/s: " + FormatLogNumber(static_cast<float>(iterations) / t) + ", #workers: "
        + std::to_string(m_workers.size()) + ", total " + FormatLogNumber(t) + "s");
    return best;
}

std::pair<std::uint64_t, std::uint64_t> Separator::move_items_multi()
{
    if (m_workers.empty())
        quorrin::util::fatal("separator has no workers");
    const SPSolution master = m_prob.save();
    std::vector<std::pair<std::uint64_t, std::uint64_t>> counts(m_workers.size());
    m_pool->run(m_workers.size(), [&](std::size_t i) {
        m_workers[i].load(master, m_ct);
        counts[i] = m_workers[i].move_items();
    });
    std::uint64_t moves = 0;
    std::uint64_t evals = 0;
    for (const auto &[m, e] : counts) {
        moves += m;
        evals += e;
    }
    std::size_t chosen = 0;
    float chosenLoss = m_workers[0].ct().get_total_weighted_loss();
    for (std::size_t i = 1; i < m_workers.size(); ++i) {
        const float candidate = m_workers[i].ct().get_total_weighted_loss();
        if (candidate < chosenLoss || (std::isnan(chosenLoss) && !std::isnan(candidate))) {
            chosen = i;
            chosenLoss = candidate;
        }
    }
    m_prob.restore(m_workers[chosen].prob().save());
    m_ct = m_workers[chosen].ct();
    return { moves, evals };
}

void Separator::change_strip_width(float newWidth, std::optional<float> splitPosition)
{
    const float old = m_prob.strip().width;
    const float splitX = splitPosition.value_or(0.5f * old);
    std::vector<std::pair<PItemKey, quorrin::geometry::d_transformation::DTransformation>> shifted;
    m_prob.layout().placed_items().for_each([&](PItemKey key, const auto &placed) {
        if (quorrin::geometry::primitives::area_centroid(*placed.shape).x > splitX)
            shifted.emplace_back(key, placed.transformation);
    });
    const float dx = newWidth - old;
    for (const auto &[key, dt] : shifted) {
        const auto moved = quorrin::geometry::d_transformation::DTransformation::decompose(
            dt.compose().translate({ dx, 0.0f }));
        move_item(key, moved);
    }
    m_prob.change_strip_width(newWidth);
    m_ct = quantify::CollisionTracker(m_prob.layout());
    rebuildWorkers();
}

void Separator::rollback(const SPSolution &solution,
                         const std::optional<quantify::CollisionTracker> &trackerSnapshot)
{
    m_prob.restore(solution);
    if (trackerSnapshot)
        m_ct.restore_but_keep_weights(*trackerSnapshot, m_prob.layout());
    else
        m_ct = quantify::CollisionTracker(m_prob.layout());
}

PItemKey Separator::move_item(PItemKey key,
                              const quorrin::geometry::d_transformation::DTransformation &to)
{
    const auto itemId = m_prob.layout().placed_items().at(key, "key is not valid anymore").item_id;
    m_prob.remove_item(key);
    const PItemKey newKey = m_prob.place_item({ itemId, to });
    m_ct.register_item_move(m_prob.layout(), key, newKey);
    return newKey;
}

} // namespace pellwick::optimizer
