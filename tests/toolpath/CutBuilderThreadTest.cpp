#include "ToolpathTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ToolpathTestKit;

class CutBuilderThreadTest : public ToolpathFixture {
protected:
    // An internal M4 x 0.7 thread with a 2 mm single-tooth cutter.
    Cut_ThreadMilling *m4(const QList<Shape *> &shapes)
    {
        auto *op = addOp<Cut_ThreadMilling>(shapes);
        op->majorDiameter = 4.0f;
        op->minorDiameter = 3.3f;
        op->pitch = 0.7f;
        op->threadDepth = 6.0f;
        op->tool.type = cncToolDef::ThreadMill;
        op->tool.diameterMm = 2.0f;
        op->tool.minorDiameterMm = 1.0f;
        op->tool.threadPitchMm = 0.7f;
        op->tool.teethNumber = 1;
        op->tool.lengthMm = 15.0f;
        op->angularResolution = 1.0f;
        return op;
    }
    // Radii from the centre of every move on a helix (cutting moves that change Z).
    static QList<float> HelixRadii(const QList<VERT> &moves, Point2 centre)
    {
        QList<float> radii;
        for (int i = 1; i < moves.size(); ++i) {
            const VERT &v = moves.at(i);
            if (Toolpath::Feed(v) > 0.0f && Toolpath::Z(v) != Toolpath::Z(moves.at(i - 1))
                && (v.vx != moves.at(i - 1).vx || v.vy != moves.at(i - 1).vy))
                radii.append((v.Pos() - centre).Length());
        }
        return radii;
    }
};

TEST_F(CutBuilderThreadTest, SinglePassRunsAtTheFinalRadius)
{
    auto *op = m4({ addCircle(10, 10, 2.0f) });
    generate();
    ASSERT_TRUE(op->errors.isEmpty()) << op->errors.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(op->warnings.isEmpty()) << op->warnings.join(QLatin1Char('|')).toStdString();
    const QList<VERT> moves = Moves(*recordOf(op));
    const QList<float> radii = HelixRadii(moves, Point2(10, 10));
    int onHelix = 0;
    for (float r : radii)
        onHelix += std::fabs(r - 1.0f) < 1e-3f ? 1 : 0;
    // 1 degree steps over 2I + 6 - 0.7 of travel at 0.7 per turn: hundreds of points.
    EXPECT_GT(onHelix, 2500);
    for (float r : radii)
        EXPECT_LE(r, 1.0f + 1e-3f);
    ASSERT_EQ(op->threadInfo.size(), 1);
    EXPECT_EQ(op->threadInfo.at(0).center, Point2(10, 10));
    EXPECT_EQ(op->threadInfo.at(0).startCut.size(), 1);
    EXPECT_EQ(op->threadInfo.at(0).startLeadOut.size(), 1);
    // Top down from the stock top: never deeper than the thread plus one pitch.
    float lowest = 0.0f;
    for (const VERT &v : moves)
        lowest = std::min(lowest, Toolpath::Z(v));
    EXPECT_GT(lowest, -(6.0f + 0.7f + 0.35f + 1e-3f));
    EXPECT_LT(lowest, -6.0f + 0.35f);
}

TEST_F(CutBuilderThreadTest, PassesStepInAndSpringPassesRepeatTheLast)
{
    auto *op = m4({ addCircle(0, 0, 2.0f) });
    op->millingPasses = 2;
    op->passEngagements = { 50.0f, 100.0f };
    op->springPasses = 3;
    generate();
    ASSERT_TRUE(op->warnings.isEmpty()) << op->warnings.join(QLatin1Char('|')).toStdString();
    const QList<VERT> moves = Moves(*recordOf(op));
    const QList<float> radii = HelixRadii(moves, Point2(0, 0));
    const float depthR = 0.35f;
    int first = 0;
    int last = 0;
    for (float r : radii) {
        first += std::fabs(r - (1.0f - 0.5f * depthR)) < 1e-3f ? 1 : 0;
        last += std::fabs(r - 1.0f) < 1e-3f ? 1 : 0;
    }
    EXPECT_GT(first, 100);
    // The last pass cut once and repeated three times.
    EXPECT_NEAR(double(last) / first, 4.0, 0.05);
    const ThreadMillRecord &info = op->threadInfo.at(0);
    EXPECT_EQ(info.startCut.size(), 2);
    const auto *path = static_cast<PathShape *>(recordOf(op)->paths.at(1));
    const int lastPass = info.passesEnd - info.finalPassStart;
    // Plus the final rapid to the safe height.
    EXPECT_EQ(path->prims.size(), info.passesEnd + 3 * lastPass + 1);
    // Every primitive still joins consecutive vertices.
    for (int i = 0; i < path->prims.size(); ++i) {
        EXPECT_EQ(path->prims.at(i).p0, i);
        EXPECT_EQ(path->prims.at(i).p1, i + 1);
    }
}

TEST_F(CutBuilderThreadTest, BottomUpStartsAtTheThreadDepthNotTheStockBottom)
{
    setup.maxDepth = 30.0f; // a blind hole: the stock is deeper than the thread
    auto *op = m4({ addCircle(0, 0, 2.0f) });
    op->helixDirection = 1;
    generate();
    ASSERT_TRUE(op->warnings.isEmpty()) << op->warnings.join(QLatin1Char('|')).toStdString();
    const QList<VERT> moves = Moves(*recordOf(op));
    float lowest = 0.0f;
    int lowestAt = 0;
    for (int i = 0; i < moves.size(); ++i) {
        if (Toolpath::Z(moves.at(i)) < lowest) {
            lowest = Toolpath::Z(moves.at(i));
            lowestAt = i;
        }
    }
    EXPECT_GT(lowest, -(6.0f + 0.7f + 0.35f + 1e-3f));
    EXPECT_LT(lowest, -6.0f);
    // It climbs from there.
    EXPECT_GT(Toolpath::Z(moves.at(lowestAt + 50)), lowest);
}

TEST_F(CutBuilderThreadTest, NonCirclesAreDroppedWithAWarning)
{
    auto *op = m4({ add(Rect(20, 20, 5, 5)), addCircle(0, 0, 2.0f) });
    ignoreWarnings();
    generate();
    EXPECT_TRUE(op->warnings.contains(
        QStringLiteral("contains one or more non-circle shapes that will be skipped.")));
    ASSERT_EQ(op->threadInfo.size(), 1);
    EXPECT_EQ(op->threadInfo.at(0).center, Point2(0, 0));
    EXPECT_FALSE(builder->aborted);
}

TEST_F(CutBuilderThreadTest, SettingsThatCannotBeThreadedWarn)
{
    struct Case {
        const char *name;
        std::function<void(Cut_ThreadMilling *)> change;
        const char *warning;
    };
    const QList<Case> cases = {
        { "no circles", [](Cut_ThreadMilling *) {},
          "contains no circle shapes and will be skipped" },
        { "engagement below 1", [](Cut_ThreadMilling *op) { op->passEngagements = { 0.4f }; },
          "no valid passEngagements and will be skipped" },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ENG.operations->Reset();
        QList<Shape *> shapes;
        if (QByteArray(c.name) == "no circles")
            shapes = { add(Rect(0, 0, 4, 4)) };
        else
            shapes = { addCircle(0, 0, 2.0f) };
        auto *op = m4(shapes);
        c.change(op);
        ignoreWarnings();
        generate();
        EXPECT_TRUE(op->warnings.contains(QString::fromLatin1(c.warning)))
            << op->warnings.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(recordOf(op)->paths.isEmpty());
        ++ran;
    }
    EXPECT_EQ(ran, cases.size());
}

} // namespace
