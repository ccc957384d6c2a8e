#include "cnc/ui/CNCOpWidget_Chamfer.h"

#include "operations/Cut_Profile.h"
#include "ui/widgets/QNumEntry.h"

#include <QComboBox>
#include <QGridLayout>

CNCOpWidget_Chamfer::CNCOpWidget_Chamfer(QWidget *parent)
    : CNCOperationWidget(parent)
{
    setObjectName(QStringLiteral("CNCOpWidget_Chamfer"));
    const CutMask chamfer = CutMaskOf(CutSetting::Chamfer);
    cbMeasuredFrom = new QComboBox(this);
    cbMeasuredFrom->setObjectName(QStringLiteral("cbMeasuredFrom"));
    neChamferWidth = new QNumEntry(this);
    neChamferWidth->setObjectName(QStringLiteral("neChamferWidth"));
    neTipOffset = new QNumEntry(this);
    neTipOffset->setObjectName(QStringLiteral("neTipOffset"));
    addFieldAfter(neStartDepth, tr("Measured From"), cbMeasuredFrom, gridDepthsAndEntry, chamfer);
    addField(tr("Chamfer Width"), neChamferWidth, gridDepthsAndEntry, chamfer);
    addField(tr("Tip Offset"), neTipOffset, gridDepthsAndEntry, chamfer);
}

void CNCOpWidget_Chamfer::Configure(CutSetting::CutType kind)
{
    QNumEntry::SetUnitsFor({ neChamferWidth, neTipOffset },
                           InchDisplay() ? QNumEntry::Inches : QNumEntry::Millimetres,
                           DistSuffix());
    neChamferWidth->setMinMax(0.0f, 50.0f, 0.25f, 2, QNumEntry::Millimetres);
    neChamferWidth->setMinMax(0.0f, 2.0f, 0.03125f, 5, QNumEntry::Inches);
    neTipOffset->setMinMax(0.0f, 12.0f, 0.25f, 2, QNumEntry::Millimetres);
    neTipOffset->setMinMax(0.0f, 0.5f, 0.03125f, 5, QNumEntry::Inches);
    cbMeasuredFrom->clear();
    cbMeasuredFrom->addItem(tr("Bit Tip"), 0);
    cbMeasuredFrom->addItem(tr("Contact Edge"), 1);
    CNCOperationWidget::Configure(kind);
    setEnum(cbClearingPattern, 1);
}

void CNCOpWidget_Chamfer::capture(Cut_Cnc *op) const
{
    auto *chamfer = dynamic_cast<Cut_Chamfer *>(op);
    if (!chamfer)
        return;
    capture_base(op);
    chamfer->whichSide = getEnum(cbSide);
    chamfer->startFromEdge = getEnum(cbMeasuredFrom) != 0;
    chamfer->chamferWidth = GetDist(neChamferWidth);
    chamfer->tipOffset = GetDist(neTipOffset);
}

void CNCOpWidget_Chamfer::populate(const Cut_Cnc *op)
{
    const auto *chamfer = dynamic_cast<const Cut_Chamfer *>(op);
    if (!chamfer)
        return;
    populate_base(op);
    setEnum(cbSide, chamfer->whichSide);
    setEnum(cbMeasuredFrom, chamfer->startFromEdge ? 1 : 0);
    SetDist(neChamferWidth, chamfer->chamferWidth);
    SetDist(neTipOffset, chamfer->tipOffset);
}

void CNCOpWidget_Chamfer::CutValueEdited() { refreshWarnings(); }

void CNCOpWidget_Chamfer::refreshWarnings()
{
    refreshStartDepthWarning();
    refreshFinalDepthWarning();
    refreshSpindleWarning();
}

void CNCOpWidget_Chamfer::refreshImages()
{
    const int side = getEnum(cbSide);
    showPattern(side == 1       ? QStringLiteral("Chamfer_Inside")
                    : side == 2 ? QStringLiteral("Chamfer_Outside")
                                : QStringLiteral("Profile_SideNotSet"));
}
