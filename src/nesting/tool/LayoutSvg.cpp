#include "nesting/tool/LayoutSvg.h"

#include "nesting/collision/collision_detection/hazards/HazardCollector.h"
#include "nesting/collision/io/Importer.h"
#include "nesting/collision/io/svg/SvgUtil.h"
#include "nesting/collision/util/FatalError.h"
#include "nesting/collision/util/FloatText.h"
#include "nesting/collision/util/Log.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace pellwick::tool {

using quorrin::collision_detection::hazards::HazardEntity;
using quorrin::collision_detection::hazards::HazardKind;
using quorrin::collision_detection::hazards::collector::BasicHazardCollector;
using quorrin::collision_detection::quadtree::QTHazPresence;
using quorrin::collision_detection::quadtree::QTNode;
using quorrin::entities::layout::Layout;
using quorrin::entities::layout::PItemKey;
using quorrin::geometry::d_transformation::DTransformation;
using quorrin::geometry::primitives::Rect;
using quorrin::io::svg::Attributes;
using quorrin::io::svg::Color;
using quorrin::io::svg::PathData;
using quorrin::io::svg::SvgDrawOptions;
using quorrin::io::svg::SvgElement;
using quorrin::util::float_text;
using quorrin::util::float_text_3;

namespace {

SvgElement svgGroup(const std::string &id)
{
    SvgElement group("g");
    if (!id.empty())
        group.set("id", id);
    return group;
}

SvgElement svgTitle(const std::string &text)
{
    SvgElement title("title");
    title.set_text(text);
    return title;
}

void quadtreeRects(const QTNode &node, PathData &entire, PathData &partial, PathData &empty)
{
    auto add = [&](PathData &data) {
        const Rect &b = node.bbox();
        data.move_to(b.x_min, b.y_min)
            .line_to(b.x_max, b.y_min)
            .line_to(b.x_max, b.y_max)
            .line_to(b.x_min, b.y_max)
            .close();
    };
    if (node.hazards().empty()) {
        add(empty);
        return;
    }
    if (node.has_children()) {
        for (const QTNode &child : node.children())
            quadtreeRects(child, entire, partial, empty);
        return;
    }
    switch (node.hazards().records().front().presence) {
    case QTHazPresence::Entire:
        add(entire);
        break;
    case QTHazPresence::Partial:
        add(partial);
        break;
    case QTHazPresence::None:
        quorrin::util::fatal("internal error: entered unreachable code");
    }
}

} // namespace

SvgDrawOptions exporter_draw_options()
{
    SvgDrawOptions options;
    options.theme.line_width_factor = 2.5f;
    options.theme.zone_stroke_opacity = 0.9f;
    options.theme.zone_colors.fill(Color { 0x63, 0x63, 0x63 });
    options.theme.container_color = Color { 0xD3, 0xD3, 0xD3 };
    options.theme.item_color = Color { 0x7A, 0x7A, 0x7A };
    options.theme.collision_color = Color { 0xD0, 0x00, 0x00 };
    options.draw_quadtree = false;
    options.draw_surrogates = false;
    options.draw_collision_lines = true;
    options.use_cd_shapes = false;
    options.highlight_cd_shapes = true;
    return options;
}

std::pair<SvgElement, Rect> layout_to_svg(const Layout &layout,
                                          const quorrin::probs::spp::entities::SPInstance &instance,
                                          const SvgDrawOptions &options, const std::string &title)
{
    const auto &container = layout.container();
    const auto &theme = options.theme;
    const Rect bbox = container.original_outer->shape.bbox();
    const float w = bbox.width();
    const float h = bbox.height();
    const float m = std::fmin(w, h);
    const float margin = 0.01f * h;
    const auto viewBoxResult = Rect::try_new(bbox.x_min - margin, bbox.y_min - margin,
                                             bbox.x_max + margin, bbox.y_max + margin);
    if (!viewBoxResult)
        quorrin::util::fatal(viewBoxResult.error().text());
    const Rect viewBox = viewBoxResult.value();
    const float sw
        = std::fmin(viewBox.width(), viewBox.height()) * 0.001f * theme.line_width_factor;
    const bool cd = options.use_cd_shapes;

    float placedArea = 0.0f;
    layout.placed_items().for_each([&](PItemKey, const auto &placed) {
        placedArea += instance.item(placed.item_id).original_shape->shape.area();
    });
    const float density = placedArea / container.area() * 100.0f;

    SvgElement titleText("text");
    titleText.set("x", float_text(bbox.x_min))
        .set("y", float_text(bbox.y_min - 0.0125f * m))
        .set("font-size", float_text(0.025f * m))
        .set("font-family", "monospace")
        .set("font-weight", "500");
    titleText.set_text("h: " + float_text_3(h) + " | w: " + float_text_3(w)
                       + " | d: " + float_text_3(density) + "% | " + title);

    SvgElement containerGroup = svgGroup("container_" + std::to_string(container.id));
    containerGroup.add(quorrin::io::svg::data_to_path(
        quorrin::io::svg::original_shape_data(*container.original_outer, *container.outer, cd),
        { { "fill", theme.container_color.text() },
          { "stroke", "black" },
          { "stroke-width", float_text(2 * sw) } }));
    containerGroup.add(svgTitle("container, id: " + std::to_string(container.id)
                                + ", bbox: [x_min: " + float_text_3(bbox.x_min) + ", y_min: "
                                + float_text_3(bbox.y_min) + ", x_max: " + float_text_3(bbox.x_max)
                                + ", y_max: " + float_text_3(bbox.y_max) + "]"));

    SvgElement zones = svgGroup("quality_zones");
    for (std::size_t q = container.quality_zones.size(); q-- > 0;) {
        const auto &zone = container.quality_zones[q];
        if (!zone)
            continue;
        const Color fill = theme.zone_colors[q];
        const Color stroke = theme.zone_outline_color(q);
        const std::size_t pairs = std::min(zone->original_shapes.size(), zone->shapes.size());
        for (std::size_t k = 0; k < pairs; ++k) {
            SvgElement path = quorrin::io::svg::data_to_path(
                quorrin::io::svg::original_shape_data(*zone->original_shapes[k], *zone->shapes[k],
                                                      cd),
                { { "fill", fill.text() },
                  { "fill-opacity", "0.50" },
                  { "stroke", stroke.text() },
                  { "stroke-width", float_text(2 * sw) },
                  { "stroke-opacity", float_text(theme.zone_stroke_opacity) },
                  { "stroke-dasharray", float_text(5 * sw) },
                  { "stroke-linecap", "round" },
                  { "stroke-linejoin", "round" } });
            path.add(svgTitle("quality zone, q: " + std::to_string(q)));
            zones.add(std::move(path));
        }
    }

    const Attributes collisionShapeStyle { { "fill", "none" },
                                           { "stroke-width", float_text(0.5f * sw) },
                                           { "stroke", "black" },
                                           { "stroke-opacity", "0.3" },
                                           { "stroke-dasharray",
                                             float_text(sw) + " " + float_text(2 * sw) },
                                           { "stroke-linecap", "round" },
                                           { "stroke-linejoin", "round" } };
    SvgElement itemDefs("defs");
    SvgElement surrogateDefs("defs");
    for (const auto &[item, demand] : instance.items()) {
        const std::string id = std::to_string(item.id);
        SvgElement itemGroup = svgGroup("item_" + id);
        itemGroup.add(quorrin::io::svg::data_to_path(
            quorrin::io::svg::original_shape_data(*item.original_shape, *item.shape, cd),
            { { "fill", theme.item_fill_color(item.min_quality).text() },
              { "stroke-width", float_text(sw) },
              { "fill-rule", "nonzero" },
              { "stroke", "black" },
              { "fill-opacity", "0.5" } }));
        itemDefs.add(std::move(itemGroup));
        const auto frame = cd ? quorrin::geometry::transformation::Transformation::empty()
                              : item.original_shape->pre_transform.compose().inverse();
        if (options.draw_surrogates) {
            const auto &surrogate = item.shape->surrogate();
            if (surrogate.poles.empty())
                quorrin::util::fatal("surrogate has no poles");
            SvgElement group = svgGroup("surrogate_" + id);
            const auto ffPoles = surrogate.ff_poles();
            for (const auto &pole : surrogate.poles) {
                auto moved = pole;
                moved.transform(frame);
                Attributes style;
                if (pole == surrogate.poles.front())
                    style = { { "fill", "black" },
                              { "fill-opacity", "0.1" },
                              { "stroke", "black" },
                              { "stroke-width", float_text(sw) },
                              { "stroke-opacity", "0.8" } };
                else if (std::find(ffPoles.begin(), ffPoles.end(), pole) != ffPoles.end())
                    style = { { "fill", "none" },
                              { "stroke", "black" },
                              { "stroke-width", float_text(sw) },
                              { "stroke-opacity", "0.8" } };
                else
                    style = { { "fill", "none" },
                              { "stroke", "black" },
                              { "stroke-width", float_text(sw) },
                              { "stroke-opacity", "0.5" },
                              { "stroke-dasharray", float_text(5 * sw) },
                              { "stroke-linecap", "round" },
                              { "stroke-linejoin", "round" } };
                group.add(quorrin::io::svg::circle(moved, style));
            }
            for (const auto &pier : surrogate.piers) {
                auto moved = pier;
                moved.transform(frame);
                group.add(quorrin::io::svg::data_to_path(quorrin::io::svg::edge_data(moved),
                                                         { { "fill", "none" },
                                                           { "stroke", "black" },
                                                           { "stroke-width", float_text(sw) },
                                                           { "stroke-opacity", "0.8" } }));
            }
            surrogateDefs.add(std::move(group));
        }
        if (options.highlight_cd_shapes) {
            auto shape = *item.shape;
            shape.transform(frame);
            SvgElement group = svgGroup("cd_shape_" + id);
            group.add(quorrin::io::svg::data_to_path(quorrin::io::svg::simple_polygon_data(shape),
                                                     collisionShapeStyle));
            if (cd) {
                for (const auto &p : shape.points())
                    group.add(quorrin::io::svg::circle(
                        { p, 0.5f * sw }, { { "fill", "cyan" }, { "fill-opacity", "0.8" } }));
            }
            itemDefs.add(std::move(group));
        }
    }

    SvgElement items = svgGroup("items");
    items.add(std::move(itemDefs));
    SvgElement surrogates = svgGroup("surrogates");
    surrogates.add(std::move(surrogateDefs));
    SvgElement highlights = svgGroup("highlight_cd_shapes");
    layout.placed_items().for_each([&](PItemKey, const auto &placed) {
        const auto &item = instance.item(placed.item_id);
        const DTransformation u = cd ? placed.transformation
                                     : quorrin::io::export_::int_to_ext_transformation(
                                         placed.transformation, item.original_shape->pre_transform);
        const std::string transform = quorrin::io::svg::transform_to_svg(u);
        const std::string id = std::to_string(item.id);
        SvgElement use("use");
        use.set("transform", transform).set("href", "#item_" + id);
        use.add(svgTitle("item, id: " + id + ", transf: [" + u.display() + "]"));
        items.add(std::move(use));
        if (options.draw_surrogates) {
            SvgElement s("use");
            s.set("transform", transform).set("href", "#surrogate_" + id);
            surrogates.add(std::move(s));
        }
        if (options.highlight_cd_shapes) {
            SvgElement s("use");
            s.set("transform", transform).set("href", "#cd_shape_" + id);
            highlights.add(std::move(s));
        }
    });

    std::optional<SvgElement> quadtree;
    if (options.draw_quadtree) {
        PathData entire, partial, empty;
        quadtreeRects(layout.cde().quadtree(), entire, partial, empty);
        quadtree = svgGroup("quadtree");
        const std::string qsw = float_text(0.25f * sw);
        quadtree->add(quorrin::io::svg::data_to_path(entire,
                                                     { { "fill", "red" },
                                                       { "stroke-width", qsw },
                                                       { "fill-rule", "nonzero" },
                                                       { "fill-opacity", "0.6" },
                                                       { "stroke", "black" } }));
        quadtree->add(quorrin::io::svg::data_to_path(partial,
                                                     { { "fill", "none" },
                                                       { "stroke-width", qsw },
                                                       { "fill-rule", "nonzero" },
                                                       { "fill-opacity", "0.3" },
                                                       { "stroke", "black" } }));
        quadtree->add(quorrin::io::svg::data_to_path(empty,
                                                     { { "fill", "green" },
                                                       { "fill-opacity", "0.6" },
                                                       { "stroke-width", qsw },
                                                       { "stroke", "black" } }));
    }

    std::optional<SvgElement> collisionLines;
    if (options.draw_collision_lines) {
        collisionLines = svgGroup("collision_lines");
        const std::string highlight = theme.collision_color.text();
        layout.placed_items().for_each([&](PItemKey pk, const auto &placed) {
            BasicHazardCollector collected(layout.cde().hazards().size());
            layout.cde().collect_shape_collisions(*placed.shape, collected);
            const HazardEntity own
                = HazardEntity::placed_item(placed.item_id, placed.transformation, pk);
            collected.remove_matching_entity(own);
            const auto centre = placed.shape->poi().center;
            for (const auto &[hazKey, entity] : collected.entries()) {
                if (entity.kind == HazardKind::PlacedItem) {
                    if (!(entity.hash() < own.hash()))
                        continue;
                    const auto &other
                        = layout.placed_items().at(entity.pk, "key is not valid anymore");
                    PathData line;
                    line.move_to(centre.x, centre.y)
                        .line_to(other.shape->poi().center.x, other.shape->poi().center.y);
                    collisionLines->add(quorrin::io::svg::data_to_path(
                        line,
                        { { "stroke", highlight },
                          { "stroke-opacity", "0.75" },
                          { "stroke-width", float_text(4 * sw) },
                          { "stroke-dasharray", float_text(4 * sw) + " " + float_text(8 * sw) },
                          { "stroke-linecap", "round" },
                          { "stroke-linejoin", "round" } }));
                } else if (entity.kind == HazardKind::Exterior) {
                    collisionLines->add(
                        quorrin::io::svg::circle({ centre, 3 * sw }, { { "fill", highlight } }));
                } else {
                    quorrin::util::log::warning("quorrin::io::svg::layout_to_svg",
                                                "unexpected hazard entity");
                }
            }
        });
    }

    if (options.highlight_cd_shapes)
        highlights.add(quorrin::io::svg::data_to_path(
            quorrin::io::svg::simple_polygon_data(*container.outer), collisionShapeStyle));

    SvgElement optionals = svgGroup("optionals");
    optionals.add(std::move(highlights));
    optionals.add(std::move(surrogates));
    if (quadtree)
        optionals.add(std::move(*quadtree));
    if (collisionLines)
        optionals.add(std::move(*collisionLines));

    SvgElement drawing("g");
    drawing.add(std::move(containerGroup));
    drawing.add(std::move(items));
    drawing.add(std::move(zones));
    drawing.add(std::move(optionals));
    drawing.add(std::move(titleText));
    return { std::move(drawing), viewBox };
}

SvgElement solution_to_svg(const quorrin::probs::spp::entities::SPSolution &solution,
                           const quorrin::probs::spp::entities::SPInstance &instance,
                           const SvgDrawOptions &options, const std::string &title)
{
    const Layout layout = Layout::from_snapshot(solution.layout_snapshot);
    auto [drawing, viewBox] = layout_to_svg(layout, instance, options, title);
    viewBox.scale(1.1f);
    SvgElement root("svg");
    root.set("xmlns", "http://www.w3.org/2000/svg")
        .set("viewBox",
             float_text(viewBox.x_min) + " " + float_text(viewBox.y_min) + " "
                 + float_text(viewBox.width()) + " " + float_text(viewBox.height()));
    root.add(std::move(drawing));
    return root;
}

std::optional<quorrin::util::Error> write_svg(const SvgElement &document,
                                              const std::filesystem::path &path, SvgWriteLog log)
{
    std::error_code error;
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), error);
        if (error)
            return quorrin::util::Error("could not create parent directory for svg file: "
                                        + error.message());
    }
    const std::string text = quorrin::io::svg::svg_document(document);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out)
            return quorrin::util::Error("could not open " + path.string() + " for writing");
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out)
            return quorrin::util::Error("could not write " + path.string());
    }
    if (log == SvgWriteLog::Info) {
        const auto canonical = std::filesystem::canonical(path, error);
        if (error)
            quorrin::util::fatal("could not canonicalize path: " + error.message());
        quorrin::util::log::info("pellwick::util::io",
                                 "[IO] svg exported to file://" + canonical.string());
    }
    return std::nullopt;
}

} // namespace pellwick::tool
