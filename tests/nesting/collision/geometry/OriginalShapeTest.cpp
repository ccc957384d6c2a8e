#include "nesting/collision/geometry/OriginalShape.h"

#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

using quorrin::geometry::d_transformation::DTransformation;
using quorrin::geometry::original_shape::OriginalShape;
using quorrin::geometry::primitives::Point;
using quorrin::geometry::shape_modification::ShapeModifyConfig;
using quorrin::geometry::shape_modification::ShapeModifyMode;

TEST(OriginalShapeTest, ItemIsCentredByItsPreTransformation)
{
    OriginalShape shape
        = CollisionTest::original({ { 10, 20 }, { 14, 20 }, { 14, 23 }, { 10, 23 } });
    const Point c = shape.centroid();
    EXPECT_FLOAT_EQ(c.x, 12.0f);
    EXPECT_FLOAT_EQ(c.y, 21.5f);
    shape.pre_transform = DTransformation::make(0.0f, { -c.x, -c.y });
    auto internal = shape.convert_to_internal();
    ASSERT_TRUE(internal.ok());
    const OriginalShape centred {
        internal.value(), DTransformation::empty(), ShapeModifyMode::Inflate, {}
    };
    EXPECT_NEAR(centred.centroid().x, 0.0f, 1e-5f);
    EXPECT_NEAR(centred.centroid().y, 0.0f, 1e-5f);
    EXPECT_EQ(shape.centroid(), c);
}

TEST(OriginalShapeTest, ConfiguredStepsOnly)
{
    const std::vector<Point> u { { 0, 0 }, { 3, 0 }, { 3, 3 }, { 2, 3 },
                                 { 2, 1 }, { 1, 1 }, { 1, 3 }, { 0, 3 } };
    struct Case {
        const char *name;
        ShapeModifyConfig config;
        std::size_t vertices;
        float area;
    };
    const Case cases[] = {
        { "nothing", {}, 8, 7.0f },
        { "zero offset", { std::nullopt, 0.0f, std::nullopt }, 8, 7.0f },
        { "closing needs a tolerance",
          { std::nullopt, std::nullopt, std::make_pair(0.25f, 0.2f) },
          8,
          7.0f },
        { "tolerance, closing, then the collinear top goes",
          { 0.0f, std::nullopt, std::make_pair(0.25f, 0.2f) },
          4,
          9.0f },
    };
    CollisionTest::LogRecorder quiet;
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto internal
            = CollisionTest::original(u, ShapeModifyMode::Inflate, c.config).convert_to_internal();
        ASSERT_TRUE(internal.ok());
        EXPECT_EQ(internal.value().n_vertices(), c.vertices);
        EXPECT_FLOAT_EQ(internal.value().area(), c.area);
        ++ran;
    }
    EXPECT_EQ(ran, 4);

    auto gone
        = CollisionTest::original(CollisionTest::rectangle(0, 0, 10, 1), ShapeModifyMode::Deflate,
                                  { std::nullopt, 2.0f, std::nullopt })
              .convert_to_internal();
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error().text(), "Offset resulted in an empty polygon");
}
