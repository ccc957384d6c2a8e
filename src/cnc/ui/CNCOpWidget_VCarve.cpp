#include "cnc/ui/CNCOpWidget_VCarve.h"

#include "cnc/ui/FieldWarning.h"

#include "operations/Cut_VCarve.h"
#include "ui/widgets/QNumEntry.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>

namespace {

QCheckBox *addSpanningCheck(const QString &text, const char *name, QWidget *parent,
                            QGridLayout *grid)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    grid->addWidget(box, grid->rowCount(), 0, 1, 2);
    return box;
}

void setVCarveUnits(const QList<QWidget *> &entries)
{
    QNumEntry::SetUnitsFor(
        entries, CNCWidgetHelper::InchDisplay() ? QNumEntry::Inches : QNumEntry::Millimetres,
        CNCWidgetHelper::DistSuffix());
}

} // namespace

// --- V-carve -------------------------------------------------------------------------

CNCOpWidget_VCarve::CNCOpWidget_VCarve(QWidget *parent)
    : CNCOperationWidget(parent)
{
    setObjectName(QStringLiteral("CNCOpWidget_VCarve"));
    const CutMask vcarve = CutMaskOf(CutSetting::VCarve);
    chkLimitMaxDepth
        = addSpanningCheck(tr("Limit Maximum Depth"), "chkLimitMaxDepth", this, gridDepthsAndEntry);
    neMaxDepth = new QNumEntry(this);
    neMaxDepth->setObjectName(QStringLiteral("neMaxDepth"));
    warnMaxDepth = new FieldWarning(this);
    addField(tr("Max Depth"), neMaxDepth, gridDepthsAndEntry, vcarve, QString(), warnMaxDepth);
    chkUseFinishStepover = addSpanningCheck(tr("Use Finish Stepover"), "chkUseFinishStepover", this,
                                            gridDepthsAndEntry);
    finish.create(this, CutSetting::VCarve);

    connect(neMaxDepth, &QNumEntry::editingFinished, this, &CNCOperationWidget::onCutValueEdited);
    connect(chkLimitMaxDepth, &QCheckBox::stateChanged, this,
            &CNCOperationWidget::onCutOptionChanged);
    connect(chkUseFinishStepover, &QCheckBox::stateChanged, this,
            &CNCOperationWidget::onCutOptionChanged);
    connect(finish.percent, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &CNCOpWidget_VCarve::onFinishStepoverPercentChanged);
    connect(finish.distance, &QNumEntry::editingFinished, this,
            &CNCOpWidget_VCarve::onFinishStepoverDistanceChanged);
}

void CNCOpWidget_VCarve::Configure(CutSetting::CutType kind)
{
    setVCarveUnits({ neMaxDepth, neStepover });
    ConfigureAsDepth(neMaxDepth, 300.0f, 12.0f);
    finish.configure();
    CNCOperationWidget::Configure(kind);
    setTabOrder(sbStepoverPercent, chkLimitMaxDepth);
    setTabOrder(chkLimitMaxDepth, neMaxDepth);
    setTabOrder(neMaxDepth, chkUseFinishStepover);
    setTabOrder(chkUseFinishStepover, finish.distance);
    setTabOrder(finish.distance, finish.percent);
}

void CNCOpWidget_VCarve::onFinishStepoverDistanceChanged() { finish.distanceChanged(); }

void CNCOpWidget_VCarve::onFinishStepoverPercentChanged(double percent)
{
    finish.percentChanged(percent);
}

void CNCOpWidget_VCarve::CutOptionChanged()
{
    const bool limit = chkLimitMaxDepth->isChecked();
    neMaxDepth->setEnabled(limit);
    chkUseFinishStepover->setEnabled(limit);
    setFieldEnabled(finish.distance, limit && chkUseFinishStepover->isChecked());
    setFieldEnabled(finish.percent, limit && chkUseFinishStepover->isChecked());
    refreshMaxDepthWarning();
}

void CNCOpWidget_VCarve::refreshMaxDepthWarning()
{
    warnMaxDepth->setWarningType(true);
    warnMaxDepth->setMessage(tr("The Max Depth must be greater than zero."));
    warnMaxDepth->setWarningVisible(chkLimitMaxDepth->isChecked() && GetDist(neMaxDepth) <= 0.0f);
}

void CNCOpWidget_VCarve::refreshWarnings()
{
    refreshStartDepthWarning();
    refreshFinalDepthWarning();
    refreshSpindleWarning();
    if (finish.warning)
        finish.refreshWarning();
    refreshMaxDepthWarning();
}

void CNCOpWidget_VCarve::capture(Cut_Cnc *op) const
{
    auto *carve = dynamic_cast<Cut_VCarve *>(op);
    if (!carve)
        return;
    capture_base(op);
    carve->useMaxDepth = chkLimitMaxDepth->isChecked();
    carve->maxDepth = GetDist(neMaxDepth);
    carve->useFinishStepover = chkUseFinishStepover->isChecked();
    carve->stepOver = GetDist(neStepover);
    carve->finishStepOver = GetDist(finish.distance);
}

void CNCOpWidget_VCarve::populate(const Cut_Cnc *op)
{
    const auto *carve = dynamic_cast<const Cut_VCarve *>(op);
    if (!carve)
        return;
    populate_base(op);
    chkLimitMaxDepth->setChecked(carve->useMaxDepth);
    SetDist(neMaxDepth, carve->maxDepth);
    chkUseFinishStepover->setChecked(carve->useFinishStepover);
    SetDist(neStepover, carve->stepOver);
    SetDist(finish.distance, carve->finishStepOver);
    CutOptionChanged();
    onFinishStepoverDistanceChanged();
}

// --- Inlay pocket --------------------------------------------------------------------

CNCOpWidget_VCarveInlayPocket::CNCOpWidget_VCarveInlayPocket(QWidget *parent)
    : CNCOpWidget_VCarveInlayPocket(parent, CutSetting::VCarveInlayPocket)
{
    addFinishRows(CutSetting::VCarveInlayPocket);
}

CNCOpWidget_VCarveInlayPocket::CNCOpWidget_VCarveInlayPocket(QWidget *parent, int kind)
    : CNCOperationWidget(parent)
{
    setObjectName(kind == CutSetting::VCarveInlayPlug
                      ? QStringLiteral("CNCOpWidget_VCarveInlayPlug")
                      : QStringLiteral("CNCOpWidget_VCarveInlayPocket"));
    neInlayDepth = new QNumEntry(this);
    neInlayDepth->setObjectName(QStringLiteral("neInlayDepth"));
    warnInlayDepth = new FieldWarning(this);
    addFieldAfter(neStartDepth, tr("Inlay Depth"), neInlayDepth, gridDepthsAndEntry,
                  CutMaskOf(kind), QString(), warnInlayDepth);
    connect(neInlayDepth, &QNumEntry::editingFinished, this, &CNCOperationWidget::onCutValueEdited);
}

void CNCOpWidget_VCarveInlayPocket::addFinishRows(int kind)
{
    chkUseFinishStepover = addSpanningCheck(tr("Use Finish Stepover"), "chkUseFinishStepover", this,
                                            gridDepthsAndEntry);
    finish.create(this, kind);
    connect(chkUseFinishStepover, &QCheckBox::stateChanged, this,
            &CNCOperationWidget::onCutOptionChanged);
    connect(finish.percent, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &CNCOpWidget_VCarveInlayPocket::onFinishStepoverPercentChanged);
    connect(finish.distance, &QNumEntry::editingFinished, this,
            &CNCOpWidget_VCarveInlayPocket::onFinishStepoverDistanceChanged);
}

void CNCOpWidget_VCarveInlayPocket::Configure(CutSetting::CutType kind)
{
    setVCarveUnits({ neInlayDepth });
    ConfigureAsDepth(neInlayDepth, 300.0f, 12.0f);
    finish.configure();
    CNCOperationWidget::Configure(kind);
    setTabOrder(neStartDepth, neInlayDepth);
    setTabOrder(neInlayDepth, nePassDepth);
    setTabOrder(chkUseFinishStepover, finish.distance);
    setTabOrder(finish.distance, finish.percent);
}

void CNCOpWidget_VCarveInlayPocket::onFinishStepoverDistanceChanged() { finish.distanceChanged(); }

void CNCOpWidget_VCarveInlayPocket::onFinishStepoverPercentChanged(double percent)
{
    finish.percentChanged(percent);
}

void CNCOpWidget_VCarveInlayPocket::CutOptionChanged()
{
    chkUseFinishStepover->setEnabled(true);
    setFieldEnabled(finish.distance, chkUseFinishStepover->isChecked());
    setFieldEnabled(finish.percent, chkUseFinishStepover->isChecked());
    refreshDepthWarnings();
}

void CNCOpWidget_VCarveInlayPocket::refreshWarnings()
{
    refreshStartDepthWarning();
    refreshFinalDepthWarning();
    refreshSpindleWarning();
    if (finish.warning)
        finish.refreshWarning();
    refreshDepthWarnings();
}

void CNCOpWidget_VCarveInlayPocket::refreshDepthWarnings()
{
    warnInlayDepth->setWarningType(true);
    warnInlayDepth->setMessage(tr("The Inlay Depth must be greater than zero."));
    warnInlayDepth->setWarningVisible(neInlayDepth->value(false) <= 0.0f);
}

void CNCOpWidget_VCarveInlayPocket::capture(Cut_Cnc *op) const
{
    capture_base(op);
    if (auto *pocket = dynamic_cast<Cut_VCarveInlayPocket *>(op))
        pocket->inlayDepth = GetDist(neInlayDepth);
    if (auto *carve = dynamic_cast<Cut_VCarve *>(op)) {
        carve->useFinishStepover = chkUseFinishStepover->isChecked();
        carve->stepOver = GetDist(neStepover);
        carve->finishStepOver = GetDist(finish.distance);
    }
}

void CNCOpWidget_VCarveInlayPocket::populate(const Cut_Cnc *op)
{
    populate_base(op);
    if (const auto *pocket = dynamic_cast<const Cut_VCarveInlayPocket *>(op))
        SetDist(neInlayDepth, pocket->inlayDepth);
    if (const auto *carve = dynamic_cast<const Cut_VCarve *>(op)) {
        chkUseFinishStepover->setChecked(carve->useFinishStepover);
        SetDist(neStepover, carve->stepOver);
        SetDist(finish.distance, carve->finishStepOver);
    }
    CutOptionChanged();
    onFinishStepoverDistanceChanged();
}

// --- Inlay plug ----------------------------------------------------------------------

CNCOpWidget_VCarveInlayPlug::CNCOpWidget_VCarveInlayPlug(QWidget *parent)
    : CNCOpWidget_VCarveInlayPocket(parent, CutSetting::VCarveInlayPlug)
{
    const CutMask plug = CutMaskOf(CutSetting::VCarveInlayPlug);
    neSurfaceGap = new QNumEntry(this);
    neSurfaceGap->setObjectName(QStringLiteral("neSurfaceGap"));
    warnSurfaceGap = new FieldWarning(this);
    neGlueGap = new QNumEntry(this);
    neGlueGap->setObjectName(QStringLiteral("neGlueGap"));
    warnGlueGap = new FieldWarning(this);
    addFieldAfter(nePassDepth, tr("Surface Gap"), neSurfaceGap, gridDepthsAndEntry, plug, QString(),
                  warnSurfaceGap);
    addFieldAfter(neSurfaceGap, tr("Glue Gap"), neGlueGap, gridDepthsAndEntry, plug, QString(),
                  warnGlueGap);
    addFinishRows(CutSetting::VCarveInlayPlug);
    connect(neSurfaceGap, &QNumEntry::editingFinished, this, &CNCOperationWidget::onCutValueEdited);
    connect(neGlueGap, &QNumEntry::editingFinished, this, &CNCOperationWidget::onCutValueEdited);
}

void CNCOpWidget_VCarveInlayPlug::Configure(CutSetting::CutType kind)
{
    setVCarveUnits({ neSurfaceGap, neGlueGap });
    ConfigureAsDepth(neSurfaceGap, 25.0f, 1.0f);
    ConfigureAsDepth(neGlueGap, 25.0f, 1.0f);
    CNCOpWidget_VCarveInlayPocket::Configure(kind);
    setTabOrder(nePassDepth, neSurfaceGap);
    setTabOrder(neSurfaceGap, neGlueGap);
    setTabOrder(neGlueGap, cbEntryType);
    setTabOrder(cbEntryType, sbRampAngle);
    setTabOrder(sbStepoverPercent, chkUseFinishStepover);
}

void CNCOpWidget_VCarveInlayPlug::refreshDepthWarnings()
{
    CNCOpWidget_VCarveInlayPocket::refreshDepthWarnings();
    warnSurfaceGap->setWarningType(true);
    warnSurfaceGap->setMessage(tr("The Surface Gap must be greater than zero."));
    warnSurfaceGap->setWarningVisible(neSurfaceGap->value(false) <= 0.0f);
    const float glue = neGlueGap->value(false);
    warnGlueGap->setWarningType(true);
    warnGlueGap->setMessage(
        tr("The Glue Gap must be greater than zero, and less than the Inlay Depth."));
    warnGlueGap->setWarningVisible(glue <= 0.0f || glue >= neInlayDepth->value(false));
}

void CNCOpWidget_VCarveInlayPlug::capture(Cut_Cnc *op) const
{
    CNCOpWidget_VCarveInlayPocket::capture(op);
    if (auto *plug = dynamic_cast<Cut_VCarveInlayPlug *>(op)) {
        plug->surfaceGap = GetDist(neSurfaceGap);
        plug->inlayDepth = GetDist(neInlayDepth);
        plug->glueGap = GetDist(neGlueGap);
    }
}

void CNCOpWidget_VCarveInlayPlug::populate(const Cut_Cnc *op)
{
    if (const auto *plug = dynamic_cast<const Cut_VCarveInlayPlug *>(op)) {
        SetDist(neSurfaceGap, plug->surfaceGap);
        SetDist(neInlayDepth, plug->inlayDepth);
        SetDist(neGlueGap, plug->glueGap);
    }
    CNCOpWidget_VCarveInlayPocket::populate(op);
}
