#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

class FlowLayout;
class QAction;
class QCheckBox;
class QDialogButtonBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The settings profiles as large buttons: a click starts an instance on the
// profile; in manage mode profiles are also added, edited, duplicated and
// deleted. In launch mode (shown at start-up) the user only picks the
// profile to run. Everything stored goes through Core_Instance.
class ProfileManager : public QDialog {
    Q_OBJECT

public:
    ProfileManager(QWidget *parent, bool launchMode);
    ~ProfileManager() override;

    void SetupProfileButtons();
    void SetupEditControls();
    void ShowAddOrEdit(bool show, const QString &name, const QString &icon);
    void CheckIfSaveNeeded();

    // Whether a profile button started another instance.
    bool launched = false;

public slots:
    void btnProfileTriggered(QAction *action);
    void btnAddTriggered(QAction *action);
    void SaveCurrent();
    void on_pbSaveProfile_clicked();
    void on_pbCancelProfile_clicked();
    void on_txtProfileName_textChanged(const QString &text);
    void ProfileDelete(bool checked = false);
    void ProfileDuplicate(bool checked = false);
    void ProfileEdit(bool checked = false);
    void on_buttonBox_accepted();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    // The profile key behind a menu action's button; empty when none.
    QString keyOfMenuAction(QObject *action) const;

    bool launchMode = false;

    // The form.
    QVBoxLayout *verticalLayout = nullptr;
    QLabel *lblGreeting = nullptr;
    QFrame *frameEdit = nullptr;
    QLineEdit *txtProfileName = nullptr;
    QPushButton *pbSaveProfile = nullptr;
    QPushButton *pbCancelProfile = nullptr;
    QListWidget *lstIcons = nullptr;
    QCheckBox *chkShowAtStart = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    FlowLayout *buttonLayout = nullptr;
    QList<QWidget *> profileButtons;
    QToolButton *addButton = nullptr;
    QMap<QAction *, QString> buttonKeys;
    QMap<QString, QListWidgetItem *> iconItems;
    QListWidgetItem *firstIconItem = nullptr;
    QVariantMap profiles;
    QString editKey;
};
