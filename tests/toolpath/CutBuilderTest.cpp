#include "toolpath/CutBuilder.h"

#include "ToolpathTestKit.h"

#include "core/ProgressReporter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace ToolpathTestKit;

// A reporter that runs a hook whenever a generator's label is set.
class LabelHookReporter : public ProgressState {
public:
    std::function<void(const QString &)> onText;
    void SetText(const QString &text) override
    {
        ProgressState::SetText(text);
        if (onText)
            onText(text);
    }
};

class CutBuilderTest : public ToolpathFixture { };

TEST_F(CutBuilderTest, ToolNumberConflictOnAToolChangerStopsBeforeAnyRecord)
{
    Shape *hole = add(Rect(0, 0, 2, 2));
    auto *first = addOp<Cut_Drill>({ hole });
    auto *second = addOp<Cut_Drill>({ hole });
    first->tool.index = second->tool.index = 4;
    DeviceCapabilities toolChanger;
    toolChanger.hasAtc = true;

    // The same tool under one number is fine.
    generate(toolChanger);
    EXPECT_FALSE(builder->aborted);
    EXPECT_EQ(builder->opInfos.size(), 2);

    second->tool.diameterMm = 6.0f;
    messages.Answer(QStringLiteral("Automatic Tool Changer Issue"), QStringLiteral("OK"));
    generate(toolChanger);
    EXPECT_TRUE(builder->aborted);
    EXPECT_TRUE(builder->opInfos.isEmpty());
    EXPECT_EQ(messages.PendingAnswers(), 0);

    // Without a tool changer the numbers are not checked.
    generate(DeviceCapabilities {});
    EXPECT_FALSE(builder->aborted);
}

TEST_F(CutBuilderTest, EachCheckAddsItsMessageOnce)
{
    struct Case {
        const char *name;
        std::function<Cut_Cnc *(const QList<Shape *> &)> make;
        const char *message;
        bool isError;
    };
    const QList<Case> cases = {
        { "zero pass depth",
          [this](const QList<Shape *> &s) {
              auto *op = addOp<Cut_DogBoneSlot>(s);
              op->passDepth = 0.0f;
              return op;
          },
          "Has a zero Pass Depth", true },
        { "zero peck depth",
          [this](const QList<Shape *> &s) {
              auto *op = addOp<Cut_Drill>(s);
              op->drillEntryType = Cut_Drill::Peck;
              op->passDepth = 0.0f;
              return op;
          },
          "Is set to Peck drilling, but has a zero Peck Depth", true },
        { "final above start",
          [this](const QList<Shape *> &s) {
              auto *op = addOp<Cut_DogBoneSlot>(s);
              op->finalDepth = 0.0f;
              return op;
          },
          "Has the Final Depth set less than or equal to Start Depth", false },
        { "no spindle",
          [this](const QList<Shape *> &s) {
              auto *op = addOp<Cut_Drill>(s);
              op->spindleSpeed = 0.0f;
              return op;
          },
          "Has a spindle speed set below 1 RPM<br>", true },
        { "pierces the bed",
          [this](const QList<Shape *> &s) {
              auto *op = addOp<Cut_Drill>(s);
              op->finalDepth = 25.0f;
              return op;
          },
          "Will drill so the tip of the bit will pierce into the bed.", false },
        { "start below the stock",
          [this](const QList<Shape *> &s) {
              auto *op = addOp<Cut_Drill>(s);
              op->startDepth = 21.0f;
              op->finalDepth = 22.0f;
              return op;
          },
          "Has the Start Depth set below the bottom of the workpiece", false },
        { "zero stepover",
          [this](const QList<Shape *> &s) {
              auto *op = addOp<Cut_Pocket>(s);
              op->stepOver = 0.0f;
              return op;
          },
          "Has a zero Stepover", true },
        { "thread longer than the tool",
          [this](const QList<Shape *> &s) {
              auto *op = addOp<Cut_ThreadMilling>(s);
              op->tool.lengthMm = 5.0f;
              return op;
          },
          "Thread Length must be less than the tool length.", true },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ENG.operations->Reset();
        Cut_Cnc *op = c.make({ add(Rect(0, 0, 2, 2)) });
        messages.Answer(QStringLiteral("Error while generating cuts"), QStringLiteral("OK"));
        ignoreWarnings();
        generate();
        const QStringList &list = c.isError ? op->errors : op->warnings;
        int found = 0;
        for (const QString &text : list)
            found += text.startsWith(QLatin1String(c.message)) ? 1 : 0;
        EXPECT_EQ(found, 1) << list.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(builder->aborted, c.isError);
        ++ran;
    }
    EXPECT_EQ(ran, cases.size());
}

TEST_F(CutBuilderTest, PlungeDrillWithoutPassDepthIsValid)
{
    auto *op = addOp<Cut_Drill>({ add(Rect(0, 0, 2, 2)) });
    op->passDepth = 0.0f;
    generate();
    EXPECT_TRUE(op->errors.isEmpty()) << op->errors.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(builder->aborted);
}

TEST_F(CutBuilderTest, SecondRunReusesTheCacheUntilAShapeMoves)
{
    Shape *a = add(Rect(0, 0, 2, 2));
    Shape *b = add(Rect(10, 0, 2, 2));
    auto *first = addOp<Cut_Drill>({ a });
    auto *second = addOp<Cut_Drill>({ b });
    generate();
    EXPECT_EQ(builder->computedCount, 2);
    const auto firstRecord = recordOf(first);
    const auto secondRecord = recordOf(second);
    ASSERT_TRUE(firstRecord && secondRecord);
    EXPECT_EQ(first->opCache, firstRecord);
    EXPECT_FALSE(a->HasFlag(ShapeFlag::toolpathDirty));

    auto *state = new ProgressState;
    std::unique_ptr<ProgressState> owned(state);
    reporter = state;
    generate();
    EXPECT_EQ(builder->computedCount, 0);
    EXPECT_EQ(state->Maximum(), 0);
    EXPECT_EQ(recordOf(first), firstRecord);
    EXPECT_EQ(recordOf(second), secondRecord);

    b->Translate(Point2(1.0f, 0.0f));
    generate();
    EXPECT_EQ(builder->computedCount, 1);
    EXPECT_EQ(recordOf(first), firstRecord);
    EXPECT_NE(recordOf(second), secondRecord);

    setup.safeZ = 12.0f; // new heights invalidate every record
    generate();
    EXPECT_EQ(builder->computedCount, 2);
}

TEST_F(CutBuilderTest, CacheIsNotReusedForOtherShapesOfTheSameCount)
{
    Shape *onPageOne = add(Rect(0, 0, 2, 2));
    Shape *onPageTwo = add(Rect(50, 50, 2, 2));
    auto *op = addOp<Cut_Drill>({ onPageOne, onPageTwo });
    auto generatePage = [&](Shape *page) {
        builder = std::make_unique<CutBuilder>();
        builder->currentPageOnly = true;
        builder->pageShapes = { page };
        Point2 start;
        builder->Generate(ENG.operations.get(), start, setup, {});
    };
    generatePage(onPageOne);
    ASSERT_EQ(recordOf(op)->shapes, QList<Shape *>({ onPageOne }));
    onPageTwo->ClearFlags(ShapeFlag::toolpathDirty);
    generatePage(onPageTwo);
    EXPECT_EQ(builder->computedCount, 1);
    EXPECT_EQ(recordOf(op)->shapes, QList<Shape *>({ onPageTwo }));
    const QList<VERT> moves = Moves(*recordOf(op));
    ASSERT_FALSE(moves.isEmpty());
    EXPECT_FLOAT_EQ(moves.at(1).vx, 51.0f);
}

TEST_F(CutBuilderTest, AnErrorStopsGenerationAndTheDialogListsOnlyErrors)
{
    auto *broken = addOp<Cut_Drill>({ add(Rect(0, 0, 2, 2)) });
    broken->spindleSpeed = 0.0f;
    auto *warned = addOp<Cut_Drill>({ add(Rect(5, 0, 2, 2)) });
    warned->finalDepth = 25.0f;
    messages.Answer(QStringLiteral("Error while generating cuts"), QStringLiteral("OK"));
    generate();
    EXPECT_TRUE(builder->aborted);
    EXPECT_FALSE(builder->runTroubleshooter);
    EXPECT_TRUE(recordOf(broken)->paths.isEmpty());
    EXPECT_TRUE(recordOf(warned)->paths.isEmpty());
    EXPECT_FALSE(warned->warnings.isEmpty()); // still checked
    const auto shown = messages.Shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.at(0).text.contains(QStringLiteral("Operation #1")));
    EXPECT_FALSE(shown.at(0).text.contains(QStringLiteral("Operation #2")));
}

TEST_F(CutBuilderTest, SummaryChoicesSetAbortedAndTroubleshooter)
{
    const QString pad24(24, u' ');
    const QString ignore = IgnoreWarningsButton();
    const QString trouble = pad24 + QStringLiteral("Troubleshoot") + pad24;
    const QString cancel = pad24 + QStringLiteral("Cancel") + pad24;
    struct Case {
        const char *name;
        bool mark;
        QString answer; // empty: Escape
        bool aborted;
        bool troubleshooter;
        int buttons;
    };
    const QList<Case> cases = {
        { "ignore", true, ignore, false, false, 3 },
        { "troubleshoot", true, trouble, true, true, 3 },
        { "cancel", true, cancel, true, false, 3 },
        { "escape", true, QString(), true, false, 3 },
        { "ignore without mark", false, ignore, false, false, 2 },
        { "cancel without mark", false, cancel, true, false, 2 },
    };
    auto *op = addOp<Cut_Drill>({ add(Rect(0, 0, 2, 2)) });
    op->finalDepth = 25.0f; // a warning
    messages.Answer(QStringLiteral("Troubleshooting"), ignore);
    generate(); // fills the cache; later runs keep its messages
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        op->troubleshoot = c.mark;
        if (c.answer.isEmpty())
            messages.AnswerEscape(QStringLiteral("Troubleshooting"));
        else
            messages.Answer(QStringLiteral("Troubleshooting"), c.answer);
        generate();
        EXPECT_EQ(builder->computedCount, 0);
        EXPECT_EQ(builder->aborted, c.aborted);
        EXPECT_EQ(builder->runTroubleshooter, c.troubleshooter);
        EXPECT_EQ(messages.Shown().last().buttons.size(), c.buttons);
        ++ran;
    }
    EXPECT_EQ(ran, cases.size());
    EXPECT_TRUE(messages.Unexpected().isEmpty());
}

TEST_F(CutBuilderTest, CancelInTheSecondOperationKeepsTheFirst)
{
    Cut_Drill *ops[3];
    for (int i = 0; i < 3; ++i)
        ops[i] = addOp<Cut_Drill>({ add(Rect(10.0f * i, 0, 2, 2)) });
    LabelHookReporter hook;
    int drills = 0;
    hook.onText = [&](const QString &text) {
        if (text == QStringLiteral("Computing Drill...") && ++drills == 2)
            hook.Cancel();
    };
    reporter = &hook;
    generate();
    EXPECT_TRUE(builder->aborted);
    EXPECT_EQ(ops[0]->opCache, recordOf(ops[0]));
    EXPECT_FALSE(ops[1]->opCache);
    EXPECT_FALSE(ops[2]->opCache);
    ASSERT_FALSE(recordOf(ops[1])->paths.isEmpty());
    const auto *secondFirst = static_cast<PathShape *>(recordOf(ops[1])->paths.first());
    EXPECT_NE(secondFirst->verts.first().vx, ToolpathNoXY); // no first safe move
    EXPECT_TRUE(recordOf(ops[2])->paths.isEmpty());
}

TEST_F(CutBuilderTest, ASecondGenerateWhileGeneratingIsRefused)
{
    addOp<Cut_Drill>({ add(Rect(0, 0, 2, 2)) });
    LabelHookReporter hook;
    bool nestedAborted = false;
    bool sawGenerating = false;
    hook.onText = [&](const QString &) {
        sawGenerating = CutBuilder::IsGenerating();
        QString why;
        EXPECT_TRUE(CutBuilder::RefuseWhileGenerating(&why));
        EXPECT_FALSE(why.isEmpty());
        messages.Answer(QStringLiteral("Generating Toolpaths"), QStringLiteral("OK"));
        CutBuilder nested;
        Point2 start;
        nested.Generate(ENG.operations.get(), start, setup, {});
        nestedAborted = nested.aborted;
        hook.onText = nullptr;
    };
    reporter = &hook;
    generate();
    EXPECT_TRUE(sawGenerating);
    EXPECT_TRUE(nestedAborted);
    EXPECT_FALSE(builder->aborted);
    EXPECT_FALSE(CutBuilder::IsGenerating());
    EXPECT_FALSE(CutBuilder::RefuseWhileGenerating(nullptr));
}

TEST_F(CutBuilderTest, RecordFiltersAndOperationMessages)
{
    // A bore whose shapes are all non-circular makes no record.
    auto *bore = addOp<Cut_Bore>({ add(Rect(0, 0, 5, 5)) });
    // Tabs switched on without any tab on the shapes.
    auto *profile = addOp<Cut_Profile>({ add(Rect(10, 0, 5, 5)) });
    profile->Tabs.enabled = true;
    // Shapes on a tool layer are never cut.
    Shape *onToolLayer = add(Rect(20, 0, 2, 2), 31);
    auto *drill = addOp<Cut_Drill>({ onToolLayer });
    auto *disabled = addOp<Cut_Drill>({ add(Rect(30, 0, 2, 2)) });
    disabled->doOutput = false;
    messages.Answer(QStringLiteral("Troubleshooting"),
                    QString(24, u' ') + QStringLiteral("Cancel") + QString(24, u' '));
    generate();
    EXPECT_EQ(recordOf(bore), nullptr);
    EXPECT_TRUE(
        bore->warnings.contains(QStringLiteral("contains no circle shapes and will be skipped")));
    ASSERT_NE(recordOf(profile), nullptr);
    ASSERT_FALSE(profile->warnings.isEmpty());
    EXPECT_TRUE(profile->warnings.first().startsWith(
        QStringLiteral("Tabs are enabled, but no tabs were created.")));
    EXPECT_EQ(recordOf(drill), nullptr);
    EXPECT_EQ(recordOf(disabled), nullptr);
    EXPECT_EQ(disabled->description,
              QStringLiteral("Operation #4 (Drill Op 4) -> ") + disabled->tool.GetDisplayName());
}

TEST_F(CutBuilderTest, DescriptionNamesTheKindOnce)
{
    auto *op = addOp<Cut_Drill>({});
    op->opIndex = 0;
    op->name = QStringLiteral("my DRILL %2");
    EXPECT_EQ(CutBuilder::GetOperationDescription(op),
              QStringLiteral("Operation #1 (my DRILL %2) -> ") + op->tool.GetDisplayName());
    op->name = QStringLiteral("holes");
    EXPECT_EQ(CutBuilder::GetOperationDescription(op),
              QStringLiteral("Operation #1 (Drill holes) -> ") + op->tool.GetDisplayName());
    EXPECT_TRUE(CutBuilder::GetOperationDescription(nullptr).isEmpty());
}

TEST_F(CutBuilderTest, OutputBoundsSkipTheSafeMoves)
{
    generate();
    EXPECT_EQ(builder->GetOutputBounds().w, 0.0f);
    EXPECT_EQ(builder->GetOutputBounds().x, 0.0f);
    addOp<Cut_Drill>({ add(Rect(10, 10, 2, 2)), add(Rect(30, 20, 2, 2)) });
    generate();
    const Rect2 bounds = builder->GetOutputBounds();
    EXPECT_FLOAT_EQ(bounds.x, 11.0f);
    EXPECT_FLOAT_EQ(bounds.y, 11.0f);
    EXPECT_FLOAT_EQ(bounds.w, 20.0f);
    EXPECT_FLOAT_EQ(bounds.h, 10.0f);
}

} // namespace
