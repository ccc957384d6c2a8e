#include "PocketTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ToolpathTestKit;
using namespace PocketTestKit;

// A 20 mm square cleared by a 6 mm pocket, then rested with a 2 mm tool.
class RestPocketTest : public ToolpathFixture {
protected:
    void SetUp() override
    {
        ToolpathFixture::SetUp();
        setup.pocketLift = 2.0f;
        square = add(Rect(0, 0, 20, 20));
        pocket = addOp<Cut_Pocket>({ square });
        pocket->tool.diameterMm = 6.0f;
        pocket->stepOver = 2.4f;
        pocket->finalDepth = 4.0f;
        pocket->passDepth = 2.0f;
        rest = addOp<Cut_RestPocket>({ square });
        rest->tool.diameterMm = 2.0f;
        rest->stepOver = 0.8f;
        rest->finalDepth = 4.0f;
        rest->cutEntryType = 0;
        rest->outlinePass = 0;
        pocket->AppendLinked(rest);
    }

    // Where the rest tool went down to a cut level: the XY of each vertical
    // feed move that ends at a level.
    QList<Point2> Plunges() const
    {
        QList<Point2> points;
        for (Shape *shape : recordOf(rest)->paths) {
            auto *path = static_cast<PathShape *>(shape);
            for (const PRIM &prim : path->prims) {
                const VERT &a = path->verts.at(prim.p0);
                const VERT &b = path->verts.at(prim.p1);
                if (Toolpath::Feed(b) > 0.0f && a.vx == b.vx && a.vy == b.vy
                    && Toolpath::Z(b) < Toolpath::Z(a) && Toolpath::Z(b) < 0.0f)
                    points.append(b.Pos());
            }
        }
        return points;
    }

    PathShape *square = nullptr;
    Cut_Pocket *pocket = nullptr;
    Cut_RestPocket *rest = nullptr;
};

TEST_F(RestPocketTest, DropsIntoTheClearedPocketAndLinksLowBetweenCorners)
{
    rest->useClearedPocket = true;
    generate();
    ASSERT_TRUE(rest->warnings.isEmpty()) << rest->warnings.join(u'|').toStdString();
    const QList<Point2> plunges = Plunges();
    ASSERT_FALSE(plunges.isEmpty());
    // Every drop lands where the 6 mm tool cleared, 1.05 mm from its edge.
    for (const Point2 &p : plunges) {
        const float cx = std::clamp(p.x, 3.0f, 17.0f);
        const float cy = std::clamp(p.y, 3.0f, 17.0f);
        EXPECT_LE(std::hypot(p.x - cx, p.y - cy), 3.0f - 1.05f + 0.02f) << p.x << "," << p.y;
    }
    // Links between the corners stay at the pocket lift above the stock
    // inside the pocket as drawn, below the retract height.
    const QList<VERT> moves = Moves(*recordOf(rest));
    float highest = -1e9f;
    for (qsizetype i = 1; i + 1 < moves.size(); ++i)
        highest = std::max(highest, Toolpath::Z(moves.at(i)));
    EXPECT_LE(highest, setup.stockTopZ + setup.pocketLift + 1e-4f);
}

TEST_F(RestPocketTest, WithoutTheClearedPocketEntriesStayInTheRestAreas)
{
    rest->useClearedPocket = false;
    generate();
    const QList<Point2> plunges = Plunges();
    ASSERT_FALSE(plunges.isEmpty());
    for (const Point2 &p : plunges) {
        const float dx = std::min(p.x, 20.0f - p.x);
        const float dy = std::min(p.y, 20.0f - p.y);
        EXPECT_LT(std::max(dx, dy), 5.0f) << p.x << "," << p.y;
    }
}

TEST_F(RestPocketTest, RasterOutlineComesFirstThroughEveryLevel)
{
    rest->pocketMethod = CutPocketMethod_Raster;
    rest->outlinePass = 1;
    generate();
    const QList<CutSegment> cuts = CuttingSegments(*recordOf(rest));
    ASSERT_FALSE(cuts.isEmpty());
    // The outline of the tool centre (x = 1 and 19) at both levels comes
    // before anything else is cut.
    int outlineLevels = 0;
    float lastZ = 1.0f;
    qsizetype i = 0;
    for (; i < cuts.size(); ++i) {
        const CutSegment &s = cuts.at(i);
        const bool onOutline
            = (std::fabs(s.a.x - 1.0f) < 1e-3f || std::fabs(s.a.x - 19.0f) < 1e-3f
               || std::fabs(s.a.y - 1.0f) < 1e-3f || std::fabs(s.a.y - 19.0f) < 1e-3f)
            && (std::fabs(s.b.x - 1.0f) < 1e-3f || std::fabs(s.b.x - 19.0f) < 1e-3f
                || std::fabs(s.b.y - 1.0f) < 1e-3f || std::fabs(s.b.y - 19.0f) < 1e-3f);
        if (!onOutline)
            break;
        if (s.z != lastZ) {
            ++outlineLevels;
            lastZ = s.z;
        }
    }
    EXPECT_EQ(outlineLevels, 2);
    EXPECT_LT(i, cuts.size());
}

TEST_F(RestPocketTest, LinksAndDepthsComeFromTheChain)
{
    // The primary's depths win over the rest pocket's own.
    rest->finalDepth = 1.0f;
    pocket->isPrimary = true;
    generate();
    float deepest = 0.0f;
    for (const CutSegment &s : CuttingSegments(*recordOf(rest)))
        deepest = std::min(deepest, s.z);
    EXPECT_EQ(deepest, -4.0f);

    // After another kind of operation the rest pocket makes nothing, silently.
    ENG.operations->Reset();
    auto *profile = addOp<Cut_Profile>({ square });
    profile->whichSide = CutSide_Inside;
    auto *after = addOp<Cut_RestPocket>({ square });
    after->tool.diameterMm = 2.0f;
    profile->AppendLinked(after);
    generate();
    EXPECT_TRUE(after->warnings.isEmpty());
    EXPECT_TRUE(recordOf(after)->paths.isEmpty());
}

} // namespace
