#include "ToolpathTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace ToolpathTestKit;

// Distance from p to the nearest edge of an axis-aligned rectangle it lies in.
double ClearInsetOf(const Rect2 &rect, const VERT &p)
{
    return std::min({ double(p.vx) - rect.x, double(rect.x + rect.w) - p.vx, double(p.vy) - rect.y,
                      double(rect.y + rect.h) - p.vy });
}

// A 30 × 12 rectangle carved with a 90° bit (depth = distance to the wall),
// optionally cleared first with a 3 mm end mill.
class CutBuilderVCarveClearTest : public ToolpathFixture {
protected:
    Cut_VCarve *carveOp(Shape *shape)
    {
        auto *op = addOp<Cut_VCarve>({ shape });
        MakeVBit(op->tool, 90.0f, 20.0f);
        op->passDepth = 1.0f;
        op->finalDepth = 0.0f;
        op->stepOver = 1.0f;
        op->finishStepOver = 0.5f;
        op->cutEntryType = 0;
        return op;
    }

    Cut_VCarveClear *clearFor(Cut_VCarve *carve, Shape *shape)
    {
        auto *clear = addOp<Cut_VCarveClear>({ shape });
        clear->tool.type = cncToolDef::EndMill;
        clear->stepOver = 1.2f;
        clear->passDepth = 1.0f;
        clear->cutEntryType = 0;
        clear->SetNextLink(carve);
        carve->SetPrevLink(clear);
        return clear;
    }

    // Checks that no cutting move of the record goes into the V walls: a
    // tool of radius toolRadius at depth d stands at least toolRadius + d
    // inside. Returns the deepest cut.
    float checkWalls(const Cut_Cnc *op, const Rect2 &rect, double toolRadius)
    {
        const auto record = recordOf(op);
        const float surface = record->stockTopZ - op->startDepth;
        float deepest = 0.0f;
        int cuts = 0;
        for (const VERT &v : Moves(*record)) {
            if (Toolpath::Feed(v) <= 0.0f)
                continue;
            const float depth = surface - Toolpath::Z(v);
            deepest = std::max(deepest, depth);
            EXPECT_GE(ClearInsetOf(rect, v) + 0.03, toolRadius + std::max(0.0f, depth))
                << "at " << v.vx << ", " << v.vy << " depth " << depth;
            ++cuts;
        }
        EXPECT_GT(cuts, 0);
        return deepest;
    }
};

TEST_F(CutBuilderVCarveClearTest, DepthPassesRoughAWideCarveWithoutTouchingItsWalls)
{
    const Rect2 rect(Point2(0, 0), Point2(30, 12));
    auto *carve = carveOp(add(Rect(0, 0, 30, 12)));
    generate();
    ASSERT_TRUE(carve->warnings.isEmpty()) << carve->warnings.join(u'|').toStdString();
    EXPECT_NEAR(checkWalls(carve, rect, 0.0), 6.0f, 1e-3f);
    // Every pass level is cut before the walk reaches the full depth.
    QSet<int> levels;
    for (const VERT &v : Moves(*recordOf(carve))) {
        if (Toolpath::Feed(v) > 0.0f
            && std::fabs(Toolpath::Z(v) - std::round(Toolpath::Z(v))) < 1e-4f)
            levels.insert(int(std::lround(Toolpath::Z(v))));
    }
    for (int level = -1; level >= -5; --level)
        EXPECT_TRUE(levels.contains(level)) << level;
    // The user's settings are untouched.
    EXPECT_FLOAT_EQ(carve->passDepth, 1.0f);
    EXPECT_FLOAT_EQ(carve->finalDepth, 0.0f);
}

TEST_F(CutBuilderVCarveClearTest, ALinkedClearingClearsTheFlatBottomAndTheCarveFinishes)
{
    struct Case {
        const char *name;
        bool inlay; // an inlay pocket instead of a V-carve
        float toolDiameter;
    };
    const QList<Case> cases = { { "V-carve", false, 3.0f },
                                { "inlay pocket", true, 3.0f },
                                { "tool too wide for the corners", false, 6.0f } };
    const Rect2 rect(Point2(0, 0), Point2(30, 12));
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ENG.operations->Reset();
        Shape *design = add(Rect(0, 0, 30, 12));
        Cut_VCarve *carve = nullptr;
        if (c.inlay) {
            auto *pocket = addOp<Cut_VCarveInlayPocket>({ design });
            MakeVBit(pocket->tool, 90.0f, 20.0f);
            pocket->passDepth = 1.0f;
            pocket->finalDepth = 0.0f;
            pocket->finishStepOver = 0.5f;
            pocket->inlayDepth = 2.0f;
            pocket->useMaxDepth = false; // the inlay depth holds regardless
            carve = pocket;
        } else {
            carve = carveOp(design);
            carve->useMaxDepth = true;
            carve->maxDepth = 2.0f;
        }
        auto *clear = clearFor(carve, design);
        clear->tool.diameterMm = c.toolDiameter;
        generate();
        ASSERT_TRUE(carve->warnings.isEmpty()) << carve->warnings.join(u'|').toStdString();
        ASSERT_TRUE(clear->warnings.isEmpty()) << clear->warnings.join(u'|').toStdString();
        EXPECT_NEAR(checkWalls(clear, rect, c.toolDiameter * 0.5), 2.0f, 1e-3f);
        EXPECT_NEAR(checkWalls(carve, rect, 0.0), 2.0f, 1e-3f);
        // The clearing went down in its own pass depth: 1 then 2.
        int firstLevel = 0;
        for (const VERT &v : Moves(*recordOf(clear)))
            firstLevel += Toolpath::Feed(v) > 0.0f && std::fabs(Toolpath::Z(v) + 1.0f) < 1e-4f;
        EXPECT_GT(firstLevel, 0);
        ++ran;
    }
    EXPECT_EQ(ran, int(cases.size()));
}

TEST_F(CutBuilderVCarveClearTest, TheCarveWalksTheRestTheClearingToolCannotReach)
{
    // A wide tool leaves the flat bottom's corners: the V-bit clears them at
    // the flat depth, so more of the carve runs at the floor than without.
    const auto floorMoves = [this](float toolDiameter) {
        ENG.operations->Reset();
        Shape *design = add(Rect(0, 0, 30, 12));
        auto *carve = carveOp(design);
        carve->useMaxDepth = true;
        carve->maxDepth = 2.0f;
        // Rest pieces smaller than a circle of this circumference are left.
        carve->finishStepOver = 0.1f;
        clearFor(carve, design)->tool.diameterMm = toolDiameter;
        generate();
        const float floor = recordOf(carve)->stockTopZ - 2.0f;
        int count = 0;
        for (const VERT &v : Moves(*recordOf(carve)))
            count += Toolpath::Feed(v) > 0.0f && std::fabs(Toolpath::Z(v) - floor) < 1e-4f;
        return count;
    };
    EXPECT_GT(floorMoves(6.0f), floorMoves(0.5f));
}

TEST_F(CutBuilderVCarveClearTest, ClearingWithoutACarveOrWithAZeroFlatDepthCutsNothing)
{
    Shape *design = add(Rect(0, 0, 30, 12));
    auto *lone = addOp<Cut_VCarveClear>({ design });
    lone->tool.type = cncToolDef::EndMill;
    lone->stepOver = 1.2f;

    Shape *inlay = add(Rect(50, 0, 30, 12));
    auto *pocket = addOp<Cut_VCarveInlayPocket>({ inlay });
    MakeVBit(pocket->tool, 90.0f, 20.0f);
    pocket->inlayDepth = 0.0f;
    auto *clear = clearFor(pocket, inlay);
    ignoreWarnings();
    generate();
    EXPECT_TRUE(recordOf(lone)->paths.isEmpty());
    EXPECT_TRUE(lone->warnings.isEmpty());
    EXPECT_TRUE(recordOf(clear)->paths.isEmpty());
    EXPECT_EQ(clear->warnings,
              QStringList { QStringLiteral("The V-Carving operation '%1' (#%2) is set to limit the "
                                           "maximum depth, but has a zero Max Depth")
                                .arg(clear->name)
                                .arg(clear->opIndex + 1) });
}

} // namespace
