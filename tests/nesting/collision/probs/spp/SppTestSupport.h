#pragma once

// Strip-packing instances for the tests: rectangles and polygons as external
// records, imported with the optimizer's engine settings.

#include "../../EngineTestSupport.h"

#include "nesting/collision/io/Importer.h"
#include "nesting/collision/probs/spp/entities/SPInstance.h"
#include "nesting/collision/probs/spp/io/ExtRepr.h"
#include "nesting/collision/probs/spp/io/SPImportExport.h"

#include <optional>
#include <string>
#include <vector>

namespace SppTest {

using quorrin::io::ext_repr::ExtPoint;
using quorrin::io::ext_repr::ExtRectangle;
using quorrin::io::ext_repr::ExtSPolygon;
using quorrin::io::import::Importer;
using quorrin::probs::spp::entities::SPInstance;
using quorrin::probs::spp::io::ext_repr::ExtItem;
using quorrin::probs::spp::io::ext_repr::ExtSPInstance;

inline Importer importer(std::optional<float> offset = std::nullopt)
{
    Importer importer;
    importer.cde_config = CollisionTest::engineConfig();
    importer.shape_modify_config.offset = offset;
    return importer;
}

inline ExtItem rectangleItem(std::uint64_t id, std::uint64_t demand, float x, float y, float w,
                             float h, std::optional<std::vector<float>> orientations = std::nullopt)
{
    ExtItem item;
    item.base.id = id;
    item.base.shape = ExtRectangle { x, y, w, h };
    item.base.allowed_orientations = std::move(orientations);
    item.demand = demand;
    return item;
}

inline ExtItem polygonItem(std::uint64_t id, std::uint64_t demand, std::vector<ExtPoint> ring)
{
    ExtItem item;
    item.base.id = id;
    item.base.shape = ExtSPolygon { std::move(ring) };
    item.demand = demand;
    return item;
}

inline ExtSPInstance instanceOf(std::vector<ExtItem> items, float height)
{
    return ExtSPInstance { "test", std::move(items), height };
}

inline SPInstance importOrFail(const ExtSPInstance &ext, const Importer &with = importer())
{
    auto instance = quorrin::probs::spp::io::import_instance(with, ext);
    if (!instance) {
        ADD_FAILURE() << instance.error().text();
        throw std::runtime_error(instance.error().text());
    }
    return instance.take();
}

} // namespace SppTest
