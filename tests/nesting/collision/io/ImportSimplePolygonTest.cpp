#include "nesting/collision/io/ImportSimplePolygon.h"

#include "../CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using quorrin::geometry::primitives::Point;
using quorrin::io::import::eliminate_degenerate_vertices;
using quorrin::io::import::import_simple_polygon;

namespace {
float ulpsAbove(float v, int n)
{
    for (int i = 0; i < n; ++i)
        v = std::nextafter(v, std::numeric_limits<float>::infinity());
    return v;
}
} // namespace

TEST(ImportSimplePolygonTest, RingsAreCleaned)
{
    const std::vector<Point> square { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } };
    struct Case {
        const char *name;
        std::vector<Point> ring;
        std::vector<Point> stored; // empty when refused
        const char *error;
    };
    const Case cases[] = {
        { "open ring", square, square, nullptr },
        { "closing duplicate",
          { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 }, { 0, 0 } },
          square,
          nullptr },
        { "doubled vertex", { { 0, 0 }, { 0, 0 }, { 4, 0 }, { 4, 4 }, { 0, 4 } }, square, nullptr },
        { "within epsilon, first of the pair goes",
          { { 0, 0 }, { 4, 0 }, { 4, 4 }, { 1e-8f, 4 }, { 0, 4 } },
          square,
          nullptr },
        { "within four ulps",
          { { 0, 0 }, { 4, 0 }, { ulpsAbove(1000, 3), 4 }, { 1000, 4 }, { 0, 4 } },
          { { 0, 0 }, { 4, 0 }, { 1000, 4 }, { 0, 4 } },
          nullptr },
        { "five ulps apart stay",
          { { 0, 0 }, { 1000, 0 }, { ulpsAbove(1000, 5), 4 }, { 1000, 4 }, { 0, 4 } },
          { { 0, 0 }, { 1000, 0 }, { ulpsAbove(1000, 5), 4 }, { 1000, 4 }, { 0, 4 } },
          nullptr },
        { "non-consecutive duplicate",
          { { 0, 0 }, { 4, 0 }, { 2, 2 }, { 4, 4 }, { 0, 4 }, { 2, 2 } },
          {},
          "Simple polygon has non-consecutive duplicate vertices" },
        { "all coincide",
          { { 1, 1 }, { 1, 1 }, { 1, 1 } },
          {},
          "Simple polygon must have at least 3 points: []" },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto polygon = import_simple_polygon(c.ring);
        if (c.error) {
            ASSERT_FALSE(polygon.ok());
            EXPECT_EQ(polygon.error().text(), c.error);
        } else {
            ASSERT_TRUE(polygon.ok()) << polygon.error().text();
            EXPECT_EQ(polygon.value().points(), c.stored);
        }
        ++ran;
    }
    EXPECT_EQ(ran, 8);

    std::vector<Point> single { { 3, 3 } };
    eliminate_degenerate_vertices(single);
    EXPECT_TRUE(single.empty());
}
