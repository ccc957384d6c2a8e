#include "ProfileManager.h"

#include "core/Globs.h"
#include "services/Core_Instance.h"
#include "ui/kit/Core_Message.h"
#include "ui/kit/Core_Prompt.h"
#include "ui/widgets/FlowLayout.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int ProfileIconPx = 128;
constexpr int ChooserIconPx = 96;
constexpr int ShownWidthLimitPx = 500;
constexpr int ShownHeightPx = 320;

QString greetingTemplate()
{
    return QStringLiteral("<html><head/><body><p><span style=\" "
                          "font-size:14pt;\">%1</span></p></body></html>");
}

QString iconPath(const QString &icon) { return QStringLiteral(":/res/icons/%1.svg").arg(icon); }

QToolButton *makeBigButton(QWidget *parent, const QString &text, const QIcon &icon)
{
    auto *button = new QToolButton(parent);
    auto *action = new QAction(button);
    action->setText(text);
    action->setIcon(icon);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(ProfileIconPx, ProfileIconPx));
    return button;
}

} // namespace

ProfileManager::ProfileManager(QWidget *parent, bool launchMode)
    : QDialog(parent)
    , launchMode(launchMode)
{
    buildForm();
    launched = false;

    buttonLayout = new FlowLayout(-1, -1, -1);
    buttonLayout->setObjectName(QStringLiteral("buttonLayout"));
    verticalLayout->insertLayout(verticalLayout->indexOf(frameEdit), buttonLayout, 2);

    editKey.clear();
    SetupProfileButtons();
    SetupEditControls();
    ShowAddOrEdit(false, QString(), QString());
}

ProfileManager::~ProfileManager() = default;

void ProfileManager::buildForm()
{
    setObjectName(QStringLiteral("ProfileManager"));
    resize(720, 370);
    setMinimumWidth(720);
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/ProfileManager.vsv")));
    setWindowTitle(tr("Profile Manager"));

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    lblGreeting = new QLabel(this);
    lblGreeting->setObjectName(QStringLiteral("lblGreeting"));
    lblGreeting->setMinimumHeight(100);
    lblGreeting->setAlignment(Qt::AlignCenter);
    lblGreeting->setWordWrap(true);
    lblGreeting->setText(greetingTemplate().arg(
        tr("You can separate similar device types using profiles. Choose from one of the existing "
           "profiles below or add a new profile.")));
    verticalLayout->addWidget(lblGreeting);

    frameEdit = new QFrame(this);
    frameEdit->setObjectName(QStringLiteral("frameEdit"));
    QSizePolicy framePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    framePolicy.setVerticalStretch(1);
    frameEdit->setSizePolicy(framePolicy);
    auto *verticalLayout_2 = new QVBoxLayout(frameEdit);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *lblProfile = new QLabel(tr("Profile Name"), frameEdit);
    lblProfile->setObjectName(QStringLiteral("lblProfile"));
    horizontalLayout->addWidget(lblProfile);
    txtProfileName = new QLineEdit(frameEdit);
    txtProfileName->setObjectName(QStringLiteral("txtProfileName"));
    txtProfileName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    horizontalLayout->addWidget(txtProfileName, 1);
    pbSaveProfile = new QPushButton(tr("Save"), frameEdit);
    pbSaveProfile->setObjectName(QStringLiteral("pbSaveProfile"));
    horizontalLayout->addWidget(pbSaveProfile);
    pbCancelProfile = new QPushButton(tr("Cancel"), frameEdit);
    pbCancelProfile->setObjectName(QStringLiteral("pbCancelProfile"));
    horizontalLayout->addWidget(pbCancelProfile);
    horizontalLayout->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_2->addLayout(horizontalLayout);
    auto *label = new QLabel(tr("Choose a profile icon below:"), frameEdit);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignCenter);
    verticalLayout_2->addWidget(label);
    lstIcons = new QListWidget(frameEdit);
    lstIcons->setObjectName(QStringLiteral("lstIcons"));
    lstIcons->setViewMode(QListView::IconMode);
    lstIcons->setIconSize(QSize(ChooserIconPx, ChooserIconPx));
    verticalLayout_2->addWidget(lstIcons);
    verticalLayout->addWidget(frameEdit);

    chkShowAtStart = new QCheckBox(tr("Show Profile Chooser at Startup"), this);
    chkShowAtStart->setObjectName(QStringLiteral("chkShowAtStart"));
    verticalLayout->addWidget(chkShowAtStart);

    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    verticalLayout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    QMetaObject::connectSlotsByName(this);
}

void ProfileManager::SetupProfileButtons()
{
    for (QWidget *button : std::as_const(profileButtons)) {
        buttonLayout->removeWidget(button);
        button->hide();
        // Later, not now: the button's own menu action may be what runs this.
        button->deleteLater();
    }
    profileButtons.clear();
    buttonKeys.clear();
    if (addButton)
        buttonLayout->removeWidget(addButton);

    profiles.clear();
    QString error;
    if (!Core_Instance::LoadProfiles(profiles, error))
        qDebug() << "Error loading profiles:" << error;

    QString greeting;
    if (launchMode)
        greeting = tr("Please choose the profile to launch.");
    else if (!profiles.isEmpty())
        greeting = tr("You can separate similar device types using profiles.<br/>Choose from one "
                      "of the existing profiles below or add a new profile.");
    else
        greeting = tr("You can separate similar device types using profiles.<br/>Click the button "
                      "below to add your first profile.");
    lblGreeting->setText(greetingTemplate().arg(greeting));

    // QVariantMap keeps its keys in ordinal order: "**default**" comes first.
    for (auto it = profiles.constBegin(); it != profiles.constEnd(); ++it) {
        const QString &key = it.key();
        if (key == Core_Instance::ShowAtStartKey())
            continue;
        QString text;
        QString icon;
        if (key == Core_Instance::DefaultKey()) {
            text = QStringLiteral("Default");
            icon = QStringLiteral("profile_logo");
        } else {
            const QVariantMap entry = it.value().toMap();
            text = entry.value(QStringLiteral("name")).toString();
            icon = entry.value(QStringLiteral("icon")).toString();
        }
        // A name from the file is shown as it is, without mnemonics.
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
        QToolButton *button = makeBigButton(this, text, QIcon(iconPath(icon)));
        if (key != Core_Instance::DefaultKey() && !launchMode) {
            auto *menu = new QMenu(button);
            auto *deleteAction = new QAction(tr("Delete"), button);
            auto *duplicateAction = new QAction(tr("Duplicate"), button);
            auto *editAction = new QAction(tr("Edit"), button);
            connect(deleteAction, &QAction::triggered, this, &ProfileManager::ProfileDelete);
            connect(duplicateAction, &QAction::triggered, this, &ProfileManager::ProfileDuplicate);
            connect(editAction, &QAction::triggered, this, &ProfileManager::ProfileEdit);
            menu->addAction(deleteAction);
            menu->addAction(duplicateAction);
            menu->addAction(editAction);
            button->setMenu(menu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        buttonKeys.insert(button->defaultAction(), key);
        connect(button, &QToolButton::triggered, this, &ProfileManager::btnProfileTriggered);
        profileButtons.append(button);
        buttonLayout->addWidget(button);
    }

    if (!addButton) {
        addButton = makeBigButton(this, QCoreApplication::translate("QObject", "Add"),
                                  QIcon(QStringLiteral(":/res/icons/plus-5-128.vsv")));
        addButton->setObjectName(QStringLiteral("addButton"));
        connect(addButton, &QToolButton::triggered, this, &ProfileManager::btnAddTriggered);
    }
    if (!launchMode)
        buttonLayout->addWidget(addButton);
    else
        addButton->hide();

    chkShowAtStart->setChecked(profiles.value(Core_Instance::ShowAtStartKey()).toBool());
}

void ProfileManager::SetupEditControls()
{
    QStringList names = QDir(QStringLiteral(":/res/icons/"))
                            .entryList({ QStringLiteral("profile_*.svg") }, QDir::Files);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    iconItems.clear();
    firstIconItem = nullptr;
    for (const QString &name : std::as_const(names)) {
        if (name.endsWith(QLatin1String("profile_logo.svg")))
            continue;
        const QString icon = name.chopped(4);
        auto *item = new QListWidgetItem(QIcon(iconPath(icon)), QString());
        item->setData(Qt::UserRole, icon);
        iconItems.insert(icon, item);
        lstIcons->addItem(item);
        if (!firstIconItem)
            firstIconItem = item;
    }
    lstIcons->setMinimumHeight(ProfileIconPx);
}

void ProfileManager::ShowAddOrEdit(bool show, const QString &name, const QString &icon)
{
    frameEdit->setVisible(show);
    txtProfileName->setText(name);
    pbSaveProfile->setEnabled(!name.isEmpty());
    QListWidgetItem *item = iconItems.value(icon, firstIconItem);
    if (item)
        lstIcons->setCurrentItem(item);
    if (!show)
        editKey.clear();
}

void ProfileManager::on_txtProfileName_textChanged(const QString &text)
{
    pbSaveProfile->setEnabled(!text.isEmpty());
}

void ProfileManager::btnProfileTriggered(QAction *action)
{
    const QString key = buttonKeys.value(action);
    if (key.isEmpty())
        return;
    if (key == Core_Instance::DefaultKey()) {
        if (launchMode) {
            // The running instance goes on with the default profile.
            launched = false;
        } else {
            launched = true;
            Core_Instance::NewProfileWindow(QString(), false);
        }
        accept();
        return;
    }
    launched = true;
    Core_Instance::NewProfileWindow(key, launchMode);
    accept();
}

void ProfileManager::btnAddTriggered(QAction *action)
{
    Q_UNUSED(action);
    editKey.clear();
    ShowAddOrEdit(true, QString(), QString());
}

QString ProfileManager::keyOfMenuAction(QObject *action) const
{
    auto *button = action ? qobject_cast<QToolButton *>(action->parent()) : nullptr;
    if (!button || !profileButtons.contains(button))
        return QString();
    return buttonKeys.value(button->defaultAction());
}

void ProfileManager::ProfileEdit(bool checked)
{
    Q_UNUSED(checked);
    const QString key = keyOfMenuAction(sender());
    if (key.isEmpty() || !profiles.contains(key))
        return;
    const QVariantMap entry = profiles.value(key).toMap();
    editKey = key;
    ShowAddOrEdit(true, entry.value(QStringLiteral("name")).toString(),
                  entry.value(QStringLiteral("icon")).toString());
}

void ProfileManager::ProfileDuplicate(bool checked)
{
    Q_UNUSED(checked);
    const QString key = keyOfMenuAction(sender());
    if (key.isEmpty())
        return;
    QString newKey;
    QString error;
    if (!Core_Instance::DuplicateProfile(key, profiles, newKey, error)) {
        Core_Message::ShowError(
            tr("Duplicate Profile Failed"),
            tr("Unable to duplicate the selected profile: %1").arg(Core_Message::Escaped(error)),
            false, false, this);
        return;
    }
    if (!profiles.contains(newKey))
        return;
    const QVariantMap entry = profiles.value(newKey).toMap();
    //: adj: A is a *duplicate* of B
    const QString name = entry.value(QStringLiteral("name")).toString() + tr(" (Duplicate)");
    const QString icon = entry.value(QStringLiteral("icon")).toString();
    SetupProfileButtons();
    editKey = newKey;
    ShowAddOrEdit(true, name, icon);
}

void ProfileManager::ProfileDelete(bool checked)
{
    Q_UNUSED(checked);
    const QString key = keyOfMenuAction(sender());
    if (key.isEmpty() || !profiles.contains(key))
        return;
    const QString name = profiles.value(key).toMap().value(QStringLiteral("name")).toString();
    if (!Core_Message::ShowWarn(
            tr("Delete Profile"),
            tr("Are you sure you want to delete profile \"%1\"?").arg(Core_Message::Escaped(name)),
            true, true, this))
        return;
    QString error;
    if (Core_Instance::DeleteProfile(key, profiles, error)
        && Core_Instance::SaveProfiles(profiles, error)) {
        SetupProfileButtons();
        return;
    }
    Core_Message::ShowError(
        tr("Delete Profile Failed"),
        tr("Unable to delete the selected profile: %1").arg(Core_Message::Escaped(error)), false,
        false, this);
}

void ProfileManager::on_pbSaveProfile_clicked()
{
    SaveCurrent();
    ShowAddOrEdit(false, QString(), QString());
    SetupProfileButtons();
}

void ProfileManager::SaveCurrent()
{
    QString name = txtProfileName->text();
    if (name.isEmpty())
        name = tr("Profile");
    QString key = editKey;
    if (key.isEmpty())
        key = Core_Instance::GenProfileKey();
    QListWidgetItem *item = lstIcons->currentItem();
    const QString icon = item ? item->data(Qt::UserRole).toString() : QString();
    profiles.insert(
        key, QVariantMap { { QStringLiteral("name"), name }, { QStringLiteral("icon"), icon } });
    QString error;
    if (!Core_Instance::SaveProfiles(profiles, error))
        qDebug() << "Error saving profiles:" << error;
}

void ProfileManager::on_pbCancelProfile_clicked()
{
    CheckIfSaveNeeded();
    ShowAddOrEdit(false, QString(), QString());
    SetupProfileButtons();
}

void ProfileManager::CheckIfSaveNeeded()
{
    const QVariant stored = profiles.value(Core_Instance::ShowAtStartKey());
    const bool checked = chkShowAtStart->isChecked();
    if (stored.isValid() && stored.toBool() == checked)
        return;
    profiles.insert(Core_Instance::ShowAtStartKey(), checked);
    QString error;
    if (!Core_Instance::SaveProfiles(profiles, error))
        qDebug() << "Error saving profiles:" << error;
}

void ProfileManager::on_buttonBox_accepted() { CheckIfSaveNeeded(); }

void ProfileManager::closeEvent(QCloseEvent *event)
{
    CheckIfSaveNeeded();
    QDialog::closeEvent(event);
}

void ProfileManager::showEvent(QShowEvent *event)
{
    if (launchMode) {
        chkShowAtStart->hide();
        buttonBox->hide();
    }
    resize(qMin(sizeHint().width(), ShownWidthLimitPx), ShownHeightPx);
    QDialog::showEvent(event);
}

bool Core_Instance::ShowProfileManager(bool launchMode)
{
    ProfileManager dialog(Globs::MainWidget(), launchMode);
    Core_Prompt::RunModal(&dialog);
    return dialog.launched;
}
