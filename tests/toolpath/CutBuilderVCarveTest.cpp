#include "ToolpathTestKit.h"

#include "Rs274Runner.h"
#include "ToolpathJobKit.h"

#include "core/UnitConv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace ToolpathTestKit;

// The shortest distance from p to the outlines (every edge of every polygon).
double DistanceToOutlines(const QList<QList<Point2>> &outlines, const Point2 &p)
{
    double best = 1e30;
    for (const QList<Point2> &outline : outlines) {
        for (qsizetype i = 0; i < outline.size(); ++i) {
            const Point2 a = outline.at(i);
            const Point2 b = outline.at((i + 1) % outline.size());
            const double dx = double(b.x) - a.x;
            const double dy = double(b.y) - a.y;
            const double length2 = dx * dx + dy * dy;
            double t = length2 > 0.0
                ? ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / length2
                : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
        }
    }
    return best;
}

class CutBuilderVCarveTest : public ToolpathFixture {
protected:
    // A V-carve of the outlines (the first outer, the others holes) with a
    // 6 mm tool; one pass as deep as the tool allows, so no depth pass here.
    Cut_VCarve *carveOp(const QList<QList<Point2>> &outlines, cncToolDef::TYPE type, float angle)
    {
        QList<Shape *> shapes;
        for (const QList<Point2> &outline : outlines)
            shapes.append(add(Polygon(outline)));
        auto *op = addOp<Cut_VCarve>(shapes);
        op->tool.type = type;
        op->tool.includedAngleDegrees = angle;
        op->tool.diameterMm = 6.0f;
        op->tool.lengthMm = 20.0f;
        op->tool.RecomputeToolLength();
        op->passDepth = op->tool.lengthMm * 0.99f;
        op->finalDepth = 0.0f;
        op->feedRate = 25.0f;
        return op;
    }

    // Surface of the carve: the stock top less the start depth.
    float surfaceOf(const Cut_VCarve *op) const { return recordOf(op)->stockTopZ - op->startDepth; }
};

QList<Point2> RectPoints(float x, float y, float w, float h)
{
    return { Point2(x, y), Point2(x + w, y), Point2(x + w, y + h), Point2(x, y + h) };
}

// At every cutting point the tool is exactly as wide, at the cut surface, as
// the design is there: its radius at the cut's depth equals the point's
// distance to the outline.
TEST_F(CutBuilderVCarveTest, DepthMakesTheToolTouchBothWalls)
{
    struct Case {
        const char *name;
        QList<QList<Point2>> outlines;
        cncToolDef::TYPE type;
        float angle;
        float tip; // tip diameter (end mill) or ball radius
        float startDepth;
        float deepest; // expected deepest cut below the surface
    };
    const double tan30 = std::tan(30.0 * M_PI / 180.0);
    const double tan15 = std::tan(15.0 * M_PI / 180.0);
    const QList<Point2> lShape = { Point2(0, 0), Point2(20, 0), Point2(20, 4),
                                   Point2(4, 4), Point2(4, 16), Point2(0, 16) };
    // The widest place of a 4 mm bend: the circle on both outer walls through
    // the inner corner.
    const double bend = 4.0 * std::sqrt(2.0) / (1.0 + std::sqrt(2.0));
    const QList<Case> cases = {
        { "V-bit strip",
          { RectPoints(0, 0, 20, 4) },
          cncToolDef::VBit,
          60.0f,
          0.0f,
          0.0f,
          float(2.0 / tan30) },
        { "V-bit below the surface",
          { RectPoints(0, 0, 20, 4) },
          cncToolDef::VBit,
          90.0f,
          0.0f,
          1.5f,
          2.0f },
        { "V-bit L", { lShape }, cncToolDef::VBit, 60.0f, 0.0f, 0.0f, float(bend / tan30) },
        { "V-bit frame",
          { RectPoints(0, 0, 30, 30), RectPoints(4, 4, 22, 22) },
          cncToolDef::VBit,
          90.0f,
          0.0f,
          0.0f,
          float(bend) },
        { "tapered end mill",
          { RectPoints(0, 0, 20, 4) },
          cncToolDef::TaperedEndMill,
          30.0f,
          1.0f,
          0.0f,
          float((2.0 - 0.5) / tan15) },
        { "tapered ball mill",
          { RectPoints(0, 0, 20, 4) },
          cncToolDef::TaperedBallMill,
          30.0f,
          0.5f,
          0.0f,
          -1.0f },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ENG.operations->Reset();
        auto *op = carveOp(c.outlines, c.type, c.angle);
        op->tool.tipDiameterMm = c.type == cncToolDef::TaperedEndMill ? c.tip : 0.0f;
        op->tool.radiusMm = c.type == cncToolDef::TaperedBallMill ? c.tip : 0.0f;
        op->startDepth = c.startDepth;
        generate();
        ASSERT_TRUE(op->warnings.isEmpty()) << op->warnings.join(u'|').toStdString();
        ASSERT_TRUE(op->errors.isEmpty()) << op->errors.join(u'|').toStdString();
        const float surface = surfaceOf(op);
        const QList<VERT> moves = Moves(*recordOf(op));
        int cuts = 0;
        float deepest = 0.0f;
        for (const VERT &v : moves) {
            if (Toolpath::Feed(v) <= 0.0f)
                continue;
            const float depth = surface - Toolpath::Z(v);
            ASSERT_GE(depth, -1e-4f);
            deepest = std::max(deepest, depth);
            if (depth < 1e-3f)
                continue; // the surface moves of a flat tip
            const double r = DistanceToOutlines(c.outlines, Point2(v.vx, v.vy));
            // Ball steps interpolate the radius between axis points.
            const double tolerance = c.type == cncToolDef::TaperedBallMill ? 0.03 : 2e-3;
            EXPECT_NEAR(op->tool.GetRadiusAtHeight(depth), r, tolerance)
                << "at " << v.vx << ", " << v.vy << " depth " << depth;
            ++cuts;
        }
        EXPECT_GT(cuts, 3);
        if (c.deepest > 0.0f)
            EXPECT_NEAR(deepest, c.deepest, 2e-3f);
        ++ran;
    }
    EXPECT_EQ(ran, int(cases.size()));
}

TEST_F(CutBuilderVCarveTest, MaximumDepthMakesAFlatBottom)
{
    auto *op = carveOp({ RectPoints(0, 0, 20, 4) }, cncToolDef::VBit, 90.0f);
    op->useMaxDepth = true;
    op->maxDepth = 1.0f;
    op->stepOver = 0.4f;
    generate();
    ASSERT_TRUE(op->warnings.isEmpty()) << op->warnings.join(u'|').toStdString();
    const float surface = surfaceOf(op);
    float lowest = 1e9f;
    int atFloor = 0;
    for (const VERT &v : Moves(*recordOf(op))) {
        if (Toolpath::Feed(v) <= 0.0f)
            continue;
        lowest = std::min(lowest, Toolpath::Z(v));
        if (std::fabs(Toolpath::Z(v) - (surface - 1.0f)) < 1e-4f)
            ++atFloor;
    }
    EXPECT_NEAR(lowest, surface - 1.0f, 1e-4f);
    EXPECT_GT(atFloor, 2);
}

TEST_F(CutBuilderVCarveTest, ATaperedEndMillLiftsOverStretchesNarrowerThanItsTip)
{
    // Two 10 mm squares joined by a 1 mm channel; the 2 mm tip cannot enter it.
    const QList<Point2> dumbbell
        = { Point2(0, 0),     Point2(10, 0),    Point2(10, 4.5f), Point2(20, 4.5f),
            Point2(20, 0),    Point2(30, 0),    Point2(30, 10),   Point2(20, 10),
            Point2(20, 5.5f), Point2(10, 5.5f), Point2(10, 10),   Point2(0, 10) };
    auto *op = carveOp({ dumbbell }, cncToolDef::TaperedEndMill, 30.0f);
    op->tool.tipDiameterMm = 2.0f;
    // A start depth below the retract clearance: the crossing must still stay
    // above the stock top.
    op->startDepth = 5.0f;
    generate();
    ASSERT_TRUE(op->warnings.isEmpty()) << op->warnings.join(u'|').toStdString();
    const auto record = recordOf(op);
    const QList<VERT> moves = Moves(*record);
    int crossings = 0;
    for (qsizetype i = 1; i < moves.size(); ++i) {
        const VERT &a = moves.at(i - 1);
        const VERT &b = moves.at(i);
        if (Toolpath::Feed(b) > 0.0f) {
            EXPECT_FALSE(b.vx > 11.0f && b.vx < 19.0f) << "cut in the channel at " << b.vx;
            continue;
        }
        if ((a.vx - 15.0f) * (b.vx - 15.0f) < 0.0f) {
            ++crossings;
            EXPECT_GE(Toolpath::Z(b), record->stockTopZ + record->plungeClearance - 1e-4f);
        }
    }
    EXPECT_GE(crossings, 1);
}

TEST_F(CutBuilderVCarveTest, ADeepCarveIsMadeInFullWithADepthWarning)
{
    setup.maxDepth = 2.0f;
    auto *op = carveOp({ RectPoints(0, 0, 20, 4) }, cncToolDef::VBit, 60.0f);
    ignoreWarnings();
    generate();
    const QString expected = QStringLiteral("The operation '%1' (#1) will reach a depth of %2")
                                 .arg(op->name)
                                 .arg(QString::number(double(float(2.0 / std::tan(M_PI / 6)))));
    EXPECT_EQ(op->warnings, QStringList { expected });
    float lowest = 0.0f;
    for (const VERT &v : Moves(*recordOf(op)))
        lowest = std::min(lowest, Toolpath::Z(v));
    EXPECT_NEAR(lowest, recordOf(op)->stockTopZ - 3.4641f, 1e-3f);
}

TEST_F(CutBuilderVCarveTest, GeneratesNothingWithoutAnAngleOrBehindAWrongLink)
{
    auto *flat = carveOp({ RectPoints(0, 0, 20, 4) }, cncToolDef::VBit, 0.0f);
    auto *linked = carveOp({ RectPoints(40, 0, 20, 4) }, cncToolDef::VBit, 60.0f);
    auto *profile = addOp<Cut_Profile>({ add(Rect(0, 40, 5, 5)) });
    linked->SetPrevLink(profile);
    generate();
    EXPECT_TRUE(recordOf(flat)->paths.isEmpty());
    EXPECT_TRUE(recordOf(linked)->paths.isEmpty());
    EXPECT_TRUE(flat->warnings.isEmpty());
    EXPECT_TRUE(linked->warnings.isEmpty());
}

TEST_F(CutBuilderVCarveTest, OpenShapesAreSkippedWithAWarning)
{
    auto *op = carveOp({ RectPoints(0, 0, 20, 4) }, cncToolDef::VBit, 60.0f);
    ENG.operations->Link({ add(Line(Point2(0, 10), Point2(10, 10))) }, op);
    ignoreWarnings();
    generate();
    EXPECT_TRUE(op->warnings.contains(
        QStringLiteral("contains one or more open shapes that will be skipped")));
    EXPECT_FALSE(recordOf(op)->paths.isEmpty());
}

} // namespace

namespace {

// A V-carve job with depth passes, written by the G-code protocol and read
// back by LinuxCNC's interpreter: it accepts the program, and no cutting
// move goes deeper than the V the tool may cut at its place.
class CutBuilderVCarveJobTest : public CutBuilderVCarveTest {
protected:
    void TearDown() override
    {
        ENG.deviceUnits.SetUnits(UNITS_MM_SEC);
        CutBuilderVCarveTest::TearDown();
    }
};

TEST_F(CutBuilderVCarveJobTest, CarveJobReadsInTheInterpreterAndStaysInsideTheV)
{
    const QList<Point2> strip = RectPoints(0, 0, 30, 12);
    auto *op = carveOp({ strip }, cncToolDef::VBit, 90.0f);
    op->tool.diameterMm = 20.0f;
    op->tool.RecomputeToolLength();
    op->tool.index = 1;
    op->passDepth = 2.0f;
    op->stepOver = 1.5f;
    op->plungeRate = 5.0f;
    generate();
    ASSERT_TRUE(op->errors.isEmpty()) << op->errors.join(u'|').toStdString();
    ASSERT_TRUE(op->warnings.isEmpty()) << op->warnings.join(u'|').toStdString();

    const QByteArray program = LinuxCncJob(*builder);
    ASSERT_FALSE(program.isEmpty());
    const QString output = OstraneTest::RunRs274(program, "T1 P1 D20 Z0 ;\n");
    ASSERT_FALSE(output.isEmpty()) << program.toStdString();

    Point2 last;
    double lastZ = 100.0;
    double lowest = 0.0;
    int sampled = 0;
    for (const OstraneTest::Rs274Canon::Move &move : OstraneTest::ReadRs274Canon(output).moves) {
        if (move.arc)
            continue;
        const Point2 p(float(move.x), float(move.y));
        const double z = move.z;
        if (move.feed && (z < 0.0 || lastZ < 0.0)) {
            for (int k = 0; k <= 4; ++k) {
                const double t = k / 4.0;
                const Point2 q(float(last.x + (p.x - last.x) * t),
                               float(last.y + (p.y - last.y) * t));
                const double depth = -(lastZ + (z - lastZ) * t);
                // 90°: the V at a point is as deep as the point is far inside.
                EXPECT_LE(depth, DistanceToOutlines({ strip }, q) + 0.01)
                    << move.line.toStdString();
                ++sampled;
            }
            lowest = std::min(lowest, z);
        }
        last = p;
        lastZ = z;
    }
    EXPECT_GT(sampled, 100);
    EXPECT_NEAR(lowest, -6.0, 1e-3);
}

} // namespace
