#include "core/Core_Random.h"

#include "TestSupport.h"

#include <vector>

TEST(CoreRandomTest, SeedRepeatsTheSequenceAndBoundsHold)
{
    const auto draw = []() {
        std::vector<quint32> values;
        for (int i = 0; i < 8; ++i)
            values.push_back(Core_Random::Next32());
        return values;
    };
    Core_Random::Seed(42);
    const std::vector<quint32> first = draw();
    Core_Random::Seed(42);
    EXPECT_EQ(draw(), first);

    bool sawLowest = false, sawHighest = false;
    for (int i = 0; i < 2000; ++i) {
        const int value = Core_Random::Bounded(5);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 5);
        sawLowest |= value == 0;
        sawHighest |= value == 4;
        const double unit = Core_Random::NextDouble();
        ASSERT_GE(unit, 0.0);
        ASSERT_LT(unit, 1.0);
    }
    EXPECT_TRUE(sawLowest && sawHighest);
    EXPECT_EQ(Core_Random::Bounded(0), 0);
    EXPECT_EQ(Core_Random::Bounded(-3), 0);
    Core_Random::SeedFromSystem();
}
