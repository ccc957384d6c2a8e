#pragma once

#include "nesting/collision/entities/Layout.h"
#include "nesting/collision/geometry/primitives/SPolygon.h"
#include "nesting/collision/probs/spp/entities/SPProblem.h"
#include "nesting/optimizer/eval/SpecializedPipeline.h"
#include "nesting/optimizer/quantify/CollisionTracker.h"

#include <cstdint>

namespace pellwick::util::assertions {

// Checks of the optimizer's incremental state against a recomputation from
// scratch. Each returns true or stops the run with a fatal error; they cost
// far more than what they check and stay off the optimization path.

// Tracker keys, pair losses (within 10 %) and container losses (within 5
// units in the last place) against fresh collision queries.
bool tracker_matches_layout(const quantify::CollisionTracker &tracker,
                            const quorrin::entities::layout::Layout &layout);
// The width is below twice the sum of demand x diameter; no fatal path.
bool strip_width_is_in_check(const quorrin::probs::spp::entities::SPProblem &problem);
// The collector holds exactly the hazards the engine's own collection finds
// for the shape (the moving item's old place left out).
bool custom_pipeline_matches_quorrin(const quorrin::geometry::primitives::SPolygon &shape,
                                     const eval::SpecializedHazardCollector &collector);

// a == b, or |a - b| <= epsilon, or at most `ulps` units in the last place apart.
bool approx_equal(float a, float b, float epsilon, std::uint32_t ulps);

} // namespace pellwick::util::assertions
