#include "nesting/optimizer/sample/UniformBBoxSampler.h"

#include "../OptimizerTestSupport.h"

#include <gtest/gtest.h>

using namespace OptimizerTest;
using pellwick::sample::convert_sample_to_closest_feasible;
using pellwick::sample::UniformBBoxSampler;
using quorrin::entities::AllowedRotations;
using quorrin::geometry::d_transformation::DTransformation;
using quorrin::geometry::primitives::Rect;

TEST(UniformBBoxSamplerTest, WindowsKeepTheRotatedBoxInside)
{
    // A 10 x 4 rectangle centred on the origin in a 100 x 10 container.
    const Rect container { 0, 0, 100, 10 };
    const auto free = rectangleItem(10, 4, AllowedRotations::continuous());
    auto sampler = UniformBBoxSampler::make(container, free, container);
    ASSERT_TRUE(sampler.has_value());
    EXPECT_LE(sampler->windows().size(), 16u);
    // Upright (90 degrees) the item is 10 tall: an exact fit, one point in y.
    bool exactFit = false;
    float previous = -1.0f;
    for (const auto &w : sampler->windows()) {
        EXPECT_GT(w.rotation, previous);
        previous = w.rotation;
        if (w.y_min == w.y_max)
            exactFit = true;
    }
    EXPECT_TRUE(exactFit);

    pellwick::util::Rng rng(3);
    for (int i = 0; i < 200; ++i) {
        const DTransformation dt = sampler->sample(rng);
        auto placed = *free.shape;
        placed.transform_from(*free.shape, dt.compose());
        ASSERT_GE(placed.bbox().x_min, -1e-3f);
        ASSERT_LE(placed.bbox().x_max, 100.001f);
        ASSERT_GE(placed.bbox().y_min, -1e-3f);
        ASSERT_LE(placed.bbox().y_max, 10.001f);
    }

    // Wider than the container in every allowed rotation: no sampler.
    const auto wide = rectangleItem(120, 4, AllowedRotations::none());
    EXPECT_FALSE(UniformBBoxSampler::make(container, wide, container).has_value());
    // A sampling box outside the feasible x range: no window.
    const auto fixed = rectangleItem(10, 4, AllowedRotations::none());
    EXPECT_FALSE(UniformBBoxSampler::make(Rect { 200, 0, 210, 10 }, fixed, container).has_value());
}

TEST(UniformBBoxSamplerTest, SnapPrefersTheAngleAtOrBelow)
{
    const auto listed = rectangleItem(2, 1, AllowedRotations::discrete({ 0.0f, 0.2f }));
    for (float r : { 0.1f, 0.19f })
        EXPECT_EQ(convert_sample_to_closest_feasible(DTransformation::make(r, { 1, 2 }), listed),
                  DTransformation::make(0.0f, { 1, 2 }));
    EXPECT_EQ(convert_sample_to_closest_feasible(DTransformation::make(0.21f, { 1, 2 }), listed)
                  .rotation(),
              0.2f);
    const auto fixed = rectangleItem(2, 1, AllowedRotations::none());
    EXPECT_EQ(
        convert_sample_to_closest_feasible(DTransformation::make(1.0f, { 1, 2 }), fixed).rotation(),
        0.0f);
}
