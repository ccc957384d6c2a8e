#include "operations/CutSetting.h"
#include "operations/cncToolDef.h"

#include <gtest/gtest.h>

#include <functional>

TEST(cncToolDefTest, HashFollowsTheDefiningFieldsOnly)
{
    const cncToolDef standard;
    // The digest of the byte stream the hash is defined over, computed
    // independently for these two tools.
    EXPECT_EQ(standard.hash, QByteArray("735b37cbf11cf859bf1df5ec39fc453c"));

    cncToolDef threadMill;
    threadMill.type = cncToolDef::ThreadMill;
    threadMill.name = QStringLiteral("T");
    threadMill.metric = false;
    threadMill.index = 7;
    threadMill.minorDiameterMm = 2.0f;
    threadMill.threadPitchMm = 1.5f;
    threadMill.teethNumber = 3;
    threadMill.CalculateHash();
    EXPECT_EQ(threadMill.hash, QByteArray("28e28d2633da87bb7a57dc10632e87d8"));

    const struct {
        const char *name;
        cncToolDef::TYPE type;
        std::function<void(cncToolDef &)> edit;
        bool changes;
    } cases[] = {
        { "category", cncToolDef::EndMill, [](cncToolDef &t) { t.category = "x"; }, false },
        { "guid", cncToolDef::EndMill, [](cncToolDef &t) { t.guid = "{x}"; }, false },
        { "diameter", cncToolDef::EndMill, [](cncToolDef &t) { t.diameterMm = 6; }, true },
        { "notes", cncToolDef::EndMill, [](cncToolDef &t) { t.notes = "n"; }, true },
        { "tip of an end mill", cncToolDef::EndMill, [](cncToolDef &t) { t.tipDiameterMm = 1; }, false },
        { "tip of a tapered end mill", cncToolDef::TaperedEndMill,
          [](cncToolDef &t) { t.tipDiameterMm = 1; }, true },
        { "teeth of an end mill", cncToolDef::EndMill, [](cncToolDef &t) { t.teethNumber = 4; }, false },
        { "teeth of a thread mill", cncToolDef::ThreadMill,
          [](cncToolDef &t) { t.teethNumber = 4; }, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        cncToolDef tool;
        tool.type = c.type;
        tool.CalculateHash();
        const QByteArray before = tool.hash;
        c.edit(tool);
        tool.CalculateHash();
        EXPECT_EQ(tool.hash != before, c.changes);
        EXPECT_EQ(tool.hash.size(), 32);
    }
}

TEST(cncToolDefTest, CopiesCarryTheValuesAndTheHash)
{
    cncToolDef tool;
    tool.type = cncToolDef::VBit;
    tool.includedAngleDegrees = 90;
    tool.name = QStringLiteral("V");
    tool.guid = QStringLiteral("{0}");
    const cncToolDef copy(tool);
    EXPECT_EQ(copy.hash, cncToolDef(copy).hash);
    EXPECT_EQ(copy.includedAngleDegrees, 90.0f);
    EXPECT_EQ(copy.guid, tool.guid);
    EXPECT_FALSE(copy.profileChanged);
    // The copy's hash is recomputed, so it reflects the copied fields.
    cncToolDef stale;
    stale.diameterMm = 9;
    const cncToolDef fresh = stale;
    EXPECT_NE(fresh.hash, cncToolDef().hash);

    EXPECT_EQ(cncToolDef::GetTypeName(cncToolDef::TaperedBallMill), QStringLiteral("Tapered Ball Mill"));
    EXPECT_TRUE(cncToolDef::GetTypeName(cncToolDef::TYPE(9)).isEmpty());
    EXPECT_EQ(tool.GetProfilePitch(), 0.0f);
}

TEST(CutSettingTest, NewSettingHasTheDefaults)
{
    CutSetting setting;
    EXPECT_EQ(setting.GetCutType(), CutSetting::NoKind);
    EXPECT_TRUE(setting.GetTypeAsText().isEmpty());
    EXPECT_TRUE(setting.doOutput);
    EXPECT_TRUE(setting.toolOutput);
    EXPECT_FALSE(setting.tabsDirty);
    EXPECT_FALSE(setting.doAutoUseLayer);
    EXPECT_EQ(setting.paintColor, QColor(255, 255, 255));
    EXPECT_EQ(setting.priority, 0);
    EXPECT_EQ(setting.tool.type, cncToolDef::EndMill);

    EXPECT_EQ(CutSetting::TypeToText(15), QStringLiteral("V-Carving"));
    EXPECT_EQ(CutSetting::TypeToText(0), QStringLiteral("Profile"));
    EXPECT_EQ(CutSetting::TypeToText(20), QStringLiteral("ThreadMilling"));
    EXPECT_TRUE(CutSetting::TypeToText(-1).isEmpty());
    EXPECT_TRUE(CutSetting::TypeToText(21).isEmpty());
}
