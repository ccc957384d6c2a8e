#include "nesting/collision/util/SlotMap.h"

#include "../CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
struct SlotTag;
using Key = quorrin::util::SlotKey<SlotTag>;
using Map = quorrin::util::SlotMap<Key, std::string>;
} // namespace

TEST(SlotMapTest, SlotsStartAtOneAndAreReusedLastFreedFirst)
{
    Map map;
    const Key a = map.insert("a");
    const Key b = map.insert("b");
    const Key c = map.insert("c");
    EXPECT_EQ(a.idx, 1u);
    EXPECT_EQ(c.idx, 3u);
    ASSERT_TRUE(map.remove(a));
    ASSERT_TRUE(map.remove(c));
    const Key d = map.insert("d");
    EXPECT_EQ(d.idx, c.idx);
    EXPECT_GT(d.version, c.version);
    EXPECT_FALSE(map.contains(c));
    EXPECT_EQ(map.get(c), nullptr);
    EXPECT_FALSE(map.remove(c).has_value());
    EXPECT_EQ(*map.get(d), "d");

    std::vector<std::string> order;
    map.for_each([&](Key, const std::string &v) { order.push_back(v); });
    EXPECT_EQ(order, (std::vector<std::string> { "b", "d" }));
    EXPECT_EQ(map.size(), 2u);
    (void)b;
}

TEST(SlotMapTest, StaleKeyStopsTheRunWithTheCallersText)
{
    Map map;
    const Key a = map.insert("a");
    map.remove(a);
    CollisionTest::expectFatal([&] { map.at(a, "key is not valid anymore"); },
                               "key is not valid anymore");
    CollisionTest::expectFatal(
        [&] {
            map.at(Key { 42, 1 }, "key is not valid anymore");
        },
        "key is not valid anymore");
}
