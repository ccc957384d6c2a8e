#include "operations/CutSetting.h"

#include "operations/Cut_Kinds.h"
#include "operations/LinkInfo.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The chain that op belongs to, read from its head.
QList<CutSetting *> Chain(CutSetting *op)
{
    CutSetting *head = op;
    while (head->prevLink)
        head = head->prevLink;
    QList<CutSetting *> chain;
    for (CutSetting *m = head; m; m = m->nextLink)
        chain.append(m);
    return chain;
}

} // namespace

TEST(CutSettingLinksTest, RestPocketsSortLargestToolFirst)
{
    Cut_Pocket pocket;
    pocket.tool.diameterMm = 6;
    pocket.isPrimary = true;
    Cut_RestPocket three, four, five;
    three.tool.diameterMm = 3;
    four.tool.diameterMm = 4;
    five.tool.diameterMm = 5;
    ASSERT_TRUE(pocket.LinkDependentOp(&three));
    ASSERT_TRUE(pocket.LinkDependentOp(&four));
    EXPECT_EQ(Chain(&pocket), QList<CutSetting *>({ &pocket, &four, &three }));
    ASSERT_TRUE(pocket.LinkDependentOp(&five));
    EXPECT_EQ(Chain(&pocket), QList<CutSetting *>({ &pocket, &five, &four, &three }));
    EXPECT_EQ(four.GetPrimaryLink(), &pocket);
    EXPECT_EQ(four.GetPropertySource(QStringLiteral("finalDepth")), &pocket);
    EXPECT_EQ(four.GetPropertySource(QStringLiteral("stepOver")), &four);
    EXPECT_TRUE(three.ForceSameShapes());

    // Only the rules' kinds link.
    Cut_Drill drill;
    EXPECT_FALSE(pocket.LinkDependentOp(&drill));
    EXPECT_FALSE(drill.IsLinked());
    Cut_MaleInlay inlay;
    Cut_RestPocket lone;
    EXPECT_FALSE(inlay.LinkDependentOp(&lone));
}

TEST(CutSettingLinksTest, VCarveChainsShareDepthsByTheirRule)
{
    const struct {
        const char *kind;
        bool sharesStart;
        bool sharesFinal;
    } cases[] = {
        { "V-Carving", true, true },
        { "VCarveInlayPlug", true, false },
        { "VCarveInlayPocket", false, false },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<CutSetting> carve(CutSetting::fromType(QString::fromLatin1(c.kind)));
        Cut_VCarveClear clear;
        carve->isPrimary = true;
        ASSERT_TRUE(carve->LinkDependentOp(&clear));
        EXPECT_EQ(Chain(carve.get()), QList<CutSetting *>({ &clear, carve.get() }));
        EXPECT_EQ(clear.GetPropertySource(QStringLiteral("startDepth")) == carve.get(),
                  c.sharesStart);
        EXPECT_EQ(clear.GetPropertySource(QStringLiteral("finalDepth")) == carve.get(),
                  c.sharesFinal);
        EXPECT_EQ(clear.GetPropertySource(QStringLiteral("stepOver")), &clear);
        EXPECT_TRUE(clear.ForceSameShapes());
        EXPECT_TRUE(carve->ForceSameShapes());
        EXPECT_FALSE(LinkedCuts::OrderAllowed(carve.get(), &clear));
        EXPECT_TRUE(LinkedCuts::OrderAllowed(&clear, carve.get()));
        clear.UnlinkDependent();
    }

    Cut_Relief relief;
    Cut_Roughing roughing;
    relief.isPrimary = true;
    ASSERT_TRUE(relief.LinkDependentOp(&roughing));
    EXPECT_EQ(Chain(&relief), QList<CutSetting *>({ &roughing, &relief }));
    // A rest pocket offered to a roughing finds the pocket's rule.
    LinkInfo rule;
    EXPECT_TRUE(FindLinkInfoForType(roughing.AllowedLinkInfo(), CutSetting::RestPocket, rule));
    EXPECT_TRUE(rule.allowMultiple);
    EXPECT_FALSE(FindLinkInfoForType(relief.AllowedLinkInfo(), CutSetting::RestPocket, rule));
}

TEST(CutSettingLinksTest, LeavingAChain)
{
    Cut_Pocket a, c;
    Cut_Pocket b;
    b.isPrimary = true;
    b.PrependLinked(&a);
    b.AppendLinked(&c);
    EXPECT_EQ(b.GetAllLinked(), QList<CutSetting *>({ &a, &c }));
    EXPECT_EQ(a.GetAllLinked(), QList<CutSetting *>({ &b, &c }));

    Cut_Pocket other;
    EXPECT_TRUE(LinkedCuts::OrderAllowed(&other, &a));
    EXPECT_TRUE(LinkedCuts::OrderAllowed(&a, &other));
    EXPECT_FALSE(LinkedCuts::OrderAllowed(&a, &a));
    EXPECT_FALSE(LinkedCuts::OrderAllowed(nullptr, &a));

    {
        // Deleting the middle member joins its neighbours.
        Cut_Pocket middle;
        a.AppendLinked(&middle);
        EXPECT_EQ(Chain(&a), QList<CutSetting *>({ &a, &middle, &b, &c }));
    }
    EXPECT_EQ(Chain(&a), QList<CutSetting *>({ &a, &b, &c }));

    a.UnlinkDependent();
    c.UnlinkDependent();
    // The primary lost its last dependent: no chain, no primary.
    EXPECT_FALSE(b.isPrimary);
    EXPECT_EQ(b.GetPrimaryLink(), nullptr);
    EXPECT_EQ(a.GetPrimaryLink(), nullptr);
}
