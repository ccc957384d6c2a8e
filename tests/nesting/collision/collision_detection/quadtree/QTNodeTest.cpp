#include "nesting/collision/collision_detection/quadtree/QTNode.h"

#include "nesting/collision/util/Assertions.h"

#include "../../EngineTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using quorrin::collision_detection::hazards::Hazard;
using quorrin::collision_detection::hazards::HazardEntity;
using quorrin::collision_detection::hazards::HazardMap;
using quorrin::collision_detection::hazards::HazKey;
using quorrin::collision_detection::hazards::collector::BasicHazardCollector;
using quorrin::collision_detection::hazards::filter::NoFilter;
using quorrin::collision_detection::hazards::filter::SingleKeyFilter;
using quorrin::collision_detection::quadtree::QTHazard;
using quorrin::collision_detection::quadtree::QTHazardVec;
using quorrin::collision_detection::quadtree::QTHazPresence;
using quorrin::collision_detection::quadtree::QTNode;
using quorrin::geometry::primitives::Edge;
using quorrin::geometry::primitives::Point;
using quorrin::geometry::primitives::Rect;
using quorrin::geometry::primitives::SPolygon;

namespace {

// A bare tree with its hazard map, for looking at nodes directly.
struct TreeFixture {
    explicit TreeFixture(std::uint8_t depth, std::uint8_t threshold = 16)
        : root(depth, Rect { 0, 0, 100, 100 }, threshold)
    {
    }

    HazKey add(std::vector<Point> points, HazardEntity entity = HazardEntity::hole(0))
    {
        const HazKey key = map.insert(Hazard {
            entity, std::make_shared<const SPolygon>(CollisionTest::makePolygon(std::move(points))),
            false });
        root.register_hazard(QTHazard::from_root(root.bbox(), *map.get(key), key), map);
        return key;
    }

    const QTHazard *recordIn(const QTNode &node, HazKey key) const
    {
        for (const QTHazard &record : node.hazards())
            if (record.hkey == key)
                return &record;
        return nullptr;
    }

    HazardMap map;
    QTNode root;
};

} // namespace

TEST(QTNodeTest, EntireRecordsDoNotSplitAndAreInherited)
{
    TreeFixture tree(3);
    QTHazard entire;
    entire.presence = QTHazPresence::Entire;
    entire.entity = HazardEntity::hole(7);
    entire.hkey = HazKey { 99, 1 };
    tree.root.register_hazard(entire, tree.map);
    EXPECT_FALSE(tree.root.has_children());
    EXPECT_EQ(tree.root.hazards().size(), 1u);

    tree.add(CollisionTest::rectangle(10, 10, 20, 20));
    ASSERT_TRUE(tree.root.has_children());
    for (const QTNode &child : tree.root.children())
        EXPECT_TRUE(tree.recordIn(child, HazKey { 99, 1 })
                    && tree.recordIn(child, HazKey { 99, 1 })->presence == QTHazPresence::Entire);
}

TEST(QTNodeTest, SmallHazardGoesDownWholeAndABoxEqualToAChildIsClipped)
{
    TreeFixture tree(3);
    const HazKey small = tree.add(CollisionTest::rectangle(5, 5, 10, 10));
    // Child 2 is (0, 0, 50, 50); its child 2 (0, 0, 25, 25) still encloses the hazard.
    const QTNode &child2 = tree.root.children()[2];
    for (int i : { 0, 1, 3 })
        EXPECT_EQ(tree.recordIn(tree.root.children()[i], small), nullptr);
    const QTHazard *inChild = tree.recordIn(child2, small);
    ASSERT_NE(inChild, nullptr);
    EXPECT_EQ(inChild->partial.edges.size(), 4u);
    const QTHazard *deeper = tree.recordIn(child2.children()[2], small);
    ASSERT_NE(deeper, nullptr);
    EXPECT_EQ(deeper->partial.edges.size(), 4u);

    TreeFixture exact(1);
    const HazKey equal = exact.add(CollisionTest::rectangle(0, 0, 50, 50));
    // Its right and top edges lie on the neighbours' borders, so they are clipped there too.
    ASSERT_NE(exact.recordIn(exact.root.children()[1], equal), nullptr);
    ASSERT_NE(exact.recordIn(exact.root.children()[3], equal), nullptr);
    EXPECT_EQ(exact.recordIn(exact.root.children()[2], equal)->partial.edges.size(), 4u);
    EXPECT_LT(exact.recordIn(exact.root.children()[1], equal)->partial.edges.size(), 4u);
}

TEST(QTNodeTest, QuadrantsWithoutEdgesAreResolved)
{
    TreeFixture tree(1);
    // Covers child 2 entirely; its edges cross the other three children.
    const HazKey big = tree.add(CollisionTest::rectangle(-10, -10, 60, 60));
    EXPECT_EQ(tree.recordIn(tree.root.children()[2], big)->presence, QTHazPresence::Entire);

    TreeFixture exterior(1);
    const HazKey outside
        = exterior.add(CollisionTest::rectangle(-10, -10, 60, 60), HazardEntity::exterior());
    EXPECT_EQ(exterior.recordIn(exterior.root.children()[2], outside), nullptr);
}

TEST(QTNodeTest, DeregisteringCollapsesAndSkipsUnknownKeys)
{
    TreeFixture tree(3);
    QTHazard entire;
    entire.presence = QTHazPresence::Entire;
    entire.entity = HazardEntity::hole(7);
    entire.hkey = HazKey { 99, 1 };
    tree.root.register_hazard(entire, tree.map);
    const HazKey key = tree.add(CollisionTest::rectangle(10, 10, 70, 70));
    ASSERT_TRUE(tree.root.has_children());
    tree.root.deregister_hazard(HazKey { 123, 4 });
    EXPECT_EQ(tree.root.hazards().size(), 2u);
    tree.root.deregister_hazard(key);
    EXPECT_FALSE(tree.root.has_children());
    EXPECT_EQ(tree.root.hazards().size(), 1u);
}

TEST(QTNodeTest, FirstCollisionHonoursFilterAndOrder)
{
    TreeFixture tree(2);
    const HazKey big = tree.add(CollisionTest::rectangle(-10, -10, 60, 60), HazardEntity::hole(0));
    const HazKey other = tree.add(CollisionTest::rectangle(20, 20, 30, 30), HazardEntity::hole(1));
    const Edge inside { { 10, 10 }, { 12, 12 } };
    const auto *hit = tree.root.first_collision(inside, NoFilter());
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(*hit, HazardEntity::hole(0));
    EXPECT_EQ(tree.root.first_collision(inside, SingleKeyFilter(big)), nullptr);
    const Edge crossing { { 25, 10 }, { 25, 40 } };
    const auto *second = tree.root.first_collision(crossing, SingleKeyFilter(big));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(*second, HazardEntity::hole(1));
    (void)other;
}

// The collecting query tests a node's own records while they hold at most
// cd_threshold edges and descends only above it.
TEST(QTNodeTest, CollectingQueryDescendsOnlyPastTheThreshold)
{
    const Edge insideChild2 { { 10, 10 }, { 20, 20 } };
    for (std::uint8_t threshold : { std::uint8_t(4), std::uint8_t(3) }) {
        SCOPED_TRACE(int(threshold));
        TreeFixture tree(1, threshold);
        tree.add(CollisionTest::rectangle(-10, -10, 60, 60));
        ASSERT_EQ(tree.root.hazards().n_active_edges(), 4u);
        BasicHazardCollector collector;
        tree.root.collect_collisions(insideChild2, collector);
        // Only the child knows the hazard covers it entirely.
        EXPECT_EQ(collector.size(), threshold == 4 ? 0u : 1u);
    }
}

TEST(QTHazardVecTest, OrderAndEdgeCount)
{
    QTHazardVec list;
    auto record = [](QTHazPresence presence, std::uint32_t idx, std::size_t edges) {
        QTHazard r;
        r.presence = presence;
        r.hkey = HazKey { idx, 1 };
        r.partial.edges.resize(presence == QTHazPresence::Partial ? edges : 0);
        return r;
    };
    list.add(record(QTHazPresence::Partial, 1, 3));
    list.add(record(QTHazPresence::Entire, 2, 0));
    list.add(record(QTHazPresence::Partial, 3, 5));
    list.add(record(QTHazPresence::Entire, 4, 0));
    EXPECT_EQ(list.records()[0].presence, QTHazPresence::Entire);
    EXPECT_EQ(list.records()[1].presence, QTHazPresence::Entire);
    EXPECT_EQ(list.n_active_edges(), 8u);
    EXPECT_TRUE(quorrin::util::assertions::assert_caches_correct(list));
    EXPECT_FALSE(list.remove(HazKey { 9, 1 }).has_value());
    ASSERT_TRUE(list.remove(HazKey { 3, 1 }).has_value());
    EXPECT_EQ(list.n_active_edges(), 3u);
    ASSERT_TRUE(list.remove(HazKey { 1, 1 }).has_value());
    EXPECT_TRUE(list.no_partial_hazards());

    list.set_n_active_edges(1);
    CollisionTest::expectFatal([&] { quorrin::util::assertions::assert_caches_correct(list); },
                               "Active edges count is not correct!");
    QTHazardVec unsorted;
    unsorted.records_mut()
        = { record(QTHazPresence::Partial, 1, 0), record(QTHazPresence::Entire, 2, 0) };
    CollisionTest::expectFatal([&] { quorrin::util::assertions::assert_caches_correct(unsorted); },
                               "Hazards are not sorted correctly!");

    using quorrin::util::assertions::collision_hazards_sorted_correctly;
    EXPECT_FALSE(collision_hazards_sorted_correctly(unsorted.records()));
    EXPECT_TRUE(collision_hazards_sorted_correctly(list.records()));
    EXPECT_TRUE(collision_hazards_sorted_correctly({}));
    const std::vector<QTHazard> withNone { record(QTHazPresence::Entire, 1, 0),
                                           record(QTHazPresence::None, 2, 0) };
    CollisionTest::expectFatal([&] { collision_hazards_sorted_correctly(withNone); },
                               "None hazard should never be collision hazard vec");
}
