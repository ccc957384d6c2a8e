#include "nesting/collision/collision_detection/hazards/HazardEntity.h"

#include <bit>
#include <functional>

namespace quorrin::collision_detection::hazards {

HazardEntity HazardEntity::placed_item(std::uint64_t id,
                                       const geometry::d_transformation::DTransformation &dt,
                                       PItemKey pk)
{
    HazardEntity e;
    e.kind = HazardKind::PlacedItem;
    e.id = id;
    e.dt = dt;
    e.pk = pk;
    return e;
}

HazardEntity HazardEntity::exterior() { return HazardEntity {}; }

HazardEntity HazardEntity::hole(std::uint64_t idx)
{
    HazardEntity e;
    e.kind = HazardKind::Hole;
    e.idx = idx;
    return e;
}

HazardEntity HazardEntity::inferior_quality_zone(std::uint64_t quality, std::uint64_t idx)
{
    HazardEntity e;
    e.kind = HazardKind::InferiorQualityZone;
    e.quality = quality;
    e.idx = idx;
    return e;
}

bool operator==(const HazardEntity &a, const HazardEntity &b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case HazardKind::PlacedItem:
        return a.id == b.id && a.dt == b.dt && a.pk == b.pk;
    case HazardKind::Exterior:
        return true;
    case HazardKind::Hole:
        return a.idx == b.idx;
    case HazardKind::InferiorQualityZone:
        return a.quality == b.quality && a.idx == b.idx;
    }
    return false;
}

std::size_t HazardEntity::hash() const
{
    std::size_t h = 0;
    auto mix = [&h](std::uint64_t v) {
        h ^= std::hash<std::uint64_t>()(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    };
    // Adding +0.0 folds -0 into +0, as equality does.
    auto floatBits = [](float f) {
        return static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(f + 0.0f));
    };
    mix(static_cast<std::uint64_t>(kind));
    switch (kind) {
    case HazardKind::PlacedItem:
        mix(id);
        mix(floatBits(dt.rotation()));
        mix(floatBits(dt.translation().first));
        mix(floatBits(dt.translation().second));
        mix(pk.as_u64());
        break;
    case HazardKind::Exterior:
        break;
    case HazardKind::Hole:
        mix(idx);
        break;
    case HazardKind::InferiorQualityZone:
        mix(quality);
        mix(idx);
        break;
    }
    return h;
}

std::string HazardEntity::text() const
{
    switch (kind) {
    case HazardKind::PlacedItem:
        return "PlacedItem { id: " + std::to_string(id) + ", dt: " + dt.debug() + ", pk: PItemKey("
            + std::to_string(pk.idx) + "v" + std::to_string(pk.version) + ") }";
    case HazardKind::Exterior:
        return "Exterior";
    case HazardKind::Hole:
        return "Hole { idx: " + std::to_string(idx) + " }";
    case HazardKind::InferiorQualityZone:
        return "InferiorQualityZone { quality: " + std::to_string(quality)
            + ", idx: " + std::to_string(idx) + " }";
    }
    return "";
}

} // namespace quorrin::collision_detection::hazards
