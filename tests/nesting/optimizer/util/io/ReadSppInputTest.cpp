#include "nesting/optimizer/util/io/ReadSppInput.h"

#include "nesting/collision/io/json/ExtJson.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

using pellwick::util::io::read_spp_input;
using pellwick::util::io::SppInput;
namespace ext = quorrin::io::ext_repr;

namespace {

std::filesystem::path scriptPath()
{
    return std::filesystem::path(OSTRANE_TEST_SOURCE_DIR) / "make_spp_cases.py";
}

// The case files, written once per process by Python's json module.
class ReadSppInputTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = std::filesystem::temp_directory_path()
            / ("spp-cases-" + std::to_string(std::random_device {}()));
        if (std::system("python3 -c 'import json' >/dev/null 2>&1") != 0) {
            s_setupError = "python3 is missing: install the Debian package python3";
            return;
        }
        const std::string command
            = "python3 '" + scriptPath().string() + "' '" + s_folder.string() + "' >/dev/null";
        if (std::system(command.c_str()) != 0)
            s_setupError = "make_spp_cases.py failed";
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(s_folder); }

    void SetUp() override { ASSERT_TRUE(s_setupError.empty()) << s_setupError; }

    static quorrin::util::Result<SppInput> read(const std::string &name)
    {
        return read_spp_input(s_folder / (name + ".json"));
    }
    static SppInput readOk(const std::string &name)
    {
        auto input = read(name);
        if (!input.ok()) {
            ADD_FAILURE() << name << ": " << input.error().text();
            return {};
        }
        return input.take();
    }

    static inline std::filesystem::path s_folder;
    static inline std::string s_setupError;
};

} // namespace

TEST_F(ReadSppInputTest, BrokenFilesNameTheirFault)
{
    struct Case {
        const char *file;
        const char *cause; // a part of the reader's error
    } cases[] = {
        { "bom", "byte-order mark" },
        { "nul_after_value", "NUL byte" },
        { "second_value", "syntax error" },
        { "duplicate_demand", "duplicate key \"demand\" in ExtItem" },
        { "demand_float", "invalid type: floating point 2.0, expected an unsigned integer" },
        { "min_quality_negative", "invalid value: integer -1, expected an unsigned integer" },
        { "depth_128_kept", "nesting deeper than 127 levels" },
        { "solution_without_strip_height", "missing key \"strip_height\" in ExtSPInstance" },
        { "solution_null", "invalid type: null, expected ExtSPSolution" },
        { "solution_without_layout_density", "missing key \"density\" in ExtLayout" },
        { "solution_twice", "duplicate key \"solution\"" },
        { "no_items_no_height", "missing key \"items\" in ExtSPInstance" },
        { "item_without_id_and_shape", "missing key \"id\" in ExtItem" },
        { "item_without_demand_and_id", "missing key \"demand\" in ExtItem" },
        { "rectangle_data_array", "invalid type: array, expected Rectangle data" },
        { "type_only", "missing key \"data\" in ExtShape" },
        { "unknown_type",
          "unknown variant \"circle\", expected one of \"rectangle\", \"simple_polygon\", "
          "\"polygon\", \"multi_polygon\"" },
        { "point_of_three", "invalid length 3, expected a point of 2 floats" },
        { "translation_of_three", "trailing content after a point of 2 floats" },
        { "key_case_differs", "missing key \"demand\" in ExtItem" },
        { "duplicate_type", "duplicate key \"type\" in ExtShape" },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        auto input = read(c.file);
        ASSERT_FALSE(input.ok());
        const auto &chain = input.error().chain();
        ASSERT_EQ(chain.size(), 2u) << input.error().text();
        EXPECT_EQ(chain[0], "could not parse instance from input file");
        EXPECT_NE(chain[1].find(c.cause), std::string::npos) << chain[1];
        ++ran;
    }
    EXPECT_EQ(ran, 21);

    // Positions are given as line and column.
    EXPECT_NE(read("demand_float").error().text().find("at line 6, column"), std::string::npos)
        << read("demand_float").error().text();
}

TEST_F(ReadSppInputTest, UnreadableFilesAreReadErrors)
{
    for (const char *name : { "not_utf8", "does_not_exist" }) {
        SCOPED_TRACE(name);
        auto input = read(name);
        ASSERT_FALSE(input.ok());
        EXPECT_EQ(input.error().chain()[0], "could not read input file");
    }
}

TEST_F(ReadSppInputTest, InstanceAndSolutionFiles)
{
    const SppInput plain = readOk("instance");
    EXPECT_FALSE(plain.solution.has_value());
    EXPECT_EQ(plain.instance.name, "case");
    EXPECT_EQ(plain.instance.strip_height, 10.5f);
    ASSERT_EQ(plain.instance.items.size(), 1u);
    EXPECT_EQ(plain.instance.items[0].demand, 1u);
    EXPECT_EQ(plain.instance.items[0].base.shape, ext::ExtShape(ext::ExtRectangle { 0, 0, 10, 5 }));

    for (const char *name : { "solution_file", "solution_first", "transformation_array" }) {
        SCOPED_TRACE(name);
        const SppInput input = readOk(name);
        EXPECT_EQ(input.instance, plain.instance);
        ASSERT_TRUE(input.solution.has_value());
        EXPECT_EQ(input.solution->strip_width, 12.5f);
        EXPECT_EQ(input.solution->run_time_sec, 3u);
        ASSERT_EQ(input.solution->layout.placed_items.size(), 1u);
        EXPECT_EQ(input.solution->layout.placed_items[0].transformation,
                  (ext::ExtTransformation { 90.0f, { 1.0f, 2.0f } }));
    }
}

TEST_F(ReadSppInputTest, AcceptedVariations)
{
    EXPECT_EQ(readOk("data_before_type").instance, readOk("instance").instance);
    EXPECT_EQ(readOk("min_quality_null").instance, readOk("instance").instance);
    EXPECT_EQ(readOk("depth_127_kept").instance, readOk("instance").instance);
    EXPECT_EQ(readOk("depth_huge_unknown").instance, readOk("instance").instance);
    EXPECT_EQ(readOk("duplicate_unknown_key").instance, readOk("instance").instance);
    EXPECT_EQ(readOk("height_integer").instance.strip_height, 100.0f);

    const auto items = readOk("orientations").instance.items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_FALSE(items[0].base.allowed_orientations.has_value());
    EXPECT_FALSE(items[1].base.allowed_orientations.has_value());
    EXPECT_EQ(items[2].base.allowed_orientations, std::vector<float> {});
    EXPECT_EQ(items[3].base.allowed_orientations, (std::vector<float> { 0, 90, 180, 270 }));

    const auto polygons = readOk("polygon_outer_only").instance.items;
    ASSERT_EQ(polygons.size(), 4u);
    const ext::ExtSPolygon triangle { { { 0, 0 }, { 1, 0 }, { 0, 1 } } };
    EXPECT_EQ(polygons[0].base.shape, ext::ExtShape(ext::ExtPolygon { triangle, {} }));
    EXPECT_EQ(polygons[1].base.shape, polygons[0].base.shape);
    EXPECT_EQ(polygons[2].base.shape, ext::ExtShape(triangle));
    EXPECT_EQ(polygons[3].base.shape, ext::ExtShape(triangle));

    const auto array = readOk("instance_array_form").instance;
    EXPECT_EQ(array.name, "arr");
    EXPECT_EQ(array.strip_height, 4.0f);
}

TEST_F(ReadSppInputTest, WrittenDocumentsReadBack)
{
    quorrin::io::json::SppDocument document;
    document.instance = readOk("orientations").instance;
    document.instance.name = "quote \" and \\ and é";
    document.instance.items[1].base.shape
        = ext::ExtMultiPolygon { { { { { 0, 0 }, { 0.1f, 0 }, { 0, 1e-7f } } }, {} } };
    document.instance.items[2].base.min_quality = 4;
    document.solution = readOk("solution_file").solution;
    document.solution->density = 0.1f;
    const std::string text = quorrin::io::json::write_spp_document(document);
    auto back = pellwick::util::io::read_spp_text(text);
    ASSERT_TRUE(back.ok()) << back.error().text() << "\n" << text;
    EXPECT_EQ(back.value().instance, document.instance);
    EXPECT_EQ(back.value().solution, document.solution);
}
