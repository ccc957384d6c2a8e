#include "cnc/ui/CNCOpWidget_Drill.h"

#include "cnc/ui/FieldWarning.h"

#include "core/Globs.h"
#include "core/UnitConv.h"
#include "operations/Cut_Drill.h"
#include "ui/kit/SmartDoubleSpinBox.h"
#include "ui/widgets/QNumEntry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

CNCOpWidget_Drill::CNCOpWidget_Drill(QWidget *parent)
    : CNCOperationWidget(parent)
{
    setObjectName(QStringLiteral("CNCOpWidget_Drill"));
    const CutMask drill = CutMaskOf(CutSetting::Drill);
    neDepthPerPeck = new QNumEntry(this);
    neDepthPerPeck->setObjectName(QStringLiteral("neDepthPerPeck"));
    warnDepthPerPeck = new FieldWarning(this);
    sbDwellTime = new SmartDoubleSpinBox(this);
    sbDwellTime->setObjectName(QStringLiteral("sbDwellTime"));
    cbRetractType = new QComboBox(this);
    cbRetractType->setObjectName(QStringLiteral("cbRetractType"));
    sbRetractRate = new SmartDoubleSpinBox(this);
    sbRetractRate->setObjectName(QStringLiteral("sbRetractRate"));
    neRetractDistance = new QNumEntry(this);
    neRetractDistance->setObjectName(QStringLiteral("neRetractDistance"));
    neHoleDiameter = new QNumEntry(this);
    neHoleDiameter->setObjectName(QStringLiteral("neHoleDiameter"));
    cbOperationType = new QComboBox(this);
    cbOperationType->setObjectName(QStringLiteral("cbOperationType"));
    chkMeasureFromTip = new QCheckBox(this);
    chkMeasureFromTip->setObjectName(QStringLiteral("chkMeasureFromTip"));
    lblFeedPerRev = new QLabel(this);
    lblFeedPerRev->setObjectName(QStringLiteral("lblFeedPerRev"));

    addField(tr("Depth Per Peck"), neDepthPerPeck, gridDepthsAndEntry, drill, QString(),
             warnDepthPerPeck);
    addField(tr("Dwell Time"), sbDwellTime, gridDepthsAndEntry, drill);
    addField(tr("Retract Type"), cbRetractType, gridDepthsAndEntry, drill);
    addField(tr("Retract Rate"), sbRetractRate, gridDepthsAndEntry, drill);
    addField(tr("Retract Distance"), neRetractDistance, gridDepthsAndEntry, drill);
    addField(tr("Hole Diameter"), neHoleDiameter, gridDepthsAndEntry, drill);
    addField(tr("Operation Type"), cbOperationType, gridClearingPattern, drill);
    addField(tr("Measure depth from tip"), chkMeasureFromTip, gridClearingPattern, drill,
             tr("Use the bit's tip instead of the shoulder to measure depth from."));
    addField(tr("Feed Per Revolution"), lblFeedPerRev, gridFeedsAndSpeeds, drill);

    const auto indexChanged = qOverload<int>(&QComboBox::currentIndexChanged);
    connect(cbOperationType, indexChanged, this, &CNCOperationWidget::onCutOptionChanged);
    connect(cbRetractType, indexChanged, this, &CNCOperationWidget::onCutOptionChanged);
    connect(neDepthPerPeck, &QNumEntry::editingFinished, this,
            &CNCOperationWidget::onCutValueEdited);
    connect(chkMeasureFromTip, &QCheckBox::stateChanged, this,
            &CNCOperationWidget::onCutValueEdited);
}

void CNCOpWidget_Drill::Configure(CutSetting::CutType kind)
{
    QNumEntry::SetUnitsFor({ nePassDepth, neDepthPerPeck, neRetractDistance, neHoleDiameter },
                           InchDisplay() ? QNumEntry::Inches : QNumEntry::Millimetres,
                           DistSuffix());
    cbOperationType->clear();
    cbOperationType->addItem(tr("Plunge"), int(Cut_Drill::Plunge));
    cbOperationType->addItem(tr("Peck"), int(Cut_Drill::Peck));
    cbOperationType->addItem(tr("Spot"), int(Cut_Drill::Spot));
    cbOperationType->addItem(tr("Countersink"), int(Cut_Drill::Countersink));
    cbRetractType->clear();
    cbRetractType->addItem(tr("Above Material"), int(Cut_Drill::Full));
    cbRetractType->addItem(tr("Distance"), int(Cut_Drill::Partial));
    const UnitConv *units = Globs::ContUnits();
    units->Configure(sbDwellTime, 0.0f, 99.99f, 1.0f, 2);
    for (QNumEntry *entry : { neRetractDistance, neHoleDiameter, neDepthPerPeck })
        ConfigureAsDist(entry, 0.0f, 100.0f, 0.0f, 4.0f, 2);
    SetDepthPercentBase(neDepthPerPeck);
    units->ConfigureVel(sbRetractRate, 0.1f, 1000.0f, 5.0f, 2);
    sbRetractRate->setSuffix(QStringLiteral(" ") + units->speedShort);
    CNCOperationWidget::Configure(kind);
}

void CNCOpWidget_Drill::refreshFields()
{
    CNCOperationWidget::refreshFields();
    const int type = getEnum(cbOperationType);
    const bool peck = type == Cut_Drill::Peck;
    setFieldEnabled(neFinalDepth, type == Cut_Drill::Plunge || peck);
    setFieldEnabled(neHoleDiameter, type == Cut_Drill::Countersink);
    for (QWidget *row :
         { static_cast<QWidget *>(neDepthPerPeck), static_cast<QWidget *>(cbRetractType),
           static_cast<QWidget *>(sbDwellTime), static_cast<QWidget *>(sbRetractRate),
           static_cast<QWidget *>(neRetractDistance) })
        setFieldEnabled(row, peck);
    chkMeasureFromTip->setEnabled(type != Cut_Drill::Countersink);
}

void CNCOpWidget_Drill::CutOptionChanged() { refreshDepthPerPeckWarning(); }

void CNCOpWidget_Drill::CutValueEdited() { refreshWarnings(); }

void CNCOpWidget_Drill::refreshWarnings()
{
    refreshStartDepthWarning();
    refreshFinalDepthWarning();
    refreshDepthPerPeckWarning();
    refreshSpindleWarning();
}

void CNCOpWidget_Drill::refreshImages() { refreshDrillImage(); }

void CNCOpWidget_Drill::refreshDrillImage()
{
    switch (getEnum(cbOperationType)) {
    case Cut_Drill::Peck:
        showPattern(QStringLiteral("Drill_Peck"));
        break;
    case Cut_Drill::Spot:
        showPattern(QStringLiteral("Drill_Spot"));
        break;
    case Cut_Drill::Countersink:
        showPattern(QStringLiteral("Drill_Countersink"));
        break;
    default:
        showPattern(QStringLiteral("Drill_Plunge"));
    }
}

void CNCOpWidget_Drill::capture(Cut_Cnc *op) const
{
    auto *drill = dynamic_cast<Cut_Drill *>(op);
    if (!drill)
        return;
    drill->drillEntryType = getEnum(cbOperationType);
    drill->drillRetractType = getEnum(cbRetractType);
    drill->useBitTip = chkMeasureFromTip->isChecked();
    if (drill->drillEntryType == Cut_Drill::Spot) {
        drill->startDepth = 0.0f;
        drill->finalDepth = 0.5f;
        drill->passDepth = 0.5f;
        // The fixed depths stand: a percentage left behind would be shown
        // and re-derived instead of them.
        drill->startDepth_pcnt = -1.0f;
        drill->finalDepth_pcnt = -1.0f;
    } else {
        drill->startDepth = GetDist(neStartDepth);
        drill->finalDepth = GetDist(neFinalDepth);
        drill->passDepth = GetDist(neDepthPerPeck);
    }
    drill->dwellTime = float(sbDwellTime->value());
    drill->holeDiameter = GetDist(neHoleDiameter);
    drill->retractDistance = GetDist(neRetractDistance);
    drill->retractRate = GetFeed(sbRetractRate);
}

void CNCOpWidget_Drill::populate(const Cut_Cnc *op)
{
    const auto *drill = dynamic_cast<const Cut_Drill *>(op);
    if (!drill)
        return;
    setEnum(cbOperationType, drill->drillEntryType);
    setEnum(cbRetractType, drill->drillRetractType);
    SetDist(neDepthPerPeck, drill->passDepth);
    sbDwellTime->setValue(double(drill->dwellTime));
    SetDist(neRetractDistance, drill->retractDistance);
    SetDist(neHoleDiameter, drill->holeDiameter);
    SetFeed(sbRetractRate, drill->retractRate);
    chkMeasureFromTip->setChecked(drill->useBitTip);
}

void CNCOpWidget_Drill::populateFromTool()
{
    SetFeed(sbPlunge, m_tool.plungeRateMmPerSec);
    sbSpindleSpeed->setValue(double(m_tool.spindleSpeedRpm));
    SetDist(neDepthPerPeck, m_tool.passDepthMm);
}

void CNCOpWidget_Drill::onFeedsAndSpeedsChanged()
{
    CNCOperationWidget::onFeedsAndSpeedsChanged();
    const double spindle = sbSpindleSpeed->value();
    if (spindle == 0.0) {
        lblChipLoad->setText(tr("Invalid"));
        lblFeedPerRev->setText(tr("Invalid"));
        return;
    }
    const double revolutions = speedsPerSecond() ? spindle / 60.0 : spindle;
    const double plunge = sbPlunge->value();
    if (plunge == 0.0) {
        lblFeedPerRev->setText(tr("Invalid"));
        return;
    }
    lblFeedPerRev->setText(QString::asprintf("%1.4g", plunge / revolutions) + QLatin1Char(' ')
                           + speedDistanceAbbrev() + QLatin1Char('/')
                           + tr("rev", "Revolution of the Spindle"));
}

void CNCOpWidget_Drill::refreshFinalDepthWarning()
{
    const float cut
        = Cut_Drill::getCutDepth(m_tool, GetDist(neFinalDepth), chkMeasureFromTip->isChecked());
    if (GetDist(neStartDepth) >= cut) {
        warnFinalDepth->setWarningType(true);
        warnFinalDepth->setMessage(tr("The final depth is less or the same as the start depth."));
        warnFinalDepth->setWarningVisible(true);
        return;
    }
    bool known = false;
    const double maxDepth = projectMaxDepth(&known);
    warnFinalDepth->setWarningType(false);
    warnFinalDepth->setMessage(tr("The bit is set to reach below the bottom of your workpiece"));
    warnFinalDepth->setWarningVisible(known && double(cut) > maxDepth);
}

void CNCOpWidget_Drill::refreshDepthPerPeckWarning()
{
    warnDepthPerPeck->setWarningVisible(GetDist(neDepthPerPeck) == 0.0f
                                        && getEnum(cbOperationType) == Cut_Drill::Peck);
}

void CNCOpWidget_Drill::refreshSpindleWarning()
{
    warnSpindle->setWarningVisible(sbSpindleSpeed->value() <= 0.1);
}
