#include "nesting/collision/util/Error.h"
#include "nesting/collision/util/FatalError.h"
#include "nesting/collision/util/Log.h"

#include "../CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using quorrin::util::Error;
using quorrin::util::Result;

TEST(ErrorTest, CausesJoinOutermostFirst)
{
    Error error("Simple polygon must have at least 3 points: []");
    error.context("item 4").context("import failed");
    EXPECT_EQ(error.text(),
              "import failed: item 4: Simple polygon must have at least 3 points: []");
    EXPECT_EQ(error.root_cause(), "Simple polygon must have at least 3 points: []");

    Result<int> good(3);
    Result<int> bad(Error("no"));
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good.value(), 3);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().text(), "no");
}

TEST(ErrorTest, IndexChecksStopTheRun)
{
    CollisionTest::expectFatal([] { quorrin::util::check_index(3, 3); }, "index out of bounds");
    EXPECT_NO_THROW(quorrin::util::check_index(2, 3));
}

TEST(LogTest, SinkReceivesLevelTargetAndMessage)
{
    namespace log = quorrin::util::log;
    struct Line {
        log::Level level;
        std::string target;
        std::string message;
    };
    std::vector<Line> lines;
    const log::Sink previous
        = log::set_sink([&](log::Level level, std::string_view target, std::string_view message) {
              lines.push_back({ level, std::string(target), std::string(message) });
          });
    log::warning("quorrin::io::import", "No native support for polygons yet, ignoring the holes");
    log::info("quorrin::geometry::shape_modification", "[PS] done");
    log::set_sink(previous);
    log::error("elsewhere", "not recorded");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, log::Level::Warning);
    EXPECT_EQ(lines[0].target, "quorrin::io::import");
    EXPECT_EQ(lines[1].level, log::Level::Info);
    EXPECT_EQ(lines[1].message, "[PS] done");
}
