#include "ToolpathTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ToolpathTestKit;

class CutBuilderChamferTest : public ToolpathFixture {
protected:
    Cut_Chamfer *chamferOp(Shape *shape, float angle, float tipRadius = 0.0f)
    {
        auto *op = addOp<Cut_Chamfer>({ shape });
        op->tool.type = cncToolDef::VBit;
        op->tool.includedAngleDegrees = angle;
        op->tool.radiusMm = tipRadius;
        op->tool.diameterMm = 6.0f;
        op->chamferWidth = 2.0f;
        op->tipOffset = 1.0f;
        op->passDepth = 5.0f;
        op->cutEntryType = 0;
        return op;
    }
    static float Lowest(const QList<VERT> &moves, float *highestCut = nullptr)
    {
        float lowest = 0.0f;
        float highest = -1e9f;
        for (const VERT &v : moves) {
            lowest = std::min(lowest, Toolpath::Z(v));
            if (Toolpath::Feed(v) > 0.0f)
                highest = std::max(highest, Toolpath::Z(v));
        }
        if (highestCut)
            *highestCut = highest;
        return lowest;
    }
};

TEST_F(CutBuilderChamferTest, DepthFollowsTheBitAngle)
{
    struct Case {
        const char *name;
        float angle;
        float tipRadius;
        float width;
        bool fromEdge;
        float start;
        float final;
    };
    const float f = 0.5f / std::sin(0.7853982f) - 0.5f; // rounded tip above the point
    const QList<Case> cases = {
        { "90 degrees", 90.0f, 0.0f, 2.0f, false, 0.0f, 3.0f },
        { "90 degrees from the edge", 90.0f, 0.0f, 2.0f, true, 1.0f, 3.0f },
        { "60 degrees", 60.0f, 0.0f, 1.0f, false, 0.0f, 3.4641016f },
        { "rounded tip", 90.0f, 0.5f, 2.0f, false, -f, 3.0f - f },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ENG.operations->Reset();
        auto *op = chamferOp(add(Rect(0, 0, 20, 20)), c.angle, c.tipRadius);
        op->chamferWidth = c.width;
        op->startFromEdge = c.fromEdge;
        generate();
        ASSERT_TRUE(op->warnings.isEmpty()) << op->warnings.join(QLatin1Char('|')).toStdString();
        float highest = 0.0f;
        const QList<VERT> moves = Moves(*recordOf(op));
        EXPECT_NEAR(Lowest(moves, &highest), -c.final, 1e-4f);
        // The user's depths are untouched; the copy carried the chamfer's.
        EXPECT_EQ(op->finalDepth, 6.0f);
        EXPECT_NEAR(recordOf(op)->Settings()->startDepth, c.start, 1e-4f);
        // The tip runs tipOffset outside the shape: the path spans 22 mm.
        float minX = 1e9f;
        for (const VERT &v : moves) {
            if (Toolpath::Feed(v) > 0.0f)
                minX = std::min(minX, v.vx);
        }
        EXPECT_NEAR(minX, -1.0f, 1e-3f);
        ++ran;
    }
    EXPECT_EQ(ran, cases.size());
}

TEST_F(CutBuilderChamferTest, BitsThatCannotCutTheChamferAreRefused)
{
    struct Case {
        const char *name;
        float angle;
        float width;
        const char *warning;
    };
    const Case cases[] = {
        { "no angle", 0.0f, 2.0f, "uses a bit with an invalid included angle value" },
        { "too wide", 90.0f, 3.1f, "is too wide for the selected bit" },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ENG.operations->Reset();
        auto *op = chamferOp(add(Rect(0, 0, 20, 20)), c.angle);
        op->chamferWidth = c.width;
        ignoreWarnings();
        generate();
        EXPECT_TRUE(op->warnings.contains(QString::fromLatin1(c.warning)));
        EXPECT_TRUE(recordOf(op)->paths.isEmpty());
        ++ran;
    }
    EXPECT_EQ(ran, 2);
}

} // namespace
