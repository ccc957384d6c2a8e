#include "nesting/collision/io/json/StrictJson.h"

#include <gtest/gtest.h>

#include <string>

using quorrin::io::json::parse;
using quorrin::io::json::Value;

TEST(StrictJsonTest, KeepsIntegersApartFromFloatsAndDuplicateEntries)
{
    auto value
        = parse(R"({"a": 1, "a": -2, "b": 2.0, "c": 18446744073709551616, "d": "x\u0000y"})");
    ASSERT_TRUE(value.ok()) << value.error().text();
    const auto &entries = value.value().object;
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].value.kind, Value::Kind::Unsigned);
    EXPECT_EQ(entries[1].value.kind, Value::Kind::Signed);
    EXPECT_EQ(entries[1].value.signed_value, -2);
    EXPECT_EQ(entries[2].value.kind, Value::Kind::Float);
    EXPECT_EQ(entries[2].value.text, "2.0");
    // Past 64 bits an integer literal can only be a float.
    EXPECT_EQ(entries[3].value.kind, Value::Kind::Float);
    EXPECT_EQ(entries[4].value.text, std::string("x\0y", 3));
}

TEST(StrictJsonTest, RefusesWhatTheLibraryWouldLetThrough)
{
    struct Case {
        std::string text;
        const char *message;
    } cases[] = {
        { "\xEF\xBB\xBF{}", "byte-order mark before the JSON value at line 1, column 1" },
        { std::string("{}\0", 3), "NUL byte in the document at line 1, column 3" },
        { std::string("{\"a\":\n \0}", 9), "NUL byte in the document at line 2, column 2" },
        { "{} {}", "syntax error" },
        { "[1,]", "syntax error" },
        { "NaN", "syntax error" },
        { "1e999", "number overflow" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        auto value = parse(c.text);
        ASSERT_FALSE(value.ok());
        EXPECT_NE(value.error().text().find(c.message), std::string::npos) << value.error().text();
    }
}

TEST(StrictJsonTest, DeepNestingBecomesAPlaceholderWithoutRecursion)
{
    const std::size_t depth = 1000000;
    const std::string deep = "[1, " + std::string(depth, '[') + std::string(depth, ']') + "]";
    auto value = parse(deep);
    ASSERT_TRUE(value.ok()) << value.error().text();
    // The outer array is level 1; the 128th level is not kept.
    const Value *level = &value.value().array[1];
    for (int i = 2; i < 128; ++i) {
        ASSERT_EQ(level->kind, Value::Kind::Array) << i;
        level = &level->array[0];
    }
    EXPECT_EQ(level->kind, Value::Kind::TooDeep);
    EXPECT_TRUE(value.value().contains_too_deep());

    auto shallow = parse(std::string(127, '[') + std::string(127, ']'));
    ASSERT_TRUE(shallow.ok());
    EXPECT_FALSE(shallow.value().contains_too_deep());
}

TEST(StrictJsonTest, PositionsCountLinesAndColumnsFromOne)
{
    EXPECT_EQ(quorrin::io::json::position_text("ab\ncd", 0), "line 1, column 1");
    EXPECT_EQ(quorrin::io::json::position_text("ab\ncd", 4), "line 2, column 2");
}
