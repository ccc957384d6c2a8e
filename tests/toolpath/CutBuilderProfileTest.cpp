#include "ToolpathTestKit.h"

#include "Rs274Runner.h"
#include "ToolpathJobKit.h"

#include "core/UnitConv.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ToolpathTestKit;

// Distance from p to the outline of a polygon.
double DistanceToOutline(const QList<Point2> &polygon, const Point2 &p)
{
    double best = 1e30;
    for (int i = 0; i < polygon.size(); ++i) {
        const Point2 a = polygon.at(i);
        const Point2 b = polygon.at((i + 1) % polygon.size());
        const Point2 d = b - a;
        double t = (p - a).Dot(d) / d.LengthSquared();
        t = std::clamp(t, 0.0, 1.0);
        const double dx = a.x + t * d.x - p.x;
        const double dy = a.y + t * d.y - p.y;
        best = std::min(best, std::hypot(dx, dy));
    }
    return best;
}

class CutBuilderProfileTest : public ToolpathFixture {
protected:
    Cut_Profile *profileOp(const QList<Shape *> &shapes, int side)
    {
        auto *op = addOp<Cut_Profile>(shapes);
        op->whichSide = side;
        op->cutEntryType = 0;
        op->finalDepth = 6.0f;
        op->passDepth = 2.0f;
        return op;
    }
    // A profile of one polygon with tabs at the given points: partial
    // retract, 4 wide, 2 thick.
    Cut_Profile *tabbedProfile(const QList<Point2> &outline, const QList<Point2> &tabs, int side)
    {
        PathShape *shape = add(Polygon(outline));
        shape->SetTabs(tabs, true);
        shape->SetTabsClean();
        auto *op = profileOp({ shape }, side);
        op->Tabs.enabled = true;
        op->Tabs.size = 4.0f;
        op->Tabs.tabType = CNCTabs::PartialRetract;
        op->Tabs.thickness = 2.0f;
        return op;
    }
    // The cutting moves (feed > 0) at one Z.
    static QList<VERT> AtZ(const QList<VERT> &moves, float z)
    {
        QList<VERT> at;
        for (const VERT &v : moves) {
            if (Toolpath::Feed(v) > 0.0f && std::fabs(Toolpath::Z(v) - z) < 1e-4f)
                at.append(v);
        }
        return at;
    }
    static double SignedArea(const QList<VERT> &loop)
    {
        double area = 0.0;
        for (int i = 0; i < loop.size(); ++i) {
            const VERT &a = loop.at(i);
            const VERT &b = loop.at((i + 1) % loop.size());
            area += double(a.vx) * b.vy - double(b.vx) * a.vy;
        }
        return area * 0.5;
    }
};

TEST_F(CutBuilderProfileTest, ClimbAndConventionalInsideAndOutside)
{
    struct Case {
        const char *name;
        int side;
        int direction;
        bool counterClockwise;
    };
    const Case cases[] = {
        { "inside climb", CutSide_Inside, 0, true },
        { "inside conventional", CutSide_Inside, 1, false },
        { "outside climb", CutSide_Outside, 0, false },
        { "outside conventional", CutSide_Outside, 1, true },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ENG.operations->Reset();
        auto *op = profileOp({ add(Rect(0, 0, 20, 20)) }, c.side);
        op->cutDirection = c.direction;
        generate();
        ASSERT_TRUE(op->warnings.isEmpty()) << op->warnings.join(QLatin1Char('|')).toStdString();
        const QList<VERT> pass = AtZ(Moves(*recordOf(op)), -2.0f);
        ASSERT_GT(pass.size(), 3);
        EXPECT_EQ(SignedArea(pass) > 0.0, c.counterClockwise) << SignedArea(pass);
        const double expected = c.side == CutSide_Inside ? 17.0 * 17.0 : 23.0 * 23.0;
        EXPECT_NEAR(std::fabs(SignedArea(pass)), expected, c.side == CutSide_Inside ? 0.5 : 3.0);
        ++ran;
    }
    EXPECT_EQ(ran, 4);
}

TEST_F(CutBuilderProfileTest, PassLevelsAndTheSpiralLap)
{
    struct Case {
        const char *name;
        int entry;
        QList<float> levels;
    };
    const QList<Case> cases = {
        { "plunge", 0, { -3.0f, -6.0f, -9.0f, -10.0f } },
        { "zig-zag ramp", 1, { -3.0f, -6.0f, -9.0f, -10.0f } },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ENG.operations->Reset();
        auto *op = profileOp({ add(Rect(0, 0, 20, 20)) }, CutSide_Outside);
        op->cutEntryType = c.entry;
        op->finalDepth = 10.0f;
        op->passDepth = 3.0f;
        generate();
        const QList<VERT> moves = Moves(*recordOf(op));
        for (float z : c.levels)
            EXPECT_GT(AtZ(moves, z).size(), 4) << z;
        float lowest = 0.0f;
        for (const VERT &v : moves)
            lowest = std::min(lowest, Toolpath::Z(v));
        EXPECT_FLOAT_EQ(lowest, -10.0f);
        ++ran;
    }
    EXPECT_EQ(ran, cases.size());

    // Spiral: four descending laps, then a fifth flat at the final depth.
    ENG.operations->Reset();
    auto *op = profileOp({ add(Rect(0, 0, 20, 20)) }, CutSide_Outside);
    op->cutEntryType = 2;
    op->finalDepth = 10.0f;
    op->passDepth = 3.0f;
    generate();
    const QList<VERT> moves = Moves(*recordOf(op));
    const QList<VERT> flat = AtZ(moves, -10.0f);
    ASSERT_GT(flat.size(), 4);
    // The flat lap is one full loop: its length is the offset outline's.
    double flatLength = 0.0;
    for (int i = 1; i < flat.size(); ++i)
        flatLength
            += std::hypot(flat.at(i).vx - flat.at(i - 1).vx, flat.at(i).vy - flat.at(i - 1).vy);
    EXPECT_NEAR(flatLength, 80.0 + 2.0 * M_PI * 1.5, 1.0);
    // Z never rises while the laps descend.
    float z = 0.0f;
    for (const VERT &v : moves) {
        if (Toolpath::Feed(v) > 0.0f && Toolpath::Z(v) < 0.0f) {
            EXPECT_LE(Toolpath::Z(v), z + 1e-4f);
            z = Toolpath::Z(v);
        }
    }
}

TEST_F(CutBuilderProfileTest, CutStaysAtToolRadiusAndRisesOverTabs)
{
    const QList<Point2> square = { Point2(0, 0), Point2(40, 0), Point2(40, 40), Point2(0, 40) };
    auto *op = tabbedProfile(square, { Point2(20, 0), Point2(40, 20) }, CutSide_Outside);
    generate();
    ASSERT_TRUE(op->errors.isEmpty()) << op->errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(op->warnings.isEmpty()) << op->warnings.join(QLatin1Char('|')).toStdString();
    const QList<VERT> moves = Moves(*recordOf(op));
    int sampled = 0;
    int onTabs = 0;
    for (int i = 1; i < moves.size(); ++i) {
        const VERT &a = moves.at(i - 1);
        const VERT &b = moves.at(i);
        if (Toolpath::Feed(b) <= 0.0f || Toolpath::Z(b) >= 0.0f)
            continue;
        // Sample along each cutting move, not only at its ends.
        for (int k = 0; k <= 4; ++k) {
            const float t = float(k) / 4.0f;
            const Point2 p(a.vx + t * (b.vx - a.vx), a.vy + t * (b.vy - a.vy));
            EXPECT_NEAR(DistanceToOutline(square, p), 1.5, 0.01) << p.x << "," << p.y;
            ++sampled;
        }
        // Above the last pass's level only over a tab: within the tab zone
        // (size + diameter) of a tab point, and no higher than the tab top.
        if (Toolpath::Z(b) > -6.0f + 1e-4f && Toolpath::Z(a) <= -6.0f + 1e-4f) {
            const Point2 p = b.Pos();
            const bool nearTab = std::hypot(p.x - 20.0f, p.y + 1.5f) < 3.6f
                || std::hypot(p.x - 41.5f, p.y - 20.0f) < 3.6f;
            EXPECT_TRUE(nearTab) << p.x << "," << p.y;
            ++onTabs;
        }
    }
    EXPECT_GT(sampled, 100);
    EXPECT_GE(onTabs, 2); // the last pass rises at both tabs
    float highestOnLastPass = -6.0f;
    for (const VERT &v : moves) {
        if (Toolpath::Feed(v) > 0.0f && Toolpath::Z(v) < -4.0f + 1e-4f && Toolpath::Z(v) > -6.0f)
            highestOnLastPass = std::max(highestOnLastPass, Toolpath::Z(v));
    }
    EXPECT_NEAR(highestOnLastPass, -4.0f, 1e-4f); // tab top: final depth + thickness
}

TEST_F(CutBuilderProfileTest, CornerTabsSurviveAnInsideOffset)
{
    // Each tab lies 1.5 x sqrt 2 from the inner corner it belongs to, not
    // straight across: all four stay, and the last pass rises at each.
    const QList<Point2> corners = { Point2(0, 0), Point2(60, 0), Point2(60, 40), Point2(0, 40) };
    auto *op = tabbedProfile(corners, corners, CutSide_Inside);
    generate();
    ASSERT_TRUE(op->warnings.isEmpty()) << op->warnings.join(QLatin1Char('|')).toStdString();
    const QList<VERT> moves = Moves(*recordOf(op));
    qsizetype lastPass = 0;
    while (lastPass < moves.size() && Toolpath::Z(moves.at(lastPass)) > -6.0f + 1e-4f)
        ++lastPass;
    ASSERT_LT(lastPass, moves.size());
    int ran = 0;
    for (const Point2 &corner : corners) {
        const Point2 inner(corner.x == 0 ? 1.5f : corner.x - 1.5f,
                           corner.y == 0 ? 1.5f : corner.y - 1.5f);
        SCOPED_TRACE(testing::Message() << inner.x << "," << inner.y);
        float highest = -6.0f;
        for (qsizetype i = lastPass; i < moves.size(); ++i) {
            const VERT &v = moves.at(i);
            if (Toolpath::Feed(v) > 0.0f && (v.Pos() - inner).Length() < 3.6f)
                highest = std::max(highest, Toolpath::Z(v));
        }
        EXPECT_NEAR(highest, -4.0f, 1e-4f);
        ++ran;
    }
    EXPECT_EQ(ran, 4);
}

TEST_F(CutBuilderProfileTest, TabZonesMayNotTouch)
{
    struct Case {
        const char *name;
        float gap;
        int kept;
    };
    const Case cases[] = { { "12 apart", 12.0f, 2 }, { "11 apart", 11.0f, 1 } };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *line = Line(Point2(0, 0), Point2(100, 0));
        std::unique_ptr<PathShape> owned(line);
        line->SetTabs({ Point2(30, 0), Point2(30 + c.gap, 0) }, true);
        line->SetTabsClean();
        Cut_Profile op;
        op.Tabs.size = 5.0f;
        op.tool.diameterMm = 6.0f;
        CutBuilder builder;
        QList<Shape *> paths { line };
        QHash<Shape *, QList<float>> table;
        builder.FilterTabs(&op, paths, table);
        ASSERT_EQ(table.value(line).size(), c.kept);
        EXPECT_NEAR(table.value(line).first(), 30.0f, 1e-3f);
        ++ran;
    }
    EXPECT_EQ(ran, 2);
}

TEST_F(CutBuilderProfileTest, GenerationKeepsTheUsersTabType)
{
    PathShape *shape = add(Rect(0, 0, 40, 40));
    shape->SetTabs({ Point2(20, 0) }, true);
    shape->SetTabsClean();
    auto *op = profileOp({ shape }, CutSide_Outside);
    op->Tabs.enabled = true;
    op->Tabs.tabType = CNCTabs::PartialRetract;
    op->Tabs.thickness = 10.0f; // as high as the cut: cut as a full retract
    generate();
    EXPECT_EQ(op->Tabs.tabType, CNCTabs::PartialRetract);
    EXPECT_EQ(recordOf(op)->Settings()->GetCutType(), CutSetting::Profile);
    float highest = -10.0f;
    for (const VERT &v : Moves(*recordOf(op))) {
        if (Toolpath::Feed(v) > 0.0f && Toolpath::Z(v) < 0.5f)
            highest = std::max(highest, Toolpath::Z(v));
    }
    EXPECT_NEAR(highest, 0.0f, 1e-4f); // full retract: the tab rises to the cut's top
}

TEST_F(CutBuilderProfileTest, OpenCutWithATabNearItsEndStartsAtTheLevel)
{
    auto *line = add(Line(Point2(0, 0), Point2(50, 0)));
    line->SetTabs({ Point2(48, 0) }, true);
    line->SetTabsClean();
    auto *op = profileOp({ line }, CutSide_On);
    op->Tabs.enabled = true;
    op->Tabs.tabType = CNCTabs::PartialRetract;
    op->Tabs.thickness = 1.0f;
    op->finalDepth = 2.0f;
    generate();
    const QList<VERT> moves = Moves(*recordOf(op));
    // The first cutting move along the line runs at the cut level: no phantom tab at the start.
    for (int i = 1; i < moves.size(); ++i) {
        if (Toolpath::Feed(moves.at(i)) > 0.0f && moves.at(i).vx > moves.at(i - 1).vx) {
            EXPECT_FLOAT_EQ(Toolpath::Z(moves.at(i)), -2.0f);
            EXPECT_FLOAT_EQ(Toolpath::Z(moves.at(i - 1)), -2.0f);
            break;
        }
    }
}

TEST_F(CutBuilderProfileTest, ProblemsBecomeOperationWarnings)
{
    auto *none = profileOp({ add(Rect(0, 0, 10, 10)) }, CutSide_None);
    auto *line = Line(Point2(0, 50), Point2(30, 50));
    auto *bore = addOp<Cut_Bore>({ add(line), addCircle(50, 50, 5.0f) });
    ignoreWarnings();
    generate();
    EXPECT_TRUE(none->warnings.contains(
        QStringLiteral("Has the 'side' option set to 'None' and will be skipped")));
    EXPECT_TRUE(recordOf(none)->paths.isEmpty());
    EXPECT_FALSE(recordOf(bore)->paths.isEmpty());
}

TEST_F(CutBuilderProfileTest, ShapesAndTabsTheToolCannotCutAreReported)
{
    // A 2 mm square inside a 3 mm tool's reach vanishes with its tab; the
    // 20 mm square beside it is still cut. Near it, the tab reaches the big
    // square's path, which is not made from its shape: it is dropped. Far
    // from it, the tab finds no path at all.
    struct Case {
        const char *name;
        float bigX;
        const char *tabWarning;
    };
    const Case cases[] = {
        { "beside another shape", 10.0f,
          "Due to shape offsetting, some tabs could not be relocated and will be skipped." },
        { "alone", 100.0f, "Unable to generate Tabs, please check the dimensions of the shape" },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathShape *tiny = add(Rect(0, 0, 2, 2));
        tiny->SetTabs({ Point2(1, 0) }, true);
        tiny->SetTabsClean();
        auto *op = profileOp({ tiny, add(Rect(c.bigX, 0, 20, 20)) }, CutSide_Inside);
        op->Tabs.enabled = true;
        op->Tabs.tabType = CNCTabs::FullRetract;
        ignoreWarnings();
        generate();
        EXPECT_TRUE(op->warnings.contains(
            QStringLiteral("One or more shapes are too small for the tool and were skipped")));
        EXPECT_TRUE(op->warnings.contains(QString::fromLatin1(c.tabWarning)))
            << op->warnings.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(op->troubleshoot);
        EXPECT_FALSE(recordOf(op)->paths.isEmpty());
        op->doOutput = false;
        ++ran;
    }
    EXPECT_EQ(ran, 2);
}

TEST_F(CutBuilderProfileTest, TabGeometryPerKind)
{
    struct Case {
        const char *name;
        int type;
        float size;
        float diameter;
        float thickness;
        float topStart; // relative to the tab centre 50
        float topEnd;
        float topZ;
        float zoneHalf;
    };
    const QList<Case> cases = {
        { "full retract", CNCTabs::FullRetract, 5.0f, 6.0f, 0.0f, -5.49f, 5.49f, -2.0f, 5.5f },
        { "partial retract", CNCTabs::PartialRetract, 5.0f, 6.0f, 3.0f, -5.49f, 5.49f, -9.0f,
          5.5f },
        { "ramp", CNCTabs::Ramp, 10.0f, 6.0f, 3.0f, -3.0f, 3.0f, -9.0f, 8.0f },
        { "pointed ramp", CNCTabs::Ramp, 10.0f, 12.0f, 3.0f, 0.0f, 0.0f, -9.0f, 11.0f },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Cut_Profile op;
        op.startDepth = 2.0f;
        op.finalDepth = 12.0f;
        op.tool.diameterMm = c.diameter;
        op.Tabs.size = c.size;
        op.Tabs.tabType = c.type;
        op.Tabs.thickness = c.thickness;
        auto record = std::make_shared<OP_INFO>();
        std::unique_ptr<PathShape> line(Line(Point2(0, 0), Point2(100, 0)));
        QList<float> positions { 50.0f };
        TabVars vars;
        bool extended = false;
        float startZ = -12.0f;
        CutBuilder builder;
        builder.InitTabVar(vars, positions, record, &op, line.get(), -12.0f, startZ, extended, 0, 0,
                           0);
        EXPECT_NEAR(vars.topStart - 50.0f, c.topStart, 1e-4f);
        EXPECT_NEAR(vars.topEnd - 50.0f, c.topEnd, 1e-4f);
        EXPECT_FLOAT_EQ(vars.topZ, c.topZ);
        EXPECT_NEAR(vars.upFoot.x, 50.0f - c.zoneHalf, 1e-4f);
        EXPECT_NEAR(vars.downFoot.x, 50.0f + c.zoneHalf, 1e-4f);
        // A flat pass at the final depth climbs where the zone begins.
        EXPECT_NEAR(vars.rampStart, 50.0f - c.zoneHalf, 1e-3f);
        EXPECT_NEAR(vars.rampEnd, 50.0f + c.zoneHalf, 1e-3f);
        EXPECT_FALSE(extended);
        EXPECT_FLOAT_EQ(startZ, -12.0f);
        ++ran;
    }
    EXPECT_EQ(ran, cases.size());
}

} // namespace

// The job of a tabbed profile, written by the G-code protocol and read back
// by LinuxCNC's interpreter: it accepts the program, every cutting move
// stays at the tool radius from the shape and never below the final depth,
// and the cut rises from the final depth to the tab top only at the tabs.
class CutBuilderProfileJobTest : public CutBuilderProfileTest {
protected:
    void TearDown() override
    {
        ENG.deviceUnits.SetUnits(UNITS_MM_SEC);
        CutBuilderProfileTest::TearDown();
    }
};

TEST_F(CutBuilderProfileJobTest, TabbedProfileJobReadsInTheInterpreter)
{
    const QList<Point2> square = { Point2(0, 0), Point2(40, 0), Point2(40, 40), Point2(0, 40) };
    const QList<Point2> tabs = { Point2(20, 0), Point2(40, 20), Point2(0, 0) };
    auto *op = tabbedProfile(square, tabs, CutSide_Outside);
    op->tool.index = 1;
    op->feedRate = 20.0f;
    op->plungeRate = 5.0f;
    generate();
    ASSERT_TRUE(op->errors.isEmpty()) << op->errors.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(op->warnings.isEmpty()) << op->warnings.join(QLatin1Char('|')).toStdString();

    const QByteArray program = LinuxCncJob(*builder);
    ASSERT_FALSE(program.isEmpty());
    const QString output = OstraneTest::RunRs274(program, "T1 P1 D3 Z0 ;\n");
    ASSERT_FALSE(output.isEmpty()) << program.toStdString();

    const float tabZoneMm = 0.5f * 4.0f + 1.5f + 0.1f;
    const auto nearTab = [&](const Point2 &p) {
        for (const Point2 &tab : tabs) {
            if (std::hypot(tab.x - p.x, tab.y - p.y) < 1.5 + tabZoneMm)
                return true;
        }
        return false;
    };
    Point2 last;
    double lastZ = 100.0;
    int feeds = 0;
    int sampled = 0;
    int risesAtTabs = 0;
    double lowest = 0.0;
    bool overTab = false;
    double peak = -100.0;
    for (const OstraneTest::Rs274Canon::Move &move : OstraneTest::ReadRs274Canon(output).moves) {
        if (move.arc)
            continue;
        const Point2 p(float(move.x), float(move.y));
        const double z = move.z;
        if (move.feed && z < 0.0 && lastZ < 0.0) {
            ++feeds;
            for (int k = 0; k <= 4; ++k) {
                const float t = float(k) / 4.0f;
                const Point2 q = last + (p - last) * t;
                EXPECT_NEAR(DistanceToOutline(square, q), 1.5, 0.01) << move.line.toStdString();
                ++sampled;
            }
            if (lastZ < -6.0 + 1e-3 && z > -6.0 + 1e-3) {
                EXPECT_TRUE(nearTab(p)) << move.line.toStdString();
                ++risesAtTabs;
                overTab = true;
                peak = z;
            } else if (overTab && z < -6.0 + 1e-3) {
                EXPECT_NEAR(peak, -4.0, 1e-3) << "the tab top: final depth + thickness";
                overTab = false;
            }
            peak = std::max(peak, z);
            lowest = std::min(lowest, z);
        }
        last = p;
        lastZ = z;
    }
    EXPECT_GT(feeds, 20);
    EXPECT_GT(sampled, 100);
    EXPECT_GE(lowest, -6.0 - 1e-3);
    EXPECT_NEAR(lowest, -6.0, 1e-3);
    EXPECT_GE(risesAtTabs, 2);
}
