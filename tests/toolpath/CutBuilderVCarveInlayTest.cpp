#include "ToolpathTestKit.h"

#include "core/ProgressReporter.h"

#include <gtest/gtest.h>

#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

using namespace ToolpathTestKit;

// Cancels when its value is set for the n-th time.
class CancelAtValueReporter : public ProgressState {
public:
    explicit CancelAtValueReporter(int n)
        : m_left(n)
    {
    }
    void SetValue(int value) override
    {
        ProgressState::SetValue(value);
        if (--m_left == 0)
            Cancel();
    }

private:
    int m_left;
};

// A plug of a 20 mm square design inside a 60 mm frame (the material round
// the plug is the area cut), with a 90° bit: the V offset equals the depth.
// Inlay depth 3, glue gap 0.5, surface gap 0.5: the plug is as wide as the
// design 2.5 below its start and is cleared 3 deep.
class CutBuilderVCarveInlayTest : public ToolpathFixture {
protected:
    Cut_VCarveInlayPlug *plugOp()
    {
        m_shapes = { add(Rect(-20, -20, 60, 60)),
                     add(Polygon({ Point2(0, 0), Point2(0, 20), Point2(20, 20), Point2(20, 0) })) };
        auto *op = addOp<Cut_VCarveInlayPlug>(m_shapes);
        MakeVBit(op->tool, 90.0f, 20.0f);
        op->inlayDepth = 3.0f;
        op->glueGap = 0.5f;
        op->surfaceGap = 0.5f;
        op->passDepth = 0.5f;
        op->finalDepth = 0.0f;
        op->stepOver = 2.0f;
        op->cutEntryType = 0;
        return op;
    }

    // The smallest distance of the cuts at z from the square of half width h
    // round the design's centre (10, 10); -1 when a cut lies inside it.
    float clearanceFrom(const Cut_Cnc *op, float z, float h) const
    {
        float nearest = 1e9f;
        for (const VERT &v : Moves(*recordOf(op))) {
            if (Toolpath::Feed(v) <= 0.0f || std::fabs(Toolpath::Z(v) - z) > 1e-4f)
                continue;
            const float dx = std::fabs(v.vx - 10.0f) - h;
            const float dy = std::fabs(v.vy - 10.0f) - h;
            if (dx < -1e-3f && dy < -1e-3f)
                return -1.0f;
            nearest = std::min(nearest, std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)));
        }
        return nearest;
    }

    QList<Shape *> m_shapes;
};

TEST_F(CutBuilderVCarveInlayTest, PlugLevelsFollowTheOutlineAtTheFittingDepth)
{
    auto *plug = plugOp();
    generate();
    ASSERT_TRUE(plug->warnings.isEmpty()) << plug->warnings.join(u'|').toStdString();
    const float top = recordOf(plug)->stockTopZ;
    // Each roughing level leaves the plug standing as wide as it is there:
    // narrower than the design above the fitting depth, the design itself
    // at 2.5, wider below.
    int levels = 0;
    for (int t = 1; t <= 6; ++t) {
        const float depth = 0.5f * t;
        SCOPED_TRACE(depth);
        const float half = 10.0f - std::max(2.5f - depth, 0.0f);
        EXPECT_NEAR(clearanceFrom(plug, top - depth, half), std::max(depth - 2.5f, 0.0f), 2e-3f);
        ++levels;
    }
    EXPECT_EQ(levels, 6);
    // Nothing goes below the cleared height.
    for (const VERT &v : Moves(*recordOf(plug)))
        EXPECT_GE(Toolpath::Z(v), top - 3.0f - 1e-4f);
}

TEST_F(CutBuilderVCarveInlayTest, PlugWallsAreFinishedFromTheFittingDepthAtMostTheSurfaceGapDeeper)
{
    auto *plug = plugOp();
    plug->passDepth = 5.0f; // one roughing level, so the walk's depths stand out
    generate();
    ASSERT_TRUE(plug->warnings.isEmpty()) << plug->warnings.join(u'|').toStdString();
    const float top = recordOf(plug)->stockTopZ;
    int walk = 0;
    for (const VERT &v : Moves(*recordOf(plug))) {
        const float z = Toolpath::Z(v);
        if (Toolpath::Feed(v) > 0.0f && z < top - 2.5f + 1e-4f && z > top - 3.0f + 1e-4f)
            ++walk;
    }
    EXPECT_GT(walk, 0);
    // The settings the walk borrowed are the user's again.
    EXPECT_FLOAT_EQ(plug->startDepth, 0.0f);
    EXPECT_FLOAT_EQ(plug->passDepth, 5.0f);
    EXPECT_FALSE(plug->useMaxDepth);
}

TEST_F(CutBuilderVCarveInlayTest, AClearingToolTakesTheWideLevelsOfThePlug)
{
    auto *plug = plugOp();
    auto *clear = addOp<Cut_VCarveClear>(m_shapes);
    clear->tool.type = cncToolDef::EndMill;
    clear->tool.diameterMm = 4.0f;
    clear->stepOver = 1.6f;
    clear->passDepth = 1.0f;
    clear->cutEntryType = 0;
    clear->SetNextLink(plug);
    plug->SetPrevLink(clear);
    generate();
    ASSERT_TRUE(plug->warnings.isEmpty()) << plug->warnings.join(u'|').toStdString();
    ASSERT_TRUE(clear->warnings.isEmpty()) << clear->warnings.join(u'|').toStdString();
    const float top = recordOf(plug)->stockTopZ;
    // The clearing tool's centre stays its radius outside the plug's outline
    // at each of its levels.
    for (float depth : { 1.0f, 2.0f, 3.0f }) {
        SCOPED_TRACE(depth);
        const float half = 10.0f - std::max(2.5f - depth, 0.0f);
        const float plugRound = std::max(depth - 2.5f, 0.0f);
        EXPECT_NEAR(clearanceFrom(clear, top - depth, half), plugRound + 2.0f, 0.01f);
    }
    EXPECT_FALSE(recordOf(clear)->paths.isEmpty());
    EXPECT_FALSE(recordOf(plug)->paths.isEmpty());
}

TEST_F(CutBuilderVCarveInlayTest, APlugDeeperThanTheStockGetsTheDepthWarning)
{
    setup.maxDepth = 0.4f;
    auto *plug = plugOp();
    ignoreWarnings();
    generate();
    const QString prefix
        = QStringLiteral("The operation '%1' (#1) will reach a depth of ").arg(plug->name);
    ASSERT_EQ(plug->warnings.size(), 1);
    ASSERT_TRUE(plug->warnings.first().startsWith(prefix)) << plug->warnings.first().toStdString();
    // The walls go the surface gap below the fitting depth, no further.
    EXPECT_NEAR(plug->warnings.first().mid(prefix.size()).toDouble(), 0.5, 1e-4);
}

TEST_F(CutBuilderVCarveInlayTest, ACancelAnywhereLeavesTheUsersSettingsAlone)
{
    auto *plug = plugOp();
    plug->useFinishStepover = true;
    auto *clear = addOp<Cut_VCarveClear>(m_shapes);
    clear->tool.type = cncToolDef::EndMill;
    clear->tool.diameterMm = 4.0f;
    clear->stepOver = 1.6f;
    clear->passDepth = 4.0f; // deeper than the V-bit's cone
    clear->SetNextLink(plug);
    plug->SetPrevLink(clear);
    int cancelled = 0;
    bool completed = false;
    for (int n = 1; n < 400 && !completed; n += 1 + n / 4) {
        SCOPED_TRACE(n);
        CancelAtValueReporter cancel(n);
        reporter = &cancel;
        generate();
        reporter = nullptr;
        completed = !cancel.IsCancelled();
        cancelled += completed ? 0 : 1;
        EXPECT_FLOAT_EQ(plug->startDepth, 0.0f);
        EXPECT_FLOAT_EQ(plug->finalDepth, 0.0f);
        EXPECT_FLOAT_EQ(plug->passDepth, 0.5f);
        EXPECT_FLOAT_EQ(plug->maxDepth, 10.0f);
        EXPECT_FALSE(plug->useMaxDepth);
        EXPECT_FLOAT_EQ(clear->passDepth, 4.0f);
        EXPECT_FLOAT_EQ(clear->finalDepth, 6.0f);
        plug->Uncache();
        clear->Uncache();
    }
    EXPECT_GT(cancelled, 3);
    EXPECT_TRUE(completed);
}

TEST_F(CutBuilderVCarveInlayTest, CrossingShapesAreRefused)
{
    auto *pocket
        = addOp<Cut_VCarveInlayPocket>({ add(Rect(0, 0, 20, 20)), add(Rect(10, 10, 20, 20)) });
    pocket->tool.type = cncToolDef::VBit;
    pocket->tool.includedAngleDegrees = 90.0f;
    messages.Answer(QStringLiteral("Error while generating cuts"), QStringLiteral("No"));
    generate();
    ASSERT_EQ(pocket->errors.size(), 1);
    EXPECT_TRUE(pocket->errors.first().startsWith(
        QStringLiteral("The V-Carved Inlay operation '%1' (#1) contains 2 intersection(s)")
            .arg(pocket->name)))
        << pocket->errors.first().toStdString();
    EXPECT_TRUE(pocket->troubleshoot);
    EXPECT_TRUE(recordOf(pocket)->paths.isEmpty());
}

} // namespace
