#include "ToolpathTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ToolpathTestKit;

class CutBuilderFluteTest : public ToolpathFixture { };

TEST_F(CutBuilderFluteTest, PassesAlternateEndsOfAnOpenLine)
{
    auto *op = addOp<Cut_Flute>({ add(Line(Point2(0, 0), Point2(60, 0))) });
    op->finalDepth = 6.0f;
    op->passDepth = 2.0f;
    generate();
    ASSERT_TRUE(op->warnings.isEmpty()) << op->warnings.join(QLatin1Char('|')).toStdString();
    const QList<VERT> moves = Moves(*recordOf(op));
    ASSERT_FALSE(moves.isEmpty());
    // Runs of cutting moves in one x direction: one per pass.
    QList<QPair<float, float>> passes; // first and last x of each run
    float deepest = 0.0f;
    int rapids = 0;
    int direction = 0;
    for (int i = 1; i < moves.size(); ++i) {
        const VERT &a = moves.at(i - 1);
        const VERT &v = moves.at(i);
        deepest = std::min(deepest, Toolpath::Z(v));
        if (Toolpath::Feed(v) == 0.0f) {
            ++rapids;
            continue;
        }
        if (v.vx == a.vx)
            continue;
        const int step = v.vx > a.vx ? 1 : -1;
        if (step != direction)
            passes.append({ a.vx, v.vx });
        passes.last().second = v.vx;
        direction = step;
    }
    EXPECT_NEAR(deepest, -6.0f, 1e-4f);
    ASSERT_EQ(passes.size(), 3);
    EXPECT_NEAR(passes.at(0).first, 0.0f, 1e-3f);
    EXPECT_NEAR(passes.at(0).second, 60.0f, 1e-3f);
    EXPECT_NEAR(passes.at(1).first, 60.0f, 1e-3f);
    EXPECT_NEAR(passes.at(1).second, 0.0f, 1e-3f);
    EXPECT_NEAR(passes.at(2).second, 60.0f, 1e-3f);
    // No travel between passes: the approach and the final lift only.
    EXPECT_LE(rapids, 4);
}

} // namespace
