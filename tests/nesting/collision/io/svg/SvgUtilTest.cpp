#include "nesting/collision/io/svg/SvgUtil.h"

#include "../../CollisionTestSupport.h"

#include "nesting/collision/io/svg/SvgDrawOptions.h"
#include "nesting/collision/io/svg/SvgElement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

using namespace quorrin::io::svg;
using quorrin::geometry::d_transformation::DTransformation;
using quorrin::geometry::primitives::Circle;
using quorrin::geometry::primitives::Edge;

TEST(SvgUtilTest, ColorsReadAndPrint)
{
    EXPECT_EQ(Color::from_text("#d3d3d3"), Color::from_text("d3d3d3"));
    EXPECT_EQ(Color::from_text("d3d3d3").text(), "#D3D3D3");
    EXPECT_EQ((Color { 255, 160, 0 }).text(), "#FFA000");
    EXPECT_EQ(Color::from_text("#12345678"), (Color { 0x12, 0x34, 0x56 }));
    EXPECT_EQ(Color::from_text("+a+b+c"), (Color { 0x0a, 0x0b, 0x0c }));
    for (const char *bad : { "#FFF", "", "#", "gg0000", "a+0000", "#-10000" }) {
        SCOPED_TRACE(bad);
        CollisionTest::expectFatal([&] { Color::from_text(bad); }, "invalid colour text");
    }
}

TEST(SvgUtilTest, PathDataAndElements)
{
    const auto triangle = CollisionTest::makePolygon({ { 0, 0 }, { 4, 0 }, { 0, 3 } });
    EXPECT_EQ(simple_polygon_data(triangle).text(), "M0,0 L4,0 L0,3 z");
    const auto square = CollisionTest::makePolygon({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } });
    EXPECT_EQ(simple_polygon_data(square).text(), "M0,0 L1,0 L1,1 L0,1 z");
    EXPECT_EQ(edge_data(Edge { { 0.5f, 1e-7f }, { 10, -2 } }).text(), "M0.5,0.0000001 L10,-2");

    const quorrin::geometry::original_shape::OriginalShape original {
        triangle, DTransformation::make(0, { 5, 5 }), {}, {}
    };
    EXPECT_EQ(original_shape_data(original, square, false).text(), "M0,0 L4,0 L0,3 z");
    EXPECT_EQ(original_shape_data(original, square, true).text(), "M0,0 L1,0 L1,1 L0,1 z");

    const SvgElement path
        = data_to_path(simple_polygon_data(triangle), { { "d", "wrong" }, { "fill", "red" } });
    EXPECT_EQ(path.to_string(), "<path d=\"M0,0 L4,0 L0,3 z\" fill=\"red\"/>\n");

    const SvgElement dot = point({ 1, 2 });
    EXPECT_EQ(dot.to_string(), "<circle cx=\"1\" cy=\"2\" r=\"0.5\" fill=\"black\"/>\n");
    EXPECT_EQ(point({ 1, 2 }, "blue", 3.0f).to_string(),
              "<circle cx=\"1\" cy=\"2\" r=\"3\" fill=\"blue\"/>\n");
    EXPECT_EQ(circle(Circle { { 1, 2 }, 0.25f }, { { "fill", "none" } }).to_string(),
              "<circle cx=\"1\" cy=\"2\" r=\"0.25\" fill=\"none\"/>\n");

    EXPECT_EQ(transform_to_svg(DTransformation::make(1.5707964f, { 10, 2.5f })),
              "translate(10 2.5), rotate(90)");
    EXPECT_EQ(transform_to_svg(DTransformation::empty()), "translate(0 0), rotate(0)");
}

TEST(SvgUtilTest, ThemeColoursAndOptions)
{
    SvgLayoutTheme theme;
    theme.zone_colors[3] = Color { 201, 100, 7 };
    theme.item_color = Color { 100, 50, 2 };
    EXPECT_EQ(theme.zone_outline_color(3), (Color { 100, 50, 3 }));
    EXPECT_EQ(theme.item_fill_color(3), (Color { 150, 75, 4 }));
    EXPECT_EQ(theme.item_fill_color(std::nullopt), theme.item_color);

    auto options = draw_options_from_json(
        R"({"draw_quadtree": true, "theme": {"item_color": "#010203", "line_width_factor": 3}})");
    ASSERT_TRUE(options.ok()) << options.error().text();
    EXPECT_TRUE(options.value().draw_quadtree);
    EXPECT_EQ(options.value().theme.item_color, (Color { 1, 2, 3 }));
    EXPECT_EQ(options.value().theme.line_width_factor, 3.0f);
    EXPECT_FALSE(draw_options_from_json(R"({"theme": {"item_color": "#FFF"}})").ok());
    EXPECT_FALSE(draw_options_from_json("[1]").ok());
}

// A document built from the pieces, with hostile text, must be well-formed XML.
TEST(SvgUtilTest, DocumentPassesXmllint)
{
    if (std::system("command -v xmllint >/dev/null 2>&1") != 0)
        FAIL() << "xmllint is missing: install the Debian package libxml2-utils";
    std::mt19937 rng(3);
    SvgElement root("svg");
    root.set("viewBox", "-10 -10 40 40");
    SvgElement defs("defs");
    const auto shape = CollisionTest::makePolygon(CollisionTest::star(rng, 9, 2, 5));
    defs.add(data_to_path(simple_polygon_data(shape), { { "id", "item_0" } }));
    root.add(defs);
    SvgElement group("g");
    group.set("id", "items");
    SvgElement use("use");
    use.set("href", "#item_0")
        .set("transform", transform_to_svg(DTransformation::make(0.4f, { 10, 10 })));
    use.set("fill", Color { 255, 200, 121 }.text());
    group.add(use);
    group.add(point({ 3, 4 }));
    group.add(circle(Circle { { 1, 1 }, 2 }, { { "stroke", "black" } }));
    SvgElement title("title");
    title.set_text("a < b & \"c\" \x01");
    group.add(title);
    root.add(group);
    const std::filesystem::path file = std::filesystem::temp_directory_path()
        / ("svg-pieces-" + std::to_string(std::random_device {}()) + ".svg");
    {
        std::ofstream out(file);
        out << svg_document(root);
    }
    const std::string command = "xmllint --noout '" + file.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::filesystem::remove(file);
    EXPECT_EQ(status, 0);
}
