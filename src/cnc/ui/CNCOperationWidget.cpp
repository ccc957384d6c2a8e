#include "cnc/ui/CNCOperationWidget.h"

#include "cnc/tools/cncToolDraw.h"
#include "cnc/tools/cncToolLibrary.h"
#include "cnc/ui/CNCToolPicker.h"
#include "cnc/ui/FieldWarning.h"
#include "cnc/ui/OperationHeader.h"
#include "cnc/ui/VacuumAndCoolantWidget.h"

#include "core/Core_Theme.h"
#include "core/Globs.h"
#include "core/UnitConv.h"
#include "document/Project.h"
#include "operations/Cut_Kinds.h"
#include "ui/kit/SmartDoubleSpinBox.h"
#include "ui/widgets/QNumEntry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTransform>
#include <QVBoxLayout>

#include <cmath>

namespace {

using K = CutSetting;

constexpr CutMask M(std::initializer_list<int> kinds)
{
    CutMask mask = 0;
    for (int kind : kinds)
        mask |= CutMaskOf(kind);
    return mask;
}

constexpr CutMask AllBut(std::initializer_list<int> kinds) { return CutMaskAllKinds & ~M(kinds); }

QGroupBox *makeGroup(const QString &title, QWidget *parent, QGridLayout **grid, int spacing)
{
    auto *group = new QGroupBox(title, parent);
    *grid = new QGridLayout(group);
    if (spacing >= 0)
        (*grid)->setVerticalSpacing(spacing);
    return group;
}

QDoubleSpinBox *makeSpin(QWidget *parent, const char *name)
{
    auto *spin = new SmartDoubleSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    return spin;
}

QNumEntry *makeEntry(QWidget *parent, const char *name)
{
    auto *entry = new QNumEntry(parent);
    entry->setObjectName(QLatin1String(name));
    return entry;
}

QComboBox *makeCombo(QWidget *parent, const char *name)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    return combo;
}

double trunc2(double x) { return std::trunc(100.0 * x) / 100.0; }

} // namespace

CNCOperationWidget::CNCOperationWidget(QWidget *parent)
    : CNCWidgetHelper(parent)
{
    setObjectName(QStringLiteral("CNCOperationWidget"));
    header = new OperationHeader(this);

    // Tool Setup.
    gbToolSetup = makeGroup(tr("Tool Setup"), this, &gridToolSetup, 2);
    lblToolName = new QLabel(this);
    lblToolName->setObjectName(QStringLiteral("lblToolName"));
    lblToolName->setMinimumWidth(128);
    lblToolName->setSizePolicy(QSizePolicy::Ignored, lblToolName->sizePolicy().verticalPolicy());
    lblToolNumber = new QLabel(this);
    lblToolDiameter = new QLabel(this);
    lblToolLength = new QLabel(this);
    lblFluteCount = new QLabel(this);
    neClearToolDiameter = makeEntry(this, "neClearToolDiameter");
    addField(tr("Tool Name"), lblToolName, gridToolSetup, m_allKinds);
    addField(tr("Tool Number"), lblToolNumber, gridToolSetup, m_allKinds);
    addField(tr("Tool Diameter"), lblToolDiameter, gridToolSetup, m_allKinds);
    addField(tr("Tool Length"), lblToolLength, gridToolSetup, m_allKinds);
    addField(tr("# of Flutes"), lblFluteCount, gridToolSetup, m_allKinds);
    addField(tr("Clearing Tool Diameter"), neClearToolDiameter, gridToolSetup,
             M({ K::RestPocket }));
    pbSelectTool = new QPushButton(tr("Select Tool"), this);
    pbSelectTool->setObjectName(QStringLiteral("pbSelectTool"));
    lblToolImage = new QLabel(this);
    lblToolImage->setObjectName(QStringLiteral("lblToolImage"));
    gridToolSetup->addWidget(pbSelectTool, 0, 2);
    gridToolSetup->addWidget(lblToolImage, 1, 2, gridToolSetup->rowCount() - 1, 1);
    gridToolSetup->setColumnStretch(1, 1);

    // Clearing Pattern.
    gbClearingPattern = makeGroup(tr("Clearing Pattern"), this, &gridClearingPattern, 2);
    cbClearingPattern = makeCombo(this, "cbClearingPattern");
    cbOutlinePass = makeCombo(this, "cbOutlinePass");
    cbCutOrder = makeCombo(this, "cbCutOrder");
    cbCutDirection = makeCombo(this, "cbCutDirection");
    cbStyle = makeCombo(this, "cbStyle");
    cbSide = makeCombo(this, "cbSide");
    warnSide = new FieldWarning(this);
    sbRasterAngle = makeSpin(this, "sbRasterAngle");
    neAllowance = makeEntry(this, "neAllowance");
    neStockToLeave = makeEntry(this, "neStockToLeave");
    cbToolPath = makeCombo(this, "cbToolPath");
    warnToolPath = new FieldWarning(this);
    neTrochoidDiameter = makeEntry(this, "neTrochoidDiameter");
    neTrochoidStepSize = makeEntry(this, "neTrochoidStepSize");
    const CutMask toolPathKinds
        = M({ K::Profile, K::Pocket, K::RestPocket, K::FemalePocket, K::Surfacing, K::Face });
    addField(tr("Clearing Pattern"), cbClearingPattern, gridClearingPattern,
             M({ K::Pocket, K::RestPocket, K::FemalePocket, K::Surfacing, K::Relief, K::Roughing,
                 K::VCarveClear }));
    addField(tr("Outline Pass"), cbOutlinePass, gridClearingPattern,
             M({ K::Pocket, K::RestPocket, K::FemalePocket, K::Surfacing }));
    addField(tr("Cut Order"), cbCutOrder, gridClearingPattern,
             M({ K::Pocket, K::RestPocket, K::FemalePocket, K::Surfacing, K::Face, K::Roughing,
                 K::VCarve, K::VCarveClear, K::VCarveInlayPlug, K::VCarveInlayPocket }),
             tr("Area by Area: cut each area to full depth before moving to the next.\n"
                "Depth by Depth: cut every area at one depth before going deeper."));
    addField(tr("Cut Direction"), cbCutDirection, gridClearingPattern,
             AllBut({ K::Drill, K::Chamfer, K::Flute, K::Face, K::Texturing, K::ThreadMilling }));
    addField(tr("Style"), cbStyle, gridClearingPattern, M({ K::DogBoneSlot }));
    addField(tr("Side"), cbSide, gridClearingPattern, M({ K::Profile, K::Chamfer }), QString(),
             warnSide);
    addField(tr("Raster Angle"), sbRasterAngle, gridClearingPattern,
             M({ K::Pocket, K::RestPocket, K::FemalePocket, K::Surfacing, K::Face, K::Relief,
                 K::Roughing, K::Texturing }));
    addField(tr("Allowance"), neAllowance, gridClearingPattern,
             M({ K::FemalePocket, K::MaleInlay }));
    addField(tr("Stock to Leave"), neStockToLeave, gridClearingPattern,
             M({ K::Profile, K::Pocket, K::RestPocket, K::Bore, K::Roughing, K::Texturing }),
             tr("Amount of material to leave behind, allowing for a final cleanup pass"));
    addField(tr("Tool Path"), cbToolPath, gridClearingPattern, toolPathKinds, QString(),
             warnToolPath);
    addField(tr("Trochoidal Diameter"), neTrochoidDiameter, gridClearingPattern, toolPathKinds,
             tr("Diameter of trochoidal arc"));
    addField(tr("Trochoidal Step Size"), neTrochoidStepSize, gridClearingPattern, toolPathKinds,
             tr("Linear advancement per trochoidal cycle"));

    // Operation Preview.
    gbOperationPreview = makeGroup(tr("Operation Preview"), this, &gridOperationPreview, -1);
    lblPatternPreview = new QLabel(this);
    lblPatternPreview->setObjectName(QStringLiteral("lblPatternPreview"));
    lblCutPreview = new QLabel(this);
    lblCutPreview->setObjectName(QStringLiteral("lblCutPreview"));
    addPreview(tr("Pattern Preview"), lblPatternPreview, gridOperationPreview, AllBut({ K::Bore }));
    addPreview(
        tr("Cut Preview"), lblCutPreview, gridOperationPreview,
        M({ K::Profile, K::Pocket, K::RestPocket, K::DogBoneSlot, K::FemalePocket, K::MaleInlay,
            K::Surfacing, K::Face, K::Bore, K::Relief, K::Roughing, K::VCarveClear }));

    // Depths and Entry.
    gbDepthsAndEntry = makeGroup(tr("Depths and Entry"), this, &gridDepthsAndEntry, 2);
    neStartDepth = makeEntry(this, "neStartDepth");
    warnStartDepth = new FieldWarning(this);
    neFinalDepth = makeEntry(this, "neFinalDepth");
    warnFinalDepth = new FieldWarning(this);
    nePassDepth = makeEntry(this, "nePassDepth");
    warnPassDepth = new FieldWarning(this);
    cbEntryType = makeCombo(this, "cbEntryType");
    sbRampAngle = makeSpin(this, "sbRampAngle");
    chkUseClearedPocket = new QCheckBox(this);
    chkUseClearedPocket->setObjectName(QStringLiteral("chkUseClearedPocket"));
    neStepover = makeEntry(this, "neStepover");
    sbStepoverPercent = makeSpin(this, "sbStepoverPercent");
    warnStepover = new FieldWarning(this);
    sbFaceClearance = makeSpin(this, "sbFaceClearance");
    const CutMask entryKinds
        = M({ K::Profile, K::Pocket, K::RestPocket, K::Chamfer, K::FemalePocket, K::MaleInlay,
              K::Surfacing, K::Face, K::Roughing, K::VCarve, K::VCarveClear, K::VCarveInlayPlug,
              K::VCarveInlayPocket });
    addField(tr("Start Depth"), neStartDepth, gridDepthsAndEntry, m_allKinds, QString(),
             warnStartDepth);
    addField(tr("Final Depth"), neFinalDepth, gridDepthsAndEntry,
             AllBut({ K::Chamfer, K::Texturing, K::VCarve, K::VCarveInlayPlug, K::VCarveInlayPocket,
                      K::ThreadMilling }),
             QString(), warnFinalDepth);
    addField(tr("Depth Per Pass"), nePassDepth, gridDepthsAndEntry,
             AllBut({ K::Drill, K::Texturing, K::ThreadMilling }), QString(), warnPassDepth);
    addField(tr("Entry Type"), cbEntryType, gridDepthsAndEntry, entryKinds);
    addField(tr("Ramp Angle"), sbRampAngle, gridDepthsAndEntry, entryKinds | M({ K::Relief }));
    addField(tr("Use Cleared Pocket"), chkUseClearedPocket, gridDepthsAndEntry,
             M({ K::RestPocket }),
             tr("Move between areas within the original pocket at Pocket Lift above the stock\n"
                "Enter each rest area from the side, by dropping into the space the pocket "
                "cleared"));
    addFieldPair(tr("Stepover"), neStepover, sbStepoverPercent, gridDepthsAndEntry,
                 M({ K::Pocket, K::RestPocket, K::DogBoneSlot, K::FemalePocket, K::Surfacing,
                     K::Face, K::Relief, K::Roughing, K::Texturing, K::VCarve, K::VCarveClear,
                     K::VCarveInlayPlug, K::VCarveInlayPocket }),
                 QString(), warnStepover);
    addField(tr("Clearance (%)"), sbFaceClearance, gridDepthsAndEntry, M({ K::Face }),
             tr("Percentage of tool radius to clear material before a direction change"));

    // Feeds and Speeds.
    gbFeedsAndSpeeds = makeGroup(tr("Feeds and Speeds"), this, &gridFeedsAndSpeeds, 2);
    sbFeedRate = makeSpin(this, "sbFeedRate");
    chkUseInitialFeedScale = new QCheckBox(tr("Use 'Initial FeedRate' Scale'"), this);
    chkUseInitialFeedScale->setObjectName(QStringLiteral("chkUseInitialFeedScale"));
    chkRapidSkips = new QCheckBox(this);
    chkRapidSkips->setObjectName(QStringLiteral("cbRapidSkips"));
    sbInitialFeedScale = makeSpin(this, "sbInitialFeedScale");
    sbRampFeed = makeSpin(this, "sbRampFeed");
    sbSpindleSpeed = makeSpin(this, "sbSpindleSpeed");
    warnSpindle = new FieldWarning(this);
    sbPlunge = makeSpin(this, "sbPlunge");
    lblChipLoad = new QLabel(this);
    lblChipLoad->setObjectName(QStringLiteral("lblChipLoad"));
    addField(tr("Feed Rate"), sbFeedRate, gridFeedsAndSpeeds, AllBut({ K::Drill }));
    gridFeedsAndSpeeds->addWidget(chkUseInitialFeedScale, gridFeedsAndSpeeds->rowCount(), 0, 1, 2);
    addField(tr("Rapid Skips"), chkRapidSkips, gridFeedsAndSpeeds, M({ K::Relief }),
             tr("Move through areas an earlier pass or the roughing operation already cleared at "
                "rapid speed.\nTurn off to move through them at the feed rate, if the speed "
                "changes leave marks on a less rigid machine."));
    addField(tr("Initial Feed Scale (%)"), sbInitialFeedScale, gridFeedsAndSpeeds,
             M({ K::Pocket, K::RestPocket, K::FemalePocket, K::Roughing, K::VCarveClear }),
             tr("Scale to apply to feedrate when doing the first loop without stepover"));
    addField(tr("Ramp Feed"), sbRampFeed, gridFeedsAndSpeeds,
             AllBut({ K::Drill, K::Flute, K::Face, K::ThreadMilling }));
    addField(tr("Spindle Speed"), sbSpindleSpeed, gridFeedsAndSpeeds, m_allKinds, QString(),
             warnSpindle);
    addField(tr("Plunge"), sbPlunge, gridFeedsAndSpeeds, m_allKinds);
    addField(tr("Chip Load"), lblChipLoad, gridFeedsAndSpeeds, AllBut({ K::Drill }));

    // Vacuum and Coolant.
    gbVacuumAndCoolant = new QGroupBox(tr("Vacuum and Coolant"), this);
    vacuumAndCoolant = new VacuumAndCoolantWidget(gbVacuumAndCoolant);
    (new QVBoxLayout(gbVacuumAndCoolant))->addWidget(vacuumAndCoolant);

    // Tabs / Bridges.
    gbTabs = makeGroup(tr("Tabs / Bridges"), this, &gridTabs, 2);
    gbTabs->setCheckable(true);
    cbTabType = makeCombo(this, "cbTabType");
    neTabSize = makeEntry(this, "neTabSize");
    neTabHeight = makeEntry(this, "neTabHeight");
    const CutMask tabKinds = M({ K::Profile, K::MaleInlay });
    addField(tr("Tab Type"), cbTabType, gridTabs, tabKinds);
    addField(tr("Tab Size"), neTabSize, gridTabs, tabKinds,
             tr("The length of the tab along the cut path"));
    addField(tr("Tab Height"), neTabHeight, gridTabs, tabKinds,
             tr("How deep to cut the tab if not full depth"));

    // Connections.
    const auto indexChanged = qOverload<int>(&QComboBox::currentIndexChanged);
    const auto valueChanged = qOverload<double>(&QDoubleSpinBox::valueChanged);
    connect(gbTabs, &QGroupBox::toggled, this, &CNCOperationWidget::onTabsToggled);
    connect(cbTabType, indexChanged, this, &CNCOperationWidget::onCbTabTypeChanged);
    connect(pbSelectTool, &QPushButton::clicked, this, &CNCOperationWidget::onPbSelectToolClicked);
    connect(cbClearingPattern, indexChanged, this, &CNCOperationWidget::onClearingPatternChanged);
    connect(sbRasterAngle, valueChanged, this, &CNCOperationWidget::onRasterAngleChanged);
    for (QComboBox *combo : { cbCutDirection, cbOutlinePass, cbSide, cbStyle, cbEntryType })
        connect(combo, indexChanged, this, &CNCOperationWidget::onCutOptionChanged);
    connect(cbToolPath, indexChanged, this, &CNCOperationWidget::onToolPathToggled);
    connect(neTrochoidDiameter, &QNumEntry::editingFinished, this,
            &CNCOperationWidget::onTrochoidalDiameterChanged);
    connect(neTrochoidStepSize, &QNumEntry::editingFinished, this,
            &CNCOperationWidget::onTrochoidalStepSizeChanged);
    connect(chkUseInitialFeedScale, &QCheckBox::clicked, this,
            &CNCOperationWidget::onCbUseInitialFeedScaleClicked);
    connect(sbStepoverPercent, valueChanged, this, &CNCOperationWidget::onStepoverPercentChanged);
    connect(neStepover, &QNumEntry::editingFinished, this,
            &CNCOperationWidget::onStepoverDistanceChanged);
    for (QDoubleSpinBox *spin : { sbSpindleSpeed, sbFeedRate, sbPlunge })
        connect(spin, valueChanged, this, [this] { onFeedsAndSpeedsChanged(); });
    connect(sbFaceClearance, valueChanged, this,
            &CNCOperationWidget::onRadiusClearancePercentChanged);
    for (QNumEntry *entry : { neStartDepth, neFinalDepth, nePassDepth })
        connect(entry, &QNumEntry::editingFinished, this, &CNCOperationWidget::onCutValueEdited);
}

CNCOperationWidget::~CNCOperationWidget() = default;

// --- Configure and layout ---------------------------------------------------------

QList<QWidget *> CNCOperationWidget::distanceEntries() const
{
    return { neClearToolDiameter, neStartDepth, neFinalDepth,   nePassDepth,
             neStepover,          neAllowance,  neStockToLeave, neTrochoidDiameter,
             neTrochoidStepSize,  neTabSize,    neTabHeight };
}

void CNCOperationWidget::Configure(CutSetting::CutType kind)
{
    vacuumAndCoolant->Configure();
    m_kind = kind;
    Layout(kind);
    for (const FeldPaar &row : std::as_const(m_fields))
        setFieldVisible(row.widget, isFieldVisibleFor(row.widget, kind), false);
    gbTabs->setVisible(kind == K::Profile || kind == K::MaleInlay);
    chkUseInitialFeedScale->setVisible(isFieldVisibleFor(sbInitialFeedScale, kind));

    QNumEntry::SetUnitsFor(distanceEntries(),
                           InchDisplay() ? QNumEntry::Inches : QNumEntry::Millimetres,
                           DistSuffix());
    m_excludedTools = GetExcludedToolsMask(kind);

    neClearToolDiameter->setMinMax(0.01f, 100.0f, 1.0f, 3, QNumEntry::Millimetres);
    neClearToolDiameter->setMinMax(0.001f, 4.0f, 0.0625f, 5, QNumEntry::Inches);

    auto fill = [](QComboBox *combo, const QList<QPair<QString, int>> &items) {
        combo->clear();
        for (const auto &[text, data] : items)
            combo->addItem(text, data);
    };
    fill(cbClearingPattern, { { tr("Offset"), 0 }, { tr("Raster"), 1 } });
    QList<QPair<QString, int>> outline;
    if (kind != K::FemalePocket)
        outline.append({ tr("No Outline"), 0 });
    outline.append({ { tr("Before"), 1 }, { tr("After"), 2 } });
    fill(cbOutlinePass, outline);
    fill(cbCutDirection, { { tr("Climb"), 0 }, { tr("Conventional"), 1 } });
    fill(cbCutOrder, { { tr("Area by Area"), 0 }, { tr("Depth by Depth"), 1 } });
    fill(cbToolPath,
         { { tr("Direct"), 0 }, { tr("Trochoidal"), 1 }, { tr("Trochoidal (Half Circle)"), 2 } });
    setEnum(cbToolPath, 0);
    fill(cbStyle, { { tr("Inline"), 0 }, { tr("Side"), 1 }, { tr("Minimal"), 2 } });
    QList<QPair<QString, int>> sides;
    if (kind != K::Chamfer)
        sides.append({ { tr("Not Set"), -1 }, { tr("Along Line"), 0 } });
    sides.append({ { tr("Inside / Left"), 1 }, { tr("Outside / Right"), 2 } });
    fill(cbSide, sides);
    QList<QPair<QString, int>> entries { { tr("Plunge"), 0 }, { tr("ZigZagRamp"), 1 } };
    switch (kind) {
    case K::Pocket:
    case K::RestPocket:
    case K::Surfacing:
    case K::Face:
    case K::Roughing:
    case K::VCarve:
    case K::VCarveClear:
    case K::VCarveInlayPlug:
    case K::VCarveInlayPocket:
        break;
    default:
        entries.append({ tr("Spiral"), 2 });
    }
    if (isFieldVisibleFor(cbToolPath, kind) && getEnum(cbToolPath) != 0)
        entries.append({ tr("Helical"), 3 });
    fill(cbEntryType, entries);
    fill(cbTabType, { { tr("Full Retract"), 0 }, { tr("Partial Retract"), 1 }, { tr("Ramp"), 2 } });

    const UnitConv *units = Globs::ContUnits();
    units->Configure(sbRasterAngle, -180.0f, 180.0f, 1.0f, 2);
    units->Configure(sbRampAngle, 1.0f, 89.0f, 1.0f, 1);
    neAllowance->setMinMax(0.0f, 12.0f, 0.25f, 2, QNumEntry::Millimetres);
    neAllowance->setMinMax(0.0f, 0.5f, 0.03125f, 5, QNumEntry::Inches);
    ConfigureAsDist(neStockToLeave, -100.0f, 100.0f, -4.0f, 4.0f, 2);
    ConfigureAsDepth({ neStartDepth, neFinalDepth }, 300.0f, 12.0f);
    ConfigureAsDepth({ nePassDepth, neTabHeight }, 100.0f, 4.0f);
    ConfigureAsDist({ neStepover, neTabSize }, 100.0f, 4.0f);
    units->Configure(sbStepoverPercent, 0.1f, 100.0f, 5.0f, 2);
    sbStepoverPercent->setSuffix(QStringLiteral(" %"));
    units->Configure(sbFaceClearance, 1.0f, 200.0f, 1.0f, 1);
    ConfigureAsFeed({ sbFeedRate, sbRampFeed });
    units->ConfigureVel(sbPlunge, 0.1f, 1000.0f, 5.0f, 2);
    sbPlunge->setSuffix(QStringLiteral(" ") + units->speedShort);
    units->Configure(sbSpindleSpeed, 0.0f, 36000.0f, 200.0f, 0);
    sbSpindleSpeed->setSuffix(QStringLiteral(" RPM"));
    units->Configure(sbInitialFeedScale, 1.0f, 100.0f, 5.0f, 0);
    // A typed percentage of a start or final depth stays on screen; a pass
    // depth or tab height shows the length it stands for.
    neStartDepth->setPercentTextAllowed(true);
    neFinalDepth->setPercentTextAllowed(true);
    nePassDepth->setPercentTextAllowed(false);
    neTabHeight->setPercentTextAllowed(false);

    setTabOrder(nePassDepth, cbEntryType);
    setTabOrder(cbEntryType, sbRampAngle);
    setTabOrder(sbRampAngle, neStepover);
    setTabOrder(neStepover, sbStepoverPercent);
    setTabOrder(sbFeedRate, chkUseInitialFeedScale);
    setTabOrder(chkUseInitialFeedScale, chkRapidSkips);
    setTabOrder(chkRapidSkips, sbInitialFeedScale);
    setTabOrder(sbInitialFeedScale, sbRampFeed);

    refreshFields();
    refreshImages();
    refreshWarnings();
}

void CNCOperationWidget::Layout(CutSetting::CutType)
{
    delete layout();
    auto *grid = new QGridLayout(this);
    grid->addWidget(header, 0, 0, 1, 3);
    grid->addWidget(gbToolSetup, 1, 0);
    grid->addWidget(gbClearingPattern, 1, 1);
    grid->addWidget(gbFeedsAndSpeeds, 1, 2);
    grid->addWidget(gbDepthsAndEntry, 2, 0, 2, 1);
    grid->addWidget(gbOperationPreview, 2, 1, 2, 1);
    grid->addWidget(gbVacuumAndCoolant, 2, 2);
    grid->addWidget(gbTabs, 3, 2);
    grid->setRowStretch(0, 0);
    grid->setRowStretch(1, 2);
    grid->setRowStretch(2, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(0, 1);
}

bool CNCOperationWidget::isTrochoidal() const { return getEnum(cbToolPath) != 0; }

bool CNCOperationWidget::isPocketKind() const
{
    switch (m_kind) {
    case K::Pocket:
    case K::RestPocket:
    case K::FemalePocket:
    case K::Surfacing:
    case K::Face:
        return true;
    default:
        return false;
    }
}

void CNCOperationWidget::refreshFields()
{
    const bool raster = getEnum(cbClearingPattern) == 1;
    setFieldEnabled(sbRasterAngle, raster);
    setFieldEnabled(cbOutlinePass, raster);
    setFieldEnabled(neStockToLeave, !(m_kind == K::Profile && getEnum(cbSide) == 0));
    const bool offset = getEnum(cbClearingPattern) == 0;
    setFieldEnabled(sbInitialFeedScale, chkUseInitialFeedScale->isChecked() && offset);
    chkUseInitialFeedScale->setEnabled(offset);
    setFieldEnabled(
        cbCutDirection,
        !raster || (getEnum(cbOutlinePass) != 0 && m_kind != K::Relief && m_kind != K::Roughing));
    if (m_kind == K::Bore) {
        setFieldLabelText(nePassDepth, tr("Depth Per Rev"));
        setFieldToolTip(nePassDepth, tr("Depth to plunge per helical revolution"));
    }
    const int tabType = getEnum(cbTabType);
    setFieldEnabled(neTabHeight, (tabType == 1 || tabType == 2) && gbTabs->isChecked());
    const bool trochoidal = (m_kind == K::Profile || isPocketKind()) && isTrochoidal();
    setFieldEnabled(neTrochoidDiameter, trochoidal);
    setFieldEnabled(neTrochoidStepSize, trochoidal);
    setFieldEnabled(cbCutOrder, !trochoidal);
}

// --- List values ------------------------------------------------------------------

void CNCOperationWidget::setEnum(QComboBox *combo, int value)
{
    const int index = combo->findData(value);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

int CNCOperationWidget::getEnum(const QComboBox *combo) { return combo->currentData().toInt(); }

int CNCOperationWidget::toolPathFor(bool useTrochoidal, bool halfCircle)
{
    return useTrochoidal ? 1 + (halfCircle ? 1 : 0) : 0;
}

// --- Showing and storing ----------------------------------------------------------

void CNCOperationWidget::Capture(CutSetting *op) const
{
    if (!op)
        return;
    op->name = header->nameEdit->text();
    op->doOutput = header->outputBox->isChecked();
    op->doAutoUseLayer = header->autoUseLayerBox->isChecked();
    op->autoUseLayer = uint8_t(header->layerIndex());
    op->paintColor = header->paintColor();
    op->vacuum = vacuumAndCoolant->vacuumBox->isChecked();
    op->coolant = vacuumAndCoolant->coolantBox->isChecked();
    op->tool = m_tool;

    auto *cnc = dynamic_cast<Cut_Cnc *>(op);
    if (!cnc)
        return;
    switch (op->GetCutType()) {
    case K::Profile:
        if (auto *profile = dynamic_cast<Cut_Profile *>(op)) {
            capture_base(cnc);
            profile->whichSide = getEnum(cbSide);
            profile->stockToLeave = GetDist(neStockToLeave);
            const int path = getEnum(cbToolPath);
            profile->useTrochoidal = path != 0;
            profile->halfCircle = path == 0 ? m_storedHalfCircle : path == 2;
            profile->trochoidDiameter = GetDist(neTrochoidDiameter);
            profile->trochoidStepSize = GetDist(neTrochoidStepSize);
            captureTabs(profile->Tabs);
        }
        break;
    case K::Pocket:
    case K::Surfacing:
    case K::Roughing:
    case K::VCarveClear:
        capturePocketFields(cnc);
        break;
    case K::RestPocket:
        if (auto *rest = dynamic_cast<Cut_RestPocket *>(op)) {
            rest->clearDiameter = GetDist(neClearToolDiameter);
            rest->useClearedPocket = chkUseClearedPocket->isChecked();
        }
        capturePocketFields(cnc);
        break;
    case K::FemalePocket:
        if (auto *female = dynamic_cast<Cut_FemalePocket *>(op))
            female->allowance = GetDist(neAllowance);
        capturePocketFields(cnc);
        break;
    case K::Face:
        if (auto *face = dynamic_cast<Cut_Face *>(op))
            face->faceClearancePcnt = float(sbFaceClearance->value());
        capturePocketFields(cnc);
        break;
    case K::Relief:
        capturePocketFields(cnc);
        if (auto *relief = dynamic_cast<Cut_Relief *>(op))
            relief->rapidSkip = chkRapidSkips->isChecked();
        break;
    case K::DogBoneSlot:
        capture_base(cnc);
        if (auto *slot = dynamic_cast<Cut_DogBoneSlot *>(op)) {
            slot->stepOver = GetDist(neStepover);
            slot->style = getEnum(cbStyle);
        }
        break;
    case K::MaleInlay:
        capture_base(cnc);
        if (auto *male = dynamic_cast<Cut_MaleInlay *>(op)) {
            male->allowance = GetDist(neAllowance);
            captureTabs(male->Tabs);
        }
        break;
    case K::Bore:
        capture_base(cnc);
        if (auto *bore = dynamic_cast<Cut_Bore *>(op))
            bore->stockToLeave = GetDist(neStockToLeave);
        break;
    case K::ThreadMilling:
        capture(cnc);
        break;
    default:
        capture_base(cnc);
        capture(cnc);
    }
}

void CNCOperationWidget::capturePocketFields(Cut_Cnc *op) const
{
    capture_base(op);
    auto *pocket = dynamic_cast<Cut_Pocket *>(op);
    if (!pocket)
        return;
    pocket->pocketMethod = getEnum(cbClearingPattern);
    pocket->stepOver = GetDist(neStepover);
    pocket->rasterAngle = float(sbRasterAngle->value());
    pocket->stockToLeave = GetDist(neStockToLeave);
    pocket->outlinePass = getEnum(cbOutlinePass);
    pocket->useInitialFeedScale = chkUseInitialFeedScale->isChecked();
    pocket->initialFeedScale = float(sbInitialFeedScale->value());
    const int path = getEnum(cbToolPath);
    pocket->useTrochoidal = path != 0;
    pocket->halfCircle = path == 0 ? m_storedHalfCircle : path == 2;
    pocket->trochoidDiameter = GetDist(neTrochoidDiameter);
    pocket->trochoidStepSize = GetDist(neTrochoidStepSize);
}

void CNCOperationWidget::capture(Cut_Cnc *) const { }

void CNCOperationWidget::populate(const Cut_Cnc *) { }

void CNCOperationWidget::capture_base(Cut_Cnc *op) const
{
    op->startDepth = GetDist(neStartDepth);
    op->finalDepth = GetDist(neFinalDepth);
    op->startDepth_pcnt = neStartDepth->value(QNumEntry::Percent);
    op->finalDepth_pcnt = neFinalDepth->value(QNumEntry::Percent);
    op->passDepth = GetDist(nePassDepth);
    op->rampAngle = float(sbRampAngle->value());
    op->cutDirection = getEnum(cbCutDirection);
    op->cutEntryType = getEnum(cbEntryType);
    op->depthOrder = getEnum(cbCutOrder);
    op->feedRate = GetFeed(sbFeedRate);
    op->rampRate = GetFeed(sbRampFeed);
    op->plungeRate = GetFeed(sbPlunge);
    op->spindleSpeed = float(sbSpindleSpeed->value());
}

namespace {

void showDepth(QNumEntry *entry, float millimetres, float percent)
{
    if (percent >= 0.0f && percent <= 100.001f)
        entry->setValue(percent, QNumEntry::Percent);
    else
        entry->setValue(millimetres, QNumEntry::Millimetres);
}

} // namespace

void CNCOperationWidget::populate_base(const Cut_Cnc *op)
{
    showDepth(neStartDepth, op->startDepth, op->startDepth_pcnt);
    showDepth(neFinalDepth, op->finalDepth, op->finalDepth_pcnt);
    SetDist(nePassDepth, op->passDepth);
    sbRampAngle->setValue(double(op->rampAngle));
    setEnum(cbCutDirection, op->cutDirection);
    setEnum(cbEntryType, op->cutEntryType);
    setEnum(cbCutOrder, op->depthOrder);
    SetFeed(sbFeedRate, op->feedRate);
    SetFeed(sbRampFeed, op->rampRate);
    SetFeed(sbPlunge, op->plungeRate);
    sbSpindleSpeed->setValue(double(op->spindleSpeed));
}

void CNCOperationWidget::populatePocketFields(const Cut_Cnc *op)
{
    const auto *pocket = dynamic_cast<const Cut_Pocket *>(op);
    if (pocket) {
        // "Helical" exists only beside a trochoidal path; add it first so a
        // stored helical entry shows as such.
        const QSignalBlocker blocker(cbToolPath);
        m_storedHalfCircle = pocket->halfCircle;
        setEnum(cbToolPath, toolPathFor(pocket->useTrochoidal, pocket->halfCircle));
        if (isTrochoidal() && cbEntryType->findData(3) < 0)
            cbEntryType->addItem(tr("Helical"), 3);
    }
    populate_base(op);
    if (!pocket)
        return;
    setEnum(cbClearingPattern, pocket->pocketMethod);
    SetDist(neStepover, pocket->stepOver);
    sbRasterAngle->setValue(double(pocket->rasterAngle));
    SetDist(neStockToLeave, pocket->stockToLeave);
    setEnum(cbOutlinePass, pocket->outlinePass);
    chkUseInitialFeedScale->setChecked(pocket->useInitialFeedScale);
    sbInitialFeedScale->setValue(double(pocket->initialFeedScale));
    {
        const QSignalBlocker a(neTrochoidDiameter);
        const QSignalBlocker b(neTrochoidStepSize);
        SetDist(neTrochoidDiameter, pocket->trochoidDiameter);
        SetDist(neTrochoidStepSize, pocket->trochoidStepSize);
    }
    setEnum(cbToolPath, toolPathFor(pocket->useTrochoidal, pocket->halfCircle));
}

void CNCOperationWidget::populateTabs(const CNCTabs &tabs)
{
    gbTabs->setChecked(tabs.enabled);
    SetDist(neTabSize, tabs.size);
    SetDist(neTabHeight, tabs.thickness);
    setEnum(cbTabType, tabs.tabType);
}

void CNCOperationWidget::captureTabs(CNCTabs &tabs) const
{
    tabs.enabled = gbTabs->isChecked();
    tabs.size = GetDist(neTabSize);
    tabs.thickness = GetDist(neTabHeight);
    tabs.tabType = getEnum(cbTabType);
}

void CNCOperationWidget::populateLinkedDepths(const CutSetting *op, bool vcarveRule)
{
    if (!op->IsLinked())
        return;
    const auto *primary = dynamic_cast<const Cut_Cnc *>(op->GetPrimaryLink());
    if (!primary || primary == op)
        return;
    setFieldEnabled(neStartDepth, false);
    SetDist(neStartDepth, primary->startDepth);
    setFieldEnabled(neFinalDepth, false);
    if (!vcarveRule) {
        SetDist(neFinalDepth, primary->finalDepth);
        return;
    }
    switch (primary->GetCutType()) {
    case K::VCarve:
        if (const auto *carve = dynamic_cast<const Cut_VCarve *>(primary)) {
            if (carve->useMaxDepth) {
                SetDist(neFinalDepth, carve->startDepth + carve->maxDepth);
                setFieldToolTip(neFinalDepth, tr("Calculated from V-Carve settings"));
            } else {
                SetDist(neFinalDepth, 1.0f);
                setFieldToolTip(neFinalDepth,
                                tr("Calculated when the V-Carve operation is generated"));
            }
        }
        break;
    case K::VCarveInlayPocket:
        if (const auto *pocket = dynamic_cast<const Cut_VCarveInlayPocket *>(primary)) {
            SetDist(neFinalDepth, pocket->startDepth + pocket->inlayDepth);
            setFieldToolTip(neFinalDepth, tr("Calculated from V-Carved Inlay Pocket settings"));
        }
        break;
    case K::VCarveInlayPlug:
        if (const auto *plug = dynamic_cast<const Cut_VCarveInlayPlug *>(primary)) {
            SetDist(neFinalDepth,
                    plug->startDepth + plug->inlayDepth - plug->glueGap + plug->surfaceGap);
            setFieldToolTip(neFinalDepth, tr("Calculated from V-Carved Inlay Plug settings"));
        }
        break;
    default:
        break;
    }
}

void CNCOperationWidget::Populate(const CutSetting *op)
{
    if (!op)
        return;
    m_toolAccepted
        = !op->tool.guid.isEmpty() || (m_excludedTools & (1u << unsigned(op->tool.type))) == 0;
    m_tool = op->tool;
    m_tool.BuildHeightLUT();
    refreshToolImage();

    header->setPaintColor(op->paintColor);
    header->setLayerIndex(op->autoUseLayer);
    header->autoUseLayerBox->setChecked(op->doAutoUseLayer);
    header->nameEdit->setText(op->name);
    header->outputBox->setChecked(op->doOutput);
    vacuumAndCoolant->vacuumBox->setChecked(op->vacuum);
    vacuumAndCoolant->coolantBox->setChecked(op->coolant);

    const auto *cnc = dynamic_cast<const Cut_Cnc *>(op);
    if (cnc) {
        switch (op->GetCutType()) {
        case K::Profile:
            if (const auto *profile = dynamic_cast<const Cut_Profile *>(op)) {
                {
                    const QSignalBlocker blocker(cbToolPath);
                    m_storedHalfCircle = profile->halfCircle;
                    setEnum(cbToolPath, toolPathFor(profile->useTrochoidal, profile->halfCircle));
                    if (isTrochoidal() && cbEntryType->findData(3) < 0)
                        cbEntryType->addItem(tr("Helical"), 3);
                }
                populate_base(cnc);
                setEnum(cbSide, profile->whichSide);
                SetDist(neStockToLeave, profile->stockToLeave);
                {
                    const QSignalBlocker a(neTrochoidDiameter);
                    const QSignalBlocker b(neTrochoidStepSize);
                    SetDist(neTrochoidDiameter, profile->trochoidDiameter);
                    SetDist(neTrochoidStepSize, profile->trochoidStepSize);
                }
                setEnum(cbToolPath, toolPathFor(profile->useTrochoidal, profile->halfCircle));
                populateTabs(profile->Tabs);
            }
            break;
        case K::Pocket:
        case K::Surfacing:
            populatePocketFields(cnc);
            break;
        case K::RestPocket:
            populatePocketFields(cnc);
            if (const auto *rest = dynamic_cast<const Cut_RestPocket *>(op)) {
                chkUseClearedPocket->setChecked(rest->useClearedPocket);
                if (op->GetPrevLink()) {
                    setFieldEnabled(neClearToolDiameter, false);
                    SetDist(neClearToolDiameter, op->GetPrevLink()->tool.diameterMm);
                } else {
                    SetDist(neClearToolDiameter, rest->clearDiameter);
                }
            }
            populateLinkedDepths(op, false);
            break;
        case K::FemalePocket:
            if (const auto *female = dynamic_cast<const Cut_FemalePocket *>(op))
                SetDist(neAllowance, female->allowance);
            populatePocketFields(cnc);
            break;
        case K::Face:
            if (const auto *face = dynamic_cast<const Cut_Face *>(op))
                sbFaceClearance->setValue(double(face->faceClearancePcnt));
            populatePocketFields(cnc);
            break;
        case K::Relief:
            populatePocketFields(cnc);
            if (const auto *relief = dynamic_cast<const Cut_Relief *>(op))
                chkRapidSkips->setChecked(relief->rapidSkip);
            break;
        case K::Roughing:
            setFieldLabelText(neStockToLeave, tr("Depth to Leave"));
            populatePocketFields(cnc);
            populateLinkedDepths(op, false);
            break;
        case K::VCarveClear:
            populatePocketFields(cnc);
            populateLinkedDepths(op, true);
            setFieldEnabled(cbClearingPattern, false);
            break;
        case K::DogBoneSlot:
            populate_base(cnc);
            if (const auto *slot = dynamic_cast<const Cut_DogBoneSlot *>(op)) {
                SetDist(neStepover, slot->stepOver);
                setEnum(cbStyle, slot->style);
            }
            break;
        case K::MaleInlay:
            populate_base(cnc);
            if (const auto *male = dynamic_cast<const Cut_MaleInlay *>(op)) {
                SetDist(neAllowance, male->allowance);
                populateTabs(male->Tabs);
            }
            break;
        case K::Bore:
            populate_base(cnc);
            if (const auto *bore = dynamic_cast<const Cut_Bore *>(op))
                SetDist(neStockToLeave, bore->stockToLeave);
            break;
        case K::ThreadMilling:
            populate(cnc);
            break;
        default:
            populate_base(cnc);
            populate(cnc);
        }
    }

    onStepoverDistanceChanged();
    refreshFields();
    refreshImages();
    refreshTrochoidalLimits();
    refreshWarnings();
    onFeedsAndSpeedsChanged();
}

// --- Tool, feeds and speeds, stepover ---------------------------------------------

void CNCOperationWidget::onPbSelectToolClicked()
{
    CNCToolPicker::Request request;
    request.excludedTypes = m_excludedTools;
    if (m_tool.projectTool) {
        request.hasProjectTool = true;
        request.projectTool = m_tool;
    } else {
        request.preselectGuid = m_tool.Guid();
    }
    const CNCToolPicker::Choice choice = CNCToolPicker::Pick(this, request);
    if (!choice.accepted)
        return;
    cncToolDef chosen;
    if (choice.isProjectTool) {
        chosen = choice.projectTool;
        chosen.CalculateHash();
    } else {
        QString category = choice.category;
        cncToolDef found;
        if (!cncToolLibrary::Current().FindTool(category, choice.guid, found))
            return;
        chosen = found;
        // The operation gets its own copy, never the library's identity.
        chosen.guid.clear();
        chosen.Guid();
        chosen.projectTool = true;
    }
    acceptTool(chosen);
}

void CNCOperationWidget::acceptTool(const cncToolDef &tool)
{
    m_tool = tool;
    m_tool.BuildHeightLUT();
    m_toolAccepted = true;
    populateFromTool();
    refreshToolImage();
    refreshFields();
    refreshWarnings();
    refreshTrochoidalLimits();
    refreshImagesAffectedByTool();
    refreshWarnings();
    emit toolSelected();
}

void CNCOperationWidget::populateFromTool()
{
    SetFeed(sbFeedRate, m_tool.feedRateMmPerSec);
    SetFeed(sbRampFeed, m_tool.rampRateMmPerSec);
    SetFeed(sbPlunge, m_tool.plungeRateMmPerSec);
    sbRampAngle->setValue(double(m_tool.rampAngleDegrees));
    sbSpindleSpeed->setValue(double(m_tool.spindleSpeedRpm));
    SetDist(nePassDepth, m_tool.passDepthMm);
    SetDist(neStepover, m_tool.stepoverMm);
    onStepoverDistanceChanged();
}

void CNCOperationWidget::refreshToolImage()
{
    if (!m_toolAccepted) {
        lblToolName->setText(tr("<no tool selected>"));
        lblToolName->setToolTip(QString());
        for (QLabel *label : { lblToolNumber, lblToolDiameter, lblToolLength, lblFluteCount })
            label->clear();
        lblToolImage->clear();
        return;
    }
    const UnitConv *units = Globs::ContUnits();
    lblToolName->setText(m_tool.name);
    lblToolName->setToolTip(m_tool.name);
    lblToolLength->setText(QStringLiteral("%1 %2").arg(
        QString::number(double(m_tool.lengthMm * units->distFactor), 'g', 4), units->distAbbrev));
    lblToolNumber->setText(QString::number(m_tool.index));
    lblToolDiameter->setText(m_tool.GetDiameterAsString(false));
    lblFluteCount->setText(QString::number(m_tool.fluteCount));
    if (m_tool.type < cncToolDef::EndMill || m_tool.type > cncToolDef::ThreadMill)
        return;
    cncToolDraw draw;
    draw.setDrawDimensions(false);
    draw.setDrawGrid(false);
    draw.setCurrentTool(m_tool);
    lblToolImage->setPixmap(QPixmap::fromImage(draw.drawTool(QSize(96, 96))));
}

bool CNCOperationWidget::speedsPerSecond()
{
    const int code = Globs::ContUnits()->type;
    return code == UNITS_MM_SEC || code == UNITS_IN_SEC || code == UNITS_IN_MM_SEC;
}

QString CNCOperationWidget::speedDistanceAbbrev()
{
    // Codes 4 and 5 show inch distances but millimetre speeds; a value
    // derived from a speed carries the speed's distance unit.
    const int code = Globs::ContUnits()->type;
    return code == UNITS_IN_SEC || code == UNITS_IN_MIN ? tr("in") : tr("mm");
}

void CNCOperationWidget::onFeedsAndSpeedsChanged()
{
    refreshSpindleWarning();
    const double spindle = sbSpindleSpeed->value();
    const bool scribe = m_tool.type == cncToolDef::Scribe;
    if (spindle == 0.0) {
        lblChipLoad->setText(scribe ? tr("Drag") : tr("Invalid"));
        return;
    }
    const double revolutions = speedsPerSecond() ? spindle / 60.0 : spindle;
    if (m_kind == K::Drill || m_kind == K::Image)
        return;
    const double feed = sbFeedRate->value();
    if (feed != 0.0 && m_tool.fluteCount != 0) {
        const double chip = feed / (revolutions * m_tool.fluteCount);
        lblChipLoad->setText(QString::asprintf("%1.4g", chip) + QLatin1Char(' ')
                             + speedDistanceAbbrev() + QLatin1Char('/')
                             + tr("tooth", "Tooth of a Cutting EndMill"));
    } else {
        lblChipLoad->setText(scribe ? tr("Drag") : tr("Invalid"));
    }
}

namespace {

struct StepoverLimits {
    double width; // D, mm
    double largest; // M, mm
};

} // namespace

static StepoverLimits stepoverLimits(const CNCOperationWidget &form)
{
    const bool trochoidal = CNCOperationWidget::getEnum(form.cbToolPath) != 0;
    double width = double(form.tool().diameterMm);
    if (trochoidal)
        width += double(CNCWidgetHelper::GetDist(form.neTrochoidDiameter));
    const double step = double(CNCWidgetHelper::GetDist(form.neTrochoidStepSize));
    const double h = width - std::sqrt(std::max(0.0, width * width - step * step));
    const bool raster = CNCOperationWidget::getEnum(form.cbClearingPattern) == 1;
    double largest = width;
    if (trochoidal)
        largest = trunc2(raster ? width - 1.1 * h : width - 0.5 * h);
    return { width, largest };
}

void CNCOperationWidget::onStepoverPercentChanged(double percent)
{
    const StepoverLimits limits = stepoverLimits(*this);
    double distance = std::min(percent / 100.0 * limits.width, limits.largest);
    distance = std::max(distance, 0.01);
    {
        const QSignalBlocker blocker(neStepover);
        SetDist(neStepover, float(distance));
    }
    refreshStepoverWarning();
}

void CNCOperationWidget::onStepoverDistanceChanged()
{
    const StepoverLimits limits = stepoverLimits(*this);
    double distance = double(GetDist(neStepover));
    if (distance > limits.largest) {
        distance = limits.largest;
        const QSignalBlocker blocker(neStepover);
        SetDist(neStepover, float(distance));
    }
    double percent = limits.width > 0.0 ? distance / limits.width * 100.0 : 100.0;
    percent = std::max(std::min(percent, 100.0), 0.1);
    {
        const QSignalBlocker blocker(sbStepoverPercent);
        sbStepoverPercent->setValue(percent);
    }
    refreshStepoverWarning();
}

void CNCOperationWidget::onTrochoidalDiameterChanged()
{
    onTrochoidalStepSizeChanged();
    if (isPocketKind())
        onStepoverPercentChanged(sbStepoverPercent->value());
}

void CNCOperationWidget::onTrochoidalStepSizeChanged()
{
    const float limit = GetDist(neTrochoidDiameter) + m_tool.diameterMm;
    if (GetDist(neTrochoidStepSize) > limit) {
        const QSignalBlocker blocker(neTrochoidStepSize);
        SetDist(neTrochoidStepSize, limit);
    }
}

void CNCOperationWidget::refreshTrochoidalLimits()
{
    if (!isTrochoidal())
        return;
    float width = m_tool.diameterMm;
    if (isPocketKind())
        width *= 4.0f;
    const float diameter = GetDist(neTrochoidDiameter);
    const float step = GetDist(neTrochoidStepSize);
    neTrochoidDiameter->setMinMax(0.2f, width, 0.1f, 1, QNumEntry::Millimetres);
    neTrochoidDiameter->setMinMax(0.01f, width / 25.4f, 0.01f, 2, QNumEntry::Inches);
    neTrochoidStepSize->setMinMax(0.1f, width, 0.1f, 1, QNumEntry::Millimetres);
    neTrochoidStepSize->setMinMax(0.01f, width / 25.4f, 0.01f, 2, QNumEntry::Inches);
    const QSignalBlocker a(neTrochoidDiameter);
    const QSignalBlocker b(neTrochoidStepSize);
    SetDist(neTrochoidDiameter, diameter);
    SetDist(neTrochoidStepSize, step);
}

// --- Option handlers --------------------------------------------------------------

void CNCOperationWidget::onTabsToggled(bool) { refreshFields(); }

void CNCOperationWidget::onCbTabTypeChanged(int) { refreshFields(); }

void CNCOperationWidget::onCbUseInitialFeedScaleClicked() { refreshFields(); }

void CNCOperationWidget::onCutOptionChanged(int)
{
    refreshFields();
    refreshImages();
    CutOptionChanged();
}

void CNCOperationWidget::onClearingPatternChanged(int)
{
    onStepoverDistanceChanged();
    refreshFields();
    refreshImages();
    CutOptionChanged();
}

void CNCOperationWidget::onRasterAngleChanged(double) { refreshPocketImage(); }

void CNCOperationWidget::onCutValueEdited()
{
    refreshWarnings();
    CutValueEdited();
}

void CNCOperationWidget::onRadiusClearancePercentChanged(double) { refreshFields(); }

void CNCOperationWidget::onToolPathToggled()
{
    const int helical = cbEntryType->findData(3);
    if (isTrochoidal() && helical < 0)
        cbEntryType->addItem(tr("Helical"), 3);
    else if (!isTrochoidal() && helical >= 0)
        cbEntryType->removeItem(helical);
    refreshFields();
    refreshToolPathWarning();
    onStepoverDistanceChanged();
}

// --- Warnings ---------------------------------------------------------------------

double CNCOperationWidget::projectMaxDepth(bool *known)
{
    const Project *project = Globs::Proj();
    *known = project != nullptr;
    return project ? double(project->cncSetup.maxDepth) : 0.0;
}

void CNCOperationWidget::refreshWarnings()
{
    refreshStartDepthWarning();
    switch (m_kind) {
    case K::Profile:
        refreshSideWarning();
        refreshFinalDepthWarning();
        refreshDepthPerPassWarning();
        refreshSpindleWarning();
        break;
    case K::MaleInlay:
    case K::Bore:
        refreshFinalDepthWarning();
        refreshDepthPerPassWarning();
        refreshSpindleWarning();
        break;
    case K::Pocket:
    case K::Surfacing:
    case K::Face:
        refreshToolPathWarning();
        refreshFinalDepthWarning();
        refreshDepthPerPassWarning();
        refreshStepoverWarning();
        refreshSpindleWarning();
        break;
    case K::RestPocket:
    case K::FemalePocket:
        refreshFinalDepthWarning();
        refreshDepthPerPassWarning();
        refreshStepoverWarning();
        refreshSpindleWarning();
        refreshToolPathWarning();
        break;
    case K::DogBoneSlot:
    case K::Relief:
    case K::Roughing:
    case K::VCarve:
    case K::VCarveClear:
    case K::VCarveInlayPlug:
    case K::VCarveInlayPocket:
        refreshFinalDepthWarning();
        refreshDepthPerPassWarning();
        refreshStepoverWarning();
        refreshSpindleWarning();
        break;
    case K::Chamfer:
        refreshDepthPerPassWarning();
        refreshSpindleWarning();
        break;
    default:
        break;
    }
}

void CNCOperationWidget::refreshSideWarning()
{
    warnSide->setWarningVisible(getEnum(cbSide) == -1);
}

void CNCOperationWidget::refreshStartDepthWarning()
{
    bool known = false;
    const double maxDepth = projectMaxDepth(&known);
    warnStartDepth->setWarningType(false);
    warnStartDepth->setMessage(tr("The start depth is below the bottom of your workpiece"));
    warnStartDepth->setWarningVisible(known && double(GetDist(neStartDepth)) > maxDepth);
}

void CNCOperationWidget::refreshFinalDepthWarning()
{
    const float start = GetDist(neStartDepth);
    const float final = GetDist(neFinalDepth);
    if (final <= start) {
        warnFinalDepth->setWarningType(true);
        warnFinalDepth->setMessage(tr("The final depth is less or the same as the start depth."));
        warnFinalDepth->setWarningVisible(true);
        return;
    }
    bool known = false;
    const double maxDepth = projectMaxDepth(&known);
    warnFinalDepth->setWarningType(false);
    warnFinalDepth->setMessage(tr("The bit is set to reach below the bottom of your workpiece"));
    warnFinalDepth->setWarningVisible(known && double(final) > maxDepth);
}

void CNCOperationWidget::refreshDepthPerPassWarning()
{
    warnPassDepth->setWarningVisible(GetDist(nePassDepth) == 0.0f);
}

void CNCOperationWidget::refreshStepoverWarning()
{
    warnStepover->setWarningVisible(sbStepoverPercent->value() <= 0.100001
                                    || GetDist(neStepover) <= 0.0f);
}

void CNCOperationWidget::refreshSpindleWarning()
{
    const bool low = sbSpindleSpeed->value() <= 0.1;
    if (low && m_tool.type == cncToolDef::Scribe) {
        lblChipLoad->setText(tr("Drag"));
        warnSpindle->setWarningVisible(false);
        return;
    }
    warnSpindle->setWarningVisible(low);
}

void CNCOperationWidget::refreshToolPathWarning() { warnToolPath->setWarningVisible(false); }

bool CNCOperationWidget::showEngineMessage(const QString &message)
{
    using namespace Core_OperationFields;
    QWidget *row = nullptr;
    if (message == ZeroPassDepthMessage())
        row = nePassDepth;
    else if (message == ZeroStepoverMessage() || message == WideStepoverMessage())
        row = neStepover;
    else if (message == ZeroToolMessage())
        row = pbSelectTool;
    else {
        const std::pair<const char *, QWidget *> keyed[] = {
            { "startDepth", neStartDepth }, { "finalDepth", neFinalDepth },
            { "passDepth", nePassDepth },   { "feedRate", sbFeedRate },
            { "plungeRate", sbPlunge },     { "rampRate", sbRampFeed },
            { "stepOver", neStepover },
        };
        for (const auto &[key, widget] : keyed) {
            if (message == BadNumberMessage(QString::fromLatin1(key)))
                row = widget;
        }
    }
    if (!row)
        return false;
    if (FieldWarning *warning = field(row).warning) {
        warning->setWarningType(true);
        warning->setMessage(message);
        warning->setWarningVisible(true);
    }
    row->setToolTip(message);
    row->setFocus(Qt::OtherFocusReason);
    return true;
}

// --- Pictures ---------------------------------------------------------------------

QString CNCOperationWidget::themedPicturePath(const QString &name)
{
    const bool dark = Globs::Theme() && Globs::Theme()->schemeType() == Core_Theme::Dark;
    return QStringLiteral(":/res/graphics/operations/") + name
        + (dark ? QStringLiteral("_Dark__256.png") : QStringLiteral("__256.png"));
}

QPixmap CNCOperationWidget::themedPixmap(const QString &name, double ratio) const
{
    if (ratio <= 0.0)
        ratio = qApp ? qGuiApp->devicePixelRatio() : 1.0;
    QPixmap source(themedPicturePath(name));
    if (source.isNull())
        return source;
    const QSize physical(int(std::lround(128 * ratio)), int(std::lround(128 * ratio)));
    QPixmap out = source.scaled(physical, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    out.setDevicePixelRatio(ratio);
    return out;
}

void CNCOperationWidget::showPattern(const QString &name)
{
    m_patternName = name;
    lblPatternPreview->setPixmap(themedPixmap(name, devicePixelRatioF()));
}

void CNCOperationWidget::showCut(const QString &name)
{
    m_cutName = name;
    lblCutPreview->setPixmap(themedPixmap(name, devicePixelRatioF()));
}

void CNCOperationWidget::refreshPocketImage()
{
    const bool raster = getEnum(cbClearingPattern) == 1;
    const bool outline = getEnum(cbOutlinePass) != 0;
    const QString name = !raster ? QStringLiteral("Pocket_Offset")
        : outline                ? QStringLiteral("Pocket_RasterOutline")
                                 : QStringLiteral("Pocket_RasterNoOutline");
    m_patternName = name;
    QPixmap picture = themedPixmap(name, devicePixelRatioF());
    const double angle = sbRasterAngle->value();
    if (raster && angle != 0.0 && !picture.isNull()) {
        QPixmap canvas(picture.size());
        canvas.setDevicePixelRatio(picture.devicePixelRatio());
        canvas.fill(picture.toImage().pixelColor(0, 0));
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF size = picture.deviceIndependentSize();
        painter.translate(size.width() / 2, size.height() / 2);
        painter.rotate(-angle);
        painter.drawPixmap(QPointF(-size.width() / 2, -size.height() / 2), picture);
        painter.end();
        picture = canvas;
    }
    lblPatternPreview->setPixmap(picture);
}

void CNCOperationWidget::refreshImages()
{
    const QString cut = getEnum(cbCutDirection) == 0 ? QStringLiteral("CutDirection_Climb")
                                                     : QStringLiteral("CutDirection_Conventional");
    const bool raster = getEnum(cbClearingPattern) == 1;
    const bool outline = getEnum(cbOutlinePass) != 0;
    auto pocketName = [&](const QString &prefix) {
        return prefix
            + (!raster       ? QStringLiteral("_Offset")
                   : outline ? QStringLiteral("_RasterOutline")
                             : QStringLiteral("_RasterNoOutline"));
    };
    switch (m_kind) {
    case K::Profile: {
        showCut(cut);
        const int side = getEnum(cbSide);
        showPattern(side == 0       ? QStringLiteral("Profile_AlongLine")
                        : side == 1 ? QStringLiteral("Profile_Inside")
                        : side == 2 ? QStringLiteral("Profile_Outside")
                                    : QStringLiteral("Profile_SideNotSet"));
        refreshSideWarning();
        break;
    }
    case K::Pocket:
    case K::Relief:
    case K::Roughing:
    case K::VCarve:
    case K::VCarveClear:
    case K::VCarveInlayPlug:
    case K::VCarveInlayPocket:
        showCut(cut);
        refreshPocketImage();
        break;
    case K::RestPocket:
        showCut(cut);
        showPattern(pocketName(QStringLiteral("RestPocket")));
        break;
    case K::DogBoneSlot: {
        showCut(cut);
        const int style = getEnum(cbStyle);
        showPattern(style == 0       ? QStringLiteral("DogboneSlot_Inline")
                        : style == 1 ? QStringLiteral("DogboneSlot_Side")
                                     : QStringLiteral("DogboneSlot_Minimal"));
        break;
    }
    case K::FemalePocket:
        showCut(cut);
        showPattern(raster ? QStringLiteral("InlayFemale_RasterOutline")
                           : QStringLiteral("InlayFemale_Offset"));
        break;
    case K::MaleInlay:
        showCut(cut);
        showPattern(QStringLiteral("InlayMale"));
        break;
    case K::Surfacing:
        showCut(cut);
        showPattern(!raster       ? QStringLiteral("Surface_Offset")
                        : outline ? QStringLiteral("Surface_Raster")
                                  : QStringLiteral("Surface_RasterNoOutline"));
        break;
    case K::Face:
        showCut(cut);
        showPattern(QStringLiteral("Surface_Raster"));
        break;
    case K::Bore:
        showCut(cut);
        break;
    case K::Image:
        m_patternName.clear();
        m_cutName.clear();
        lblPatternPreview->clear();
        lblCutPreview->clear();
        break;
    default:
        break;
    }
}
