#include "nesting/collision/collision_detection/hazards/HazardFilter.h"

namespace quorrin::collision_detection::hazards::filter {

HazKeyFilter HazKeyFilter::from_irrelevant_qzones(std::uint64_t quality, const HazardMap &hazards)
{
    HazKeyFilter filter;
    hazards.for_each([&](HazKey key, const Hazard &hazard) {
        if (hazard.entity.kind == HazardKind::InferiorQualityZone
            && hazard.entity.quality < quality)
            filter.insert(key);
    });
    return filter;
}

} // namespace quorrin::collision_detection::hazards::filter
