#include "nesting/collision/geometry/ShapeModification.h"

#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using quorrin::geometry::primitives::Point;
using quorrin::geometry::primitives::SPolygon;
using quorrin::geometry::shape_modification::close_narrow_concavities;
using quorrin::geometry::shape_modification::offset_shape;
using quorrin::geometry::shape_modification::shape_modification_valid;
using quorrin::geometry::shape_modification::ShapeModifyMode;
using quorrin::geometry::shape_modification::simplify_shape;

namespace {

const std::vector<Point> kLShape { { 0, 0 }, { 2, 0 }, { 2, 1 }, { 1, 1 }, { 1, 2 }, { 0, 2 } };
const std::vector<Point> kUShape { { 0, 0 }, { 3, 0 }, { 3, 3 }, { 2, 3 },
                                   { 2, 1 }, { 1, 1 }, { 1, 3 }, { 0, 3 } };

bool holdsVertex(const SPolygon &shape, Point p)
{
    return std::find(shape.points().begin(), shape.points().end(), p) != shape.points().end();
}

} // namespace

TEST(ShapeModificationTest, SimplificationCases)
{
    struct Case {
        const char *name;
        std::vector<Point> shape;
        ShapeModifyMode mode;
        float tolerance;
        float area;
        std::size_t vertices;
        const char *log;
    };
    const Case cases[] = {
        { "triangle",
          { { 0, 0 }, { 1, 0 }, { 0, 1 } },
          ShapeModifyMode::Inflate,
          1.0f,
          0.5f,
          3,
          "[PS] no simplification possible within area change constraints" },
        { "collinear vertex at zero tolerance",
          { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 1 }, { 0, 1 } },
          ShapeModifyMode::Inflate,
          0.0f,
          2.0f,
          4,
          "[PS] simplified from 5 to 4 edges with 0.000% area difference" },
        { "square inflated", CollisionTest::rectangle(0, 0, 1, 1), ShapeModifyMode::Inflate, 0.9f,
          1.0f, 4, "[PS] no simplification possible within area change constraints" },
        { "square deflated at one half", CollisionTest::rectangle(0, 0, 1, 1),
          ShapeModifyMode::Deflate, 0.5f, 0.5f, 3,
          "[PS] simplified from 4 to 3 edges with -50.000% area difference" },
        { "square deflated below one half", CollisionTest::rectangle(0, 0, 1, 1),
          ShapeModifyMode::Deflate, 0.49f, 1.0f, 4,
          "[PS] no simplification possible within area change constraints" },
        { "L inflated", kLShape, ShapeModifyMode::Inflate, 0.2f, 3.5f, 5,
          "[PS] simplified from 6 to 5 edges with 16.667% area difference" },
        { "L deflated", kLShape, ShapeModifyMode::Deflate, 0.2f, 2.5f, 5,
          "[PS] simplified from 6 to 5 edges with -16.667% area difference" },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SPolygon input = CollisionTest::makePolygon(c.shape);
        CollisionTest::LogRecorder log;
        const SPolygon result = simplify_shape(input, c.mode, c.tolerance);
        EXPECT_FLOAT_EQ(result.area(), c.area);
        EXPECT_EQ(result.n_vertices(), c.vertices);
        EXPECT_EQ(log.messages(), std::vector<std::string> { c.log });
        EXPECT_TRUE(shape_modification_valid(input, result, c.mode));
        ++ran;
    }
    EXPECT_EQ(ran, 7);

    const SPolygon l = CollisionTest::makePolygon(kLShape);
    EXPECT_FALSE(holdsVertex(simplify_shape(l, ShapeModifyMode::Inflate, 0.2f), { 1, 1 }));
    EXPECT_FALSE(holdsVertex(simplify_shape(l, ShapeModifyMode::Deflate, 0.2f), { 1, 2 }));
    const SPolygon square
        = simplify_shape(CollisionTest::makePolygon(CollisionTest::rectangle(0, 0, 1, 1)),
                         ShapeModifyMode::Deflate, 0.5f);
    EXPECT_EQ(square.points(), (std::vector<Point> { { 0, 0 }, { 1, 0 }, { 1, 1 } }));
}

TEST(ShapeModificationTest, ClosingTheSlotOfAU)
{
    const SPolygon u = CollisionTest::makePolygon(kUShape);
    CollisionTest::LogRecorder log;
    const SPolygon closed = close_narrow_concavities(u, ShapeModifyMode::Inflate, 0.25f, 0.2f);
    EXPECT_FALSE(holdsVertex(closed, { 2, 1 }));
    EXPECT_FALSE(holdsVertex(closed, { 1, 1 }));
    EXPECT_EQ(closed.n_vertices(), 6u);
    EXPECT_FLOAT_EQ(closed.area(), 9.0f);
    EXPECT_EQ(log.messages(),
              std::vector<std::string> {
                  "[PS] [EXPERIMENTAL] closed 1 concavities closer than 25.000% of "
                  "diameter and less than 20.000% of area, reducing vertices from "
                  "8 to 6" });
    EXPECT_TRUE(shape_modification_valid(u, closed, ShapeModifyMode::Inflate));

    // Too small an area fraction closes nothing and logs nothing.
    CollisionTest::LogRecorder quiet;
    EXPECT_EQ(close_narrow_concavities(u, ShapeModifyMode::Inflate, 0.25f, 0.1f).points(),
              u.points());
    EXPECT_TRUE(quiet.messages().empty());
}

TEST(ShapeModificationTest, OffsetsAndTheirFailures)
{
    const SPolygon square = CollisionTest::makePolygon(CollisionTest::rectangle(0, 0, 2, 2));
    auto grown = offset_shape(square, ShapeModifyMode::Inflate, 0.5f);
    ASSERT_TRUE(grown.ok()) << grown.error().text();
    // Sides pushed out plus quarter circles at the corners.
    EXPECT_NEAR(grown.value().area(), 4.0f + 4.0f + 3.14159f * 0.25f, 0.01f);
    EXPECT_TRUE(shape_modification_valid(square, grown.value(), ShapeModifyMode::Inflate));

    auto shrunk = offset_shape(square, ShapeModifyMode::Deflate, 0.5f);
    ASSERT_TRUE(shrunk.ok());
    EXPECT_NEAR(shrunk.value().area(), 1.0f, 1e-4f);
    EXPECT_TRUE(shape_modification_valid(square, shrunk.value(), ShapeModifyMode::Deflate));

    const SPolygon thin = CollisionTest::makePolygon(CollisionTest::rectangle(0, 0, 10, 1));
    auto gone = offset_shape(thin, ShapeModifyMode::Deflate, 0.6f);
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error().text(), "Offset resulted in an empty polygon");

    // A dumbbell whose bar vanishes: the larger bell is kept and the warning logged.
    const SPolygon dumbbell = CollisionTest::makePolygon({ { 0, 0 },
                                                           { 4, 0 },
                                                           { 4, 1.8f },
                                                           { 6, 1.8f },
                                                           { 6, 0 },
                                                           { 12, 0 },
                                                           { 12, 6 },
                                                           { 6, 6 },
                                                           { 6, 2.2f },
                                                           { 4, 2.2f },
                                                           { 4, 4 },
                                                           { 0, 4 } });
    CollisionTest::LogRecorder log;
    auto bell = offset_shape(dumbbell, ShapeModifyMode::Deflate, 0.5f);
    ASSERT_TRUE(bell.ok()) << bell.error().text();
    EXPECT_GT(bell.value().bbox().x_min, 6.0f);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, quorrin::util::log::Level::Warning);
    EXPECT_EQ(log.lines()[0].message.rfind("Offset resulted in multiple polygons", 0), 0u);
}

// Every operation keeps to its side of the original on random stars.
TEST(ShapeModificationTest, ResultsStayOnTheirSide)
{
    std::mt19937 rng(21);
    CollisionTest::LogRecorder quiet;
    int checked = 0;
    for (int round = 0; round < 12; ++round) {
        const SPolygon star
            = CollisionTest::makePolygon(CollisionTest::star(rng, 20 + 4 * round, 4, 10));
        for (ShapeModifyMode mode : { ShapeModifyMode::Inflate, ShapeModifyMode::Deflate }) {
            SCOPED_TRACE(round);
            const SPolygon simplified = simplify_shape(star, mode, 0.05f);
            EXPECT_TRUE(shape_modification_valid(star, simplified, mode));
            EXPECT_LE(std::fabs(simplified.area() - star.area()) / star.area(), 0.05f + 1e-6f);
            const SPolygon closed = close_narrow_concavities(star, mode, 0.3f, 0.05f);
            EXPECT_TRUE(shape_modification_valid(star, closed, mode));
            auto offset = offset_shape(star, mode, 0.3f);
            ASSERT_TRUE(offset.ok()) << offset.error().text();
            EXPECT_TRUE(shape_modification_valid(star, offset.value(), mode));
            checked += 3;
        }
    }
    EXPECT_EQ(checked, 72);
}

TEST(ShapeModificationTest, ValidityRejectsAWrongSide)
{
    const SPolygon big = CollisionTest::makePolygon(CollisionTest::rectangle(0, 0, 4, 4));
    const SPolygon small = CollisionTest::makePolygon(CollisionTest::rectangle(1, 1, 3, 3));
    CollisionTest::LogRecorder log;
    EXPECT_FALSE(shape_modification_valid(big, small, ShapeModifyMode::Inflate));
    EXPECT_TRUE(shape_modification_valid(big, small, ShapeModifyMode::Deflate));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].message.rfind(
                  "[PS] point Point(0.0, 0.0) from original shape is incorrect in simplified "
                  "shape (original vertices: [Point(0.0, 0.0)",
                  0),
              0u);
}
