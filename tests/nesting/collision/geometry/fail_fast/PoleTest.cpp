#include "nesting/collision/geometry/fail_fast/Pole.h"

#include "nesting/collision/geometry/primitives/SPolygon.h"

#include "../../CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using quorrin::geometry::fail_fast::pole::compute_pole;
using quorrin::geometry::fail_fast::pole::generate_surrogate_poles;
using quorrin::geometry::primitives::Circle;
using quorrin::geometry::primitives::Point;
using quorrin::geometry::primitives::SPolygon;

TEST(PoleTest, UnitSquarePole)
{
    const SPolygon square = CollisionTest::makePolygon({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } });
    auto pole = compute_pole(square, {});
    ASSERT_TRUE(pole.ok());
    EXPECT_EQ(pole.value().center, (Point { 0.5f, 0.5f }));
    EXPECT_EQ(pole.value().radius, 0.5f);
}

// Every pole lies inside the shape, apart from the others, and the first is the
// polygon's own pole of inaccessibility.
TEST(PoleTest, PolesAreInsideAndDisjoint)
{
    std::mt19937 rng(4);
    const SPolygon shape = CollisionTest::makePolygon(CollisionTest::star(rng, 24, 4, 10));
    auto poles = generate_surrogate_poles(shape, { { { 64, 0.0f }, { 16, 0.8f }, { 8, 0.9f } } });
    ASSERT_TRUE(poles.ok()) << poles.error().text();
    const auto &list = poles.value();
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[0], shape.poi());
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_TRUE(shape.collides_with(list[i].center));
        for (std::size_t k = 0; k < shape.n_vertices(); ++k)
            EXPECT_GE(shape.edge(k).distance_to(list[i].center), list[i].radius * 0.999f);
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GE(list[i].center.distance(list[j].center),
                      (list[i].radius + list[j].radius) * 0.999f);
    }
}

TEST(PoleTest, LimitsStopGenerationAfterAtLeastTwoPoles)
{
    const SPolygon rect = CollisionTest::makePolygon({ { 0, 0 }, { 4, 0 }, { 4, 1 }, { 0, 1 } });
    struct Case {
        const char *name;
        std::array<std::pair<std::uint64_t, float>, 3> limits;
        std::size_t poles;
    };
    const Case cases[] = {
        { "one pole at no coverage", { { { 1, 0.0f }, { 1, 0.0f }, { 1, 0.0f } } }, 2 },
        { "smallest active count wins", { { { 5, 0.0f }, { 3, 0.0f }, { 9, 0.0f } } }, 3 },
        { "unreachable coverage ignored", { { { 2, 1.0f }, { 4, 0.0f }, { 3, 1.5f } } }, 4 },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto poles = generate_surrogate_poles(rect, c.limits);
        ASSERT_TRUE(poles.ok());
        EXPECT_EQ(poles.value().size(), c.poles);
        ++ran;
    }
    EXPECT_EQ(ran, 3);
}

TEST(PoleTest, NoPoleWhenEveryCellIsCovered)
{
    const SPolygon square = CollisionTest::makePolygon({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } });
    const std::vector<Circle> covering { { { 0.5f, 0.5f }, 5.0f } };
    auto pole = compute_pole(square, covering);
    ASSERT_FALSE(pole.ok());
    EXPECT_EQ(pole.error().text(),
              "no pole found with 10 levels of recursion. Please check the input shape: "
              "[Point(0.0, 0.0), "
              "Point(1.0, 0.0), Point(1.0, 1.0), Point(0.0, 1.0)]");
}
