#include "OperationEditorKit.h"

#include "cnc/ui/CNCOpWidget_Chamfer.h"
#include "cnc/ui/CNCOpWidget_Drill.h"
#include "cnc/ui/CNCOpWidget_Flute.h"
#include "cnc/ui/CNCOpWidget_Texturing.h"
#include "cnc/ui/CNCOpWidget_ThreadMilling.h"
#include "cnc/ui/CNCOpWidget_VCarve.h"
#include "cnc/ui/FieldWarning.h"
#include "cnc/ui/FlutingPatternWidget.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QJsonDocument>
#include <QResizeEvent>
#include <QSpinBox>

using namespace OstraneTest;

namespace {

template<class Page> Page *pageOf(CNCOperationDialog &dialog)
{
    auto *page = qobject_cast<Page *>(dialog.page());
    EXPECT_TRUE(page);
    return page;
}

std::unique_ptr<CutSetting> captured(CNCOperationDialog &dialog, const CutSetting &op)
{
    std::unique_ptr<CutSetting> copy(op.Copy());
    dialog.ApplyResult(copy.get());
    return copy;
}

} // namespace

TEST_F(OperationEditorTest, PageKindsKeepEveryFieldThroughShowAndCapture)
{
    const int kinds[] = { 3, 5, 8, 14, 15, 17, 18, 20 };
    for (int kind : kinds) {
        SCOPED_TRACE(kind);
        std::unique_ptr<CutSetting> op = makeOp(kind);
        op->tool.Guid();
        if (kind == CutSetting::ThreadMilling) {
            op->tool.type = cncToolDef::ThreadMill;
            op->tool.diameterMm = 2.5f;
            op->tool.minorDiameterMm = 1.5f;
            op->tool.threadPitchMm = 1.0f;
            op->tool.lengthMm = 20.0f;
        }
        CNCOperationDialog dialog;
        dialog.Init(op.get());
        QApplication::processEvents();
        const QJsonObject before = op->toJson(false);
        const QJsonObject after = captured(dialog, *op)->toJson(false);
        for (auto it = before.begin(); it != before.end(); ++it)
            EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    }
}

TEST_F(OperationEditorTest, DrillSpotStoresItsFixedDepthsWithoutPercentages)
{
    std::unique_ptr<CutSetting> op = makeOp(CutSetting::Drill);
    op->tool.Guid();
    CNCOperationDialog dialog;
    dialog.Init(op.get());
    auto *page = pageOf<CNCOpWidget_Drill>(dialog);
    typeInto(page->neStartDepth, QStringLiteral("10%"));
    typeInto(page->neFinalDepth, QStringLiteral("50%"));
    CNCOperationWidget::setEnum(page->cbOperationType, Cut_Drill::Spot);
    auto spot = captured(dialog, *op);
    const auto *drill = static_cast<const Cut_Drill *>(spot.get());
    EXPECT_EQ(drill->drillEntryType, Cut_Drill::Spot);
    EXPECT_FLOAT_EQ(drill->startDepth, 0.0f);
    EXPECT_FLOAT_EQ(drill->finalDepth, 0.5f);
    EXPECT_FLOAT_EQ(drill->passDepth, 0.5f);
    EXPECT_FLOAT_EQ(drill->startDepth_pcnt, -1.0f);
    EXPECT_FLOAT_EQ(drill->finalDepth_pcnt, -1.0f);

    CNCOperationDialog reopened;
    reopened.Init(spot.get());
    EXPECT_NEAR(CNCWidgetHelper::GetDist(pageOf<CNCOpWidget_Drill>(reopened)->neDepthPerPeck), 0.5f,
                1e-4);
}

TEST_F(OperationEditorTest, DrillTypeEnablesItsRowsAndPicture)
{
    std::unique_ptr<CutSetting> op = makeOp(CutSetting::Drill);
    op->tool.Guid();
    static_cast<Cut_Drill *>(op.get())->drillEntryType = 7; // unknown: plunge
    CNCOperationDialog dialog;
    dialog.Init(op.get());
    auto *page = pageOf<CNCOpWidget_Drill>(dialog);
    EXPECT_EQ(page->cbOperationType->currentText(), QStringLiteral("Plunge"));
    EXPECT_EQ(page->patternPictureName(), QStringLiteral("Drill_Plunge"));

    CNCOperationWidget::setEnum(page->cbOperationType, Cut_Drill::Countersink);
    EXPECT_FALSE(page->neFinalDepth->isEnabled());
    EXPECT_TRUE(page->neHoleDiameter->isEnabled());
    EXPECT_FALSE(page->neDepthPerPeck->isEnabled());
    EXPECT_FALSE(page->chkMeasureFromTip->isEnabled());
    EXPECT_EQ(page->patternPictureName(), QStringLiteral("Drill_Countersink"));

    CNCOperationWidget::setEnum(page->cbOperationType, Cut_Drill::Peck);
    for (QWidget *row :
         { static_cast<QWidget *>(page->neFinalDepth), static_cast<QWidget *>(page->neDepthPerPeck),
           static_cast<QWidget *>(page->cbRetractType), static_cast<QWidget *>(page->sbDwellTime),
           static_cast<QWidget *>(page->sbRetractRate),
           static_cast<QWidget *>(page->neRetractDistance) })
        EXPECT_TRUE(row->isEnabled()) << row->objectName().toStdString();
    typeInto(page->neDepthPerPeck, QStringLiteral("0"));
    EXPECT_TRUE(page->warnDepthPerPeck->isWarningShown());
    CNCOperationWidget::setEnum(page->cbOperationType, Cut_Drill::Plunge);
    EXPECT_FALSE(page->warnDepthPerPeck->isWarningShown());

    EXPECT_EQ(captured(dialog, *op)->GetCutType(), CutSetting::Drill);
    EXPECT_EQ(static_cast<Cut_Drill *>(captured(dialog, *op).get())->drillEntryType, 0);
}

TEST_F(OperationEditorTest, DrillFeedPerRevolutionAndPointLength)
{
    struct Case {
        UNITS units;
        double plunge; // display units
    };
    for (const Case &c : { Case { UNITS_MM_MIN, 600.0 }, Case { UNITS_MM_SEC, 10.0 } }) {
        SCOPED_TRACE(int(c.units));
        Globs::ContUnits()->SetUnits(c.units);
        std::unique_ptr<CutSetting> op = makeOp(CutSetting::Drill);
        op->tool.Guid();
        CNCOperationDialog dialog;
        dialog.Init(op.get());
        auto *page = pageOf<CNCOpWidget_Drill>(dialog);
        page->sbSpindleSpeed->setValue(18000);
        page->sbPlunge->setValue(c.plunge);
        EXPECT_EQ(page->lblFeedPerRev->text(), QStringLiteral("0.03333 mm/rev"));
        page->sbSpindleSpeed->setValue(0);
        EXPECT_EQ(page->lblFeedPerRev->text(), QStringLiteral("Invalid"));
        EXPECT_TRUE(page->warnSpindle->isWarningShown());
    }

    // A 118° drill of 6 mm reaches 3 / tan 59° = 1.803 mm past a shoulder depth.
    Globs::ContUnits()->SetUnits(UNITS_MM_MIN);
    std::unique_ptr<CutSetting> op = makeOp(CutSetting::Drill);
    op->tool.Guid();
    op->tool.type = cncToolDef::Drill;
    op->tool.diameterMm = 6.0f;
    op->tool.includedAngleDegrees = 118.0f;
    CNCOperationDialog dialog;
    dialog.Init(op.get());
    auto *page = pageOf<CNCOpWidget_Drill>(dialog);
    page->chkMeasureFromTip->setChecked(false);
    typeInto(page->neFinalDepth, QStringLiteral("18.3"));
    EXPECT_TRUE(page->warnFinalDepth->isWarningShown());
    typeInto(page->neFinalDepth, QStringLiteral("18.1"));
    EXPECT_FALSE(page->warnFinalDepth->isWarningShown());
    page->chkMeasureFromTip->setChecked(true);
    typeInto(page->neFinalDepth, QStringLiteral("19.9"));
    EXPECT_FALSE(page->warnFinalDepth->isWarningShown());
}

TEST_F(OperationEditorTest, ChamferOpensOnItsSideAndStoresIt)
{
    std::unique_ptr<CutSetting> op = makeOp(CutSetting::Chamfer);
    op->tool.Guid();
    {
        CNCOperationDialog dialog;
        dialog.Init(op.get());
        auto *page = pageOf<CNCOpWidget_Chamfer>(dialog);
        EXPECT_EQ(page->cbSide->currentText(), QStringLiteral("Outside / Right"));
        EXPECT_EQ(page->patternPictureName(), QStringLiteral("Chamfer_Outside"));
        EXPECT_EQ(page->cbMeasuredFrom->currentText(), QStringLiteral("Bit Tip"));
        EXPECT_FLOAT_EQ(CNCWidgetHelper::GetDist(page->neChamferWidth), 1.0f);
        // The measured-from row stands right below the start depth.
        int startRow = -1, measuredRow = -1, span = 0;
        page->gridDepthsAndEntry->getItemPosition(
            page->gridDepthsAndEntry->indexOf(page->neStartDepth), &startRow, &span, &span, &span);
        page->gridDepthsAndEntry->getItemPosition(
            page->gridDepthsAndEntry->indexOf(page->cbMeasuredFrom), &measuredRow, &span, &span,
            &span);
        EXPECT_EQ(measuredRow, startRow + 1);
    }
    static_cast<Cut_Chamfer *>(op.get())->whichSide = 0;
    CNCOperationDialog dialog;
    dialog.Init(op.get());
    EXPECT_EQ(dialog.page()->cbSide->currentText(), QStringLiteral("Inside / Left"));
    EXPECT_EQ(dialog.page()->patternPictureName(), QStringLiteral("Chamfer_Inside"));
    EXPECT_EQ(static_cast<Cut_Chamfer *>(captured(dialog, *op).get())->whichSide, 1);
}

TEST_F(OperationEditorTest, VCarveFinishStepoverFollowsTheTool)
{
    std::unique_ptr<CutSetting> op = makeOp(CutSetting::VCarve);
    op->tool.Guid();
    op->tool.type = cncToolDef::VBit;
    op->tool.diameterMm = 6.0f;
    auto *carve = static_cast<Cut_VCarve *>(op.get());
    carve->useMaxDepth = true;
    carve->useFinishStepover = true;
    CNCOperationDialog dialog;
    dialog.Init(op.get());
    auto *page = pageOf<CNCOpWidget_VCarve>(dialog);
    page->finish.percent->setValue(75);
    EXPECT_NEAR(CNCWidgetHelper::GetDist(page->finish.distance), 3.0f, 1e-4); // half the tool
    EXPECT_DOUBLE_EQ(page->finish.percent->value(), 75.0);
    auto stored = captured(dialog, *op);
    EXPECT_NEAR(static_cast<Cut_VCarve *>(stored.get())->finishStepOver, 3.0f, 1e-4);

    CNCOperationDialog reopened;
    reopened.Init(stored.get());
    auto *again = pageOf<CNCOpWidget_VCarve>(reopened);
    EXPECT_DOUBLE_EQ(again->finish.percent->value(), 50.0);
    typeInto(again->finish.distance, QStringLiteral("5"));
    EXPECT_NEAR(CNCWidgetHelper::GetDist(again->finish.distance), 3.0f, 1e-4);

    // Without a depth limit the depth and finish rows are off, and no mark shows.
    typeInto(again->neMaxDepth, QStringLiteral("0"));
    again->chkLimitMaxDepth->setChecked(false);
    EXPECT_FALSE(again->neMaxDepth->isEnabled());
    EXPECT_FALSE(again->chkUseFinishStepover->isEnabled());
    EXPECT_FALSE(again->finish.distance->isEnabled());
    EXPECT_FALSE(again->warnMaxDepth->isWarningShown());
    again->chkLimitMaxDepth->setChecked(true);
    EXPECT_TRUE(again->warnMaxDepth->isWarningShown());
    EXPECT_EQ(again->warnMaxDepth->toolTip(),
              QStringLiteral("The Max Depth must be greater than zero."));
}

TEST_F(OperationEditorTest, InlayPlugGapWarnings)
{
    std::unique_ptr<CutSetting> op = makeOp(CutSetting::VCarveInlayPlug);
    op->tool.Guid();
    CNCOperationDialog dialog;
    dialog.Init(op.get());
    auto *page = pageOf<CNCOpWidget_VCarveInlayPlug>(dialog);
    struct Case {
        const char *inlay, *glue, *surface;
        bool inlayShown, glueShown, surfaceShown;
    };
    const Case cases[] = {
        { "6", "6", "0.5", false, true, false },
        { "6", "5.99", "0.5", false, false, false },
        { "0", "0.5", "0.5", true, true, false },
        { "6", "0.5", "0", false, false, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.inlay) + " " + c.glue + " " + c.surface);
        typeInto(page->neInlayDepth, QString::fromLatin1(c.inlay));
        typeInto(page->neGlueGap, QString::fromLatin1(c.glue));
        typeInto(page->neSurfaceGap, QString::fromLatin1(c.surface));
        EXPECT_EQ(page->warnInlayDepth->isWarningShown(), c.inlayShown);
        EXPECT_EQ(page->warnGlueGap->isWarningShown(), c.glueShown);
        EXPECT_EQ(page->warnSurfaceGap->isWarningShown(), c.surfaceShown);
    }
    EXPECT_EQ(page->warnSurfaceGap->toolTip(),
              QStringLiteral("The Surface Gap must be greater than zero."));
    auto stored = captured(dialog, *op);
    EXPECT_FLOAT_EQ(static_cast<Cut_VCarveInlayPlug *>(stored.get())->surfaceGap, 0.0f);
    EXPECT_FLOAT_EQ(static_cast<Cut_VCarveInlayPlug *>(stored.get())->inlayDepth, 6.0f);
}

TEST_F(OperationEditorTest, TexturingRangeWarnings)
{
    std::unique_ptr<CutSetting> op = makeOp(CutSetting::Texturing);
    op->tool.Guid();
    CNCOperationDialog dialog;
    dialog.Init(op.get());
    auto *page = pageOf<CNCOpWidget_Texturing>(dialog);
    EXPECT_EQ(page->cbStrokeShape->currentText(), QStringLiteral("Linear"));
    typeInto(page->neMinDepth, QStringLiteral("1"));
    typeInto(page->neMaxDepth, QStringLiteral("0.5"));
    EXPECT_TRUE(page->warnMinDepth->isCritical() && page->warnMinDepth->isWarningShown());
    EXPECT_TRUE(page->warnMaxDepth->isCritical() && page->warnMaxDepth->isWarningShown());
    EXPECT_EQ(page->warnMaxDepth->toolTip(),
              QStringLiteral("The Max Depth is less than the Min Depth"));

    m_project.cncSetup.maxDepth = 2.0f;
    typeInto(page->neStartDepth, QStringLiteral("0.5"));
    typeInto(page->neMinDepth, QStringLiteral("0.2"));
    typeInto(page->neMaxDepth, QStringLiteral("2"));
    EXPECT_FALSE(page->warnMinDepth->isWarningShown());
    EXPECT_TRUE(page->warnMaxDepth->isWarningShown());
    EXPECT_FALSE(page->warnMaxDepth->isCritical());

    typeInto(page->neMinLength, QStringLiteral("10"));
    typeInto(page->neMaxLength, QStringLiteral("5"));
    EXPECT_EQ(page->warnMaxLength->toolTip(),
              QStringLiteral("The Max Length is less than the Min Length"));
    typeInto(page->neMinLength, QStringLiteral("0"));
    typeInto(page->neMaxLength, QStringLiteral("0"));
    EXPECT_EQ(page->warnMaxLength->toolTip(),
              QStringLiteral("The Max Length must be greater than zero"));
}

namespace {

std::unique_ptr<CutSetting> threadOp(float toolDiameter, float toolMinor, float toolPitch)
{
    auto op = std::make_unique<Cut_ThreadMilling>();
    op->tool.Guid();
    op->tool.type = cncToolDef::ThreadMill;
    op->tool.diameterMm = toolDiameter;
    op->tool.minorDiameterMm = toolMinor;
    op->tool.threadPitchMm = toolPitch;
    op->tool.teethNumber = 1;
    op->tool.lengthMm = 20.0f;
    return op;
}

} // namespace

TEST_F(OperationEditorTest, ThreadAutoFitFollowsTheToolsSlope)
{
    struct Case {
        const char *name;
        bool autoFit;
        const char *minor;
        const char *major; // typed first, or null
        const char *pitch; // typed last, or null
        float expectMajor;
        float expectPitch;
    };
    const Case cases[] = {
        { "fine pitch deepens less", true, "3", nullptr, "0.5", 3.5f, 0.5f },
        { "coarse pitch caps at the tool", true, "3", nullptr, "1.5", 4.0f, 1.5f },
        { "fine pitch refits without auto-fit", false, "3", nullptr, "0.5", 3.5f, 0.5f },
        { "coarse pitch ignored without auto-fit", false, "3", nullptr, "1.5", 4.0f, 1.5f },
        { "diameters give the pitch", true, "3.2", "4", nullptr, 4.0f, 0.8f },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CutSetting> op = threadOp(2.5f, 1.5f, 1.0f);
        auto *thread = static_cast<Cut_ThreadMilling *>(op.get());
        thread->majorDiameter = 4.0f;
        thread->autoLinkPitchDiameter = c.autoFit;
        CNCOperationDialog dialog;
        dialog.Init(op.get());
        auto *page = pageOf<CNCOpWidget_ThreadMilling>(dialog);
        typeInto(page->neMinorDiameter, QString::fromLatin1(c.minor));
        if (c.major)
            typeInto(page->neMajorDiameter, QString::fromLatin1(c.major));
        if (c.pitch)
            typeInto(page->nePitch, QString::fromLatin1(c.pitch));
        EXPECT_NEAR(CNCWidgetHelper::GetDist(page->neMajorDiameter), c.expectMajor, 1e-3);
        EXPECT_NEAR(CNCWidgetHelper::GetDist(page->nePitch), c.expectPitch, 1e-3);
    }

    // The ISO 68-1 thread height of a one-tooth mill (Δt = 1.0825 at pitch 1)
    // at pitch 0.5 is that of M3×0.5: 3 − 2.459 = 0.541.
    std::unique_ptr<CutSetting> iso = threadOp(2.5f, 1.4175f, 1.0f);
    CNCOperationDialog dialog;
    dialog.Init(iso.get());
    auto *page = pageOf<CNCOpWidget_ThreadMilling>(dialog);
    typeInto(page->neMinorDiameter, QStringLiteral("2.459"));
    typeInto(page->nePitch, QStringLiteral("0.5"));
    EXPECT_NEAR(CNCWidgetHelper::GetDist(page->neMajorDiameter) - 2.459f, 0.541f, 1e-3);
}

TEST_F(OperationEditorTest, ThreadPassesAndChecks)
{
    std::unique_ptr<CutSetting> op = threadOp(2.5f, 1.5f, 1.0f);
    auto *thread = static_cast<Cut_ThreadMilling *>(op.get());
    thread->millingPasses = 3;
    thread->passEngagements = { 40.0f, 80.0f };
    CNCOperationDialog dialog;
    dialog.Init(op.get());
    auto *page = pageOf<CNCOpWidget_ThreadMilling>(dialog);
    ASSERT_EQ(page->passBoxes.size(), 3);
    EXPECT_DOUBLE_EQ(page->passBoxes[0]->value(), 40.0);
    EXPECT_DOUBLE_EQ(page->passBoxes[2]->value(), 100.0);
    page->sbPasses->setValue(4);
    ASSERT_EQ(page->passBoxes.size(), 4);
    EXPECT_EQ((QList<double> { page->passBoxes[0]->value(), page->passBoxes[1]->value(),
                               page->passBoxes[2]->value(), page->passBoxes[3]->value() }),
              (QList<double> { 25.0, 50.0, 75.0, 100.0 }));
    page->sbPasses->setValue(3);
    EXPECT_NEAR(page->passBoxes[0]->value(), 33.3, 1e-9);
    EXPECT_NEAR(page->passBoxes[1]->value(), 66.7, 1e-9);

    // The model's checks show at the fields they concern.
    typeInto(page->neMinorDiameter, QStringLiteral("4.5"));
    EXPECT_TRUE(page->warnMajor->isWarningShown());
    EXPECT_EQ(page->warnMajor->toolTip(), Cut_ThreadMilling::MsgDeltaExceedsTool());
    typeInto(page->neMajorDiameter, QStringLiteral("3.5"));
    typeInto(page->neMinorDiameter, QStringLiteral("2.6"));
    EXPECT_TRUE(page->warnMinor->isWarningShown());
    EXPECT_EQ(page->warnMinor->toolTip(), Cut_ThreadMilling::MsgInternalBoreTooNarrow());
    CNCOperationWidget::setEnum(page->cbThreadType, Cut_ThreadMilling::External);
    EXPECT_FALSE(page->warnMinor->isWarningShown());
    typeInto(page->neThreadLength, QStringLiteral("25"));
    EXPECT_TRUE(page->warnThreadLength->isWarningShown());

    // Δt 1 (0.5 radial): the compensation may reach ±0.1 × 1 = ±0.1 mm; Δt 0.6 gives ±0.06.
    std::unique_ptr<CutSetting> narrow = threadOp(2.1f, 1.5f, 1.0f);
    CNCOperationDialog second;
    second.Init(narrow.get());
    auto *other = pageOf<CNCOpWidget_ThreadMilling>(second);
    EXPECT_NEAR(other->neCompensation->maximum(QNumEntry::Millimetres), 0.06f, 1e-6);
    EXPECT_NEAR(other->neCompensation->maximum(QNumEntry::Inches), 0.0024f, 1e-6);
}

TEST_F(OperationEditorTest, FluteRampsStayWithinThePath)
{
    std::unique_ptr<CutSetting> op = makeOp(CutSetting::Flute);
    op->tool.Guid();
    op->tool.diameterMm = 6.0f;
    CNCOperationDialog dialog;
    dialog.Init(op.get());
    auto *page = pageOf<CNCOpWidget_Flute>(dialog);
    FlutingPatternWidget *pattern = page->pattern;
    CNCOperationWidget::setEnum(pattern->entryShape, 1);
    CNCOperationWidget::setEnum(pattern->exitShape, 1);
    typeInto(pattern->entryValue, QStringLiteral("40"));
    typeInto(pattern->exitValue, QStringLiteral("80"));
    EXPECT_NEAR(pattern->entry.percent, 20.0f, 1e-3);
    EXPECT_NEAR(pattern->exit.percent, 80.0f, 1e-3);
    EXPECT_EQ(pattern->flatPercent->text(), QStringLiteral("0%"));

    typeInto(pattern->exitValue, QStringLiteral("25"));
    typeInto(pattern->entryValue, QStringLiteral("25"));
    EXPECT_EQ(pattern->flatPercent->text(), QStringLiteral("50%"));

    // Both as distances: an entry leaving 0.05 mm sets the exit to 0.1 mm.
    CNCOperationWidget::setEnum(pattern->entryUnit, 1);
    CNCOperationWidget::setEnum(pattern->exitUnit, 1);
    const float path = pattern->pathLength();
    typeInto(pattern->exitValue, QStringLiteral("1"));
    typeInto(pattern->entryValue, QString::number(double(path) - 0.05, 'f', 2));
    EXPECT_NEAR(pattern->exit.length, 0.1f, 1e-3);
}

// Each flute page draws its own first preview and coalesces a burst of resizes.
TEST_F(OperationEditorTest, FlutePreviewDrawsOncePerBurst)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<CutSetting> op = makeOp(CutSetting::Flute);
        op->tool.Guid();
        static_cast<Cut_Cnc *>(op.get())->finalDepth = 3.0f;
        CNCOperationDialog dialog;
        dialog.Init(op.get());
        auto *page = pageOf<CNCOpWidget_Flute>(dialog);
        QApplication::processEvents();
        EXPECT_GE(page->pattern->previewDrawCount(), 1);
        dialog.show();
        EXPECT_TRUE(waitUntil([page] { return !page->refreshPending(); }, 2000));
        const int before = page->pattern->previewDrawCount();
        for (int i = 0; i < 20; ++i)
            page->resize(800 + i, 600);
        EXPECT_TRUE(page->refreshPending());
        EXPECT_TRUE(waitUntil([page] { return !page->refreshPending(); }, 2000));
        EXPECT_LE(page->pattern->previewDrawCount(), before + 1);
    }
}
