#include "document/Core_ProjectXml.h"

#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <random>

namespace {

// Files written before must be written again byte for byte, so the fast
// number text must equal QString::number(value, 'g', digits) everywhere:
// exact ties (rounded away from zero there, to even by the standard
// library), signed zero, exponents and the extremes.
TEST(ProjectXmlNumberTest, RealWritesWhatTheToolkitWrites)
{
    const double values[] { 0.0,
                            -0.0,
                            0.5,
                            2.5,
                            -2.5,
                            12345678.5,
                            123456785.0,
                            863882.125,
                            -617757.125,
                            1157117.25,
                            0.000123455,
                            1e-5,
                            1e-30,
                            1e21,
                            3.4e38,
                            -1.7976931348623157e308,
                            4.9406564584124654e-324,
                            1.0 / 3.0 };
    for (double value : values) {
        for (int digits : { 1, 6, 8, 17 }) {
            EXPECT_EQ(Core_ProjectXml::Real(value, digits), QString::number(value, 'g', digits))
                << value << " at " << digits << " digits";
        }
    }

    // Floats as shapes hold them, across magnitudes, and quarter steps that
    // land on ties.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-200.0f, 200.0f);
    int differing = 0;
    for (int i = 0; i < 200000; ++i) {
        const float f = i % 3 == 0 ? spread(random) * std::pow(10.0f, float(i % 11) - 5.0f)
                                   : std::ldexp(float(random() % 1000000), -int(i % 6));
        for (int digits : { 6, 8 }) {
            if (Core_ProjectXml::Real(double(f), digits) != QString::number(double(f), 'g', digits))
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

} // namespace
