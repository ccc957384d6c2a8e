#include "shapes/TextShape.h"

#include "core/Globs.h"
#include "document/OperationsManager.h"
#include "text/TextRenderFlags.h"
#include "text/VariableTextManager.h"

#include <gtest/gtest.h>

#include <memory>

class TextShapeTest : public testing::Test {
protected:
    void SetUp() override { Globs::Operations()->Reset(); }
    void TearDown() override
    {
        GlobalTextEvaluate = false;
        TextMgr.Current = 0;
        Globs::Operations()->Reset();
    }
};

TEST_F(TextShapeTest, SetStringReplacesTabsAndCountsLines)
{
    TextShape shape;
    shape.SetString(QStringLiteral("a\tb"));
    EXPECT_EQ(shape.text, QStringLiteral("a b"));
    EXPECT_EQ(shape.lineCount, 1);
    EXPECT_TRUE(shape.HasFlag(ShapeFlag::pathDirty));
    shape.SetString(QStringLiteral("a\n"));
    EXPECT_EQ(shape.lineCount, 2);
    shape.SetString(QString());
    EXPECT_EQ(shape.CalcLineCount(), 1);
}

TEST_F(TextShapeTest, EvaluatedStringFollowsGlobalFlagAndForceCase)
{
    TextShape shape;
    shape.SetString(QStringLiteral("n0ddd"));
    shape.evalType = TEXT_EVAL_SERIAL;
    shape.variableOffset = 2;
    TextMgr.Current = 10;
    EXPECT_EQ(shape.GetEvaluatedString(), QStringLiteral("n0ddd"));
    shape.forceCase = true;
    EXPECT_EQ(shape.GetEvaluatedString(), QStringLiteral("N0DDD"));
    shape.forceCase = false;
    GlobalTextEvaluate = true;
    EXPECT_EQ(shape.GetEvaluatedString(), QStringLiteral("n012"));

    TextMgr.SetRows({ { QStringLiteral("x") }, {}, { QStringLiteral("twelve") } });
    TextMgr.Current = 0;
    shape.evalType = TEXT_EVAL_MERGE;
    shape.SetString(QStringLiteral("<%0>"));
    EXPECT_EQ(shape.GetEvaluatedString(), QStringLiteral("<twelve>"));
    TextMgr.SetRows({});
}

TEST_F(TextShapeTest, SetParametersSizeScalesHandleOnlyWhenBendActive)
{
    TextShape shape;
    shape.height = 10.0f;
    shape.bendHandle = Point2(30.0f, 5.0f);
    shape.bendActive = true;
    shape.SetParametersSize(Point2(123.0f, 20.0f));
    EXPECT_FLOAT_EQ(shape.height, 20.0f);
    EXPECT_EQ(shape.bendHandle, Point2(60.0f, 10.0f));

    shape.bendActive = false;
    shape.SetParametersSize(Point2(7.0f, 40.0f));
    EXPECT_FLOAT_EQ(shape.height, 40.0f);
    EXPECT_EQ(shape.bendHandle, Point2(60.0f, 10.0f));
}

TEST_F(TextShapeTest, SnapshotRestoreCopiesHeightAndHandleOnly)
{
    TextShape a;
    a.height = 7.0f;
    a.bendHandle = Point2(3.0f, 4.0f);
    a.maxWidth = 50.0f;
    TextShape b;
    b.RestoreParameters(a.SnapshotParameters());
    EXPECT_FLOAT_EQ(b.height, 7.0f);
    EXPECT_EQ(b.bendHandle, Point2(3.0f, 4.0f));
    EXPECT_FLOAT_EQ(b.maxWidth, 0.0f);
    b.RestoreParameters({ 1.0f }); // too short: ignored
    EXPECT_FLOAT_EQ(b.height, 7.0f);
}

TEST_F(TextShapeTest, TranslateAndXFormTranslationIgnoredOnPath)
{
    PathShape followed;
    TextShape shape;
    shape.pathShape = &followed;
    shape.Translate(Point2(5.0f, 6.0f));
    EXPECT_EQ(shape.XForm, Matrix2());
    Matrix2 m(2.0f);
    m.SetTranslation(Point2(9.0f, 9.0f));
    shape.SetXForm(m);
    EXPECT_EQ(shape.XForm, Matrix2(2.0f));

    TextShape free;
    free.Translate(Point2(5.0f, 6.0f));
    EXPECT_EQ(free.XForm, Matrix2(Point2(5.0f, 6.0f)));
}

TEST_F(TextShapeTest, CopyIsDeepAndFollowsNoPath)
{
    PathShape followed;
    TextShape shape;
    shape.SetString(QStringLiteral("Hi"));
    shape.height = 12.0f;
    shape.bend = true;
    shape.pathShape = &followed;
    shape.backupPath = new PathShape;
    shape.backupPath->verts.append(VERT(1.0f, 2.0f));
    shape.outline = new PathShape;
    shape.outline->verts.append(VERT(3.0f, 4.0f));

    std::unique_ptr<TextShape> copy(static_cast<TextShape *>(shape.Copy(nullptr)));
    EXPECT_EQ(copy->text, QStringLiteral("Hi"));
    EXPECT_FLOAT_EQ(copy->height, 12.0f);
    EXPECT_TRUE(copy->bend);
    EXPECT_EQ(copy->pathShape, nullptr);
    ASSERT_NE(copy->backupPath, nullptr);
    ASSERT_NE(copy->outline, nullptr);
    EXPECT_NE(copy->backupPath, shape.backupPath);
    EXPECT_NE(copy->outline, shape.outline);
    shape.backupPath->verts[0].vx = 99.0f;
    EXPECT_FLOAT_EQ(copy->backupPath->verts.at(0).vx, 1.0f);

    // Self-assignment changes nothing.
    TextShape &self = *copy;
    *copy = self;
    EXPECT_EQ(copy->text, QStringLiteral("Hi"));
}

TEST_F(TextShapeTest, ControlsReadAndWrite)
{
    TextShape shape;
    EXPECT_EQ(shape.GetControlsCount(), 5);
    ShapeControlInfo info;
    ASSERT_TRUE(shape.GetControlInfo(2, info));
    EXPECT_EQ(info.name, QStringLiteral("Max Width"));
    ASSERT_TRUE(shape.GetControlInfo(4, info));
    EXPECT_EQ(info.name, QStringLiteral("Ignore Empty Vars"));

    EXPECT_TRUE(shape.SetControlValue(3, 0));
    EXPECT_FALSE(shape.squeeze);
    EXPECT_TRUE(shape.SetControlValue(3, 5));
    int value = 0;
    ASSERT_TRUE(shape.GetControlValue(3, value));
    EXPECT_EQ(value, 1);

    shape.ClearFlags(ShapeFlag::pathDirty);
    EXPECT_TRUE(shape.SetControlValue(2, 25.0f));
    EXPECT_TRUE(shape.HasFlag(ShapeFlag::pathDirty));
    float width = 0.0f;
    ASSERT_TRUE(shape.GetControlValue(2, width));
    EXPECT_FLOAT_EQ(width, 25.0f);

    EXPECT_FALSE(shape.SetControlValue(7, 1));
    EXPECT_FALSE(shape.SetControlValue(7, 1.0f));
    EXPECT_FALSE(shape.GetControlValue(2, value));
    EXPECT_FALSE(shape.GetControlInfo(9, info));
}

TEST_F(TextShapeTest, MissingFontUsesBackupAndCannotBake)
{
    TextShape shape;
    shape.SetString(QStringLiteral("ignored"));
    shape.fontMissing = true;
    shape.backupPath = new PathShape;
    shape.backupPath->verts.append(VERT(0.0f, 0.0f));
    shape.backupPath->verts.append(VERT(5.0f, 0.0f));
    shape.backupPath->prims.append(PRIM(PRIM_LINE, 0, 1));
    PathShape *outline = shape.GetPath();
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ(outline->prims.size(), 1);
    EXPECT_FALSE(shape.CanBakeScale(Matrix2()));
}
