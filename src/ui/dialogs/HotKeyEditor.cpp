#include "HotKeyEditor.h"

#include "core/CoreGUI.h"
#include "core/Globs.h"
#include "settings/PlatformHelpers.h"
#include "ui/kit/Core_Message.h"
#include "ui/kit/QKeySequenceEditCustom.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolBar>
#include <QTreeWidget>

void Ui_HotKeyEditor::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("HotKeyEditor"));
    dialog->resize(660, 464);
    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    label_2 = new QLabel(dialog);
    label_2->setObjectName(QStringLiteral("label_2"));
    gridLayout->addWidget(label_2, 1, 0);

    auto *horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setContentsMargins(-1, -1, -1, 0);
    label_3 = new QLabel(dialog);
    label_3->setObjectName(QStringLiteral("label_3"));
    horizontalLayout_2->addWidget(label_3);
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    leSearch = new QLineEdit(dialog);
    leSearch->setObjectName(QStringLiteral("leSearch"));
    horizontalLayout_2->addWidget(leSearch);
    gridLayout->addLayout(horizontalLayout_2, 1, 1, 1, 2);

    lwCategories = new QListWidget(dialog);
    lwCategories->setObjectName(QStringLiteral("lwCategories"));
    lwCategories->setSortingEnabled(true);
    gridLayout->addWidget(lwCategories, 2, 0, 9, 1);

    twCommands = new QTreeWidget(dialog);
    twCommands->setObjectName(QStringLiteral("twCommands"));
    twCommands->setAlternatingRowColors(true);
    twCommands->setRootIsDecorated(false);
    twCommands->setSortingEnabled(true);
    twCommands->header()->setSortIndicatorShown(true);
    twCommands->setColumnCount(2);
    gridLayout->addWidget(twCommands, 2, 1, 1, 2);

    lblStatus_2 = new QLabel(dialog);
    lblStatus_2->setObjectName(QStringLiteral("lblStatus_2"));
    gridLayout->addWidget(lblStatus_2, 3, 1, 1, 2);

    auto *horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(-1, -1, -1, 0);
    label = new QLabel(dialog);
    label->setObjectName(QStringLiteral("label"));
    horizontalLayout->addWidget(label);
    ksEditKey = new QKeySequenceEditCustom(dialog);
    ksEditKey->setObjectName(QStringLiteral("ksEditKey"));
    horizontalLayout->addWidget(ksEditKey);
    pbClear = new QPushButton(dialog);
    pbClear->setObjectName(QStringLiteral("pbClear"));
    horizontalLayout->addWidget(pbClear);
    gridLayout->addLayout(horizontalLayout, 5, 1, 1, 2);

    lblStatus = new QLabel(dialog);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    gridLayout->addWidget(lblStatus, 6, 1, 1, 2);

    pbExport = new QPushButton(dialog);
    pbExport->setObjectName(QStringLiteral("pbExport"));
    gridLayout->addWidget(pbExport, 7, 1);
    pbImport = new QPushButton(dialog);
    pbImport->setObjectName(QStringLiteral("pbImport"));
    gridLayout->addWidget(pbImport, 7, 2);

    label_5 = new QLabel(dialog);
    label_5->setObjectName(QStringLiteral("label_5"));
    gridLayout->addWidget(label_5, 8, 1, 1, 2);

    pbResetAll = new QPushButton(dialog);
    pbResetAll->setObjectName(QStringLiteral("pbResetAll"));
    gridLayout->addWidget(pbResetAll, 11, 0);

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    gridLayout->addWidget(buttonBox, 11, 1, 1, 2);

    gridLayout->setColumnStretch(0, 3);

    QWidget::setTabOrder(leSearch, lwCategories);
    QWidget::setTabOrder(lwCategories, twCommands);
    QWidget::setTabOrder(twCommands, ksEditKey);
    QWidget::setTabOrder(ksEditKey, pbClear);
    QWidget::setTabOrder(pbClear, pbExport);
    QWidget::setTabOrder(pbExport, pbImport);
    QWidget::setTabOrder(pbImport, pbResetAll);

    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_HotKeyEditor::retranslateUi(QDialog *dialog)
{
    auto tr = [](const char *text) { return QCoreApplication::translate("HotKeyEditor", text); };
    dialog->setWindowTitle(tr("Hotkey Editor"));
    label_2->setText(tr("Categories:"));
    label_3->setText(tr("Commands:"));
    leSearch->setPlaceholderText(tr("Search"));
    twCommands->setHeaderLabels({ tr("Command"), tr("Shortcut") });
    lblStatus_2->setText(
        tr("Select a command, click in the window below, then type the new shortcut"));
    label->setText(tr("Shortcut:"));
    pbClear->setText(tr("Clear"));
    lblStatus->clear();
    pbExport->setText(tr("Export"));
    pbImport->setText(tr("Import"));
    label_5->clear();
    pbResetAll->setToolTip(tr("Reset all hotkeys to their original values"));
    pbResetAll->setText(tr("Reset All"));
}

namespace {

QString hotkeyFileFilter()
{
    return HotKeyEditor::tr("%1 Hotkey file (*.%2)")
        .arg(QStringLiteral("Ostrane"), QStringLiteral("ozhk"));
}

} // namespace

HotKeyEditor::HotKeyEditor(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_HotKeyEditor)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->twCommands->setSortingEnabled(true);
    ui->twCommands->sortByColumn(0, Qt::AscendingOrder);
    uncategorizedText = tr("Uncategorized");
    plainKeyNames = { QStringLiteral("PgUp"),
                      QStringLiteral("PgDn"),
                      QStringLiteral("PrintScrn"),
                      QStringLiteral("ScrollLock"),
                      QStringLiteral("Pause"),
                      QStringLiteral("Break"),
                      QStringLiteral("F5"),
                      QStringLiteral("F6"),
                      QStringLiteral("F7"),
                      QStringLiteral("F8"),
                      QStringLiteral("F9"),
                      QStringLiteral("F10"),
                      QStringLiteral("F11"),
                      QStringLiteral("F12"),
                      QStringLiteral("Toggle Media Play/Pause"),
                      QStringLiteral("Media Play"),
                      QStringLiteral("Media Stop"),
                      QStringLiteral("Media Next"),
                      QStringLiteral("Media Previous"),
                      QStringLiteral("Volume Mute"),
                      QStringLiteral("Volume Up"),
                      QStringLiteral("Volume Down") };
    PopulateUI();
}

HotKeyEditor::~HotKeyEditor() { delete ui; }

void HotKeyEditor::PopulateUI()
{
    ui->lwCategories->clear();
    for (auto it = GUI.hotkeys.categories.constBegin(); it != GUI.hotkeys.categories.constEnd();
         ++it) {
        const HotkeyCategory *category = it.value();
        if (!category || category->actions.isEmpty())
            continue;
        QString name;
        if (it.key().isEmpty()) {
            name = uncategorizedText;
        } else if (QWidget *widget = category->widget.data()) {
            if (widget->metaObject() == &QMenu::staticMetaObject)
                name = static_cast<QMenu *>(widget)->title().remove(QLatin1Char('&')) + tr(" Menu");
            else if (widget->metaObject() == &QToolBar::staticMetaObject)
                name = widget->windowTitle() + tr(" Toolbar");
        }
        auto *item = new QListWidgetItem(name);
        item->setData(Qt::UserRole, it.key());
        ui->lwCategories->addItem(item);
    }
    ui->ksEditKey->setEnabled(false);
    if (ui->lwCategories->count() > 0) {
        // Row 0 may be current already; the tree still follows it.
        if (ui->lwCategories->currentRow() == 0)
            on_lwCategories_currentRowChanged(0);
        else
            ui->lwCategories->setCurrentRow(0);
    }
}

void HotKeyEditor::addCommandRow(QAction *action)
{
    auto *item = new QTreeWidgetItem();
    item->setText(0, GUI.hotkeys.GenerateDisplayName(action));
    item->setToolTip(0, action->toolTip());
    item->setData(0, Qt::UserRole, action->objectName());
    if (!action->shortcut().isEmpty())
        item->setText(1, action->shortcut().toString(QKeySequence::NativeText));
    ui->twCommands->addTopLevelItem(item);
}

void HotKeyEditor::finishCommandList()
{
    ui->twCommands->resizeColumnToContents(0);
    ui->twCommands->resizeColumnToContents(1);
    ui->ksEditKey->update();
}

void HotKeyEditor::on_lwCategories_currentRowChanged(int row)
{
    if (!searchText.isEmpty())
        return;
    ui->twCommands->clear();
    QListWidgetItem *item = ui->lwCategories->item(row);
    if (!item)
        return;
    const QString key = item->data(Qt::UserRole).toString();
    const HotkeyCategory *category = GUI.hotkeys.categories.value(key);
    if (!category)
        return;
    for (QAction *action : category->actions)
        addCommandRow(action);
    finishCommandList();
}

void HotKeyEditor::ShowSearchResults()
{
    const QList<QAction *> found = GUI.hotkeys.GetActionsContaining(searchText);
    ui->twCommands->clear();
    for (QAction *action : found)
        addCommandRow(action);
    finishCommandList();
}

void HotKeyEditor::on_leSearch_textChanged(const QString &text)
{
    searchText = text;
    if (!searchText.isEmpty())
        ShowSearchResults();
    else
        on_lwCategories_currentRowChanged(ui->lwCategories->currentRow());
}

void HotKeyEditor::on_twCommands_itemSelectionChanged()
{
    currentAction = nullptr;
    const QList<QTreeWidgetItem *> selected = ui->twCommands->selectedItems();
    if (selected.size() != 1) {
        ui->ksEditKey->clear();
        ui->ksEditKey->setEnabled(false);
        return;
    }
    const QVariant name = selected.first()->data(0, Qt::UserRole);
    if (!name.isValid())
        return;
    QAction *action = GUI.hotkeys.GetActionByName(name.toString());
    if (!action)
        return;
    currentAction = action;
    {
        const QSignalBlocker blocker(ui->ksEditKey);
        ui->ksEditKey->setKeySequence(action->shortcut());
    }
    ui->ksEditKey->setEnabled(true);
    ui->ksEditKey->update();
}

void HotKeyEditor::on_ksEditKey_editingFinished()
{
    if (!currentAction)
        return;
    const QKeySequence sequence = ui->ksEditKey->keySequence();

    if (QAction *holder = GUI.hotkeys.GetActionByShortcut(sequence)) {
        ui->lblStatus->setText(tr("%0 is already used by %1")
                                   .arg(sequence.toString(QKeySequence::NativeText),
                                        GUI.hotkeys.GenerateDisplayName(holder)));
        ui->ksEditKey->clear();
        return;
    }

    // The parts keep the blank after each ", ": only the first chord can
    // equal a plain key name.
    const QStringList parts
        = sequence.toString(QKeySequence::PortableText).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const bool modified
            = part.contains(QLatin1String("Alt+")) || part.contains(QLatin1String("Ctrl+"));
        if (!modified && !plainKeyNames.contains(part)) {
            ui->lblStatus->setText(tr("%0 uses an un-modified character key")
                                       .arg(sequence.toString(QKeySequence::NativeText)));
            ui->ksEditKey->clear();
            return;
        }
    }

    GUI.hotkeys.ReplaceActionHotkey(currentAction, sequence);
    const QList<QTreeWidgetItem *> selected = ui->twCommands->selectedItems();
    if (selected.size() == 1) {
        QTreeWidgetItem *row = selected.first();
        row->setText(1, currentAction->shortcut().toString(QKeySequence::NativeText));
        ui->twCommands->viewport()->update(ui->twCommands->visualItemRect(row));
    }
}

void HotKeyEditor::on_pbClear_clicked()
{
    if (!currentAction)
        return;
    ui->ksEditKey->clear();
    on_ksEditKey_editingFinished();
}

void HotKeyEditor::on_pbResetAll_clicked()
{
    if (!Core_Message::ShowWarn(
            tr("Are you sure?"),
            tr("This will reset all shortcut keys back to their original values.\nAre you sure?"),
            true, false, this))
        return;
    GUI.hotkeys.ResetToDefault();
    PopulateUI();
}

void HotKeyEditor::on_pbExport_clicked()
{
    const QStringList paths = Globs::GetFilename(this, tr("Export Hotkeys"), hotkeyFileFilter(),
                                                 CZ_GetDocumentsFolder(), CZOpenMode_Save);
    if (!paths.isEmpty())
        GUI.hotkeys.SaveTo(paths.first());
}

void HotKeyEditor::on_pbImport_clicked()
{
    const QStringList paths = Globs::GetFilename(this, tr("Import Hotkeys"), hotkeyFileFilter(),
                                                 CZ_GetDocumentsFolder(), CZOpenMode_OpenOne);
    if (!paths.isEmpty() && GUI.hotkeys.LoadFrom(paths.first()))
        PopulateUI();
}

void HotKeyEditor::on_HotKeyEditor_accepted()
{
    GUI.hotkeys.SaveTo(Globs::GetSettingsFolder() + QStringLiteral("/hotkeys.json"));
}
