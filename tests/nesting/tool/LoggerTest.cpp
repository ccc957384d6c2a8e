#include "nesting/tool/Logger.h"

#include <gtest/gtest.h>

using pellwick::tool::format_log_line;
using quorrin::util::log::Level;

TEST(LoggerTest, PrefixShowsLevelElapsedTimeAndThreadPaddedTo25)
{
    using std::chrono::hours;
    using std::chrono::seconds;
    struct Case {
        Level level;
        std::chrono::nanoseconds elapsed;
        const char *thread;
        const char *line;
    };
    const Case cases[] = {
        { Level::Info, seconds(65), "main", "[INFO] [00:01:05] <main> msg" },
        { Level::Info, seconds(3725), "main", "[INFO] [01:02:05] <main> msg" },
        { Level::Warning, hours(100), "main", "[WARN] [100:00:00] <main>msg" },
        { Level::Error, seconds(1), "", "[ERROR] [00:00:01] <->   msg" },
        { Level::Info, seconds(59) + std::chrono::milliseconds(999), "",
          "[INFO] [00:00:59] <->    msg" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(format_log_line(c.level, c.elapsed, c.thread, "msg"), c.line);
}
