#include "nesting/collision/entities/Layout.h"

#include "nesting/collision/util/Assertions.h"

#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

using quorrin::collision_detection::hazards::Hazard;
using quorrin::collision_detection::hazards::HazKey;
using quorrin::collision_detection::quadtree::QTNode;
using quorrin::entities::Container;
using quorrin::entities::PlacedItem;
using quorrin::entities::layout::Layout;
using quorrin::entities::layout::PItemKey;
using quorrin::geometry::d_transformation::DTransformation;
namespace assertions = quorrin::util::assertions;

namespace {

bool everyCacheCorrect(const QTNode &node)
{
    assertions::assert_caches_correct(node.hazards());
    if (node.has_children())
        assertions::quadrants_have_valid_layout(
            { node.children()[0].bbox(), node.children()[1].bbox(), node.children()[2].bbox(),
              node.children()[3].bbox() });
    for (const QTNode &child : node.children())
        everyCacheCorrect(child);
    return true;
}

void expectConsistent(const Layout &layout)
{
    EXPECT_TRUE(assertions::layout_qt_matches_fresh_qt(layout));
    EXPECT_TRUE(assertions::qt_contains_no_dangling_hazards(layout.cde().quadtree()));
    EXPECT_TRUE(everyCacheCorrect(layout.cde().quadtree()));
    std::size_t dynamic = 0;
    layout.cde().hazards().for_each([&](HazKey, const Hazard &h) { dynamic += h.dynamic; });
    EXPECT_EQ(dynamic, layout.placed_items().size());
}

Container holedContainer(std::uint64_t id, float width)
{
    return CollisionTest::makeContainer(
        id, CollisionTest::rectangle(0, 0, width, 60),
        { CollisionTest::rectangle(20, 20, 30, 30), CollisionTest::rectangle(60, 10, 70, 50) });
}

} // namespace

TEST(LayoutTest, PlaceAndRemove)
{
    Layout layout(holedContainer(0, 100));
    EXPECT_TRUE(layout.is_feasible());
    const auto item = CollisionTest::makeItem(0, CollisionTest::rectangle(0, 0, 4, 4));
    const auto dt = DTransformation::make(0, { 10, 10 });
    const PItemKey key = layout.place_item(item, dt);
    EXPECT_TRUE(layout.is_feasible());
    const PlacedItem removed = layout.remove_item(key);
    EXPECT_EQ(removed.item_id, 0u);
    EXPECT_EQ(removed.transformation, dt);
    EXPECT_EQ(layout.cde().hazards().size(), 3u);
    CollisionTest::expectFatal([&] { layout.remove_item(key); }, "key is not valid anymore");
}

TEST(LayoutTest, FeasibilityCases)
{
    const auto item = CollisionTest::makeItem(0, CollisionTest::rectangle(0, 0, 4, 4));
    struct Case {
        const char *name;
        std::vector<std::pair<float, float>> positions;
        bool feasible;
    };
    const Case cases[] = {
        { "apart", { { 10, 10 }, { 40, 10 } }, true },
        { "overlapping", { { 10, 10 }, { 12, 11 } }, false },
        { "inside a hole", { { 25, 25 } }, false },
        { "past the root box", { { 99, 70 } }, false },
        { "over the border", { { 50, 59 } }, false },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout(holedContainer(0, 100));
        for (auto [x, y] : c.positions)
            layout.place_item(item, DTransformation::make(0, { x, y }));
        EXPECT_EQ(layout.is_feasible(), c.feasible);
        ++ran;
    }
    EXPECT_EQ(ran, 5);
}

TEST(LayoutTest, SnapshotsBelongToTheirContainer)
{
    Layout layout(holedContainer(0, 100));
    const auto item = CollisionTest::makeItem(0, CollisionTest::rectangle(0, 0, 4, 4));
    const PItemKey a = layout.place_item(item, DTransformation::make(0, { 10, 10 }));
    const auto snapshot = layout.save();
    layout.place_item(item, DTransformation::make(0, { 40, 10 }));
    layout.place_item(item, DTransformation::make(0, { 45, 10 }));
    layout.restore(snapshot);
    EXPECT_EQ(layout.placed_items().size(), 1u);
    EXPECT_TRUE(layout.placed_items().contains(a));
    EXPECT_TRUE(assertions::snapshot_matches_layout(layout, snapshot));
    expectConsistent(layout);

    const Layout rebuilt = Layout::from_snapshot(snapshot);
    EXPECT_TRUE(rebuilt.placed_items().contains(a));
    expectConsistent(rebuilt);

    Layout other(holedContainer(1, 100));
    CollisionTest::expectFatal([&] { other.restore(snapshot); },
                               "assertion `left == right` failed");
}

// Random place, remove, save, restore and container swaps keep the tree equal
// to one built afresh; keys survive swaps and restores touch only differences.
TEST(LayoutTest, RandomOperationsKeepTheTreeConsistent)
{
    std::mt19937 rng(77);
    std::vector<quorrin::entities::Item> items;
    for (int i = 0; i < 5; ++i)
        items.push_back(CollisionTest::makeItem(i, CollisionTest::star(rng, 10 + 2 * i, 2, 5)));
    Layout layout(holedContainer(0, 100));
    std::vector<PItemKey> keys;
    std::optional<quorrin::entities::layout::LayoutSnapshot> snapshot;
    std::uniform_real_distribution<float> x(0, 140), y(0, 60), angle(-3, 3);
    std::uniform_int_distribution<int> op(0, 9);
    std::map<int, int> counts;
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const int o = op(rng);
        if (o < 5 || keys.empty()) {
            keys.push_back(layout.place_item(
                items[step % items.size()], DTransformation::make(angle(rng), { x(rng), y(rng) })));
            counts[0]++;
        } else if (o < 7) {
            const std::size_t i
                = std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(rng);
            layout.remove_item(keys[i]);
            keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i));
            counts[1]++;
        } else if (o == 7) {
            snapshot = layout.save();
            counts[2]++;
        } else if (o == 8 && snapshot) {
            // Hazards present in both keep their keys.
            std::map<std::uint64_t, HazKey> before;
            layout.cde().hazards().for_each([&](HazKey k, const Hazard &h) {
                if (h.dynamic)
                    before[h.entity.pk.as_u64()] = k;
            });
            layout.restore(*snapshot);
            layout.cde().hazards().for_each([&](HazKey k, const Hazard &h) {
                const auto it = before.find(h.entity.pk.as_u64());
                if (h.dynamic && it != before.end())
                    EXPECT_EQ(it->second, k);
            });
            keys.clear();
            layout.placed_items().for_each(
                [&](PItemKey k, const PlacedItem &) { keys.push_back(k); });
            counts[3]++;
        } else {
            const std::vector<PItemKey> keysBefore = keys;
            layout.swap_container(
                holedContainer(layout.container().id, 100.0f + 10.0f * (step % 5)));
            for (PItemKey k : keysBefore)
                EXPECT_TRUE(layout.placed_items().contains(k));
            counts[4]++;
        }
        expectConsistent(layout);
        if (HasFailure())
            break;
    }
    EXPECT_EQ(counts.size(), 5u);
}
