#include "operations/Cut_ThreadMilling.h"

#include "operations/Cut_Pocket.h"

#include <gtest/gtest.h>

#include <memory>

TEST(CutThreadMillingTest, ValidationFlagsAtTheirBoundaries)
{
    cncToolDef tool;
    tool.type = cncToolDef::ThreadMill;
    tool.diameterMm = 6;
    tool.minorDiameterMm = 4;
    tool.lengthMm = 10;
    using T = Cut_ThreadMilling;
    const struct {
        const char *name;
        float major, minor, length;
        T::ThreadType type;
        bool depth, delta, narrow;
    } cases[] = {
        { "inside every limit", 10, 8, 5, T::Internal, false, false, false },
        { "thread as long as the tool", 10, 8, 10, T::Internal, false, false, false },
        { "thread longer than the tool", 10, 8, 10.001f, T::Internal, true, false, false },
        { "difference equal to the tool's", 10, 8, 5, T::Internal, false, false, false },
        { "difference above the tool's", 10.5f, 8, 5, T::Internal, false, true, false },
        { "minor equal to major", 8, 8, 5, T::Internal, false, true, false },
        { "minor above major", 8, 9, 5, T::Internal, false, true, false },
        { "bore exactly 10 % wider", 6.0f * 1.1f + 1.5f, 6.0f * 1.1f, 5, T::Internal, false, false,
          false },
        { "bore too narrow", 8.5f, 6.5f, 5, T::Internal, false, false, true },
        { "external never narrow", 3, 1, 5, T::External, false, false, false },
    };
    int ran = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const T::ThreadValidation v = T::ValidateInputs(c.major, c.minor, c.length, c.type, tool);
        EXPECT_EQ(v.depthExceedsToolLength, c.depth);
        EXPECT_EQ(v.deltaExceedsTool, c.delta);
        EXPECT_EQ(v.internalBoreTooNarrow, c.narrow);
        ++ran;
    }
    EXPECT_EQ(ran, 10);
    EXPECT_EQ(T::MsgDeltaExceedsTool(),
              QStringLiteral("(Major - Minor) must be in range of the tool's (Major - Minor)"));
}

TEST(CutThreadMillingTest, CopyAndReset)
{
    Cut_ThreadMilling op;
    op.passEngagements = { 40, 70, 90, 100 };
    op.pitch = 1.5f;
    ThreadMillRecord record;
    record.startCut = { 1, 2 };
    op.threadInfo = { record, record };

    std::unique_ptr<CutSetting> copied(op.Copy());
    auto *copy = static_cast<Cut_ThreadMilling *>(copied.get());
    EXPECT_EQ(copy->passEngagements, op.passEngagements);
    EXPECT_EQ(copy->threadInfo.size(), 2);
    EXPECT_EQ(copy->pitch, 1.5f);
    copy->threadInfo[0].startCut.append(3);
    copy->passEngagements.append(1);
    EXPECT_EQ(op.threadInfo[0].startCut.size(), 2);
    EXPECT_EQ(op.passEngagements.size(), 4);

    Cut_Pocket pocket;
    EXPECT_FALSE(op.TypedCopyFrom(&pocket));
    EXPECT_EQ(op.pitch, 1.5f);

    op.Reset();
    EXPECT_EQ(op.passEngagements, QList<float>({ 100.0f }));
    EXPECT_TRUE(op.threadInfo.isEmpty());
    EXPECT_EQ(op.pitch, 1.0f);
    EXPECT_FALSE(op.GetSchema().value(QStringLiteral("passEngagements"))->HasDefault());
}
