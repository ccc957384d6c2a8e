#include "nesting/tool/MainCli.h"

#include <gtest/gtest.h>

using namespace pellwick::tool;

TEST(MainCliTest, PhaseTimesAndGlobalTimeExcludeEachOther)
{
    struct Case {
        std::vector<std::string> args;
        bool accepted;
        const char *mentions; // in the refusal
    };
    const std::vector<Case> cases = {
        { { "-i", "a.json", "-t", "10", "-e", "5" }, false, "cannot be used with" },
        { { "-i", "a.json", "-e", "5" }, false, "--compression <COMPRESSION>" },
        { { "-i", "a.json", "-c", "5" }, false, "--exploration <EXPLORATION>" },
        { { "-e", "5", "-c", "5" }, false, "--input <INPUT>" },
        { { "-i", "a.json", "-e", "5", "-c", "1" }, true, "" },
        { { "--input=a.json", "-t", "10", "-x", "-s", "7", "-w", "8" }, true, "" },
        { { "-i", "a.json", "-t", "ten" }, false, "invalid value 'ten'" },
        { { "-i", "a.json", "-t", "-1" }, false, "invalid value '-1'" },
        { { "-i", "a.json", "-w", "0" }, false, "at least one worker" },
        { { "-i", "a.json", "--bogus" }, false, "unexpected argument '--bogus'" },
        { { "-i", "a.json", "-i", "b.json" }, false, "cannot be used multiple times" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const auto parsed = parse_main_cli(c.args);
        if (c.accepted) {
            ASSERT_TRUE(std::holds_alternative<MainCli>(parsed));
        } else {
            ASSERT_TRUE(std::holds_alternative<CliError>(parsed));
            const std::string &message = std::get<CliError>(parsed).message;
            EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
            EXPECT_NE(message.find("Usage: pellwick"), std::string::npos);
        }
    }
    const auto full = std::get<MainCli>(
        parse_main_cli({ "--input=a.json", "-t", "10", "-x", "-s", "7", "-w", "8" }));
    EXPECT_EQ(full.input, "a.json");
    EXPECT_EQ(full.global_time, 10u);
    EXPECT_TRUE(full.early_termination);
    EXPECT_EQ(full.rng_seed, 7u);
    EXPECT_EQ(full.workers, 8u);
    EXPECT_FALSE(full.exploration);
    const auto help = parse_main_cli({ "-i", "a.json", "--help" });
    ASSERT_TRUE(std::holds_alternative<CliHelp>(help));
    EXPECT_NE(std::get<CliHelp>(help).text.find("Set a global time limit (in seconds)"),
              std::string::npos);
}
