#include "nesting/collision/entities/Container.h"

#include "nesting/collision/util/FatalError.h"

#include <set>

namespace quorrin::entities {

using collision_detection::hazards::Hazard;
using collision_detection::hazards::HazardEntity;
using geometry::primitives::Rect;
using geometry::primitives::SPolygon;

util::Result<InferiorQualityZone>
InferiorQualityZone::make(std::uint64_t quality,
                          std::vector<geometry::original_shape::OriginalShape> originalShapes)
{
    if (quality >= N_QUALITIES)
        util::fatal("Quality must be in range of N_QUALITIES");
    InferiorQualityZone zone;
    zone.quality = quality;
    for (auto &original : originalShapes) {
        auto polygon = original.convert_to_internal();
        if (!polygon)
            return polygon.take_error();
        zone.original_shapes.push_back(
            std::make_shared<const geometry::original_shape::OriginalShape>(std::move(original)));
        zone.shapes.push_back(std::make_shared<const SPolygon>(polygon.take()));
    }
    return zone;
}

float InferiorQualityZone::area() const
{
    float sum = 0.0f;
    for (const auto &original : original_shapes)
        sum += original->shape.area();
    return sum;
}

util::Result<Container> Container::make(std::uint64_t id,
                                        geometry::original_shape::OriginalShape originalOuter,
                                        std::vector<InferiorQualityZone> qualityZones,
                                        const collision_detection::cd_engine::CDEConfig &cdeConfig)
{
    auto outer = originalOuter.convert_to_internal();
    if (!outer)
        return outer.take_error();
    Container container;
    container.id = id;
    container.outer = std::make_shared<const SPolygon>(outer.take());
    container.original_outer
        = std::make_shared<const geometry::original_shape::OriginalShape>(std::move(originalOuter));

    std::set<std::uint64_t> qualities;
    for (const auto &zone : qualityZones)
        qualities.insert(zone.quality);
    if (qualities.size() < qualityZones.size())
        return util::Error("Quality zones must have unique qualities");
    for (const auto &zone : qualityZones) {
        if (zone.quality >= N_QUALITIES)
            return util::Error("All quality zones must be below N_QUALITIES: "
                               + std::to_string(N_QUALITIES));
    }
    for (auto &zone : qualityZones) {
        const std::uint64_t quality = zone.quality;
        container.quality_zones[quality] = std::move(zone);
    }

    std::vector<Hazard> hazards;
    hazards.push_back(Hazard { HazardEntity::exterior(), container.outer, false });
    for (std::size_t q = 0; q < N_QUALITIES; ++q) {
        if (!container.quality_zones[q])
            continue;
        const auto &shapes = container.quality_zones[q]->shapes;
        for (std::size_t idx = 0; idx < shapes.size(); ++idx) {
            const HazardEntity entity
                = q == 0 ? HazardEntity::hole(idx) : HazardEntity::inferior_quality_zone(q, idx);
            hazards.push_back(Hazard { entity, shapes[idx], false });
        }
    }

    // The engine's root box is the square centred on the outer bounding box.
    const Rect root = container.outer->bbox().bounding_square();
    container.base_cde = std::make_shared<const collision_detection::cd_engine::CDEngine>(
        root, std::move(hazards), cdeConfig);
    return container;
}

float Container::area() const
{
    float area = original_outer->shape.area();
    if (quality_zones[0])
        area -= quality_zones[0]->area();
    return area;
}

} // namespace quorrin::entities
