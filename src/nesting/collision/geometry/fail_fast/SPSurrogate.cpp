#include "nesting/collision/geometry/fail_fast/SPSurrogate.h"

#include "nesting/collision/geometry/ConvexHull.h"
#include "nesting/collision/geometry/fail_fast/Piers.h"
#include "nesting/collision/geometry/fail_fast/Pole.h"
#include "nesting/collision/geometry/primitives/SPolygon.h"
#include "nesting/collision/util/FloatText.h"

#include <algorithm>

namespace quorrin::geometry::fail_fast {

using primitives::Point;

std::string SPSurrogateConfig::debug() const
{
    std::string limits;
    for (std::size_t i = 0; i < n_pole_limits.size(); ++i) {
        if (i)
            limits += ", ";
        limits += "(" + std::to_string(n_pole_limits[i].first) + ", "
            + util::float_text_point(n_pole_limits[i].second) + ")";
    }
    return "SPSurrogateConfig { n_pole_limits: [" + limits + "], n_ff_poles: "
        + std::to_string(n_ff_poles) + ", n_ff_piers: " + std::to_string(n_ff_piers) + " }";
}

util::Result<SPSurrogate> SPSurrogate::make(const primitives::SPolygon &shape,
                                            const SPSurrogateConfig &config)
{
    SPSurrogate surrogate;
    surrogate.convex_hull_indices = convex_hull::convex_hull_indices(shape);

    std::vector<Point> hull;
    hull.reserve(surrogate.convex_hull_indices.size());
    for (std::size_t index : surrogate.convex_hull_indices)
        hull.push_back(shape.points()[index]);
    surrogate.convex_hull_area = hull.empty() ? 0.0f : primitives::signed_area(hull);

    auto poles = pole::generate_surrogate_poles(shape, config.n_pole_limits);
    if (!poles)
        return poles.take_error();
    surrogate.poles = poles.take();

    const std::size_t k = std::min<std::size_t>(config.n_ff_poles, surrogate.poles.size());
    auto piers = piers::generate_piers(shape, config.n_ff_piers, { surrogate.poles.data(), k });
    if (!piers)
        return piers.take_error();
    surrogate.piers = piers.take();
    surrogate.config = config;
    return surrogate;
}

SPSurrogate &SPSurrogate::transform(const transformation::Transformation &t)
{
    for (auto &pole : poles)
        pole.transform(t);
    for (auto &pier : piers)
        pier.transform(t);
    return *this;
}

SPSurrogate &SPSurrogate::transform_from(const SPSurrogate &reference,
                                         const transformation::Transformation &t)
{
    const std::size_t nPoles = std::min(poles.size(), reference.poles.size());
    for (std::size_t k = 0; k < nPoles; ++k)
        poles[k].transform_from(reference.poles[k], t);
    const std::size_t nPiers = std::min(piers.size(), reference.piers.size());
    for (std::size_t k = 0; k < nPiers; ++k)
        piers[k].transform_from(reference.piers[k], t);
    return *this;
}

} // namespace quorrin::geometry::fail_fast
