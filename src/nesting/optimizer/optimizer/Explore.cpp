#include "nesting/optimizer/optimizer/Explore.h"

#include "nesting/collision/collision_detection/hazards/HazardCollector.h"
#include "nesting/collision/util/FatalError.h"
#include "nesting/collision/util/FloatText.h"
#include "nesting/collision/util/Log.h"
#include "nesting/optimizer/sample/UniformBBoxSampler.h"
#include "nesting/optimizer/util/FormatLogNumber.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

namespace pellwick::optimizer {

using quorrin::collision_detection::hazards::HazardKind;
using quorrin::collision_detection::hazards::collector::BasicHazardCollector;
using quorrin::entities::layout::PItemKey;
using quorrin::geometry::d_transformation::DTransformation;
using quorrin::probs::spp::entities::SPInstance;
using quorrin::probs::spp::entities::SPSolution;
using quorrin::util::float_text_3;
using util::FormatLogNumber;

namespace {

constexpr const char *ExploreTarget = "pellwick::optimizer::explore";

std::string percent3(float fraction) { return float_text_3(fraction * 100.0f); }

DTransformation snapped(const DTransformation &dt, const quorrin::entities::Item &item)
{
    return sample::convert_sample_to_closest_feasible(dt, item);
}

// Uniform choice in one pass: the k-th candidate replaces the choice with
// probability 1/k.
template<typename Pred>
std::optional<PItemKey> pickPlaced(const Separator &separator, util::Rng &rng, Pred &&eligible)
{
    std::optional<PItemKey> chosen;
    std::uint64_t seen = 0;
    separator.prob().layout().placed_items().for_each([&](PItemKey key, const auto &placed) {
        if (!eligible(key, placed))
            return;
        ++seen;
        if (rng.below(seen) == 0)
            chosen = key;
    });
    return chosen;
}

float largeItemCutoff(const SPInstance &instance, float share)
{
    std::vector<std::pair<float, float>> areas; // hull area, demand x hull area
    float total = 0.0f;
    for (const auto &[item, demand] : instance.items()) {
        const float hull = item.shape->surrogate().convex_hull_area;
        const float weighted = static_cast<float>(demand) * hull;
        total += weighted;
        areas.emplace_back(hull, weighted);
    }
    const float threshold = total * share;
    std::stable_sort(areas.begin(), areas.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    float running = 0.0f;
    for (const auto &[hull, weighted] : areas) {
        running += weighted;
        if (running > threshold)
            return hull;
    }
    return 0.0f;
}

// Moves the items whose pole lies inside A's new place along with A.
void carryNeighbours(Separator &separator, PItemKey aKey, const DTransformation &aOld,
                     const DTransformation &aNew, PItemKey bKey)
{
    const auto motion = aNew.compose().inverse().transform(aOld.compose());
    const auto &layout = separator.prob().layout();
    const auto &aPlaced = layout.placed_items().at(aKey, "key is not valid anymore");
    BasicHazardCollector collected(layout.placed_items().size() + 1);
    layout.cde().collect_shape_collisions(*aPlaced.shape, collected);
    std::vector<PItemKey> carried;
    for (const auto &[hazKey, entity] : collected.entries()) {
        if (entity.kind != HazardKind::PlacedItem || entity.pk == aKey)
            continue;
        const auto &other = layout.placed_items().at(entity.pk, "key is not valid anymore");
        if (aPlaced.shape->collides_with(other.shape->poi().center))
            carried.push_back(entity.pk);
    }
    for (PItemKey key : carried) {
        if (key == bKey)
            continue;
        const auto &placed
            = separator.prob().layout().placed_items().at(key, "key is not valid anymore");
        const auto &item = separator.instance().item(placed.item_id);
        const auto pose = snapped(
            DTransformation::decompose(placed.transformation.compose().transform(motion)), item);
        separator.move_item(key, pose);
    }
}

} // namespace

std::size_t pool_insertion_index(const std::vector<float> &sortedLosses, float loss)
{
    if (!sortedLosses.empty() && std::isnan(loss))
        quorrin::util::fatal("solution pool loss is NaN");
    const auto lower = std::lower_bound(sortedLosses.begin(), sortedLosses.end(), loss);
    const auto upper = std::upper_bound(lower, sortedLosses.end(), loss);
    if (upper != lower)
        return static_cast<std::size_t>(upper - sortedLosses.begin()) - 1;
    return static_cast<std::size_t>(lower - sortedLosses.begin());
}

std::size_t pick_pool_index(std::size_t n, float stddev, util::Rng &rng)
{
    if (!std::isfinite(stddev))
        quorrin::util::fatal("pool pick deviation must be finite");
    const float z = static_cast<float>(rng.next_standard_normal());
    const float x = std::fmin(std::fabs(z * stddev), 0.999f);
    return static_cast<std::size_t>(static_cast<float>(n) * x);
}

void disrupt_solution(Separator &separator, const ExplorationConfig &config)
{
    const auto &layout = separator.prob().layout();
    if (layout.placed_items().size() < 2) {
        quorrin::util::log::warning(ExploreTarget,
                                    "[DSRP] cannot disrupt solution with less than 2 items");
        return;
    }
    const auto &instance = separator.instance();
    const float cutoff = largeItemCutoff(instance, config.large_item_share);
    auto isLarge = [&](PItemKey, const auto &placed) {
        return placed.shape->surrogate().convex_hull_area >= cutoff;
    };
    auto &rng = separator.rng();
    const auto first = pickPlaced(separator, rng, isLarge);
    if (!first)
        quorrin::util::fatal("[DSRP] failed to choose first item");
    const auto &p1 = layout.placed_items().at(*first, "key is not valid anymore");
    const float area1 = p1.shape->area();
    const float diameter1 = p1.shape->diameter();
    auto second = pickPlaced(separator, rng, [&](PItemKey key, const auto &placed) {
        return isLarge(key, placed) && std::fabs(placed.shape->area() - area1) > 0.01f * area1
            && std::fabs(placed.shape->diameter() - diameter1) > 0.01f * diameter1;
    });
    if (!second)
        second
            = pickPlaced(separator, rng, [&](PItemKey key, const auto &) { return key != *first; });
    if (!second)
        quorrin::util::fatal("[EXPL] failed to choose second item for disruption");

    const auto &p2 = layout.placed_items().at(*second, "key is not valid anymore");
    const auto &item1 = instance.item(p1.item_id);
    const auto &item2 = instance.item(p2.item_id);
    const DTransformation old1 = p1.transformation;
    const DTransformation old2 = p2.transformation;
    const DTransformation new1
        = snapped(DTransformation::make(old2.rotation(), old2.translation()), item1);
    const DTransformation new2
        = snapped(DTransformation::make(old1.rotation(), old1.translation()), item2);
    quorrin::util::log::info(ExploreTarget,
                             "[EXPL] disrupting by swapping two large items (id: "
                                 + std::to_string(item1.id) + " <-> " + std::to_string(item2.id)
                                 + ")");
    const PItemKey key1 = separator.move_item(*first, new1);
    const PItemKey key2 = separator.move_item(*second, new2);
    carryNeighbours(separator, key1, old1, new1, key2);
    carryNeighbours(separator, key2, old2, new2, key1);
}

std::vector<SPSolution> run_explore_phase(const SPInstance &instance, Separator &separator,
                                          util::SolutionListener &listener,
                                          util::Terminator &terminator,
                                          const ExplorationConfig &config)
{
    using quorrin::util::log::info;
    float currentWidth = separator.prob().strip().width;
    float bestWidth = currentWidth;
    std::vector<SPSolution> feasible;
    feasible.reserve(1);
    feasible.push_back(separator.prob().save());
    listener.report(util::ReportKind::ExplFeasible, feasible.front(), instance);
    info(ExploreTarget,
         "[EXPL] starting optimization with initial width: " + float_text_3(currentWidth) + " ("
             + percent3(separator.prob().density()) + "%)");

    std::vector<std::pair<SPSolution, float>> pool;
    while (!terminator.kill()) {
        auto [solution, tracker] = separator.separate_with_strikes(terminator, listener);
        const float loss = tracker.get_total_loss();
        if (loss == 0.0f) {
            if (currentWidth < bestWidth) {
                info(ExploreTarget,
                     "[EXPL] feasible solution found! (width: " + float_text_3(currentWidth)
                         + ", dens: " + percent3(separator.prob().density()) + "%)");
                bestWidth = currentWidth;
                feasible.push_back(solution);
                listener.report(util::ReportKind::ExplFeasible, solution, instance);
            }
            const float nextWidth = currentWidth * (1.0f - config.width_shrink_step);
            info(ExploreTarget,
                 "[EXPL] shrinking strip by "
                     + quorrin::util::float_text(config.width_shrink_step * 100.0f)
                     + "%: " + float_text_3(currentWidth) + " -> " + float_text_3(nextWidth));
            separator.change_strip_width(nextWidth, std::nullopt);
            currentWidth = nextWidth;
            pool.clear();
            continue;
        }
        info(ExploreTarget,
             "[EXPL] unable to reach feasibility (width: " + float_text_3(currentWidth)
                 + ", dens: " + percent3(separator.prob().density())
                 + "%, min loss: " + FormatLogNumber(loss) + ")");
        listener.report(util::ReportKind::ExplInfeasible, solution, instance);
        std::vector<float> losses;
        losses.reserve(pool.size());
        for (const auto &entry : pool)
            losses.push_back(entry.second);
        const std::size_t at = pool_insertion_index(losses, loss);
        pool.insert(pool.begin() + static_cast<std::ptrdiff_t>(at), { std::move(solution), loss });
        if (config.failed_attempt_limit && pool.size() >= *config.failed_attempt_limit) {
            info(ExploreTarget,
                 "[EXPL] max consecutive failed attempts (" + std::to_string(pool.size())
                     + "), terminating");
            break;
        }
        const std::size_t index
            = pick_pool_index(pool.size(), config.pool_pick_stddev, separator.rng());
        info(ExploreTarget,
             "[EXPL] starting solution " + std::to_string(index) + "/" + std::to_string(pool.size())
                 + " selected from solution pool (l: " + FormatLogNumber(pool[index].second)
                 + ") to disrupt");
        separator.rollback(pool[index].first, std::nullopt);
        disrupt_solution(separator, config);
    }
    info(ExploreTarget,
         "[EXPL] finished, best feasible solution: width: " + float_text_3(bestWidth) + " ("
             + percent3(feasible.back().density(instance)) + "%)");
    return feasible;
}

} // namespace pellwick::optimizer
