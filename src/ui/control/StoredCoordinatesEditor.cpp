#include "StoredCoordinatesEditor.h"

#include "core/Globs.h"
#include "core/UnitConv.h"
#include "ui/kit/QDragTreeWidget.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

QDoubleSpinBox *distanceBox(const char *name, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLabel *formLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

StoredCoordinatesEditor::StoredCoordinatesEditor(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("StoredCoordinatesEditor"));
    resize(483, 300);
    setWindowTitle(tr("Saved Positions"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    twList = new QDragTreeWidget(this);
    twList->setObjectName(QStringLiteral("twList"));
    twList->setColumnCount(2);
    twList->setHeaderLabels({ tr("Name"), tr("Position") });
    twList->setRootIsDecorated(false);
    twList->setDragDropMode(QAbstractItemView::InternalMove);

    grpEditInfo = new QGroupBox(tr("Edit Info:"), this);
    grpEditInfo->setObjectName(QStringLiteral("grpEditInfo"));
    grpEditInfo->setEnabled(false);
    leName = new QLineEdit(grpEditInfo);
    leName->setObjectName(QStringLiteral("leName"));
    sbXPos = distanceBox("sbXPos", grpEditInfo);
    sbYPos = distanceBox("sbYPos", grpEditInfo);
    sbZPos = distanceBox("sbZPos", grpEditInfo);
    cbIncludeZ = new QCheckBox(tr("Enable Z axis"), grpEditInfo);
    cbIncludeZ->setObjectName(QStringLiteral("cbIncludeZ"));
    cbWorkpiece = new QCheckBox(tr("Workpiece Coordinates"), grpEditInfo);
    cbWorkpiece->setObjectName(QStringLiteral("cbWorkpiece"));
    auto *form = new QGridLayout(grpEditInfo);
    form->addWidget(formLabel("lblName", tr("Name:"), grpEditInfo), 0, 0);
    form->addWidget(leName, 0, 1);
    form->addWidget(formLabel("lblName_2", tr("X:"), grpEditInfo), 1, 0);
    form->addWidget(sbXPos, 1, 1);
    form->addWidget(formLabel("lblName_3", tr("Y:"), grpEditInfo), 2, 0);
    form->addWidget(sbYPos, 2, 1);
    form->addWidget(formLabel("lblName_4", tr("Z:"), grpEditInfo), 3, 0);
    form->addWidget(sbZPos, 3, 1);
    form->addWidget(cbIncludeZ, 4, 0, 1, 2);
    form->addWidget(cbWorkpiece, 5, 0, 1, 2);

    pbAddNew = new QPushButton(QIcon(QStringLiteral(":/res/icons/audit/circle-plus.vsv")),
                               tr("Add New"), this);
    pbAddNew->setObjectName(QStringLiteral("pbAddNew"));
    pbDelete
        = new QPushButton(QIcon(QStringLiteral(":/res/icons/delete-128.vsv")), tr("Delete"), this);
    pbDelete->setObjectName(QStringLiteral("pbDelete"));
    pbSortByName = new QPushButton(tr("Sort by Name"), this);
    pbSortByName->setObjectName(QStringLiteral("pbSortByName"));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(pbAddNew);
    buttons->addWidget(pbDelete);
    buttons->addWidget(pbSortByName);
    buttons->addStretch(1);
    buttons->addWidget(buttonBox);
    auto *top = new QHBoxLayout;
    top->addWidget(twList, 3);
    top->addWidget(grpEditInfo, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    const UnitConv *units = Globs::ContUnits();
    for (QDoubleSpinBox *box : { sbXPos, sbYPos, sbZPos })
        units->ConfigureDist(box, -10000, 10000, 1, 2);

    QMetaObject::connectSlotsByName(this);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void StoredCoordinatesEditor::showEvent(QShowEvent *event)
{
    if (m_firstShow) {
        m_firstShow = false;
        m_positions = device ? device->UserCoords : QList<UserCoordinate>();
        cbIncludeZ->setEnabled(zAvailable);
        cbWorkpiece->setChecked(workpieceDefault);
        RebuildList();
    }
    QDialog::showEvent(event);
}

void StoredCoordinatesEditor::RebuildList()
{
    twList->clear();
    for (const UserCoordinate &position : std::as_const(m_positions)) {
        auto *item = new QTreeWidgetItem(twList);
        UpdateItem(item, position);
    }
}

void StoredCoordinatesEditor::UpdateItem(QTreeWidgetItem *item, const UserCoordinate &position)
{
    const UnitConv *units = Globs::ContUnits();
    const int decimals = units->type == UNITS_MM_SEC || units->type == UNITS_MM_MIN ? 2 : 4;
    const QLocale locale;
    auto number
        = [&](float mm) { return locale.toString(double(mm * units->distFactor), 'f', decimals); };
    QString text = position.workpieceCoord ? QStringLiteral("W: ") : QStringLiteral("M: ");
    text += position.includeZ
        ? QStringLiteral("X: %1, Y: %2, Z: %3")
              .arg(number(position.x), number(position.y), number(position.z))
        : QStringLiteral("X: %1, Y: %2").arg(number(position.x), number(position.y));
    item->setText(0, position.name);
    item->setText(1, text);
}

void StoredCoordinatesEditor::select(int index)
{
    if (index < 0 || index >= m_positions.size())
        return;
    const UserCoordinate &position = m_positions.at(index);
    const float factor = Globs::ContUnits()->distFactor;
    m_loading = true;
    leName->setText(position.name);
    sbXPos->setValue(position.x * factor);
    sbYPos->setValue(position.y * factor);
    sbZPos->setValue(position.z * factor);
    cbIncludeZ->setChecked(position.includeZ);
    cbWorkpiece->setChecked(position.workpieceCoord);
    m_loading = false;
    grpEditInfo->setEnabled(true);
    m_selected = index;
}

void StoredCoordinatesEditor::on_twList_itemClicked(QTreeWidgetItem *item, int)
{
    select(twList->indexOfTopLevelItem(item));
}

UserCoordinate *StoredCoordinatesEditor::editable()
{
    if (m_loading || m_selected < 0 || m_selected >= m_positions.size())
        return nullptr;
    return &m_positions[m_selected];
}

void StoredCoordinatesEditor::refreshSelectedRow()
{
    if (QTreeWidgetItem *item = twList->topLevelItem(m_selected))
        UpdateItem(item, m_positions.at(m_selected));
}

void StoredCoordinatesEditor::on_pbAddNew_clicked()
{
    UserCoordinate position;
    position.name = QStringLiteral("<None>");
    position.x = currentPosition.x;
    position.y = currentPosition.y;
    position.z = currentZ;
    position.workpieceCoord = workpieceDefault;
    m_positions.append(position);
    auto *item = new QTreeWidgetItem(twList);
    UpdateItem(item, position);
    twList->setCurrentItem(item);
    select(int(m_positions.size()) - 1);
    leName->setFocus();
}

void StoredCoordinatesEditor::on_pbDelete_clicked()
{
    QTreeWidgetItem *current = twList->currentItem();
    if (!current)
        return;
    const int index = twList->indexOfTopLevelItem(current);
    if (index < 0 || index >= m_positions.size())
        return;
    m_positions.removeAt(index);
    delete current;
    if (QTreeWidgetItem *next = twList->currentItem()) {
        select(twList->indexOfTopLevelItem(next));
    } else {
        m_selected = -1;
        m_loading = true;
        leName->clear();
        m_loading = false;
        grpEditInfo->setEnabled(false);
    }
}

void StoredCoordinatesEditor::on_buttonBox_accepted()
{
    if (device)
        device->UserCoords = m_positions;
}

void StoredCoordinatesEditor::on_leName_textChanged(const QString &text)
{
    if (UserCoordinate *position = editable()) {
        position->name = text;
        refreshSelectedRow();
    }
}

void StoredCoordinatesEditor::on_sbXPos_valueChanged(double value)
{
    if (UserCoordinate *position = editable()) {
        position->x = float(value) / Globs::ContUnits()->distFactor;
        refreshSelectedRow();
    }
}

void StoredCoordinatesEditor::on_sbYPos_valueChanged(double value)
{
    if (UserCoordinate *position = editable()) {
        position->y = float(value) / Globs::ContUnits()->distFactor;
        refreshSelectedRow();
    }
}

void StoredCoordinatesEditor::on_sbZPos_valueChanged(double value)
{
    if (UserCoordinate *position = editable()) {
        position->z = float(value) / Globs::ContUnits()->distFactor;
        refreshSelectedRow();
    }
}

void StoredCoordinatesEditor::on_cbIncludeZ_stateChanged(int state)
{
    if (UserCoordinate *position = editable()) {
        position->includeZ = state != 0;
        refreshSelectedRow();
    }
}

void StoredCoordinatesEditor::on_cbWorkpiece_stateChanged(int state)
{
    if (UserCoordinate *position = editable()) {
        position->workpieceCoord = state != 0;
        refreshSelectedRow();
    }
}

void StoredCoordinatesEditor::on_pbSortByName_clicked()
{
    // The edit fields follow their entry to its new place.
    const UserCoordinate *selected
        = m_selected >= 0 && m_selected < m_positions.size() ? &m_positions[m_selected] : nullptr;
    QList<int> order(m_positions.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        // Case-sensitive by UTF-16 code units: "B" before "a".
        return m_positions.at(a).name < m_positions.at(b).name;
    });
    QList<UserCoordinate> sorted;
    int newSelected = -1;
    for (int i = 0; i < order.size(); ++i) {
        if (selected && order.at(i) == m_selected)
            newSelected = i;
        sorted.append(m_positions.at(order.at(i)));
    }
    m_positions = sorted;
    m_selected = newSelected;
    RebuildList();
    if (m_selected >= 0)
        twList->setCurrentItem(twList->topLevelItem(m_selected));
}

void StoredCoordinatesEditor::on_twList_itemMoved(int from, int to)
{
    if (from < 0 || from >= m_positions.size() || to < 0 || to >= m_positions.size())
        return;
    m_positions.move(from, to);
    // The edit fields follow the moved entry, not the number it had.
    if (m_selected == from)
        m_selected = to;
    else if (from < m_selected && to >= m_selected)
        --m_selected;
    else if (from > m_selected && to <= m_selected && m_selected >= 0)
        ++m_selected;
}
