#include "cnc/ui/CNCOpWidget_Texturing.h"

#include "cnc/ui/FieldWarning.h"

#include "core/Globs.h"
#include "core/UnitConv.h"
#include "operations/Cut_Relief.h"
#include "ui/kit/SmartDoubleSpinBox.h"
#include "ui/widgets/QNumEntry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QIcon>
#include <QPixmap>

CNCOpWidget_Texturing::CNCOpWidget_Texturing(QWidget *parent)
    : CNCOperationWidget(parent)
{
    setObjectName(QStringLiteral("CNCOpWidget_Texturing"));
    const CutMask texturing = CutMaskOf(CutSetting::Texturing);
    auto entry = [this](const char *name) {
        auto *e = new QNumEntry(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto spin = [this](const char *name) {
        auto *s = new SmartDoubleSpinBox(this);
        s->setObjectName(QLatin1String(name));
        return s;
    };
    neMinDepth = entry("neMinDepth");
    warnMinDepth = new FieldWarning(this);
    neMaxDepth = entry("neMaxDepth");
    warnMaxDepth = new FieldWarning(this);
    sbStepoverVariance = spin("sbStepoverVariance");
    addFieldAfter(neStartDepth, tr("Min Depth"), neMinDepth, gridDepthsAndEntry, texturing,
                  QString(), warnMinDepth);
    addFieldAfter(neMinDepth, tr("Max Depth"), neMaxDepth, gridDepthsAndEntry, texturing, QString(),
                  warnMaxDepth);
    addField(tr("Stepover Variance (%)"), sbStepoverVariance, gridDepthsAndEntry, texturing);

    neMinLength = entry("neMinLength");
    neMaxLength = entry("neMaxLength");
    warnMaxLength = new FieldWarning(this);
    neDiscardBelow = entry("neDiscardBelow");
    sbLineOverlap = spin("sbLineOverlap");
    sbLineOverlap->setMinimum(-95.0);
    addField(tr("Min Length"), neMinLength, gridClearingPattern, texturing);
    addField(tr("Max Length"), neMaxLength, gridClearingPattern, texturing, QString(),
             warnMaxLength);
    addField(tr("Discard Below"), neDiscardBelow, gridClearingPattern, texturing);
    addField(tr("Line Overlap (%)"), sbLineOverlap, gridClearingPattern, texturing);
    chkOffsetAlternate = new QCheckBox(tr("Offset Alternate Lines"), this);
    chkOffsetAlternate->setObjectName(QStringLiteral("chkOffsetAlternate"));
    gridClearingPattern->addWidget(chkOffsetAlternate, gridClearingPattern->rowCount(), 0, 1, 2);
    cbStrokeShape = new QComboBox(this);
    cbStrokeShape->setObjectName(QStringLiteral("cbStrokeShape"));
    cbStrokeShape->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    gridClearingPattern->addWidget(cbStrokeShape, gridClearingPattern->rowCount(), 0, 1, 2);
    sbRampPercent = spin("sbRampPercent");
    addField(tr("Ramp % of line"), sbRampPercent, gridClearingPattern, texturing);

    connect(cbStrokeShape, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { onCutValueEdited(); });
    for (QNumEntry *e : { neMinDepth, neMaxDepth, neMinLength, neMaxLength })
        connect(e, &QNumEntry::editingFinished, this, &CNCOperationWidget::onCutValueEdited);
}

void CNCOpWidget_Texturing::Configure(CutSetting::CutType kind)
{
    QNumEntry::SetUnitsFor({ neMinDepth, neMaxDepth, neMinLength, neMaxLength, neDiscardBelow },
                           InchDisplay() ? QNumEntry::Inches : QNumEntry::Millimetres,
                           DistSuffix());
    for (QNumEntry *e : { neMinDepth, neMaxDepth }) {
        ConfigureAsDist(e, 0.0f, 50.0f, 0.0f, 2.0f, 2);
        SetDepthPercentBase(e);
    }
    for (QNumEntry *e : { neMinLength, neMaxLength })
        ConfigureAsDist(e, 0.0f, 600.0f, 0.0f, 24.0f, 1);
    ConfigureAsDist(neDiscardBelow, 0.0f, 300.0f, 0.0f, 12.0f, 1);
    const UnitConv *units = Globs::ContUnits();
    units->Configure(sbStepoverVariance, 0.0f, 100.0f, 1.0f, 1);
    units->Configure(sbLineOverlap, -95.0f, 95.0f, 1.0f, 1);

    cbStrokeShape->clear();
    static const char *const names[] = { "Ramp", "Fall", "Arc", "Ogee", "Smooth" };
    const QStringList texts { tr("Linear"), tr("Fall"), tr("Arc"), tr("Ogee"), tr("Smooth") };
    for (int i = 0; i < 5; ++i) {
        const QString path
            = QStringLiteral(":/res/icons/flute/Entry%1.png").arg(QLatin1String(names[i]));
        const QPixmap icon(path);
        if (icon.isNull()) {
            qDebug() << "Flute icon failed to load" << path;
            cbStrokeShape->addItem(texts[i], i + 1);
        } else {
            cbStrokeShape->addItem(QIcon(icon), texts[i], i + 1);
        }
    }
    cbStrokeShape->setCurrentIndex(1);
    CNCOperationWidget::Configure(kind);
    setEnum(cbClearingPattern, 1);
}

void CNCOpWidget_Texturing::refreshFields() { setFieldEnabled(sbRasterAngle, true); }

void CNCOpWidget_Texturing::refreshWarnings()
{
    refreshStartDepthWarning();
    refreshFinalDepthWarning();
    refreshDepthWarnings();
    refreshLengthWarnings();
    refreshSpindleWarning();
}

void CNCOpWidget_Texturing::refreshDepthWarnings()
{
    const float start = GetDist(neStartDepth);
    const float low = GetDist(neMinDepth);
    const float high = GetDist(neMaxDepth);
    if (low > high) {
        for (FieldWarning *warning : { warnMinDepth, warnMaxDepth }) {
            warning->setWarningType(true);
            warning->setMessage(tr("The Max Depth is less than the Min Depth"));
            warning->setWarningVisible(true);
        }
        return;
    }
    bool known = false;
    const double thickness = projectMaxDepth(&known);
    warnMinDepth->setWarningType(false);
    warnMinDepth->setMessage(tr("The Min Depth reaches below the bottom of your workpiece"));
    warnMinDepth->setWarningVisible(known && double(start + low) > thickness);
    warnMaxDepth->setWarningType(false);
    warnMaxDepth->setMessage(tr("The Max Depth reaches below the bottom of your workpiece"));
    warnMaxDepth->setWarningVisible(known && double(start + high) > thickness);
}

void CNCOpWidget_Texturing::refreshLengthWarnings()
{
    const float low = GetDist(neMinLength);
    const float high = GetDist(neMaxLength);
    warnMaxLength->setWarningType(true);
    warnMaxLength->setMessage(low > high ? tr("The Max Length is less than the Min Length")
                                         : tr("The Max Length must be greater than zero"));
    warnMaxLength->setWarningVisible(high <= 0.0f || high < low);
}

void CNCOpWidget_Texturing::capture(Cut_Cnc *op) const
{
    auto *texture = dynamic_cast<Cut_Texturing *>(op);
    if (!texture)
        return;
    capture_base(op);
    texture->rasterAngle = float(sbRasterAngle->value());
    texture->minDepth = GetDist(neMinDepth);
    texture->maxDepth = GetDist(neMaxDepth);
    texture->minLength = GetDist(neMinLength);
    texture->maxLength = GetDist(neMaxLength);
    texture->discardBelow = GetDist(neDiscardBelow);
    texture->stepOver = GetDist(neStepover);
    texture->stepOverVariation
        = Cut_Texturing::ClampStepOverVariation(float(sbStepoverVariance->value()));
    texture->overlapVariation = Cut_Texturing::ClampOverlapVariation(float(sbLineOverlap->value()));
    texture->entryExitPercent = float(sbRampPercent->value());
    texture->offsetAlternating = chkOffsetAlternate->isChecked();
    texture->depthShape = getEnum(cbStrokeShape);
    texture->stockToLeave = GetDist(neStockToLeave);
}

void CNCOpWidget_Texturing::populate(const Cut_Cnc *op)
{
    const auto *texture = dynamic_cast<const Cut_Texturing *>(op);
    if (!texture)
        return;
    populate_base(op);
    sbRasterAngle->setValue(double(texture->rasterAngle));
    SetDist(neMinDepth, texture->minDepth);
    SetDist(neMaxDepth, texture->maxDepth);
    SetDist(neMinLength, texture->minLength);
    SetDist(neMaxLength, texture->maxLength);
    SetDist(neDiscardBelow, texture->discardBelow);
    SetDist(neStepover, texture->stepOver);
    sbStepoverVariance->setValue(double(texture->stepOverVariation));
    sbLineOverlap->setValue(double(texture->overlapVariation));
    sbRampPercent->setValue(double(texture->entryExitPercent));
    chkOffsetAlternate->setChecked(texture->offsetAlternating);
    setEnum(cbStrokeShape, texture->depthShape);
    SetDist(neStockToLeave, texture->stockToLeave);
}
