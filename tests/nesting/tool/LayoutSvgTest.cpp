#include "nesting/tool/LayoutSvg.h"

#include "../optimizer/SeparationTestSupport.h"

#include "nesting/tool/SvgExporter.h"

#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace SeparationTest;
using pellwick::util::ReportKind;

namespace {

std::string readText(const std::filesystem::path &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::size_t countOf(const std::string &text, const std::string &what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

void expectWellFormed(const std::filesystem::path &path)
{
    ASSERT_EQ(std::system("command -v xmllint > /dev/null"), 0)
        << "xmllint is missing: install libxml2-utils";
    EXPECT_EQ(std::system(("xmllint --noout '" + path.string() + "'").c_str()), 0) << path;
}

// Two items overlapping each other and one sticking out of the strip.
SPProblem markedProblem(const SPInstance &instance)
{
    SPProblem problem(instance);
    problem.change_strip_width(60.0f);
    problem.place_item({ 0, DTransformation::make(0, { 10, 20 }) });
    problem.place_item({ 1, DTransformation::make(0, { 13, 20 }) });
    problem.place_item({ 2, DTransformation::make(0.5f, { 60, 20 }) });
    return problem;
}

} // namespace

TEST(LayoutSvgTest, DrawingMarksEachCollisionOnceAndIsWellFormed)
{
    const SPInstance instance = starInstance(3, 3);
    const SPProblem problem = markedProblem(instance);
    const auto document = pellwick::tool::solution_to_svg(
        problem.save(), instance, pellwick::tool::exporter_draw_options(), "title & <test>");
    const std::string text = quorrin::io::svg::svg_document(document);
    EXPECT_EQ(countOf(text, "stroke-dasharray"), 3u + 1u + 1u) // cd shapes, container, one line
        << text;
    EXPECT_EQ(countOf(text, "<use "), 6u); // items and their collision shapes
    EXPECT_NE(text.find("id=\"quality_zones\""), std::string::npos);
    EXPECT_NE(text.find("id=\"surrogates\""), std::string::npos);
    EXPECT_NE(text.find("fill=\"#D00000\""), std::string::npos); // the exterior mark
    EXPECT_NE(text.find("h: 40.000 | w: 60.000 | d: "), std::string::npos);
    const auto folder = ToolTest::freshFolder("draw");
    const auto path = folder / "nested" / "layout.svg";
    ASSERT_FALSE(pellwick::tool::write_svg(document, path, pellwick::tool::SvgWriteLog::Silent));
    expectWellFormed(path);
    std::filesystem::remove_all(folder);
}

TEST(LayoutSvgTest, ExporterCleansItsFolderAndNumbersIntermediateFiles)
{
    const SPInstance instance = starInstance(3, 3);
    const SPProblem problem = markedProblem(instance);
    const auto folder = ToolTest::freshFolder("export");
    for (const char *name : { "a.svg", "a.SVG", "a.svg.bak" })
        std::ofstream(folder / name) << "x";
    pellwick::tool::SvgExporter exporter(folder / "final.svg", folder, folder / "live" / "now.svg");
    EXPECT_FALSE(std::filesystem::exists(folder / "a.svg"));
    EXPECT_TRUE(std::filesystem::exists(folder / "a.SVG"));
    EXPECT_TRUE(std::filesystem::exists(folder / "a.svg.bak"));

    const auto solution = problem.save();
    exporter.report(ReportKind::ExplFeasible, solution, instance);
    exporter.report(ReportKind::ExplImproving, solution, instance);
    EXPECT_EQ(exporter.file_counter(), 1u);
    exporter.report(ReportKind::CmprFeasible, solution, instance);
    exporter.report(ReportKind::Final, solution, instance);
    EXPECT_TRUE(std::filesystem::exists(folder / "0_60.000_expl_f.svg"));
    EXPECT_TRUE(std::filesystem::exists(folder / "1_60.000_cmpr.svg"));
    EXPECT_TRUE(std::filesystem::exists(folder / "2_60.000_final.svg"));
    EXPECT_NE(readText(folder / "final.svg").find("% | final</text>"), std::string::npos);
    for (const auto &path :
         { folder / "final.svg", folder / "live" / "now.svg", folder / "0_60.000_expl_f.svg" })
        expectWellFormed(path);
    std::filesystem::remove_all(folder);
}
