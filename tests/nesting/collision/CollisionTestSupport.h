#pragma once

// Shapes and oracles shared by the collision engine's tests.

#include "nesting/collision/geometry/primitives/Point.h"
#include "nesting/collision/geometry/primitives/SPolygon.h"
#include "nesting/collision/util/FatalError.h"

#include <gtest/gtest.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace CollisionTest {

using quorrin::geometry::primitives::Point;
using quorrin::geometry::primitives::SPolygon;

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint, false, false>; // counter-clockwise, open

inline BPolygon toBoost(const std::vector<Point> &points)
{
    BPolygon poly;
    for (Point p : points)
        poly.outer().push_back(BPoint(p.x, p.y));
    bg::correct(poly);
    return poly;
}

inline BPolygon toBoost(const SPolygon &shape) { return toBoost(shape.points()); }

// A star with `arms` spikes around (cx, cy), radii alternating within [inner, outer]
// and jittered by the generator, counter-clockwise.
inline std::vector<Point> star(std::mt19937 &rng, int vertices, float inner, float outer,
                               float cx = 0.0f, float cy = 0.0f)
{
    std::uniform_real_distribution<float> jitter(0.85f, 1.0f);
    std::vector<Point> points;
    for (int i = 0; i < vertices; ++i) {
        const double angle = 2.0 * M_PI * i / vertices;
        const float r = (i % 2 == 0 ? outer : inner) * jitter(rng);
        points.push_back({ cx + r * static_cast<float>(std::cos(angle)),
                           cy + r * static_cast<float>(std::sin(angle)) });
    }
    return points;
}

inline SPolygon makePolygon(std::vector<Point> points)
{
    auto polygon = SPolygon::make(std::move(points));
    if (!polygon)
        ADD_FAILURE() << polygon.error().text();
    return polygon.take();
}

// Expects the call to stop the run with a text containing `expected`.
template<typename F> void expectFatal(F &&f, const std::string &expected)
{
    try {
        f();
        ADD_FAILURE() << "no internal error, expected: " << expected;
    } catch (const quorrin::util::FatalError &error) {
        EXPECT_NE(std::string(error.what()).find(expected), std::string::npos)
            << "got: " << error.what() << "\nexpected: " << expected;
    }
}

// Allocations made on the calling thread so far; defined by the executables
// that link AllocationCounter.cpp.
struct AllocationCount {
    static long onThisThread();
};

} // namespace CollisionTest
