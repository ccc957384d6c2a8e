#pragma once

// Items, containers and log capture for the engine's tests.

#include "CollisionTestSupport.h"

#include "nesting/collision/collision_detection/CDEngine.h"
#include "nesting/collision/entities/Container.h"
#include "nesting/collision/entities/Item.h"
#include "nesting/collision/geometry/OriginalShape.h"
#include "nesting/collision/util/Log.h"

#include <string>
#include <vector>

namespace CollisionTest {

using quorrin::collision_detection::cd_engine::CDEConfig;
using quorrin::entities::Container;
using quorrin::entities::InferiorQualityZone;
using quorrin::entities::Item;
using quorrin::geometry::d_transformation::DTransformation;
using quorrin::geometry::original_shape::OriginalShape;
using quorrin::geometry::shape_modification::ShapeModifyConfig;
using quorrin::geometry::shape_modification::ShapeModifyMode;

// The settings the strip-packing optimizer passes.
inline CDEConfig engineConfig(std::uint8_t depth = 4, std::uint8_t threshold = 16)
{
    return CDEConfig { depth,
                       threshold,
                       { { { { 64, 0.0f }, { 16, 0.8f }, { 8, 0.9f } } }, 1, 0 } };
}

inline OriginalShape original(std::vector<Point> points,
                              ShapeModifyMode mode = ShapeModifyMode::Inflate,
                              ShapeModifyConfig config = {})
{
    return OriginalShape { makePolygon(std::move(points)), DTransformation::empty(), mode, config };
}

// An item centred on its centroid, as the import makes it.
inline Item makeItem(std::uint64_t id, std::vector<Point> points)
{
    OriginalShape shape = original(std::move(points));
    const Point c = shape.centroid();
    shape.pre_transform = DTransformation::make(0.0f, { -c.x, -c.y });
    auto item = Item::make(id, std::move(shape), quorrin::entities::AllowedRotations::continuous(),
                           std::nullopt, engineConfig().item_surrogate_config);
    if (!item)
        ADD_FAILURE() << item.error().text();
    return item.take();
}

inline std::vector<Point> rectangle(float x0, float y0, float x1, float y1)
{
    return { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } };
}

// A container with holes (quality 0 zone) and optional further zones.
inline Container makeContainer(std::uint64_t id, std::vector<Point> outer,
                               std::vector<std::vector<Point>> holes,
                               CDEConfig config = engineConfig())
{
    std::vector<InferiorQualityZone> zones;
    if (!holes.empty()) {
        std::vector<OriginalShape> shapes;
        for (auto &hole : holes)
            shapes.push_back(original(std::move(hole)));
        zones.push_back(InferiorQualityZone::make(0, std::move(shapes)).take());
    }
    auto container = Container::make(id, original(std::move(outer), ShapeModifyMode::Deflate),
                                     std::move(zones), config);
    if (!container)
        ADD_FAILURE() << container.error().text();
    return container.take();
}

// Records the log lines written while it lives.
class LogRecorder {
public:
    struct Line {
        quorrin::util::log::Level level;
        std::string target;
        std::string message;
    };

    LogRecorder()
    {
        m_previous = quorrin::util::log::set_sink([this](quorrin::util::log::Level level,
                                                         std::string_view target,
                                                         std::string_view message) {
            m_lines.push_back({ level, std::string(target), std::string(message) });
        });
    }
    ~LogRecorder() { quorrin::util::log::set_sink(m_previous); }

    const std::vector<Line> &lines() const { return m_lines; }
    std::vector<std::string> messages() const
    {
        std::vector<std::string> out;
        for (const Line &line : m_lines)
            out.push_back(line.message);
        return out;
    }

private:
    std::vector<Line> m_lines;
    quorrin::util::log::Sink m_previous;
};

} // namespace CollisionTest
