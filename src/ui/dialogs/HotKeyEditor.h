#pragma once

#include <QDialog>
#include <QSet>
#include <QString>

class QAction;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QKeySequenceEditCustom;

// The form of the hot-key editor.
struct Ui_HotKeyEditor {
    QGridLayout *gridLayout = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *label_3 = nullptr;
    QLineEdit *leSearch = nullptr;
    QListWidget *lwCategories = nullptr;
    QTreeWidget *twCommands = nullptr;
    QLabel *lblStatus_2 = nullptr;
    QLabel *label = nullptr;
    QKeySequenceEditCustom *ksEditKey = nullptr;
    QPushButton *pbClear = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *pbExport = nullptr;
    QPushButton *pbImport = nullptr;
    QLabel *label_5 = nullptr;
    QPushButton *pbResetAll = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);
};

// Shows the application's commands by menu and tool bar or by search, and
// changes their shortcuts through the hot-key manager: a shortcut must be
// free and carry Ctrl or Alt unless it is one of a few plain keys. OK writes
// the user's shortcut file; Cancel keeps the changes for this run only.
class HotKeyEditor : public QDialog {
    Q_OBJECT

public:
    explicit HotKeyEditor(QWidget *parent);
    ~HotKeyEditor() override;

    void PopulateUI();
    void ShowSearchResults();

public slots:
    void on_lwCategories_currentRowChanged(int row);
    void on_twCommands_itemSelectionChanged();
    void on_ksEditKey_editingFinished();
    void on_pbClear_clicked();
    void on_leSearch_textChanged(const QString &text);
    void on_pbExport_clicked();
    void on_pbImport_clicked();
    void on_pbResetAll_clicked();
    void on_HotKeyEditor_accepted();

private:
    void addCommandRow(QAction *action);
    void finishCommandList();

    Ui_HotKeyEditor *ui;
    QSet<QString> plainKeyNames;
    QString searchText;
    QString uncategorizedText;
    QAction *currentAction = nullptr;
};
