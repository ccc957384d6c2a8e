#include "CNCZeroWidget.h"

#include "core/Engine.h"
#include "core/Globs.h"
#include "core/ToolModel.h"
#include "core/UnitConv.h"
#include "machine/control/Core_MachineControl.h"
#include "machine/device/UserDeviceDef.h"
#include "machine/protocol/Protocol.h"
#include "ui/kit/Core_Prompt.h"
#include "ui/widgets/QNumEntry.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr float OriginDefaultZTravelMm = 800; // a device that names no Z travel
constexpr float OriginChangeMm = 0.001f; // smaller edits are no change

} // namespace

CNCZeroWidget::CNCZeroWidget(QWidget *parent)
    : QWidget(parent)
    , m_zeroAll(new QPushButton(this))
    , m_zeroX(new QPushButton(this))
    , m_zeroY(new QPushButton(this))
    , m_zeroZ(new QPushButton(this))
    , m_edit(new QPushButton(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_zeroAll, 2);
    row->addWidget(m_zeroX, 2);
    row->addWidget(m_zeroY, 2);
    row->addWidget(m_zeroZ, 2);
    row->addWidget(m_edit, 1);
}

void CNCZeroWidget::retranslate()
{
    m_zeroAll->setText(QStringLiteral("XYZ 0"));
    m_zeroX->setText(QStringLiteral("X0"));
    m_zeroY->setText(QStringLiteral("Y0"));
    m_zeroZ->setText(QStringLiteral("Z0"));
    m_edit->setText(QStringLiteral("Edit (W)"));
    m_zeroAll->setToolTip(tr("Set the workpiece origin from the current toolhead position."));
    m_zeroX->setToolTip(
        tr("Set the workpiece origin X-coordinate from the current toolhead X-coordinate."));
    m_zeroY->setToolTip(
        tr("Set the workpiece origin Y-coordinate from the current toolhead Y-coordinate."));
    m_zeroZ->setToolTip(
        tr("Set the workpiece origin Z-coordinate from the current toolhead Z-coordinate."));
    m_edit->setToolTip(tr("Manually enter the workpiece origin coordinates."));
}

void CNCZeroWidget::setupControl()
{
    if (Core_MachineControl *control = Globs::MachineControl()) {
        connect(m_zeroX, &QPushButton::clicked, control, &Core_MachineControl::ZeroX_clicked);
        connect(m_zeroY, &QPushButton::clicked, control, &Core_MachineControl::ZeroY_clicked);
        connect(m_zeroZ, &QPushButton::clicked, control, &Core_MachineControl::ZeroZ_clicked);
        connect(m_zeroAll, &QPushButton::clicked, control, &Core_MachineControl::ZeroAll_clicked);
    }
    connect(m_edit, &QPushButton::clicked, this, &CNCZeroWidget::ZeroEdit_clicked);
}

void CNCZeroWidget::setCurrentDevice(UserDeviceDef *device)
{
    Protocol *protocol = ENG.protocol;
    if (!device || !protocol)
        return;
    m_zeroAll->setEnabled(protocol->CanZeroAxis(-1));
    m_zeroX->setEnabled(protocol->CanZeroAxis(0));
    m_zeroY->setEnabled(protocol->CanZeroAxis(1));
    m_zeroZ->setEnabled(protocol->CanZeroAxis(2));
    m_edit->setEnabled(protocol->CanZeroAxis(0) || protocol->CanZeroAxis(1)
                       || protocol->CanZeroAxis(2));
}

void CNCZeroWidget::AxisLimits(const UserDeviceDef &device, int axis, float &minimum,
                               float &maximum)
{
    float travel = 0;
    bool positive = true;
    switch (axis) {
    case 0:
        travel = device.Width;
        positive = device.IsXAxisPositive();
        break;
    case 1:
        travel = device.Height;
        positive = device.IsYAxisPositive();
        break;
    default:
        travel = device.Depth > 0 ? device.Depth : OriginDefaultZTravelMm;
        positive = device.IsZAxisPositive();
        break;
    }
    minimum = positive ? 0 : -travel;
    maximum = positive ? travel : 0;
}

void CNCZeroWidget::ZeroEdit_clicked()
{
    const UserDeviceDef *device = Globs::UserDevice();
    if (!device)
        return;
    const ToolState *state = Globs::Tool()->state();
    const ToolPosition work = state->getPosition(OriginWorkpiece);
    const ToolPosition machine = state->getPosition(OriginMachine);
    float origin[3];
    for (int axis = 0; axis < 3; ++axis)
        origin[axis] = work[axis] && machine[axis] ? *machine[axis] - *work[axis] : 0.0f;

    QDialog dialog(this);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setWindowTitle(tr("Workpiece Origin"));
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 4);
    const UnitConv *units = Globs::ContUnits();
    const bool inches = units->type >= UNITS_IN_SEC;
    QNumEntry *fields[3];
    for (int axis = 0; axis < 3; ++axis) {
        float minimum = 0;
        float maximum = 0;
        AxisLimits(*device, axis, minimum, maximum);
        auto *label = new QLabel(QString(QLatin1Char("XYZ"[axis])), &dialog);
        auto *field = new QNumEntry(&dialog);
        field->setObjectName(QStringLiteral("origin%1").arg(QLatin1Char("XYZ"[axis])));
        field->setMinMax(minimum, maximum, 1, 2, QNumEntry::Millimetres);
        field->setMinMax(minimum / 25.4f, maximum / 25.4f, 0.125f, 3, QNumEntry::Inches);
        field->setUnits(inches ? QNumEntry::Inches : QNumEntry::Millimetres, &units->distAbbrev);
        field->setAlignment(Qt::AlignCenter);
        field->setMinimumWidth(170);
        field->setValue(origin[axis], QNumEntry::Millimetres);
        grid->addWidget(label, axis, 0, Qt::AlignLeft);
        grid->addWidget(field, axis, 1, Qt::AlignLeft);
        fields[axis] = field;
    }
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Edit Workplace Origin Coordinates:"), &dialog));
    layout->addLayout(grid);
    layout->addLayout(buttons);
    dialog.adjustSize();
    dialog.move(m_zeroX->mapToGlobal(QPoint(0, 30)));
    if (Core_Prompt::RunModal(&dialog) != QDialog::Accepted)
        return;
    Core_MachineControl *control = Globs::MachineControl();
    for (int axis = 0; axis < 3; ++axis) {
        const float value = fields[axis]->value(QNumEntry::Millimetres, true);
        // Float fields: a change of exactly the step counts.
        if (control && std::fabs(double(value) - double(origin[axis])) >= OriginChangeMm - 1e-6)
            control->OverrideWorkpieceZero(axis, value);
    }
}
