#include "nesting/optimizer/util/Rng.h"

#include <gtest/gtest.h>

#include <set>

using pellwick::util::Rng;
using pellwick::util::splitmix64_next;

TEST(RngTest, SplitMixAndXoshiroMatchThePublishedAlgorithms)
{
    std::uint64_t state = 0;
    EXPECT_EQ(splitmix64_next(state), 0xE220A8397B1DCDAFull);
    EXPECT_EQ(splitmix64_next(state), 0x6E789E6AA1B965F4ull);
    // xoshiro256++ over the state words above, worked out by hand from the
    // reference algorithm: result = rotl(s0 + s3, 23) + s0.
    std::uint64_t sm = 0;
    std::uint64_t s[4];
    for (auto &word : s)
        word = splitmix64_next(sm);
    const std::uint64_t sum = s[0] + s[3];
    const std::uint64_t expected = ((sum << 23) | (sum >> 41)) + s[0];
    Rng rng(0);
    EXPECT_EQ(rng.next_u64(), expected);
}

TEST(RngTest, DrawsStayInTheirRanges)
{
    Rng rng(42);
    std::set<std::uint64_t> seen;
    for (int i = 0; i < 10000; ++i) {
        const float f = rng.uniform_f32(-2.0f, 3.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LT(f, 3.0f);
        const std::uint64_t k = rng.below(6);
        ASSERT_LT(k, 6u);
        seen.insert(k);
    }
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(rng.uniform_f32(5.0f, 5.0f), 5.0f);
    // A child is seeded from one draw, so equal parents give equal children.
    Rng a(7), b(7);
    EXPECT_EQ(a.child().next_u64(), b.child().next_u64());
}
