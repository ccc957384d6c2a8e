#pragma once

#include "nesting/collision/io/Importer.h"
#include "nesting/collision/probs/spp/entities/SPInstance.h"
#include "nesting/collision/probs/spp/entities/SPSolution.h"
#include "nesting/collision/probs/spp/io/ExtRepr.h"
#include "nesting/collision/util/Clock.h"
#include "nesting/collision/util/Error.h"

namespace quorrin::probs::spp::io {

// Converts the items in parallel on the calling thread's pool, orders them by
// id, drops those without demand and sets the strip to the width the items
// would fill at full density.
quorrin::util::Result<entities::SPInstance>
import_instance(const quorrin::io::import::Importer &importer,
                const ext_repr::ExtSPInstance &extInstance);

// Rebuilds a saved solution, placing every item without a collision check.
// Refuses a non-positive width, an unknown item, a non-finite placement and
// more copies of an item than its demand.
quorrin::util::Result<entities::SPSolution>
import_solution(const entities::SPInstance &instance, const ext_repr::ExtSPSolution &extSolution);

// Describes a solution in external terms: placements of the shapes as
// supplied, degrees, and whole seconds since `epoch`.
ext_repr::ExtSPSolution export_solution(const entities::SPInstance &instance,
                                        const entities::SPSolution &solution,
                                        quorrin::util::clock::Instant epoch);

} // namespace quorrin::probs::spp::io
