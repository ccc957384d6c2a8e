#include "nesting/collision/util/Assertions.h"

#include "nesting/collision/util/FatalError.h"
#include "nesting/collision/util/FloatText.h"
#include "nesting/collision/util/Log.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quorrin::util::assertions {

using collision_detection::hazards::Hazard;
using collision_detection::hazards::HazardEntity;
using collision_detection::hazards::HazardEntityHash;
using collision_detection::quadtree::QTHazard;
using collision_detection::quadtree::QTHazardVec;
using collision_detection::quadtree::QTHazPresence;
using collision_detection::quadtree::QTNode;
using geometry::primitives::Rect;

namespace {

constexpr const char *AssertionTarget = "quorrin::util::assertions";

using PresencePairs = std::vector<std::pair<HazardEntity, QTHazPresence>>;

PresencePairs presencePairs(const QTNode &node)
{
    PresencePairs pairs;
    for (const QTHazard &record : node.hazards())
        pairs.emplace_back(record.entity, record.presence);
    return pairs;
}

std::string pairsText(const PresencePairs &pairs)
{
    std::string out = "[";
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i)
            out += ", ";
        out += "(" + pairs[i].first.text() + ", "
            + std::to_string(static_cast<int>(pairs[i].second)) + ")";
    }
    return out + "]";
}

PresencePairs missingFrom(const PresencePairs &a, const PresencePairs &b)
{
    PresencePairs out;
    for (const auto &pair : a) {
        if (std::find(b.begin(), b.end(), pair) == b.end())
            out.push_back(pair);
    }
    return out;
}

bool nodesMatch(const QTNode *first, const QTNode *second)
{
    if (!first && !second)
        util::fatal("Both nodes are none");
    if (!second) {
        if (!first->hazards().empty()) {
            log::error(AssertionTarget,
                       "qn1 contains active hazards while other qn2 does not exist");
            return false;
        }
        return true;
    }
    if (!first) {
        if (!second->hazards().empty()) {
            log::error(AssertionTarget,
                       "qn2 contains active hazards while other qn1 does not exist");
            return false;
        }
        return true;
    }
    const PresencePairs a = presencePairs(*first);
    const PresencePairs b = presencePairs(*second);
    const PresencePairs onlyA = missingFrom(a, b);
    const PresencePairs onlyB = missingFrom(b, a);
    if (!onlyA.empty() || !onlyB.empty()) {
        log::error(AssertionTarget,
                   "Active hazards don't match " + pairsText(onlyA) + " vs " + pairsText(onlyB));
        return false;
    }
    if (first->has_children() && second->has_children()) {
        for (int i = 0; i < 4; ++i) {
            if (!nodesMatch(&first->children()[i], &second->children()[i]))
                return false;
        }
        return true;
    }
    if (first->has_children()) {
        if (first->hazards().no_partial_hazards())
            return true;
        for (int i = 0; i < 4; ++i) {
            if (!nodesMatch(&first->children()[i], nullptr))
                return false;
        }
        return true;
    }
    if (second->has_children()) {
        if (second->hazards().no_partial_hazards())
            return true;
        for (int i = 0; i < 4; ++i) {
            if (!nodesMatch(nullptr, &second->children()[i]))
                return false;
        }
    }
    return true;
}

bool childrenHaveNoDanglingHazards(const QTNode &parent)
{
    for (const QTNode &child : parent.children()) {
        std::unordered_set<HazardEntity, HazardEntityHash> parentEntities;
        for (const QTHazard &record : parent.hazards())
            parentEntities.insert(record.entity);
        for (const QTHazard &record : child.hazards()) {
            if (!parentEntities.count(record.entity)) {
                std::printf("Node contains dangling hazard\n");
                return false;
            }
        }
        if (!childrenHaveNoDanglingHazards(child))
            return false;
    }
    return true;
}

} // namespace

bool assert_caches_correct(const QTHazardVec &records)
{
    const auto &list = records.records();
    std::size_t edges = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i > 0 && list[i].presence > list[i - 1].presence)
            util::fatal("Hazards are not sorted correctly!");
        edges += list[i].n_edges();
    }
    if (edges != records.n_active_edges())
        util::fatal("Active edges count is not correct! " + std::to_string(edges)
                    + " != " + std::to_string(records.n_active_edges()));
    return true;
}

bool collision_hazards_sorted_correctly(std::span<const QTHazard> records)
{
    bool partialSeen = false;
    for (const QTHazard &record : records) {
        switch (record.presence) {
        case QTHazPresence::None:
            util::fatal("None hazard should never be collision hazard vec");
        case QTHazPresence::Partial:
            partialSeen = true;
            break;
        case QTHazPresence::Entire:
            if (partialSeen)
                return false;
            break;
        }
    }
    return true;
}

bool qt_contains_no_dangling_hazards(const QTNode &root)
{
    return childrenHaveNoDanglingHazards(root);
}

bool quadrants_have_valid_layout(const std::array<Rect, 4> &quadrants)
{
    const int neighbours[4][2] = { { 1, 3 }, { 0, 2 }, { 1, 3 }, { 0, 2 } };
    auto corners = [](const Rect &r) {
        return std::array<std::pair<float, float>, 4> { { { r.x_max, r.y_max },
                                                          { r.x_min, r.y_max },
                                                          { r.x_min, r.y_min },
                                                          { r.x_max, r.y_min } } };
    };
    for (int i = 0; i < 4; ++i) {
        const auto own = corners(quadrants[i]);
        for (int n : neighbours[i]) {
            int shared = 0;
            for (const auto &c : corners(quadrants[n]))
                shared += static_cast<int>(std::count(own.begin(), own.end(), c));
            if (shared != 2)
                util::fatal("assertion `left == right` failed: " + std::to_string(shared)
                            + " != 2");
        }
    }
    return true;
}

bool layout_qt_matches_fresh_qt(const entities::layout::Layout &layout)
{
    collision_detection::cd_engine::CDEngine fresh = *layout.container().base_cde;
    layout.placed_items().for_each(
        [&](entities::layout::PItemKey pk, const entities::PlacedItem &placed) {
            fresh.register_hazard(
                Hazard { HazardEntity::placed_item(placed.item_id, placed.transformation, pk),
                         placed.shape, true });
        });
    if (!nodesMatch(&layout.cde().quadtree(), &fresh.quadtree()))
        return false;
    std::unordered_set<HazardEntity, HazardEntityHash> a, b;
    layout.cde().hazards().for_each([&](auto, const Hazard &h) { a.insert(h.entity); });
    fresh.hazards().for_each([&](auto, const Hazard &h) { b.insert(h.entity); });
    if (a != b) {
        std::printf("Hazard vecs don't match\n");
        return false;
    }
    return true;
}

bool snapshot_matches_layout(const entities::layout::Layout &layout,
                             const entities::layout::LayoutSnapshot &snapshot)
{
    if (layout.container().id != snapshot.container.id)
        return false;
    bool matches = true;
    snapshot.placed_items.for_each(
        [&](entities::layout::PItemKey, const entities::PlacedItem &placed) {
            if (!matches)
                return;
            bool found = false;
            layout.placed_items().for_each(
                [&](entities::layout::PItemKey, const entities::PlacedItem &other) {
                    found = found
                        || (other.item_id == placed.item_id
                            && other.transformation == placed.transformation);
                });
            matches = found;
        });
    return matches;
}

void print_layout(const entities::layout::Layout &layout)
{
    std::printf("Layout layout(instance.container(%llu));\n\n",
                static_cast<unsigned long long>(layout.container().id));
    layout.placed_items().for_each(
        [](entities::layout::PItemKey, const entities::PlacedItem &placed) {
            const auto [x, y] = placed.transformation.translation();
            std::printf("layout.place_item(instance.item(%llu), DTransformation::make(%s, { %s, %s "
                        "}));\n",
                        static_cast<unsigned long long>(placed.item_id),
                        util::float_text(placed.transformation.rotation()).c_str(),
                        util::float_text(x).c_str(), util::float_text(y).c_str());
        });
}

} // namespace quorrin::util::assertions
