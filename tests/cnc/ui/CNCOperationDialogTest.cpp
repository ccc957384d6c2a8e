#include "OperationEditorKit.h"

#include "cnc/ui/FieldWarning.h"
#include "cnc/ui/OperationHeader.h"
#include "core/Core_Theme.h"
#include "ui/operations/LayerGridChooser.h"

#include <QDoubleSpinBox>
#include <QJsonDocument>

using namespace OstraneTest;

namespace {

struct KindCase {
    int kind;
    const char *title;
    QStringList shown; // captions of rows the kind shows
    QStringList hidden; // captions of rows it hides
};

const QList<KindCase> &kindCases()
{
    static const QList<KindCase> cases = {
        { 0,
          "Profile Operation",
          { "Side", "Tool Path", "Tab Type", "Stock to Leave" },
          { "Stepover", "Clearing Pattern" } },
        { 1,
          "Pocket Operation",
          { "Clearing Pattern", "Outline Pass", "Stepover", "Initial Feed Scale (%)" },
          { "Side", "Tab Type" } },
        { 2,
          "Rest Pocket Operation",
          { "Clearing Tool Diameter", "Use Cleared Pocket" },
          { "Side" } },
        { 3,
          "Drill Operation",
          { "Start Depth", "Final Depth", "Plunge" },
          { "Feed Rate", "Chip Load", "Depth Per Pass" } },
        { 4, "Dogbone Slot Operation", { "Style", "Stepover" }, { "Entry Type", "Side" } },
        { 5,
          "Chamfer Profile Operation",
          { "Side", "Entry Type" },
          { "Final Depth", "Cut Direction" } },
        { 6, "Female Inlay Operation", { "Allowance", "Outline Pass" }, { "Side" } },
        { 7, "Male Inlay Operation", { "Allowance", "Tab Size" }, { "Stepover" } },
        { 8, "Fluting Operation", { "Final Depth", "Feed Rate" }, { "Ramp Feed", "Entry Type" } },
        { 9, "Surfacing Operation", { "Clearing Pattern", "Tool Path" }, { "Allowance" } },
        { 10,
          "Face Operation",
          { "Clearance (%)", "Raster Angle" },
          { "Ramp Feed", "Cut Direction" } },
        { 11, "Bore Operation", { "Depth Per Rev", "Stock to Leave" }, { "Stepover" } },
        { 12, "3D Relief Finishing Operation", { "Rapid Skips", "Ramp Angle" }, { "Entry Type" } },
        { 13,
          "3D Relief Roughing Operation",
          { "Depth to Leave", "Initial Feed Scale (%)" },
          { "Tool Path" } },
        { 14,
          "Texturing Operation",
          { "Raster Angle", "Stepover" },
          { "Final Depth", "Cut Direction" } },
        { 15,
          "VCarving Operation",
          { "Cut Order", "Stepover" },
          { "Final Depth", "Clearing Pattern" } },
        { 16,
          "VCarve Clearing Operation",
          { "Clearing Pattern", "Final Depth" },
          { "Outline Pass" } },
        { 17, "VCarve Inlay Plug Operation", { "Entry Type" }, { "Final Depth" } },
        { 18, "VCarve Inlay Pocket Operation", { "Entry Type" }, { "Final Depth" } },
        { 19, "Invalid CNC Operation", {}, { "Start Depth", "Tool Name", "Spindle Speed" } },
        { 20,
          "Thread Milling Operation",
          { "Start Depth", "Spindle Speed" },
          { "Final Depth", "Depth Per Pass" } },
    };
    return cases;
}

bool rowShown(const CNCOperationWidget &page, const QString &caption)
{
    QWidget *widget = page.fieldByCaption(caption);
    return widget && !widget->isHidden();
}

QJsonObject json(const CutSetting &op) { return op.toJson(false); }

// The keys whose values differ, for a readable failure.
QStringList differences(const QJsonObject &a, const QJsonObject &b)
{
    QStringList keys;
    for (auto it = a.begin(); it != a.end(); ++it) {
        if (b.value(it.key()) != it.value())
            keys << QStringLiteral("%1: %2 / %3")
                        .arg(it.key(),
                             QString::fromUtf8(QJsonDocument(QJsonObject { { "v", it.value() } })
                                                   .toJson(QJsonDocument::Compact)),
                             QString::fromUtf8(
                                 QJsonDocument(QJsonObject { { "v", b.value(it.key()) } })
                                     .toJson(QJsonDocument::Compact)));
    }
    for (auto it = b.begin(); it != b.end(); ++it) {
        if (!a.contains(it.key()))
            keys << it.key();
    }
    return keys;
}

} // namespace

TEST_F(OperationEditorTest, EveryKindOpensWithItsTitleRowsAndLists)
{
    int ran = 0;
    for (const KindCase &c : kindCases()) {
        SCOPED_TRACE(c.title);
        std::unique_ptr<CutSetting> op = makeOp(c.kind);
        ASSERT_TRUE(op) << c.kind;
        CNCOperationDialog dialog;
        dialog.Init(op.get());
        EXPECT_EQ(dialog.windowTitle(), QString::fromLatin1(c.title));
        CNCOperationWidget *page = dialog.page();
        ASSERT_TRUE(page);
        for (const QString &caption : c.shown)
            EXPECT_TRUE(rowShown(*page, caption)) << caption.toStdString();
        for (const QString &caption : c.hidden)
            EXPECT_FALSE(rowShown(*page, caption)) << caption.toStdString();
        ++ran;
    }
    EXPECT_EQ(ran, 21);
}

TEST_F(OperationEditorTest, ListsOfferTheKindsItems)
{
    struct ListCase {
        int kind;
        const char *list;
        QStringList items;
    };
    const QList<ListCase> cases = {
        { CutSetting::Chamfer, "cbSide", { "Inside / Left", "Outside / Right" } },
        { CutSetting::Profile,
          "cbSide",
          { "Not Set", "Along Line", "Inside / Left", "Outside / Right" } },
        { CutSetting::FemalePocket, "cbOutlinePass", { "Before", "After" } },
        { CutSetting::Pocket, "cbOutlinePass", { "No Outline", "Before", "After" } },
        { CutSetting::Pocket, "cbEntryType", { "Plunge", "ZigZagRamp" } },
        { CutSetting::Profile, "cbEntryType", { "Plunge", "ZigZagRamp", "Spiral" } },
    };
    for (const ListCase &c : cases) {
        SCOPED_TRACE(c.list);
        std::unique_ptr<CutSetting> op = makeOp(c.kind);
        CNCOperationDialog dialog;
        dialog.Init(op.get());
        auto *combo = dialog.page()->findChild<QComboBox *>(QString::fromLatin1(c.list));
        ASSERT_TRUE(combo);
        EXPECT_EQ(items(combo), c.items);
    }
}

TEST_F(OperationEditorTest, OkWaitsForAnAcceptableTool)
{
    std::unique_ptr<CutSetting> op = makeOp(CutSetting::VCarve);
    op->tool.guid.clear(); // a new operation: its default end mill was never chosen
    CNCOperationDialog dialog;
    dialog.Init(op.get());
    EXPECT_FALSE(okEnabled(dialog));
    EXPECT_EQ(dialog.page()->lblToolName->text(), QStringLiteral("<no tool selected>"));

    CNCToolPicker::SetPicker([](QWidget *, const CNCToolPicker::Request &request) {
        EXPECT_TRUE(request.excludedTypes & (1u << cncToolDef::EndMill));
        return CNCToolPicker::Choice {}; // cancelled
    });
    QTest::mouseClick(dialog.page()->pbSelectTool, Qt::LeftButton);
    EXPECT_FALSE(okEnabled(dialog));

    pickProjectTool(cncToolDef::VBit, 6.0f);
    QTest::mouseClick(dialog.page()->pbSelectTool, Qt::LeftButton);
    EXPECT_TRUE(okEnabled(dialog));
    EXPECT_EQ(dialog.page()->lblToolName->text(), QStringLiteral("Test bit"));

    // A tool that has been chosen before is accepted as it is.
    std::unique_ptr<CutSetting> chosen = makeOp(CutSetting::VCarve);
    chosen->tool.Guid();
    CNCOperationDialog again;
    again.Init(chosen.get());
    EXPECT_TRUE(okEnabled(again));
}

TEST_F(OperationEditorTest, ShowThenCaptureKeepsEveryFieldOfSharedKinds)
{
    const int kinds[] = { 0, 1, 2, 4, 6, 7, 9, 10, 11, 12, 13, 16 };
    for (int kind : kinds) {
        SCOPED_TRACE(kind);
        std::unique_ptr<CutSetting> op = makeOp(kind);
        op->tool.Guid();
        op->name = QStringLiteral("Op %1").arg(kind);
        op->autoUseLayer = 7;
        op->paintColor = QColor(10, 20, 30);
        CNCOperationDialog dialog;
        dialog.Init(op.get());
        std::unique_ptr<CutSetting> copy(op->Copy());
        dialog.ApplyResult(copy.get());
        EXPECT_EQ(differences(json(*copy), json(*op)), QStringList());
    }
}

TEST_F(OperationEditorTest, AcceptWritesTheCopyNeverTheOriginal)
{
    std::unique_ptr<CutSetting> op = makeOp(CutSetting::Profile);
    op->tool.Guid();
    const QJsonObject before = json(*op);
    CNCOperationDialog dialog;
    dialog.Init(op.get());
    dialog.page()->header->nameEdit->setText(QStringLiteral("Renamed"));
    QTest::mouseClick(dialog.buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    std::unique_ptr<CutSetting> copy(op->Copy());
    dialog.ApplyResult(copy.get());
    EXPECT_EQ(copy->name, QStringLiteral("Renamed"));
    EXPECT_EQ(json(*op), before);

    CNCOperationDialog empty;
    empty.Init(nullptr);
    EXPECT_EQ(empty.windowTitle(), QStringLiteral("Invalid CNC Operation"));
    empty.ApplyResult(copy.get());
    EXPECT_EQ(copy->name, QStringLiteral("Renamed"));
}

// Generation's checks run on OK: a refused operation keeps the dialog open
// with the engine's message at the row it concerns.
TEST_F(OperationEditorTest, OkStaysOpenWhenGenerationWouldRefuse)
{
    std::unique_ptr<CutSetting> op = makeOp(CutSetting::Profile);
    op->tool.Guid();
    auto *profile = static_cast<Cut_Profile *>(op.get());
    profile->startDepth = 0.0f;
    profile->finalDepth = 3.0f;
    profile->passDepth = 1.0f;
    CNCOperationDialog dialog;
    dialog.Init(op.get());
    CNCOperationWidget *page = dialog.page();
    typeInto(page->nePassDepth, QStringLiteral("0"));
    QTest::mouseClick(dialog.buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    const QString message = Core_OperationFields::ZeroPassDepthMessage();
    EXPECT_EQ(dialog.engineMessage(), message);
    EXPECT_TRUE(page->warnPassDepth->isWarningShown());
    EXPECT_TRUE(page->warnPassDepth->isCritical());
    EXPECT_EQ(page->warnPassDepth->toolTip(), message);

    typeInto(page->nePassDepth, QStringLiteral("1"));
    QTest::mouseClick(dialog.buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.engineMessage().isEmpty());
}

TEST_F(OperationEditorTest, TypedValuesAreStoredFieldByField)
{
    std::unique_ptr<CutSetting> op = makeOp(CutSetting::Pocket);
    op->tool.Guid();
    CNCOperationDialog dialog;
    dialog.Init(op.get());
    CNCOperationWidget *page = dialog.page();
    typeInto(page->neStartDepth, QStringLiteral("25%"));
    typeInto(page->neFinalDepth, QStringLiteral("2*3"));
    typeInto(page->nePassDepth, QStringLiteral("1/4in"));
    typeInto(page->neStockToLeave, QStringLiteral("0.5"));
    typeInto(page->neStockToLeave, QStringLiteral("abc")); // refused: 0.5 stays

    std::unique_ptr<CutSetting> copy(op->Copy());
    dialog.ApplyResult(copy.get());
    const auto *pocket = static_cast<const Cut_Pocket *>(copy.get());
    EXPECT_FLOAT_EQ(pocket->startDepth, 5.0f);
    EXPECT_FLOAT_EQ(pocket->startDepth_pcnt, 25.0f);
    EXPECT_FLOAT_EQ(pocket->finalDepth, 6.0f);
    EXPECT_FLOAT_EQ(pocket->finalDepth_pcnt, -1.0f);
    EXPECT_NEAR(pocket->passDepth, 6.35f, 1e-4);
    EXPECT_FLOAT_EQ(pocket->stockToLeave, 0.5f);

    CNCOperationDialog reopened;
    reopened.Init(copy.get());
    EXPECT_TRUE(reopened.page()->neStartDepth->lineEdit()->text().startsWith(QStringLiteral("25")));
    EXPECT_TRUE(reopened.page()->neStartDepth->lineEdit()->text().contains(QLatin1Char('%')));
}

TEST_F(OperationEditorTest, OutOfRangeTextIsClampedByTheEntry)
{
    std::unique_ptr<CutSetting> op = makeOp(CutSetting::Pocket);
    op->tool.Guid();
    CNCOperationDialog dialog;
    dialog.Init(op.get());
    typeInto(dialog.page()->nePassDepth, QStringLiteral("500"));
    std::unique_ptr<CutSetting> copy(op->Copy());
    dialog.ApplyResult(copy.get());
    EXPECT_FLOAT_EQ(static_cast<Cut_Pocket *>(copy.get())->passDepth, 100.0f);
}

TEST_F(OperationEditorTest, FeedsShowInTheDisplayUnitAndStoreInMillimetresPerSecond)
{
    Globs::ContUnits()->SetUnits(UNITS_IN_MIN);
    std::unique_ptr<CutSetting> op = makeOp(CutSetting::Profile);
    op->tool.Guid();
    static_cast<Cut_Cnc *>(op.get())->feedRate = 10.0f;
    CNCOperationDialog dialog;
    dialog.Init(op.get());
    EXPECT_NEAR(dialog.page()->sbFeedRate->value(), 23.622, 0.05);
    std::unique_ptr<CutSetting> copy(op->Copy());
    dialog.ApplyResult(copy.get());
    EXPECT_NEAR(static_cast<Cut_Cnc *>(copy.get())->feedRate, 10.0f, 0.01f);
}

TEST_F(OperationEditorTest, TrochoidalHalfCircleAndHelicalSurviveAReopen)
{
    std::unique_ptr<CutSetting> op = makeOp(CutSetting::Profile);
    op->tool.Guid();
    auto *profile = static_cast<Cut_Profile *>(op.get());
    profile->useTrochoidal = true;
    profile->halfCircle = true;
    profile->cutEntryType = 3;
    CNCOperationDialog dialog;
    dialog.Init(op.get());
    EXPECT_EQ(dialog.page()->cbToolPath->currentText(), QStringLiteral("Trochoidal (Half Circle)"));
    EXPECT_EQ(dialog.page()->cbEntryType->currentText(), QStringLiteral("Helical"));
    std::unique_ptr<CutSetting> copy(op->Copy());
    dialog.ApplyResult(copy.get());
    const auto *stored = static_cast<const Cut_Profile *>(copy.get());
    EXPECT_TRUE(stored->useTrochoidal);
    EXPECT_TRUE(stored->halfCircle);
    EXPECT_EQ(stored->cutEntryType, 3);

    // Direct again drops "Helical" from the entry types.
    dialog.page()->cbToolPath->setCurrentIndex(0);
    EXPECT_EQ(dialog.page()->cbEntryType->findText(QStringLiteral("Helical")), -1);
    EXPECT_FALSE(dialog.page()->neTrochoidDiameter->isEnabled());
}

TEST_F(OperationEditorTest, LinkedClearingShowsTheInlayPlugsDepth)
{
    Cut_VCarveInlayPlug plug;
    plug.startDepth = 0.0f;
    plug.inlayDepth = 3.0f;
    plug.glueGap = 0.5f;
    plug.surfaceGap = 1.0f;
    Cut_VCarveClear clear;
    clear.tool.Guid();
    plug.isPrimary = true;
    plug.SetNextLink(&clear);
    clear.SetPrevLink(&plug);
    {
        CNCOperationDialog dialog;
        dialog.Init(&clear);
        EXPECT_NEAR(CNCWidgetHelper::GetDist(dialog.page()->neFinalDepth), 3.5f, 1e-4);
        EXPECT_FALSE(dialog.page()->neFinalDepth->isEnabled());
        EXPECT_FALSE(dialog.page()->cbClearingPattern->isEnabled());
    }
    clear.SetPrevLink(nullptr);
    plug.SetNextLink(nullptr);
}

TEST_F(OperationEditorTest, DerivedChipLoadAndStepover)
{
    std::unique_ptr<CutSetting> op = makeOp(CutSetting::Pocket);
    op->tool.Guid();
    op->tool.diameterMm = 6.0f;
    op->tool.fluteCount = 2;
    CNCOperationDialog dialog;
    dialog.Init(op.get());
    CNCOperationWidget *page = dialog.page();
    page->sbSpindleSpeed->setValue(10000);
    page->sbFeedRate->setValue(1000);
    EXPECT_EQ(page->lblChipLoad->text(), QStringLiteral("0.05 mm/tooth"));
    page->sbSpindleSpeed->setValue(0);
    EXPECT_EQ(page->lblChipLoad->text(), QStringLiteral("Invalid"));
    EXPECT_TRUE(page->warnSpindle->isWarningShown());

    page->sbStepoverPercent->setValue(40);
    EXPECT_NEAR(CNCWidgetHelper::GetDist(page->neStepover), 2.4f, 1e-4);
    typeInto(page->neStepover, QStringLiteral("7"));
    EXPECT_NEAR(CNCWidgetHelper::GetDist(page->neStepover), 6.0f, 1e-4);
    EXPECT_DOUBLE_EQ(page->sbStepoverPercent->value(), 100.0);

    // A trochoidal path widens the cut and caps the stepover below it.
    struct Cap {
        int pattern;
        float largest;
    };
    for (const Cap &cap : { Cap { 0, 9.97f }, Cap { 1, 9.94f } }) {
        SCOPED_TRACE(cap.pattern);
        CNCOperationWidget::setEnum(page->cbClearingPattern, cap.pattern);
        page->cbToolPath->setCurrentIndex(1);
        CNCWidgetHelper::SetDist(page->neTrochoidDiameter, 4.0f);
        CNCWidgetHelper::SetDist(page->neTrochoidStepSize, 1.0f);
        typeInto(page->neStepover, QStringLiteral("20"));
        EXPECT_NEAR(CNCWidgetHelper::GetDist(page->neStepover), cap.largest, 1e-4);
    }
}

TEST_F(OperationEditorTest, DepthWarningsSayWhy)
{
    std::unique_ptr<CutSetting> op = makeOp(CutSetting::Profile);
    op->tool.Guid();
    CNCOperationDialog dialog;
    dialog.Init(op.get());
    CNCOperationWidget *page = dialog.page();
    typeInto(page->neStartDepth, QStringLiteral("2"));
    typeInto(page->neFinalDepth, QStringLiteral("2"));
    EXPECT_TRUE(page->warnFinalDepth->isWarningShown());
    EXPECT_TRUE(page->warnFinalDepth->isCritical());
    EXPECT_EQ(page->warnFinalDepth->toolTip(),
              QStringLiteral("The final depth is less or the same as the start depth."));

    typeInto(page->neStartDepth, QStringLiteral("0"));
    typeInto(page->neFinalDepth, QStringLiteral("25"));
    EXPECT_TRUE(page->warnFinalDepth->isWarningShown());
    EXPECT_FALSE(page->warnFinalDepth->isCritical());
    EXPECT_EQ(page->warnFinalDepth->toolTip(),
              QStringLiteral("The bit is set to reach below the bottom of your workpiece"));

    typeInto(page->neFinalDepth, QStringLiteral("10"));
    EXPECT_FALSE(page->warnFinalDepth->isWarningShown());
    EXPECT_TRUE(page->warnFinalDepth->toolTip().isEmpty());
}

TEST_F(OperationEditorTest, PicturesFollowOptionsAndScheme)
{
    std::unique_ptr<CutSetting> op = makeOp(CutSetting::Profile);
    op->tool.Guid();
    static_cast<Cut_Profile *>(op.get())->whichSide = CutSide_None;
    CNCOperationDialog dialog;
    dialog.Init(op.get());
    EXPECT_EQ(dialog.page()->patternPictureName(), QStringLiteral("Profile_SideNotSet"));
    EXPECT_TRUE(dialog.page()->warnSide->isWarningShown());
    CNCOperationWidget::setEnum(dialog.page()->cbSide, 2);
    EXPECT_EQ(dialog.page()->patternPictureName(), QStringLiteral("Profile_Outside"));
    CNCOperationWidget::setEnum(dialog.page()->cbCutDirection, 1);
    EXPECT_EQ(dialog.page()->cutPictureName(), QStringLiteral("CutDirection_Conventional"));

    Core_Theme *theme = Globs::Theme();
    const Core_Theme::ColorScheme saved = theme->schemeType();
    theme->setSchemeType(Core_Theme::Light);
    EXPECT_EQ(CNCOperationWidget::themedPicturePath(QStringLiteral("Pocket_Offset")),
              QStringLiteral(":/res/graphics/operations/Pocket_Offset__256.png"));
    theme->setSchemeType(Core_Theme::Dark);
    EXPECT_EQ(CNCOperationWidget::themedPicturePath(QStringLiteral("Pocket_Offset")),
              QStringLiteral(":/res/graphics/operations/Pocket_Offset_Dark__256.png"));
    theme->setSchemeType(saved);
}

TEST_F(OperationEditorTest, LayerButtonChoosesThroughTheGrid)
{
    OperationHeader header;
    header.setLayerIndex(12);
    m_responder.AnswerDialog(QStringLiteral("Choose Layer"), [](QDialog &dialog) {
        auto &chooser = static_cast<LayerGridChooser &>(dialog);
        EXPECT_TRUE(chooser.buttons()[12]->isChecked());
        QTest::mouseClick(chooser.buttons()[3], Qt::LeftButton);
        EXPECT_FALSE(chooser.buttons()[12]->isChecked());
        EXPECT_TRUE(chooser.buttons()[3]->isChecked());
        QTest::mouseClick(chooser.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    });
    QTest::mouseClick(header.layerButton, Qt::LeftButton);
    EXPECT_EQ(header.layerIndex(), 3);

    m_responder.AnswerDialog(QStringLiteral("Choose Layer"), [](QDialog &dialog) {
        auto &chooser = static_cast<LayerGridChooser &>(dialog);
        QTest::mouseClick(chooser.buttons()[20], Qt::LeftButton);
        dialog.reject();
    });
    QTest::mouseClick(header.layerButton, Qt::LeftButton);
    EXPECT_EQ(header.layerIndex(), 3);
    EXPECT_EQ(m_responder.PendingAnswers(), 0);
}

TEST_F(OperationEditorTest, LayerChooserChecksOnlyTheChosenButton)
{
    LayerGridChooser chooser;
    chooser.chosenIndex = 40; // a tool layer: no button
    chooser.InitButtons();
    for (QPushButton *button : chooser.buttons())
        EXPECT_FALSE(button->isChecked());
    QTest::mouseClick(chooser.buttons()[5], Qt::LeftButton);
    QTest::mouseClick(chooser.buttons()[5], Qt::LeftButton); // clicking the chosen one keeps it
    int checked = 0;
    for (QPushButton *button : chooser.buttons())
        checked += button->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(chooser.buttons()[5]->isChecked());
    EXPECT_EQ(chooser.chosenIndex, 5);
}
