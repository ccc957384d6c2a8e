#include "CNCPositionWidget.h"

#include "StoredCoordinatesEditor.h"

#include "core/Engine.h"
#include "core/Globs.h"
#include "core/ToolModel.h"
#include "core/UnitConv.h"
#include "machine/control/Core_MachineControl.h"
#include "machine/device/UserDeviceDef.h"
#include "machine/protocol/Protocol.h"
#include "ui/kit/Core_Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

Q_DECLARE_METATYPE(UserCoordinate)

namespace {

constexpr int AxisX = 1;
constexpr int AxisY = 2;
constexpr int AxisZ = 4;

float targetDistanceFactor() { return Globs::ContUnits()->distFactor; }

} // namespace

CNCPositionWidget::CNCPositionWidget(QWidget *parent)
    : QWidget(parent)
    , m_getAll(new QPushButton(this))
    , m_getX(new QPushButton(this))
    , m_getY(new QPushButton(this))
    , m_getZ(new QPushButton(this))
    , m_homeAll(new QPushButton(this))
    , m_homeX(new QPushButton(this))
    , m_homeY(new QPushButton(this))
    , m_homeZ(new QPushButton(this))
    , m_goToX(new QPushButton(this))
    , m_goToY(new QPushButton(this))
    , m_goToZ(new QPushButton(this))
    , m_goToXY(new QPushButton(this))
    , m_target { new QDoubleSpinBox(this), new QDoubleSpinBox(this), new QDoubleSpinBox(this) }
    , m_savedLabel(new QLabel(this))
    , m_saved(new QComboBox(this))
    , m_manage(new QPushButton(this))
    , m_workpiece(new QCheckBox(this))
{
    for (QPushButton *home : { m_homeAll, m_homeX, m_homeY, m_homeZ })
        home->setIcon(QIcon(QStringLiteral(":res/icons/home-3-128.png")));
    for (QDoubleSpinBox *box : m_target) {
        box->setDecimals(2);
        box->setSingleStep(1);
        box->setRange(-3000, 3000);
    }
    auto *grid = new QGridLayout(this);
    const QList<QWidget *> columns[4] = {
        { m_homeAll, m_homeX, m_homeY, m_homeZ },
        { m_getAll, m_getX, m_getY, m_getZ },
        { m_workpiece, m_target[0], m_target[1], m_target[2] },
        { m_goToXY, m_goToX, m_goToY, m_goToZ },
    };
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            grid->addWidget(columns[column].at(row), row, column);
    auto *saved = new QHBoxLayout;
    saved->addWidget(m_savedLabel);
    saved->addWidget(m_saved, 1);
    saved->addWidget(m_manage);
    grid->addLayout(saved, 4, 0, 1, 4);
    retranslate();
    configureUnits();
}

void CNCPositionWidget::retranslate()
{
    struct Text {
        QWidget *widget;
        QString text;
        QString tip;
    };
    const Text texts[] = {
        { m_getAll, tr("Get All"),
          tr("Populate the Go-To position from the current toolhead position.") },
        { m_getX, tr("Get X"),
          tr("Populate the Go-To X-coordinate from the current toolhead X-coordinate.") },
        { m_getY, tr("Get Y"),
          tr("Populate the Go-To Y-coordinate from the current toolhead Y-coordinate.") },
        { m_getZ, tr("Get Z"),
          tr("Populate the Go-To Z-coordinate from the current toolhead Z-coordinate.") },
        { m_workpiece, tr("Workpiece"),
          tr("If checked, the Go-To position indicates workpiece coordinates. If unchecked, "
             "machine coordinates.") },
        { m_homeAll, tr("All"), tr("Move the toolhead to the Home position") },
        { m_homeX, tr("X"), tr("Align the toolhead with Home on the X-axis.") },
        { m_homeY, tr("Y"), tr("Align the toolhead with Home on the Y-axis.") },
        { m_homeZ, tr("Z"), tr("Align the toolhead with Home on the Z-axis.") },
        { m_goToX, tr("Go To X", "action - make the machine go to selected X coordinate"),
          tr("Move the toolhead to the designated position in X.") },
        { m_goToY, tr("Go To Y", "action - make the machine go to selected Y coordinate"),
          tr("Move the toolhead to the designated position in Y.") },
        { m_goToZ, tr("Go To Z", "action - make the machine go to selected Z coordinate"),
          tr("Move the toolhead to the designated position in Z.") },
        { m_goToXY, tr("Go To XY", "action - make the machine go to selected XY coordinates"),
          tr("Move the toolhead to the designated XY position at the current height.") },
        { m_manage, tr("Manage"), tr("Manage the saved positions.") },
    };
    for (const Text &t : texts) {
        if (auto *button = qobject_cast<QAbstractButton *>(t.widget))
            button->setText(t.text);
        t.widget->setToolTip(t.tip);
    }
    m_savedLabel->setText(tr("Saved Positions"));
}

void CNCPositionWidget::setupControl()
{
    connect(m_saved, &QComboBox::activated, this, &CNCPositionWidget::_onCbSavedPositionsActivated);
    connect(m_manage, &QPushButton::clicked, this, &CNCPositionWidget::_onPbManagePositionsClicked);
    connect(m_goToX, &QPushButton::clicked, this, &CNCPositionWidget::_onPbGoToXClicked);
    connect(m_goToY, &QPushButton::clicked, this, &CNCPositionWidget::_onPbGoToYClicked);
    connect(m_goToZ, &QPushButton::clicked, this, &CNCPositionWidget::_onPbGoToZClicked);
    connect(m_goToXY, &QPushButton::clicked, this, &CNCPositionWidget::_onPbGoToXYClicked);
    connect(m_getAll, &QPushButton::clicked, this, &CNCPositionWidget::_onPbGetAllClicked);
    connect(m_getX, &QPushButton::clicked, this, &CNCPositionWidget::_onPbGetXClicked);
    connect(m_getY, &QPushButton::clicked, this, &CNCPositionWidget::_onPbGetYClicked);
    connect(m_getZ, &QPushButton::clicked, this, &CNCPositionWidget::_onPbGetZClicked);
    connect(m_workpiece, &QCheckBox::clicked, this, &CNCPositionWidget::_onCbOriginToggled);
    if (Core_MachineControl *control = Globs::MachineControl()) {
        connect(m_homeX, &QPushButton::clicked, control, &Core_MachineControl::HomeX_clicked);
        connect(m_homeY, &QPushButton::clicked, control, &Core_MachineControl::HomeY_clicked);
        connect(m_homeZ, &QPushButton::clicked, control, &Core_MachineControl::HomeZ_clicked);
        connect(m_homeAll, &QPushButton::clicked, control, &Core_MachineControl::HomeXY_clicked);
    }
}

void CNCPositionWidget::updateFrom(const ToolSettings &, void *sender)
{
    if (sender == this)
        return;
    ToolSettings *settings = Globs::Tool()->settings();
    settings->setFromOrigin(OriginWorkpiece, this);
    m_workpiece->setChecked(settings->getFromOrigin() == OriginWorkpiece);
    _setMoveToPosition(settings->getGotoPosition());
}

void CNCPositionWidget::configureUnits()
{
    const QString suffix = QLatin1Char(' ') + Globs::ContUnits()->distAbbrev;
    for (QDoubleSpinBox *box : m_target)
        box->setSuffix(suffix);
}

void CNCPositionWidget::setCurrentDevice(UserDeviceDef *) { _updateStoredUserCoords(); }

void CNCPositionWidget::refreshSizing(QSize iconSize)
{
    for (QPushButton *home : { m_homeAll, m_homeX, m_homeY, m_homeZ })
        home->setIconSize(iconSize);
}

void CNCPositionWidget::_setMoveToPosition(const ToolPosition &position)
{
    const float factor = targetDistanceFactor();
    for (int axis = 0; axis < 3; ++axis)
        if (position[axis])
            m_target[axis]->setValue(*position[axis] * factor);
}

ToolPosition CNCPositionWidget::_getMoveToPosition() const
{
    const float factor = targetDistanceFactor();
    return ToolPosition(float(m_target[0]->value()) / factor, float(m_target[1]->value()) / factor,
                        float(m_target[2]->value()) / factor);
}

OriginType CNCPositionWidget::frame() const
{
    return m_workpiece->isChecked() ? OriginWorkpiece : OriginMachine;
}

void CNCPositionWidget::goTo(int mask)
{
    const ToolPosition all = _getMoveToPosition();
    ToolPosition target;
    for (int axis = 0; axis < 3; ++axis)
        if (mask & (1 << axis))
            target[axis] = all[axis];
    const OriginType origin = frame();
    ToolPosition clamped = clampToMachine(target, origin);
    for (int axis = 0; axis < 3; ++axis)
        if ((mask & (1 << axis)) && !clamped[axis])
            return;
    // The clamped target is what the machine gets, so the fields show it.
    _setMoveToPosition(clamped);
    if (Core_MachineControl *control = Globs::MachineControl())
        control->GoToPos_clicked(clamped, origin);
}

void CNCPositionWidget::_onPbGoToXClicked() { goTo(AxisX); }
void CNCPositionWidget::_onPbGoToYClicked() { goTo(AxisY); }
void CNCPositionWidget::_onPbGoToZClicked() { goTo(AxisZ); }
void CNCPositionWidget::_onPbGoToXYClicked() { goTo(AxisX | AxisY); }

void CNCPositionWidget::getAxes(int mask)
{
    if (Core_MachineControl *control = Globs::MachineControl())
        control->QueryPos_clicked();
    const ToolPosition position = Globs::Tool()->state()->getPosition(frame());
    ToolPosition shown;
    for (int axis = 0; axis < 3; ++axis)
        if (mask & (1 << axis))
            shown[axis] = position[axis];
    _setMoveToPosition(shown);
}

void CNCPositionWidget::_onPbGetAllClicked() { getAxes(AxisX | AxisY | AxisZ); }
void CNCPositionWidget::_onPbGetXClicked() { getAxes(AxisX); }
void CNCPositionWidget::_onPbGetYClicked() { getAxes(AxisY); }
void CNCPositionWidget::_onPbGetZClicked() { getAxes(AxisZ); }

void CNCPositionWidget::_updateStoredUserCoords()
{
    QString remembered;
    const bool hadItems = m_saved->count() > 0;
    if (hadItems && m_saved->currentIndex() >= 0)
        remembered = m_saved->currentData().value<UserCoordinate>().name;
    m_saved->clear();
    if (const UserDeviceDef *device = Globs::UserDevice()) {
        for (const UserCoordinate &position : device->UserCoords) {
            QString text = position.workpieceCoord ? QStringLiteral("W: ") : QStringLiteral("M: ");
            text += position.name;
            if (position.includeZ)
                text += QStringLiteral(" {Z}");
            m_saved->addItem(text, QVariant::fromValue(position));
        }
    }
    int selected = -1;
    if (hadItems && !remembered.isNull()) {
        for (int i = 0; i < m_saved->count(); ++i) {
            if (m_saved->itemData(i).value<UserCoordinate>().name == remembered) {
                selected = i;
                break;
            }
        }
    }
    m_saved->setCurrentIndex(selected);
}

void CNCPositionWidget::_onCbSavedPositionsActivated(int index)
{
    const UserDeviceDef *device = Globs::UserDevice();
    if (index < 0 || !device || index >= device->UserCoords.size() || !ENG.protocol)
        return;
    const UserCoordinate position = device->UserCoords.at(index);
    const OriginType origin = position.workpieceCoord ? OriginWorkpiece : OriginMachine;
    Globs::Tool()->settings()->setFromOrigin(origin, this);
    m_workpiece->setChecked(origin == OriginWorkpiece);
    const float factor = targetDistanceFactor();
    m_target[0]->setValue(position.x * factor);
    m_target[1]->setValue(position.y * factor);
    if (position.includeZ)
        m_target[2]->setValue(position.z * factor);
}

void CNCPositionWidget::_onPbManagePositionsClicked()
{
    ToolPosition position;
    bool known = false;
    if (Core_MachineControl *control = Globs::MachineControl())
        known = control->QueryPosition(position, frame());
    StoredCoordinatesEditor editor(this);
    editor.device = Globs::UserDevice();
    if (known && position.x && position.y)
        editor.currentPosition = Point2(*position.x, *position.y);
    editor.currentZ = known && position.z ? *position.z : 0.0f;
    editor.zAvailable = ENG.protocol && ENG.protocol->SupportsZ();
    editor.workpieceDefault = Globs::Tool()->settings()->getFromOrigin() == OriginWorkpiece;
    if (Core_Prompt::RunModal(&editor) == QDialog::Accepted)
        _updateStoredUserCoords();
}

void CNCPositionWidget::_onCbOriginToggled(bool checked)
{
    Globs::Tool()->settings()->setFromOrigin(checked ? OriginWorkpiece : OriginMachine, this);
}
