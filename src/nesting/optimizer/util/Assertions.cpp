#include "nesting/optimizer/util/Assertions.h"

#include "nesting/collision/collision_detection/hazards/HazardCollector.h"
#include "nesting/collision/util/Assertions.h"
#include "nesting/collision/util/FPA.h"
#include "nesting/collision/util/FatalError.h"
#include "nesting/collision/util/FloatText.h"
#include "nesting/collision/util/Log.h"
#include "nesting/optimizer/quantify/Quantify.h"

#include <iostream>
#include <string>
#include <unordered_set>
#include <vector>

namespace pellwick::util::assertions {

using quorrin::collision_detection::hazards::HazardEntity;
using quorrin::collision_detection::hazards::HazardEntityHash;
using quorrin::collision_detection::hazards::HazardKind;
using quorrin::collision_detection::hazards::collector::BasicHazardCollector;
using quorrin::entities::PlacedItem;
using quorrin::entities::layout::Layout;
using quorrin::entities::layout::PItemKey;

namespace {

constexpr const char *AssertionsTarget = "pellwick::util::assertions";

BasicHazardCollector collisionSet(const Layout &layout, PItemKey key, const PlacedItem &placed)
{
    BasicHazardCollector collected(layout.placed_items().size() + 1);
    layout.cde().collect_shape_collisions(*placed.shape, collected);
    collected.remove_matching_entity(
        HazardEntity::placed_item(placed.item_id, placed.transformation, key));
    return collected;
}

std::string collisionSetText(const BasicHazardCollector &set)
{
    std::string text = "[";
    bool first = true;
    for (const auto &[key, entity] : set.entries()) {
        text += (first ? "(" : ", (") + std::to_string(key.as_u64()) + ", " + entity.text() + ")";
        first = false;
    }
    return text + "]";
}

[[noreturn]] void trackerError(const char *dump, const PlacedItem &pi1, const PlacedItem &pi2,
                               float stored, float calc, const float *swapped,
                               const BasicHazardCollector &set2, const HazardEntity &e1,
                               const HazardEntity &e2)
{
    std::cerr << dump
              << " shape 1: " << quorrin::geometry::primitives::points_text(pi1.shape->points())
              << "\n"
              << dump
              << " shape 2: " << quorrin::geometry::primitives::points_text(pi2.shape->points())
              << "\n"
              << dump << " stored loss: " << quorrin::util::float_text(stored) << "\n"
              << dump << " computed loss: " << quorrin::util::float_text(calc) << "\n";
    if (swapped)
        std::cerr << dump << " computed loss, swapped: " << quorrin::util::float_text(*swapped)
                  << "\n";
    std::cerr << dump << " collisions of 2: " << collisionSetText(set2) << "\n"
              << dump << " entity 1: " << e1.text() << "\n"
              << dump << " entity 2: " << e2.text() << "\n";
    quorrin::util::fatal("tracker error");
}

} // namespace

bool approx_equal(float a, float b, float epsilon, std::uint32_t ulps)
{
    return a == b || std::fabs(a - b) <= epsilon || quorrin::util::FPA::ulp_distance(a, b) <= ulps;
}

bool tracker_matches_layout(const quantify::CollisionTracker &tracker, const Layout &layout)
{
    layout.placed_items().for_each([&](PItemKey key, const PlacedItem &) {
        if (!tracker.tracks(key))
            quorrin::util::fatal(
                "assertion failed: a key of the layout is missing from the tracker");
    });
    if (!quorrin::util::assertions::layout_qt_matches_fresh_qt(layout))
        quorrin::util::fatal("assertion failed: layout_qt_matches_fresh_qt(layout)");
    const auto &containerBox = layout.container().outer->bbox();
    layout.placed_items().for_each([&](PItemKey pk1, const PlacedItem &pi1) {
        const BasicHazardCollector set1 = collisionSet(layout, pk1, pi1);
        const HazardEntity e1 = HazardEntity::placed_item(pi1.item_id, pi1.transformation, pk1);
        const float diagonal = tracker.get_pair_loss(pk1, pk1);
        if (diagonal != 0.0f)
            quorrin::util::fatal("assertion failed: left == right (left: "
                                 + quorrin::util::float_text(diagonal) + ", right: 0.0)");
        layout.placed_items().for_each([&](PItemKey pk2, const PlacedItem &pi2) {
            if (pk2 == pk1)
                return;
            const float stored = tracker.get_pair_loss(pk1, pk2);
            const HazardEntity e2 = HazardEntity::placed_item(pi2.item_id, pi2.transformation, pk2);
            if (set1.holds_entity(e2)) {
                const float calc = quantify::calc_pair_collision_loss(*pi1.shape, *pi2.shape);
                if (approx_equal(calc, stored, 0.1f * stored, 0))
                    return;
                const float swapped = quantify::calc_pair_collision_loss(*pi2.shape, *pi1.shape);
                if (approx_equal(swapped, stored, 0.1f * stored, 0))
                    return;
                const BasicHazardCollector set2 = collisionSet(layout, pk2, pi2);
                if (set2.holds_entity(e1))
                    trackerError("[A]", pi1, pi2, stored, calc, &swapped, set2, e1, e2);
                if (stored == 0.0f) {
                    quorrin::util::log::warning(AssertionsTarget, "non-symmetrical collision!");
                    return;
                }
                trackerError("[B]", pi1, pi2, stored, calc, &swapped, set2, e1, e2);
            }
            if (stored == 0.0f)
                return;
            const float calc = quantify::calc_pair_collision_loss(*pi1.shape, *pi2.shape);
            const BasicHazardCollector set2 = collisionSet(layout, pk2, pi2);
            if (set2.holds_entity(e1)) {
                quorrin::util::log::warning(AssertionsTarget, "inconsistent loss");
                quorrin::util::log::warning(
                    AssertionsTarget, "collisions: " + e1.text() + " -> " + collisionSetText(set1));
                quorrin::util::log::warning(AssertionsTarget,
                                            "opposite collisions: " + e2.text() + " -> "
                                                + collisionSetText(set2));
                return;
            }
            trackerError("[C]", pi1, pi2, stored, calc, nullptr, set2, e1, e2);
        });
        const float storedContainer = tracker.get_container_loss(pk1);
        if (set1.holds_entity(HazardEntity::exterior())) {
            const float calc = quantify::calc_container_collision_loss(*pi1.shape, containerBox);
            if (!approx_equal(storedContainer, calc, 0.0f, 5))
                quorrin::util::fatal("assertion failed: approx_eq!(left, right, ulps = 5) (left: "
                                     + quorrin::util::float_text(storedContainer)
                                     + ", right: " + quorrin::util::float_text(calc) + ")");
        } else if (storedContainer != 0.0f) {
            quorrin::util::fatal("assertion failed: left == right (left: "
                                 + quorrin::util::float_text(storedContainer) + ", right: 0.0)");
        }
    });
    return true;
}

bool strip_width_is_in_check(const quorrin::probs::spp::entities::SPProblem &problem)
{
    float sum = 0.0f;
    for (const auto &[item, demand] : problem.instance().items())
        sum += static_cast<float>(demand) * item.shape->diameter();
    return problem.strip().width < 2.0f * sum;
}

bool custom_pipeline_matches_quorrin(const quorrin::geometry::primitives::SPolygon &shape,
                                     const eval::SpecializedHazardCollector &collector)
{
    const Layout &layout = collector.layout();
    const PItemKey pk = collector.current_pk();
    const auto &placed = layout.placed_items().at(pk, "key is not valid anymore");
    BasicHazardCollector fresh(layout.cde().hazards().size());
    layout.cde().collect_shape_collisions(shape, fresh);
    const HazardEntity own = HazardEntity::placed_item(placed.item_id, placed.transformation, pk);
    if (fresh.holds_entity(own))
        fresh.remove_matching_entity(own);
    std::unordered_set<HazardEntity, HazardEntityHash> expected;
    for (const auto &[key, entity] : fresh.entries())
        expected.insert(entity);
    std::unordered_set<HazardEntity, HazardEntityHash> found;
    for (const HazardEntity &entity : collector.entities())
        found.insert(entity);
    if (expected != found) {
        auto setText = [](const auto &set) {
            std::string text = "{";
            for (const HazardEntity &entity : set)
                text += entity.text() + ", ";
            return text + "}";
        };
        quorrin::util::fatal("assertion failed: left == right (left: " + setText(expected)
                             + ", right: " + setText(found)
                             + "): custom cde pipeline does not match Quorrin! for pk: PItemKey("
                             + std::to_string(pk.as_u64()) + ")");
    }
    return true;
}

} // namespace pellwick::util::assertions
