#include "operations/Cut_Cnc.h"

#include "operations/Cut_Kinds.h"
#include "operations/LinkInfo.h"

#include "shapes/BitmapShape.h"
#include "shapes/PathShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// One row of the kinds' traits: the kind, how the operation is set up
// (a 6 mm tool, plus the fields the offset reads), and what it answers.
struct TraitCase {
    const char *kind;
    std::function<void(CutSetting &)> setUp;
    int code;
    float frameOffset;
    bool atCentre;
    int linkPartner; // 21: no rule
    bool takesStepOver;
    bool variableWidth;
    bool dropsBitmaps;
};

template<class K> std::function<void(CutSetting &)> With(std::function<void(K &)> edit)
{
    return [edit](CutSetting &op) { edit(static_cast<K &>(op)); };
}

const std::function<void(CutSetting &)> kNothing = [](CutSetting &) {};

} // namespace

TEST(CutCncTest, TraitsOfEveryKind)
{
    const TraitCase cases[] = {
        { "Profile", With<Cut_Profile>([](auto &p) {
              p.whichSide = 2;
              p.stockToLeave = 0.5f;
          }),
          0, 3.5f, false, 21, false, false, false },
        { "Profile", With<Cut_Profile>([](auto &p) {
              p.whichSide = 1;
              p.stockToLeave = 0.5f;
          }),
          0, -3.5f, false, 21, false, false, false },
        { "Profile", With<Cut_Profile>([](auto &p) {
              p.whichSide = 0;
              p.stockToLeave = 0.5f;
          }),
          0, 0.0f, false, 21, false, false, false },
        { "Pocket", With<Cut_Pocket>([](auto &p) { p.stockToLeave = 0.5f; }), 1, -3.5f, false, 2,
          true, false, false },
        { "RestPocket", kNothing, 2, -3.0f, false, 2, true, false, false },
        { "Drill", kNothing, 3, 0.0f, true, 21, false, false, false },
        { "DogBoneSlot", With<Cut_DogBoneSlot>([](auto &p) { p.style = 2; }), 4, -0.87868f, false,
          21, true, false, false },
        { "DogBoneSlot", With<Cut_DogBoneSlot>([](auto &p) { p.style = 1; }), 4, 0.0f, false, 21,
          true, false, false },
        { "Chamfer", With<Cut_Chamfer>([](auto &p) {
              p.tipOffset = 1;
              p.chamferWidth = 2;
          }),
          5, 3.0f, false, 21, false, false, false },
        { "Chamfer", With<Cut_Chamfer>([](auto &p) { p.whichSide = 0; }), 5, 0.0f, false, 21, false,
          false, false },
        { "FemalePocket", kNothing, 6, -2.75f, false, 2, true, false, false },
        { "MaleInlay", kNothing, 7, 2.75f, false, 21, false, false, false },
        { "Flute", kNothing, 8, 0.0f, false, 21, false, true, false },
        { "Surfacing", kNothing, 9, -3.0f, false, 2, true, false, false },
        { "Face", With<Cut_Face>([](auto &p) { p.faceClearancePcnt = 50; }), 10, 4.5f, false, 2,
          true, false, false },
        { "Bore", With<Cut_Bore>([](auto &p) {
              p.stockToLeave = 0.5f;
              p.whichSide = 2;
          }),
          11, -3.5f, false, 21, false, false, false },
        { "Relief", kNothing, 12, -3.0f, false, 13, true, false, true },
        { "Roughing", kNothing, 13, -3.0f, false, 2, true, false, true },
        { "Texturing", With<Cut_Texturing>([](auto &p) { p.stockToLeave = 1; }), 14, -4.0f, false,
          21, true, true, false },
        { "V-Carving", kNothing, 15, 0.0f, false, 16, true, true, true },
        { "VCarveClear", kNothing, 16, -3.0f, false, 2, true, false, false },
        { "VCarveInlayPlug", kNothing, 17, 0.0f, false, 16, true, true, true },
        { "VCarveInlayPocket", kNothing, 18, 0.0f, false, 16, true, true, true },
        { "ThreadMilling", kNothing, 20, 0.0f, false, 21, false, false, false },
    };
    int ran = 0;
    for (const TraitCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " row " << ran);
        std::unique_ptr<CutSetting> op(CutSetting::fromType(QString::fromLatin1(c.kind)));
        ASSERT_TRUE(op);
        auto *cnc = static_cast<Cut_Cnc *>(op.get());
        op->tool.diameterMm = 6.0f;
        c.setUp(*op);
        EXPECT_EQ(op->GetCutType(), c.code);
        EXPECT_NEAR(op->GetFrameOutlineOffset(), c.frameOffset, 1e-5);
        EXPECT_EQ(op->CutsAtShapeCenter(), c.atCentre);
        const QList<LinkInfo> rules = op->AllowedLinkInfo();
        EXPECT_EQ(rules.isEmpty() ? 21 : int(rules.last().type), c.linkPartner);
        EXPECT_EQ(cnc->HasVariableWidthPath(), c.variableWidth);

        // The step-over hook writes the kind's own "stepOver" field and nothing else.
        QMap<QString, QVariant> before;
        op->SerializeMeta(before);
        cnc->SetStepOver(1.5f);
        QMap<QString, QVariant> after;
        op->SerializeMeta(after);
        if (c.takesStepOver) {
            EXPECT_EQ(after.take(QStringLiteral("stepOver")), QVariant(1.5f));
            before.remove(QStringLiteral("stepOver"));
        }
        EXPECT_EQ(after, before);

        BitmapShape bitmapA, bitmapB;
        PathShape path;
        QList<Shape *> mixed { &bitmapA, &path, &bitmapB };
        op->FilterShapes(mixed);
        EXPECT_EQ(mixed.size(), c.dropsBitmaps ? 1 : 3);
        QList<Shape *> bitmaps { &bitmapA, &bitmapB };
        op->FilterShapes(bitmaps);
        EXPECT_EQ(bitmaps.size(), 2);
        ++ran;
    }
    EXPECT_EQ(ran, 24);
    Cut_Cnc cnc;
    cnc.tool.diameterMm = 6.0f;
    EXPECT_EQ(cnc.GetCutType(), CutSetting::NoKind);
    EXPECT_EQ(cnc.GetFrameOutlineOffset(), 0.0f);
    EXPECT_FALSE(cnc.CutsAtShapeCenter());
    EXPECT_FALSE(cnc.HasVariableWidthPath());
    EXPECT_TRUE(cnc.AllowedLinkInfo().isEmpty());
    EXPECT_EQ(cnc.GetFeedRate(), 100.0f);
    CutSetting plain;
    EXPECT_EQ(plain.GetFeedRate(), 10.0f);
    EXPECT_TRUE(plain.AllowedLinkInfo().isEmpty());
}

TEST(CutCncTest, DepthsFollowTheStockPercentages)
{
    const struct {
        const char *name;
        float percent;
        float startDepth;
    } cases[] = {
        { "half", 50.0f, 10.0f },
        { "edge of the range", 100.001f, 20.0002f },
        { "above the range", 100.01f, 7.0f },
        { "absolute", -1.0f, 7.0f },
        { "zero applies", 0.0f, 0.0f },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Cut_Pocket pocket;
        Cut_RestPocket rest;
        pocket.isPrimary = true;
        ASSERT_TRUE(pocket.LinkDependentOp(&rest));
        pocket.startDepth = 7.0f;
        pocket.startDepth_pcnt = c.percent;
        rest.errors.append(QStringLiteral("stale"));
        pocket.UpdateStartAndFinalDepthsForStock(20.0f);
        EXPECT_NEAR(pocket.startDepth, c.startDepth, 1e-4);
        // A change drops the caches of the whole chain; no change keeps them.
        EXPECT_EQ(rest.errors.isEmpty(), c.startDepth != 7.0f);
    }
    Cut_Pocket same;
    same.startDepth = 10.0005f;
    same.startDepth_pcnt = 50.0f;
    same.errors.append(QStringLiteral("kept"));
    same.UpdateStartAndFinalDepthsForStock(20.0f);
    EXPECT_EQ(same.startDepth, 10.0005f);
    EXPECT_FALSE(same.errors.isEmpty());
}

TEST(CutCncTest, SpeedsAndFeedsComeFromTheTool)
{
    cncToolDef tool;
    tool.feedRateMmPerSec = 10;
    tool.plungeRateMmPerSec = 2;
    tool.rampRateMmPerSec = 2;
    tool.rampAngleDegrees = 22.5f;
    tool.spindleSpeedRpm = 18000;
    tool.stepoverMm = 1.5f;
    tool.passDepthMm = 3;
    Cut_Pocket pocket;
    pocket.tool = tool;
    pocket.passDepth = 0.7f;
    pocket.SetSpeedsAndFeedsFromTool();
    EXPECT_EQ(pocket.feedRate, 10.0f);
    EXPECT_EQ(pocket.plungeRate, 2.0f);
    EXPECT_EQ(pocket.rampRate, 2.0f);
    EXPECT_EQ(pocket.spindleSpeed, 18000.0f);
    EXPECT_EQ(pocket.stepOver, 1.5f);
    EXPECT_EQ(pocket.passDepth, 0.7f);
}

TEST(CutCncTest, CopyAndResetFollowTheKind)
{
    Cut_Profile profile;
    Cut_Chamfer chamfer;
    chamfer.tipOffset = 4;
    EXPECT_FALSE(chamfer.TypedCopyFrom(&profile));
    EXPECT_EQ(chamfer.tipOffset, 4.0f);
    Cut_Bore bore;
    EXPECT_FALSE(bore.TypedCopyFrom(&profile));
    Cut_RestPocket rest;
    Cut_Pocket pocket;
    EXPECT_FALSE(pocket.TypedCopyFrom(&rest));

    Cut_Pocket source;
    source.stepOver = 2;
    source.name = QStringLiteral("src");
    source.feedRate = 33;
    source.isPrimary = true;
    EXPECT_TRUE(pocket.TypedCopyFrom(&source));
    EXPECT_EQ(pocket.stepOver, 2.0f);
    EXPECT_EQ(pocket.name, QStringLiteral("src"));
    EXPECT_EQ(pocket.feedRate, 33.0f);
    EXPECT_FALSE(pocket.isPrimary);
    EXPECT_TRUE(pocket.tool.profileChanged);

    Cut_Face face;
    face.pocketMethod = 0;
    face.outlinePass = 2;
    face.faceClearancePcnt = 9;
    face.feedRate = 1;
    face.Reset();
    EXPECT_EQ(face.pocketMethod, 1);
    EXPECT_EQ(face.outlinePass, 0);
    EXPECT_EQ(face.faceClearancePcnt, 1.0f);
    EXPECT_EQ(face.feedRate, 100.0f);

    Cut_Texturing texturing;
    EXPECT_EQ(texturing.finalDepth, 2.0f);
    texturing.maxDepth = 3;
    texturing.startDepth = 1;
    std::unique_ptr<CutSetting> copy(texturing.Copy());
    EXPECT_EQ(static_cast<Cut_Texturing *>(copy.get())->finalDepth, 4.0f);
    texturing.Reset();
    EXPECT_EQ(texturing.finalDepth, texturing.startDepth + 2.0f);
    const OperationSchema &schema = texturing.GetSchema();
    schema.value(QStringLiteral("stepOverVariation"))->FromVariant(&texturing, 150.0f);
    EXPECT_EQ(texturing.stepOverVariation, 100.0f);
    schema.value(QStringLiteral("stepOverVariation"))->FromVariant(&texturing, -5.0f);
    EXPECT_EQ(texturing.stepOverVariation, 0.0f);
    schema.value(QStringLiteral("overlapVariation"))->FromVariant(&texturing, -120.0f);
    EXPECT_EQ(texturing.overlapVariation, -95.0f);

    for (Cut_VCarve *carve : { static_cast<Cut_VCarve *>(new Cut_VCarve),
                               static_cast<Cut_VCarve *>(new Cut_VCarveInlayPlug),
                               static_cast<Cut_VCarve *>(new Cut_VCarveInlayPocket) }) {
        std::unique_ptr<Cut_VCarve> owned(carve);
        EXPECT_EQ(carve->cutEntryType, 0);
        carve->cutEntryType = 3;
        carve->Reset();
        EXPECT_EQ(carve->cutEntryType, 0);
    }
    EXPECT_EQ(Cut_VCarveClear().cutEntryType, 1);
    EXPECT_TRUE(Cut_Pocket::MethodTypeText(2).isEmpty());
    EXPECT_TRUE(Cut_Profile::SideTypeText(-1).isEmpty());
    EXPECT_EQ(Cut_Drill::EntryTypeText(3), QStringLiteral("Countersink"));
    EXPECT_TRUE(Cut_Drill::RetractTypeText(2).isEmpty());
}

TEST(CutCncTest, DrillDepthToTheShoulder)
{
    cncToolDef vbit;
    vbit.type = cncToolDef::VBit;
    vbit.diameterMm = 6;
    vbit.includedAngleDegrees = 90;
    EXPECT_NEAR(Cut_Drill::getCutDepth(vbit, 5.0f, false), 8.0f, 1e-5);
    EXPECT_EQ(Cut_Drill::getCutDepth(vbit, 5.0f, true), 5.0f);
    cncToolDef endMill;
    EXPECT_EQ(Cut_Drill::getCutDepth(endMill, 5.0f, false), 5.0f);
    vbit.includedAngleDegrees = 0;
    EXPECT_EQ(Cut_Drill::getCutDepth(vbit, 5.0f, false), 5.0f);
}

// Settings that would hang or exhaust generation are refused before it runs.
TEST(CutCncTest, GenerationRefusesRunawaySettings)
{
    const struct {
        const char *name;
        const char *kind;
        std::function<void(CutSetting &)> edit;
        const char *message; // null: accepted
    } cases[] = {
        { "pocket as made", "Pocket", kNothing, nullptr },
        { "zero stepover", "Pocket", With<Cut_Pocket>([](auto &p) { p.stepOver = 0; }),
          "Has a zero Stepover" },
        { "stepover above the tool", "Pocket",
          With<Cut_Pocket>([](auto &p) { p.stepOver = 3.01f; }),
          "Has a Stepover larger than the tool diameter" },
        { "stepover of the whole tool", "Pocket",
          With<Cut_Pocket>([](auto &p) { p.stepOver = 3.0f; }), nullptr },
        { "zero pass depth", "Profile", With<Cut_Profile>([](auto &p) { p.finalDepth = 3; }),
          "Has a zero Depth Per Pass" },
        { "pass depth set", "Profile", With<Cut_Profile>([](auto &p) {
              p.finalDepth = 3;
              p.passDepth = 1;
          }),
          nullptr },
        { "trochoid step 0", "Profile", With<Cut_Profile>([](auto &p) {
              p.useTrochoidal = true;
              p.trochoidStepSize = 0;
          }),
          "Has a zero Stepover" },
        { "plunge drill needs no pass depth", "Drill",
          With<Cut_Drill>([](auto &p) { p.finalDepth = 3; }), nullptr },
        { "peck drill does", "Drill", With<Cut_Drill>([](auto &p) {
              p.finalDepth = 3;
              p.drillEntryType = 1;
          }),
          "Has a zero Depth Per Pass" },
        { "angular resolution 0", "ThreadMilling",
          With<Cut_ThreadMilling>([](auto &p) { p.angularResolution = 0; }),
          "Has an invalid value for 'angularResolution'" },
        { "finish stepover 0", "V-Carving", With<Cut_VCarve>([](auto &p) {
              p.useFinishStepover = true;
              p.finishStepOver = 0;
          }),
          "Has a zero Stepover" },
        { "texture strokes of no length", "Texturing",
          With<Cut_Texturing>([](auto &p) { p.maxLength = 0; }),
          "Has an invalid value for 'maxLength'" },
        { "no tool", "Pocket", [](CutSetting &op) { op.tool.diameterMm = 0; },
          "Has a tool without a diameter" },
    };
    int ran = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CutSetting> op(CutSetting::fromType(QString::fromLatin1(c.kind)));
        op->tool.diameterMm = 3;
        op->tool.lengthMm = 20;
        op->tool.minorDiameterMm = 2;
        if (op->GetCutType() == CutSetting::ThreadMilling) {
            auto &thread = static_cast<Cut_ThreadMilling &>(*op);
            thread.minorDiameter = 3.5f;
            thread.majorDiameter = 4.0f;
        }
        c.edit(*op);
        const QStringList messages = op->ValidateForGeneration();
        if (c.message)
            EXPECT_TRUE(messages.contains(QString::fromLatin1(c.message)))
                << messages.join(u'|').toStdString();
        else
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        ++ran;
    }
    EXPECT_EQ(ran, 13);
}
