#pragma once

// Layouts with overlapping items for the separation tests: random star
// polygons dropped at random places (some sticking out of the strip).

#include "../collision/CollisionTestSupport.h"
#include "../collision/probs/spp/SppTestSupport.h"

#include "nesting/collision/probs/spp/entities/SPProblem.h"
#include "nesting/collision/util/Clock.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <vector>

namespace SeparationTest {

using quorrin::geometry::d_transformation::DTransformation;
using quorrin::probs::spp::entities::SPInstance;
using quorrin::probs::spp::entities::SPProblem;

// `count` star-shaped items of demand 1 (continuous rotation) in a strip of
// height 40.
inline SPInstance starInstance(unsigned seed, int count)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> outer(4.0f, 9.0f);
    std::vector<SppTest::ExtItem> items;
    for (int i = 0; i < count; ++i) {
        const float r = outer(rng);
        std::vector<SppTest::ExtPoint> ring;
        for (const auto &p : CollisionTest::star(rng, 10, 0.55f * r, r))
            ring.emplace_back(p.x, p.y);
        items.push_back(SppTest::polygonItem(static_cast<std::uint64_t>(i), 1, std::move(ring)));
    }
    return SppTest::importOrFail(SppTest::instanceOf(std::move(items), 40.0f));
}

// Every item placed at a random place and angle, overlapping freely.
inline SPProblem scatteredProblem(const SPInstance &instance, unsigned seed, float width)
{
    SPProblem problem(instance);
    problem.change_strip_width(width);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> x(0.0f, width);
    std::uniform_real_distribution<float> y(0.0f, 40.0f);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831855f);
    for (std::uint64_t id = 0; id < instance.items().size(); ++id)
        problem.place_item({ id, DTransformation::make(angle(rng), { x(rng), y(rng) }) });
    return problem;
}

// Every item on one row, `pitch` apart from x = `first`, none overlapping;
// the strip is `width` wide, or fitted to the row when width is 0.
inline SPProblem rowProblem(const SPInstance &instance, float first, float pitch, float width = 0)
{
    SPProblem problem(instance);
    if (width > 0)
        problem.change_strip_width(width);
    for (std::uint64_t id = 0; id < instance.items().size(); ++id)
        problem.place_item({ id, DTransformation::make(0, { first + pitch * id, 20.0f }) });
    if (width <= 0)
        problem.fit_strip();
    return problem;
}

// A clock that moves a fixed step each time it is read, so time limits end
// after a fixed number of polls whatever the machine's speed.
class SteppingClock {
public:
    explicit SteppingClock(std::chrono::nanoseconds step)
    {
        m_previous = quorrin::util::clock::set_clock_for_testing([this, step] {
            return quorrin::util::clock::Instant {} + step * (m_ticks.fetch_add(1) + 1);
        });
    }
    ~SteppingClock() { quorrin::util::clock::set_clock_for_testing(m_previous); }
    SteppingClock(const SteppingClock &) = delete;
    SteppingClock &operator=(const SteppingClock &) = delete;

private:
    std::atomic<long long> m_ticks { 0 };
    std::function<quorrin::util::clock::Instant()> m_previous;
};

} // namespace SeparationTest
