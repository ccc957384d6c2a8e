#include "core/ToolPosition.h"

#include "ToolPositionPrinter.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

TEST(ToolPositionTest, UpdateMergesOnlyPresentAxesThatDiffer)
{
    ToolPosition stored(1, 2, 3);
    EXPECT_FALSE(stored.update(ToolPosition()));
    EXPECT_EQ(stored, ToolPosition(1, 2, 3));

    ToolPosition change;
    change.x = 1;
    change.y = 7;
    EXPECT_TRUE(stored.update(change));
    EXPECT_EQ(stored, ToolPosition(1, 7, 3));
    EXPECT_FALSE(stored.update(change));

    // An axis absent here is filled in.
    ToolPosition onlyU;
    onlyU.u = 4;
    EXPECT_TRUE(stored.update(onlyU));
    EXPECT_EQ(stored, ToolPosition(1, 7, 3, 4));

    // A NaN is always a change, even over a NaN.
    ToolPosition nan;
    nan.z = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(stored.update(nan));
    EXPECT_TRUE(stored.update(nan));
}

TEST(ToolPositionTest, ArithmeticKeepsAnAxisOnlyWhenBothHaveIt)
{
    ToolPosition b;
    b.x = 3;
    const ToolPosition sum = ToolPosition(1, 2) + b;
    EXPECT_EQ(sum.x, 4.0f);
    EXPECT_FALSE(sum.y);
    EXPECT_FALSE(sum.z);
    const ToolPosition difference = ToolPosition(1, 2, 3, 4) - ToolPosition(0.5f, 1, 1);
    EXPECT_EQ(difference, (ToolPosition { 0.5f, 1, 2 } /* u absent */));

    EXPECT_EQ(optionalSum(1.0f, 2.0f), 3.0f);
    EXPECT_FALSE(optionalSum(1.0f, std::nullopt));
    EXPECT_FALSE(optionalDifference(std::nullopt, 2.0f));

    EXPECT_TRUE(fequals(1.0f, 1.05f, 0.1f));
    EXPECT_FALSE(fequals(1.0f, 1.05f, 0.04f));
    // Exact binary values, so the boundary is not blurred by rounding.
    EXPECT_FALSE(fequals(1.0f, 1.5f, 0.5f)) << "the tolerance is strict";
    EXPECT_TRUE(fequals(1.5f, 1.0f, 0.5001f));
    EXPECT_FALSE(fequals(std::nullopt, 1.0f, 10.0f));
    EXPECT_FALSE(fequals(1.0f, std::nullopt, 10.0f));
    EXPECT_FALSE(fequals(std::nullopt, std::nullopt, 10.0f));
}

TEST(ToolPositionTest, IndexingRejectsUnknownAxesWithTheStandardError)
{
    ToolPosition p(1, 2, 3, 4);
    const char letters[] = { 'x', 'y', 'z', 'u' };
    for (int i = 0; i < ToolPosition::AxisCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p[i], float(i + 1));
        EXPECT_EQ(p[letters[i]], float(i + 1));
        EXPECT_EQ(ToolPosition::axisIndex(letters[i]), i);
    }
    p['z'] = 9.0f;
    EXPECT_EQ(p.z, 9.0f);

    for (int bad : { -1, 4, 100 }) {
        SCOPED_TRACE(bad);
        try {
            (void)p[bad];
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range &e) {
            EXPECT_STREQ(e.what(), "Invalid index provided");
        }
    }
    for (char bad : { 'w', 'X', 'a', '\0' }) {
        SCOPED_TRACE(int(bad));
        EXPECT_EQ(ToolPosition::axisIndex(bad), -1);
        try {
            (void)std::as_const(p)[bad];
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range &e) {
            EXPECT_STREQ(e.what(), "Invalid axis requested");
        }
    }
}

TEST(ToolPositionTest, JsonWritesPresentAxesOnly)
{
    ToolPosition p;
    p.x = 1;
    p.z = 2.5f;
    const QJsonObject json = toolPositionToJson(p);
    EXPECT_EQ(json.keys(), (QStringList { "x", "z" }));
    EXPECT_EQ(json.value("x"), QJsonValue(1.0));
    EXPECT_EQ(json.value("z"), QJsonValue(2.5));
    EXPECT_EQ(toolPositionFromJson(json), p);
    EXPECT_TRUE(toolPositionToJson(ToolPosition()).isEmpty());
}

TEST(ToolPositionTest, JsonReadLeavesAxesWithoutANumberAbsent)
{
    const QJsonObject json
        = QJsonDocument::fromJson(R"({"x": null, "y": "5", "z": 12, "w": 3, "u": 1e300})").object();
    const ToolPosition read = toolPositionFromJson(json);
    EXPECT_FALSE(read.x) << "null";
    EXPECT_FALSE(read.y) << "a string";
    EXPECT_EQ(read.z, 12.0f);
    EXPECT_FALSE(read.u) << "beyond float range";
    EXPECT_TRUE(toolPositionFromJson(QJsonObject()).isEmpty());
}

TEST(ToolPositionTest, PartialJsonRecordKeepsStoredValuesWhenMerged)
{
    // A probe definition keeps its stored positions and merges what a record
    // gives; a record with only z must not reset x and y to anything.
    ToolPosition stored(10, 20, 5);
    const QJsonObject onlyZ { { "z", 7.5 } };
    EXPECT_TRUE(stored.update(toolPositionFromJson(onlyZ)));
    EXPECT_EQ(stored, ToolPosition(10, 20, 7.5f)) << toolPositionText(stored);
}
