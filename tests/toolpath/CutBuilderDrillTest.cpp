#include "ToolpathTestKit.h"

#include <gtest/gtest.h>

namespace {

using namespace ToolpathTestKit;

class CutBuilderDrillTest : public ToolpathFixture {
protected:
    // Z of every feed move that goes down, in order.
    static QList<float> PlungeDepths(const QList<VERT> &moves)
    {
        QList<float> depths;
        for (int i = 1; i < moves.size(); ++i) {
            if (Toolpath::Feed(moves.at(i)) > 0.0f
                && Toolpath::Z(moves.at(i)) < Toolpath::Z(moves.at(i - 1)) - 1e-4f
                && Toolpath::Z(moves.at(i)) < 0.0f)
                depths.append(Toolpath::Z(moves.at(i)));
        }
        return depths;
    }
};

TEST_F(CutBuilderDrillTest, EntryTypesReachTheirDepths)
{
    struct Case {
        const char *name;
        int entry;
        int retract;
        bool useBitTip;
        cncToolDef::TYPE toolType;
        float finalDepth;
        QList<float> plunges; // Z of the downward feed moves after the surface
        QList<float> lifts; // Z after each plunge
    };
    const float full = 5.0f; // stock top 0 + retractDistance
    const QList<Case> cases = {
        { "plunge", Cut_Drill::Plunge, 0, true, cncToolDef::EndMill, 5.0f, { -5.0f }, { 3.0f } },
        { "peck full",
          Cut_Drill::Peck,
          0,
          true,
          cncToolDef::EndMill,
          5.0f,
          { -2.0f, -4.0f, -5.0f },
          { full, full, 3.0f } },
        { "peck partial",
          Cut_Drill::Peck,
          1,
          true,
          cncToolDef::EndMill,
          5.0f,
          { -2.0f, -4.0f, -5.0f },
          { 3.0f, 1.0f, 3.0f } },
        { "spot", Cut_Drill::Spot, 0, true, cncToolDef::EndMill, 12.0f, { -0.5f }, { 3.0f } },
        // 118 degree drill of 6 mm to the shoulder: 3 / tan(59) deeper.
        { "shoulder depth",
          Cut_Drill::Plunge,
          0,
          false,
          cncToolDef::Drill,
          5.0f,
          { -5.0f - 1.8025862f },
          { 3.0f } },
        // 90 degree countersink 4 mm across: 2 deep, whatever the final depth.
        { "countersink",
          Cut_Drill::Countersink,
          0,
          true,
          cncToolDef::VBit,
          9.0f,
          { -2.0f },
          { 3.0f } },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ENG.operations->Reset();
        auto *op = addOp<Cut_Drill>({ add(Rect(9, 19, 2, 2)) });
        op->drillEntryType = c.entry;
        op->drillRetractType = c.retract;
        op->useBitTip = c.useBitTip;
        op->finalDepth = c.finalDepth;
        op->tool.type = c.toolType;
        op->tool.diameterMm = 6.0f;
        op->tool.includedAngleDegrees = c.toolType == cncToolDef::Drill ? 118.0f : 90.0f;
        op->holeDiameter = 4.0f;
        generate();
        ASSERT_TRUE(op->errors.isEmpty()) << op->errors.join(QLatin1Char('|')).toStdString();
        const QList<VERT> moves = Moves(*recordOf(op));
        const QList<float> plunges = PlungeDepths(moves);
        ASSERT_EQ(plunges.size(), c.plunges.size());
        for (int i = 0; i < plunges.size(); ++i)
            EXPECT_NEAR(plunges.at(i), c.plunges.at(i), 1e-4f);
        QList<float> lifts;
        for (int i = 1; i < moves.size(); ++i) {
            if (Toolpath::Z(moves.at(i)) > Toolpath::Z(moves.at(i - 1))
                && Toolpath::Z(moves.at(i - 1)) < 0.0f)
                lifts.append(Toolpath::Z(moves.at(i)));
        }
        EXPECT_EQ(lifts, c.lifts);
        for (const VERT &v : moves) {
            EXPECT_FLOAT_EQ(v.vx, 10.0f);
            EXPECT_FLOAT_EQ(v.vy, 20.0f);
        }
        EXPECT_EQ(Toolpath::Z(moves.first()), setup.safeHeightZ);
        EXPECT_EQ(Toolpath::Z(moves.last()), setup.safeHeightZ);
        ++ran;
    }
    EXPECT_EQ(ran, cases.size());
}

TEST_F(CutBuilderDrillTest, CountersinkThatCannotBeComputedWarnsAndCutsNothing)
{
    auto *op = addOp<Cut_Drill>({ add(Rect(0, 0, 2, 2)) });
    op->drillEntryType = Cut_Drill::Countersink;
    op->tool.type = cncToolDef::EndMill;
    ignoreWarnings();
    generate();
    EXPECT_TRUE(op->warnings.contains(
        QStringLiteral("failed because the countersink depth could not be calculated.")));
    EXPECT_TRUE(recordOf(op)->paths.isEmpty());
}

TEST_F(CutBuilderDrillTest, HolesGoNearestFirstWithVerticalTravelWeighted)
{
    // From the origin (10, 0) and (0, 9.6) cost 100 and 101.4: x first.
    // From (10, 0) the hole at (10, 9.6) is nearer than (0, 9.6).
    auto *op = addOp<Cut_Drill>(
        { add(Rect(-1, 8.6f, 2, 2)), add(Rect(9, -1, 2, 2)), add(Rect(9, 8.6f, 2, 2)) });
    generate();
    QList<Point2> visited;
    for (const VERT &v : Moves(*recordOf(op))) {
        if (visited.isEmpty() || !(visited.last() == v.Pos()))
            visited.append(v.Pos());
    }
    ASSERT_EQ(visited.size(), 3);
    EXPECT_NEAR(visited.at(0).x, 10.0f, 1e-4f);
    EXPECT_NEAR(visited.at(0).y, 0.0f, 1e-4f);
    EXPECT_NEAR(visited.at(1).x, 10.0f, 1e-4f);
    EXPECT_NEAR(visited.at(2).x, 0.0f, 1e-4f);
    EXPECT_NEAR(builder->toolPos.x, 0.0f, 1e-4f);
}

} // namespace
