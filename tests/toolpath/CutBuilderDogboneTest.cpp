#include "ToolpathTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ToolpathTestKit;

class CutBuilderDogboneTest : public ToolpathFixture {
protected:
    Cut_DogBoneSlot *slotOp(Shape *shape, float stepOver = 1.0f)
    {
        auto *op = addOp<Cut_DogBoneSlot>({ shape });
        op->stepOver = stepOver;
        op->finalDepth = 5.0f;
        op->passDepth = 2.0f;
        op->rampRate = 50.0f;
        return op;
    }
    static QList<float> DistinctLevels(const QList<VERT> &moves)
    {
        QList<float> levels;
        for (const VERT &v : moves) {
            const float z = Toolpath::Z(v);
            if (z < 0.0f && !levels.contains(z))
                levels.append(z);
        }
        std::sort(levels.begin(), levels.end(), std::greater<float>());
        return levels;
    }
};

TEST_F(CutBuilderDogboneTest, SlotAsWideAsTheToolOnlyRampsAlongItsAxis)
{
    // 30 x 3 slot, 3 mm tool: no room across, ends 15 - 1.5 from the centre.
    auto *op = slotOp(add(Rect(0, 0, 30, 3)));
    generate();
    const QList<VERT> moves = Moves(*recordOf(op));
    ASSERT_FALSE(moves.isEmpty());
    float minX = 1e9f;
    float maxX = -1e9f;
    for (const VERT &v : moves) {
        EXPECT_NEAR(v.vy, 1.5f, 1e-4f);
        minX = std::min(minX, v.vx);
        maxX = std::max(maxX, v.vx);
    }
    EXPECT_NEAR(minX, 1.5f, 1e-4f);
    EXPECT_NEAR(maxX, 28.5f, 1e-4f);
    // The first vertex of the path is the start end, on the side of the first vertex.
    EXPECT_NEAR(moves.first().vx, 1.5f, 1e-4f);
    EXPECT_EQ(DistinctLevels(moves), QList<float>({ -2.0f, -4.0f, -5.0f }));
}

TEST_F(CutBuilderDogboneTest, RingsAndCornerReliefPerStyle)
{
    // 40 x 11 slot, R 1.5: room 4, stepOver 1 -> 4 rings; the outer ring's
    // corners lie at (±18.5, ±4) from the centre.
    struct Case {
        const char *name;
        int style;
        float reachAlong; // outermost tool centre along the axis, from the centre
        float reachAcross;
    };
    const float diag = 0.2928932189f * 1.5f / std::sqrt(2.0f);
    const QList<Case> cases = {
        { "inline", 0, 18.5f + 1.5f, 4.0f },
        { "side", 1, 18.5f, 4.0f + 1.5f },
        { "minimal", 2, 18.5f + diag, 4.0f + diag },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ENG.operations->Reset();
        auto *op = slotOp(add(Rect(0, 0, 40, 11)));
        op->style = c.style;
        op->finalDepth = 2.0f;
        generate();
        const QList<VERT> moves = Moves(*recordOf(op));
        float along = 0.0f;
        float across = 0.0f;
        QSet<float> ringHalfWidths;
        for (const VERT &v : moves) {
            along = std::max(along, std::fabs(v.vx - 20.0f));
            across = std::max(across, std::fabs(v.vy - 5.5f));
            if (Toolpath::Feed(v) == op->feedRate && std::fabs(v.vx - 20.0f) > 1e-3f)
                ringHalfWidths.insert(std::round(std::fabs(v.vy - 5.5f) * 1000.0f) / 1000.0f);
        }
        EXPECT_NEAR(along, c.reachAlong, 1e-4f);
        EXPECT_NEAR(across, c.reachAcross, 1e-4f);
        // The ramp line (0) and four rings at 1, 2, 3 and 4.
        EXPECT_TRUE(ringHalfWidths.contains(1.0f) && ringHalfWidths.contains(4.0f));
        ringHalfWidths.remove(0.0f);
        EXPECT_EQ(ringHalfWidths.size(), 4);
        ++ran;
    }
    EXPECT_EQ(ran, cases.size());
}

TEST_F(CutBuilderDogboneTest, RotatedSlotGivesTheRotatedToolpath)
{
    const float angle = 0.5f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    auto rotate = [&](float x, float y) { return Point2(c * x - s * y, s * x + c * y); };
    auto *straight
        = slotOp(add(Polygon({ Point2(-15, -4), Point2(15, -4), Point2(15, 4), Point2(-15, 4) })));
    auto *turned
        = slotOp(add(Polygon({ rotate(-15, -4), rotate(15, -4), rotate(15, 4), rotate(-15, 4) })));
    generate();
    const QList<VERT> a = Moves(*recordOf(straight));
    const QList<VERT> b = Moves(*recordOf(turned));
    ASSERT_EQ(a.size(), b.size());
    for (int i = 0; i < a.size(); ++i) {
        const Point2 expected = rotate(a.at(i).vx, a.at(i).vy);
        EXPECT_NEAR(b.at(i).vx, expected.x, 1e-3f);
        EXPECT_NEAR(b.at(i).vy, expected.y, 1e-3f);
        EXPECT_EQ(Toolpath::Z(b.at(i)), Toolpath::Z(a.at(i)));
    }
}

TEST_F(CutBuilderDogboneTest, OnlyRectanglesAreSlots)
{
    auto *op = slotOp(add(Polygon({ Point2(0, 0), Point2(30, 0), Point2(30, 10),
                                    Point2(0.3f, 10) }))); // about 1.7 degrees off
    auto *triangle = slotOp(add(Polygon({ Point2(0, 0), Point2(30, 0), Point2(0, 10) })));
    generate();
    EXPECT_TRUE(recordOf(op)->paths.isEmpty());
    EXPECT_TRUE(recordOf(triangle)->paths.isEmpty());
    EXPECT_TRUE(op->warnings.isEmpty());
}

} // namespace
