#include "PocketTestKit.h"

#include <gtest/gtest.h>

namespace {

using namespace ToolpathTestKit;
using namespace PocketTestKit;

class PocketOffsetTest : public ToolpathFixture {
protected:
    Cut_Pocket *pocketOver(const QList<Shape *> &shapes)
    {
        auto *op = addOp<Cut_Pocket>(shapes);
        op->tool.diameterMm = 6.0f;
        op->stepOver = 2.4f;
        op->finalDepth = 2.0f;
        op->passDepth = 2.0f;
        return op;
    }
    // Signed area swept by the cutting segments of a toolpath run at z
    // (shoelace over the moves): its sign is the turning direction.
    static double TurningArea(const QList<CutSegment> &cuts)
    {
        double area = 0.0;
        for (const CutSegment &s : cuts)
            area += double(s.a.x) * s.b.y - double(s.b.x) * s.a.y;
        return area * 0.5;
    }
};

TEST_F(PocketOffsetTest, InnermostLoopOfEveryAreaAtTheInitialFeed)
{
    auto *op = pocketOver({ add(Rect(0, 0, 30, 20)), add(Rect(50, 0, 20, 20)) });
    op->useInitialFeedScale = true;
    op->initialFeedScale = 50.0f;
    op->feedRate = 100.0f;
    generate();
    QSet<int> slowAreas;
    int fast = 0;
    for (Shape *shape : recordOf(op)->paths) {
        auto *path = static_cast<PathShape *>(shape);
        for (const VERT &v : path->verts) {
            if (Toolpath::Feed(v) == 50.0f)
                slowAreas.insert(v.vx < 40.0f ? 0 : 1);
            fast += Toolpath::Feed(v) == 100.0f;
        }
    }
    EXPECT_EQ(slowAreas, QSet<int>({ 0, 1 }));
    EXPECT_GT(fast, 0);
}

TEST_F(PocketOffsetTest, ConventionalCuttingTurnsTheOtherWay)
{
    PathShape *square = add(Rect(0, 0, 30, 30));
    double areas[2] = { 0.0, 0.0 };
    for (int direction : { 0, 1 }) {
        SCOPED_TRACE(direction);
        ENG.operations->Reset();
        auto *op = pocketOver({ square });
        op->cutDirection = direction;
        generate();
        const QList<CutSegment> cuts = CuttingSegments(*recordOf(op));
        ASSERT_FALSE(cuts.isEmpty());
        // The last loop is the outline of the tool centre.
        QList<CutSegment> outline;
        for (const CutSegment &s : cuts) {
            if ((std::fabs(s.a.x - 3.0f) < 1e-3f || std::fabs(s.a.x - 27.0f) < 1e-3f
                 || std::fabs(s.a.y - 3.0f) < 1e-3f || std::fabs(s.a.y - 27.0f) < 1e-3f)
                && (std::fabs(s.b.x - 3.0f) < 1e-3f || std::fabs(s.b.x - 27.0f) < 1e-3f
                    || std::fabs(s.b.y - 3.0f) < 1e-3f || std::fabs(s.b.y - 27.0f) < 1e-3f))
                outline.append(s);
        }
        areas[direction] = TurningArea(outline);
        EXPECT_NEAR(std::fabs(areas[direction]), 24.0 * 24.0, 1.0);
    }
    // Climb runs counter-clockwise along the pocket wall, as the raster
    // outline does.
    EXPECT_GT(areas[0], 0.0);
    EXPECT_LT(areas[1], 0.0);
}

} // namespace
