#include "nesting/collision/io/Importer.h"

#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorrin::io::ext_repr;
using quorrin::entities::AllowedRotations;
using quorrin::geometry::d_transformation::DTransformation;
using quorrin::io::export_::int_to_ext_transformation;
using quorrin::io::import::ext_to_int_transformation;
using quorrin::io::import::Importer;

namespace {

Importer engineImporter()
{
    Importer importer;
    importer.cde_config = CollisionTest::engineConfig();
    return importer;
}

ExtItem itemOf(ExtShape shape, std::optional<std::vector<float>> orientations = std::nullopt)
{
    ExtItem item;
    item.id = 3;
    item.shape = std::move(shape);
    item.allowed_orientations = std::move(orientations);
    return item;
}

const ExtSPolygon Square { { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } } };
const ExtSPolygon Hole { { { 1, 1 }, { 2, 1 }, { 2, 2 }, { 1, 2 } } };

} // namespace

TEST(ImporterTest, RectangleItemIsKeptAsSuppliedAndCentred)
{
    auto item = engineImporter().import_item(itemOf(ExtRectangle { 0, 0, 10, 5 }));
    ASSERT_TRUE(item.ok()) << item.error().text();
    const auto &original = *item.value().original_shape;
    const std::vector<CollisionTest::Point> ring { { 0, 0 }, { 10, 0 }, { 10, 5 }, { 0, 5 } };
    EXPECT_EQ(original.shape.points(), ring);
    EXPECT_EQ(original.pre_transform, DTransformation::make(0, { -5.0f, -2.5f }));
    EXPECT_EQ(original.modify_mode,
              quorrin::geometry::shape_modification::ShapeModifyMode::Inflate);
    EXPECT_EQ(item.value().id, 3u);
    // The engine's polygon is the centred one.
    EXPECT_EQ(item.value().shape->bbox().x_min, -5.0f);
    EXPECT_EQ(item.value().shape->bbox().y_max, 2.5f);
}

TEST(ImporterTest, InvalidRectanglesAreRefused)
{
    struct Case {
        ExtRectangle rect;
        const char *message;
    } cases[] = {
        { { 0, 0, 0, 5 }, "invalid rectangle, x_min: 0, x_max: 0, y_min: 0, y_max: 5" },
        { { 1, 2, 3, -1 }, "invalid rectangle, x_min: 1, x_max: 4, y_min: 2, y_max: 1" },
        { { NAN, 0, 1, 1 }, "invalid rectangle, x_min: NaN, x_max: NaN, y_min: 0, y_max: 1" },
    };
    for (const Case &c : cases) {
        auto item = engineImporter().import_item(itemOf(c.rect));
        ASSERT_FALSE(item.ok());
        EXPECT_EQ(item.error().text(), c.message);
    }
}

TEST(ImporterTest, OrientationsBecomeAllowedRotations)
{
    struct Case {
        const char *name;
        std::optional<std::vector<float>> orientations;
        AllowedRotations expected;
    } cases[] = {
        { "absent", std::nullopt, AllowedRotations::continuous() },
        { "empty", std::vector<float> {}, AllowedRotations::none() },
        { "only zero", std::vector<float> { 0.0f }, AllowedRotations::none() },
        { "one angle", std::vector<float> { 90.0f }, AllowedRotations::discrete({ 1.5707964f }) },
        { "two angles", std::vector<float> { 0.0f, 180.0f },
          AllowedRotations::discrete({ 0.0f, 3.1415927f }) },
        { "duplicates kept", std::vector<float> { 90.0f, 90.0f },
          AllowedRotations::discrete({ 1.5707964f, 1.5707964f }) },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto item = engineImporter().import_item(itemOf(Square, c.orientations));
        ASSERT_TRUE(item.ok());
        EXPECT_EQ(item.value().allowed_rotations, c.expected);
        ++ran;
    }
    EXPECT_EQ(ran, 6);
}

TEST(ImporterTest, ItemHolesAreDroppedWithAWarningAndMultiPolygonsRefused)
{
    CollisionTest::LogRecorder log;
    for (const auto &holes : { std::vector<ExtSPolygon> { Hole }, std::vector<ExtSPolygon> {} }) {
        auto item = engineImporter().import_item(itemOf(ExtPolygon { Square, holes }));
        ASSERT_TRUE(item.ok());
        EXPECT_FLOAT_EQ(item.value().original_shape->shape.area(), 16.0f);
    }
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].target, "quorrin::io::import");
    EXPECT_EQ(log.lines()[0].message, "No native support for polygons yet, ignoring the holes");

    auto multi = engineImporter().import_item(itemOf(ExtMultiPolygon { { Square, {} } }));
    ASSERT_FALSE(multi.ok());
    EXPECT_EQ(multi.error().text(), "No support for multipolygons yet");

    auto repeated = engineImporter().import_item(
        itemOf(ExtSPolygon { { { 0, 0 }, { 4, 0 }, { 0, 0 }, { 4, 4 }, { 0, 4 } } }));
    ASSERT_FALSE(repeated.ok());
    EXPECT_EQ(repeated.error().text(), "Simple polygon has non-consecutive duplicate vertices");
}

TEST(ImporterTest, TransformationConversionsAreInverse)
{
    const DTransformation pre = DTransformation::make(0, { -5.0f, -2.5f });
    const DTransformation internal = DTransformation::make(0, { 7.0f, 1.0f });
    EXPECT_EQ(int_to_ext_transformation(internal, pre), DTransformation::make(0, { 2.0f, -1.5f }));

    const DTransformation cases[]
        = { DTransformation::make(0.3f, { 10, -4 }), DTransformation::make(-2.9f, { 0.5f, 1000 }),
            DTransformation::make(3.1415927f, { 0, 0 }) };
    const DTransformation pres[] = { pre, DTransformation::make(1.0f, { 3, 4 }) };
    for (const auto &e : cases) {
        for (const auto &p : pres) {
            const DTransformation back
                = int_to_ext_transformation(ext_to_int_transformation(e, p), p);
            EXPECT_NEAR(std::remainder(back.rotation() - e.rotation(), 6.2831855f), 0.0f, 1e-5f);
            EXPECT_NEAR(back.translation().first, e.translation().first, 1e-3f);
            EXPECT_NEAR(back.translation().second, e.translation().second, 1e-3f);
        }
    }
}

TEST(ImporterTest, ContainerZonesAndHoles)
{
    ExtContainer container;
    container.id = 9;
    container.shape = ExtPolygon { { { { 0, 0 }, { 20, 0 }, { 20, 20 }, { 0, 20 } } }, { Hole } };
    container.zones = { ExtQualityZone { 0, ExtRectangle { 10, 10, 2, 2 } },
                        ExtQualityZone { 3, ExtRectangle { 5, 10, 2, 2 } } };
    auto imported = engineImporter().import_container(container);
    ASSERT_TRUE(imported.ok()) << imported.error().text();
    const auto &zones = imported.value().quality_zones;
    ASSERT_TRUE(zones[0].has_value());
    ASSERT_EQ(zones[0]->original_shapes.size(), 2u);
    // The zone's own shape first, then the hole.
    EXPECT_EQ(zones[0]->original_shapes[0]->shape.bbox().x_min, 10.0f);
    EXPECT_EQ(zones[0]->original_shapes[1]->shape.bbox().x_min, 1.0f);
    EXPECT_EQ(zones[3]->original_shapes.size(), 1u);
    EXPECT_FLOAT_EQ(imported.value().area(), 400.0f - 4.0f - 1.0f);

    container.zones.push_back(ExtQualityZone { 10, ExtRectangle { 0, 0, 1, 1 } });
    container.shape = ExtMultiPolygon {};
    CollisionTest::expectFatal([&] { (void)engineImporter().import_container(container); },
                               "All quality zones must have lower quality than N_QUALITIES, set "
                               "N_QUALITIES to a higher value if required");
    container.zones.pop_back();
    auto multi = engineImporter().import_container(container);
    ASSERT_FALSE(multi.ok());
    EXPECT_EQ(multi.error().text(), "No support for multipolygon shapes yet");
}
