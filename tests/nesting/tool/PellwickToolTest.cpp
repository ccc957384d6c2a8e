// The stand-alone tool as a program: its command line, its log lines, its
// interrupt handling and the files it writes.
#include "nesting/optimizer/util/io/ReadSppInput.h"
#include "nesting/tool/EsicupConverter.h"
#include "nesting/tool/SolutionFile.h"

#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <poll.h>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace spp = quorrin::probs::spp::io::ext_repr;

struct Child {
    pid_t pid = -1;
    int out = -1;
    std::string pending;

    // The next line of standard output (and error), or none at the end or
    // after a minute without output.
    std::optional<std::string> nextLine()
    {
        for (;;) {
            if (const auto end = pending.find('\n'); end != std::string::npos) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                return line;
            }
            pollfd fd { out, POLLIN, 0 };
            if (::poll(&fd, 1, 60000) <= 0)
                return std::nullopt;
            char buffer[4096];
            const ssize_t n = ::read(out, buffer, sizeof buffer);
            if (n <= 0)
                return std::nullopt;
            pending.append(buffer, static_cast<std::size_t>(n));
        }
    }
    int wait()
    {
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(out);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

Child startTool(const std::vector<std::string> &args, const std::filesystem::path &folder)
{
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    Child child;
    child.pid = ::fork();
    if (child.pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        if (::chdir(folder.c_str()) != 0)
            ::_exit(127);
        std::vector<char *> argv { const_cast<char *>(PELLWICK_TOOL_PATH) };
        for (const std::string &arg : args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(PELLWICK_TOOL_PATH, argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    child.out = pipeFds[0];
    return child;
}

spp::ExtSPInstance rectangles()
{
    spp::ExtSPInstance instance;
    instance.name = "boxes";
    instance.strip_height = 10.0f;
    const float sizes[][2] = { { 4, 3 }, { 3, 3 }, { 5, 2 }, { 2, 6 } };
    for (std::uint64_t id = 0; id < 4; ++id) {
        spp::ExtItem item;
        item.base.id = id;
        item.demand = 2;
        item.base.allowed_orientations = std::vector<float> { 0, 90 };
        item.base.shape = quorrin::io::ext_repr::ExtRectangle { 0, 0, sizes[id][0], sizes[id][1] };
        instance.items.push_back(std::move(item));
    }
    return instance;
}

} // namespace

TEST(PellwickToolTest, RefusesGlobalTimeWithPhaseTimes)
{
    const auto folder = ToolTest::freshFolder("refuse");
    Child child = startTool({ "-i", "x.json", "-t", "5", "-e", "5" }, folder);
    std::string all;
    while (auto line = child.nextLine())
        all += *line + "\n";
    EXPECT_EQ(child.wait(), 2);
    EXPECT_NE(all.find("cannot be used with"), std::string::npos) << all;
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    std::filesystem::remove_all(folder);
}

// Each interrupt ends the running phase only: the first ends exploration,
// the second compression; the run still writes its solution and drawings.
TEST(PellwickToolTest, InterruptEndsOnePhaseAndTheRunWritesItsFiles)
{
    const auto folder = ToolTest::freshFolder("run");
    const spp::ExtSPInstance instance = rectangles();
    std::ofstream(folder / "boxes.json") << pellwick::tool::instance_file_text(instance);
    Child child = startTool({ "-i", "boxes.json", "-e", "600", "-c", "600", "-s", "3", "-w", "2",
                              "-o", "out.json", "-d", "svg", "-l", "run.log" },
                            folder);
    const std::regex prefix(R"(^\[(INFO|WARN|ERROR)\] \[\d{2,}:\d\d:\d\d\] <(main|-)> *.*)");
    std::vector<std::string> lines;
    int interrupts = 0;
    while (auto line = child.nextLine()) {
        lines.push_back(*line);
        EXPECT_TRUE(std::regex_match(*line, prefix)) << *line;
        const bool exploring = line->find("[EXPL] starting optimization") != std::string::npos;
        const bool compressing = line->find("[CMPR] ") != std::string::npos && interrupts == 1;
        if ((exploring && interrupts == 0) || compressing) {
            ::kill(child.pid, SIGINT);
            ++interrupts;
        }
    }
    std::string all;
    for (const std::string &line : lines)
        all += line + "\n";
    ASSERT_EQ(child.wait(), 0) << all;
    auto has = [&](const std::string &text) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string &line) {
            return line.find(text) != std::string::npos;
        });
    };
    EXPECT_EQ(interrupts, 2);
    EXPECT_EQ(has(" terminating..."), 2);
    EXPECT_EQ(has("[EXPL] finished"), 1);
    EXPECT_EQ(has("[CMPR] finished"), 1);
    EXPECT_EQ(lines.front().rfind("[INFO] [00:00:", 0), 0u) << lines.front();
    EXPECT_NE(lines.front().find("<main> [EPOCH]: "), std::string::npos);

    const auto read = pellwick::util::io::read_spp_input(folder / "out.json");
    ASSERT_TRUE(read) << read.error().text();
    ASSERT_TRUE(read.value().solution);
    EXPECT_EQ(read.value().solution->layout.placed_items.size(), 8u);
    EXPECT_GT(read.value().solution->density, 0.3f);

    std::ifstream log(folder / "run.log");
    std::string first;
    std::getline(log, first);
    EXPECT_EQ(first, lines.front());
    ASSERT_EQ(std::system("command -v xmllint > /dev/null"), 0)
        << "xmllint is missing: install libxml2-utils";
    std::size_t drawings = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder / "svg")) {
        ++drawings;
        EXPECT_EQ(std::system(("xmllint --noout '" + entry.path().string() + "'").c_str()), 0)
            << entry.path();
    }
    EXPECT_GE(drawings, 2u);
    EXPECT_TRUE(std::filesystem::exists(folder / "svg" / "final_boxes.svg"));
    std::filesystem::remove_all(folder);
}

TEST(PellwickToolTest, EsicupInstanceConvertsToAnImportableInstance)
{
    std::ifstream in(std::string(ESICUP_DATA_DIR) + "/shapes0.xml");
    ASSERT_TRUE(in) << "the ESICUP data set is missing";
    std::stringstream text;
    text << in.rdbuf();
    const auto converted = pellwick::tool::convert_esicup_xml(text.str());
    ASSERT_TRUE(converted) << converted.error().text();
    const auto &instance = converted.value();
    EXPECT_EQ(instance.strip_height, 40.0f);
    ASSERT_EQ(instance.items.size(), 4u);
    std::uint64_t total = 0;
    for (const auto &item : instance.items)
        total += item.demand;
    EXPECT_EQ(total, 43u);
    // Round trip through the solution-file writer and the reader.
    const auto read
        = pellwick::util::io::read_spp_text(pellwick::tool::solution_file_text(instance, {}));
    ASSERT_TRUE(read) << read.error().text();
    EXPECT_EQ(read.value().instance, instance);
}

// Hostile ESICUP files: refused with a reason, or converted into an instance
// the writer can write and the reader read back; never a read past the text
// (the text is handed over without a terminating NUL, for the sanitizers),
// an out-of-range conversion or an ended program.
TEST(PellwickToolTest, HostileEsicupFilesAreRefusedOrConvertedSoundly)
{
    const std::string small
        = "<nesting><boards><piece id=\"b\" quantity=\"1\"><component idPolygon=\"p0\"/></piece>"
          "</boards><lot><piece id=\"a\" quantity=\"QUANTITY\"><component idPolygon=\"p1\"/>"
          "</piece></lot><polygons><polygon id=\"p0\"><segment x0=\"0\" y0=\"0\"/><segment "
          "x0=\"10\" y0=\"0\"/><segment x0=\"10\" y0=\"10\"/></polygon><polygon id=\"p1\">"
          "<segment x0=\"0\" y0=\"0\"/><segment x0=\"1\" y0=\"0\"/><segment x0=\"1\" "
          "y0=\"1\"/></polygon></polygons></nesting>";
    auto withQuantity = [&small](const std::string &quantity) {
        return std::regex_replace(small, std::regex("QUANTITY"), quantity);
    };
    auto file = [](const char *name) {
        std::ifstream in(std::string(OSTRANE_TEST_DATA_DIR) + "/bad-inputs/" + name,
                         std::ios::binary);
        EXPECT_TRUE(in) << name;
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    struct Case {
        const char *name;
        std::string text;
        const char *refusal; // part of the error; nullptr: converts
    };
    const Case cases[] = {
        { "endsInLotTag", file("esicup-ends-in-lot-tag-fuzzer.xml"), "no boards or no lot" },
        { "truncatedTag", file("esicup-truncated-tag.xml"), "no boards or no lot" },
        { "hugeCoordinate", file("esicup-huge-coordinate.xml"), "coordinate" },
        { "negativeQuantity", file("esicup-negative-quantity.xml"), "quantity" },
        { "quantity1e19", withQuantity("1e19"), "quantity" },
        { "fractionalQuantity", withQuantity("2.5"), "quantity" },
        { "quantity7", withQuantity("7"), nullptr },
        { "nameNotUtf8", file("esicup-name-not-utf8.xml"), nullptr },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<char[]> exact(new char[c.text.size()]);
        std::copy(c.text.begin(), c.text.end(), exact.get());
        const auto converted
            = pellwick::tool::convert_esicup_xml(std::string_view(exact.get(), c.text.size()));
        if (c.refusal) {
            ASSERT_FALSE(converted);
            EXPECT_NE(converted.error().text().find(c.refusal), std::string::npos)
                << converted.error().text();
        } else {
            ASSERT_TRUE(converted) << converted.error().text();
            const auto &instance = converted.value();
            EXPECT_GT(instance.strip_height, 0.0f);
            const std::string written = pellwick::tool::solution_file_text(instance, {});
            const auto read = pellwick::util::io::read_spp_text(written);
            ASSERT_TRUE(read) << read.error().text();
            EXPECT_EQ(read.value().instance.items.size(), instance.items.size());
        }
        ++ran;
    }
    EXPECT_EQ(ran, int(std::size(cases)));
}
