#include "nesting/collision/probs/spp/io/SPImportExport.h"

#include "nesting/collision/probs/spp/entities/SPProblem.h"
#include "nesting/collision/util/ThreadPool.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace quorrin::probs::spp::io {

using entities::ItemPlacement;
using entities::SPInstance;
using entities::SPProblem;
using entities::SPSolution;
using entities::Strip;
using geometry::d_transformation::DTransformation;
using quorrin::entities::Item;
using quorrin::entities::PlacedItem;
using quorrin::entities::layout::PItemKey;

namespace {

std::string idList(const std::vector<SPInstance::ItemDemand> &pairs)
{
    std::string text = "[";
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += std::to_string(pairs[i].first.id);
    }
    return text + "]";
}

std::optional<quorrin::util::Error> nonFinite(float value, const char *name)
{
    if (std::isnan(value))
        return quorrin::util::Error(std::string(name) + " is NaN");
    if (!std::isfinite(value))
        return quorrin::util::Error(std::string(name) + " is not finite");
    return std::nullopt;
}

} // namespace

quorrin::util::Result<SPInstance> import_instance(const quorrin::io::import::Importer &importer,
                                                  const ext_repr::ExtSPInstance &extInstance)
{
    const std::size_t count = extInstance.items.size();
    std::vector<std::optional<quorrin::util::Result<Item>>> converted(count);
    quorrin::util::ThreadPool::current().run(count, [&](std::size_t i) {
        converted[i].emplace(importer.import_item(extInstance.items[i].base));
    });

    std::vector<SPInstance::ItemDemand> pairs;
    pairs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!converted[i]->ok())
            return converted[i]->take_error();
        pairs.emplace_back(converted[i]->take(), extInstance.items[i].demand);
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const auto &a, const auto &b) { return a.first.id < b.first.id; });
    std::erase_if(pairs, [](const auto &pair) { return pair.second == 0; });
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].first.id != i)
            return quorrin::util::Error(
                "All items should have consecutive IDs starting from 0. IDs: " + idList(pairs));
    }
    if (pairs.empty())
        return quorrin::util::Error(
            "ExtSPInstance must have at least one item with positive demand");

    float area = -0.0f;
    for (const auto &[item, demand] : pairs)
        area += static_cast<float>(demand) * item.original_shape->shape.area();

    geometry::shape_modification::ShapeModifyConfig stripModify;
    stripModify.offset = importer.shape_modify_config.offset;
    const float height = extInstance.strip_height;
    auto strip = Strip::make(height, importer.cde_config, stripModify, area / height);
    if (!strip)
        return strip.take_error();
    return SPInstance(std::move(pairs), strip.take());
}

quorrin::util::Result<SPSolution> import_solution(const SPInstance &instance,
                                                  const ext_repr::ExtSPSolution &extSolution)
{
    const float width = extSolution.strip_width;
    if (!(width > 0.0f))
        return quorrin::util::Error("strip width must be positive");
    if (!std::isfinite(width))
        return quorrin::util::Error("strip width must be finite");

    const auto &items = instance.items();
    std::vector<std::uint64_t> used(items.size(), 0);
    std::vector<ItemPlacement> placements;
    placements.reserve(extSolution.layout.placed_items.size());
    for (const auto &placed : extSolution.layout.placed_items) {
        const auto &t = placed.transformation;
        for (auto [value, name] : { std::pair { t.rotation, "rotation" },
                                    std::pair { t.translation.first, "translation.0" },
                                    std::pair { t.translation.second, "translation.1" } }) {
            if (auto error = nonFinite(value, name))
                return *error;
        }
        if (placed.item_id >= items.size())
            return quorrin::util::Error("unknown item id " + std::to_string(placed.item_id));
        if (++used[placed.item_id] > items[placed.item_id].second)
            return quorrin::util::Error("item " + std::to_string(placed.item_id)
                                        + " is placed more often than its demand of "
                                        + std::to_string(items[placed.item_id].second));
        const Item &item = items[placed.item_id].first;
        const DTransformation external = DTransformation::make(
            t.rotation * geometry::d_transformation::DegreesToRadians, t.translation);
        placements.push_back({ placed.item_id,
                               quorrin::io::import::ext_to_int_transformation(
                                   external, item.original_shape->pre_transform) });
    }

    SPProblem problem(instance);
    problem.change_strip_width(width);
    for (const ItemPlacement &placement : placements)
        problem.place_item(placement);
    return problem.save();
}

ext_repr::ExtSPSolution export_solution(const SPInstance &instance, const SPSolution &solution,
                                        quorrin::util::clock::Instant epoch)
{
    const auto &snapshot = solution.layout_snapshot;
    quorrin::io::ext_repr::ExtLayout layout;
    layout.container_id = snapshot.container.id;
    layout.placed_items.reserve(snapshot.placed_items.size());
    float area = -0.0f;
    snapshot.placed_items.for_each([&](PItemKey, const PlacedItem &placed) {
        const Item &item = instance.item(placed.item_id);
        const DTransformation external = quorrin::io::export_::int_to_ext_transformation(
            placed.transformation, item.original_shape->pre_transform);
        layout.placed_items.push_back(
            { placed.item_id,
              { external.rotation() * geometry::d_transformation::RadiansToDegrees,
                external.translation() } });
        area += item.original_shape->shape.area();
    });
    layout.density = area / snapshot.container.area();

    ext_repr::ExtSPSolution out;
    out.strip_width = solution.strip.width;
    out.density = layout.density;
    out.layout = std::move(layout);
    out.run_time_sec = solution.timestamp > epoch
        ? static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::seconds>(solution.timestamp - epoch).count())
        : 0;
    return out;
}

} // namespace quorrin::probs::spp::io
