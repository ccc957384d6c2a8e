#include "RestSecurityDialog.h"

#include "rest/RestApiManagerBase.h"
#include "ui/kit/Core_Message.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum Column { NameColumn, AuthorizedColumn, CapabilitiesColumn, SecretColumn };
constexpr int ManagerRole = Qt::UserRole; // group index of a row
constexpr int AppNameRole = Qt::UserRole + 1;

} // namespace

RestSecurityDialog::RestSecurityDialog(AppApiManager *appApi, PendantApiManager *pendantApi,
                                       PerDeviceAppApiManager *perDeviceAppApi, QWidget *parent)
    : QDialog(parent)
    , m_managers({ appApi, pendantApi, perDeviceAppApi })
{
    setWindowTitle(tr("API Authorizations"));
    setObjectName(QStringLiteral("RestSecurityDialog"));
    auto *layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("authList"));
    m_list->setHeaderLabels(
        { tr("Application"), tr("Authorized"), tr("Capabilities"), tr("Secret") });
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_list);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *reveal = buttons->addButton(tr("Reveal"), QDialogButtonBox::ActionRole);
    reveal->setObjectName(QStringLiteral("pbReveal"));
    QPushButton *revoke = buttons->addButton(tr("Revoke"), QDialogButtonBox::ActionRole);
    revoke->setObjectName(QStringLiteral("pbRevoke"));
    layout->addWidget(buttons);
    connect(reveal, &QPushButton::clicked, this, &RestSecurityDialog::revealSelected);
    connect(revoke, &QPushButton::clicked, this, &RestSecurityDialog::revokeSelected);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    fill();
}

QString RestSecurityDialog::MaskedSecret() { return QStringLiteral("••••••••"); }

void RestSecurityDialog::fill()
{
    m_list->clear();
    const QStringList groups = { tr("Applications"), tr("Pendant"), tr("Device applications") };
    for (int g = 0; g < m_managers.size(); ++g) {
        RestApiManagerBase *manager = m_managers.at(g);
        if (!manager)
            continue;
        auto *group = new QTreeWidgetItem(m_list, { groups.at(g) });
        for (const RestServer::AuthRecord &record : manager->Authorizations()) {
            QStringList capabilities(record.capabilities.begin(), record.capabilities.end());
            capabilities.sort();
            auto *row = new QTreeWidgetItem(
                group,
                { record.appName, QLocale().toString(record.authorizedAt, QLocale::ShortFormat),
                  capabilities.join(QStringLiteral(", ")), MaskedSecret() });
            row->setData(NameColumn, ManagerRole, g);
            row->setData(NameColumn, AppNameRole, record.appName);
        }
        group->setExpanded(true);
    }
}

RestApiManagerBase *RestSecurityDialog::managerOf(const QTreeWidgetItem *item) const
{
    if (!item || !item->data(NameColumn, ManagerRole).isValid())
        return nullptr;
    return m_managers.value(item->data(NameColumn, ManagerRole).toInt(), nullptr);
}

void RestSecurityDialog::revealSelected()
{
    QTreeWidgetItem *item = m_list->currentItem();
    RestApiManagerBase *manager = managerOf(item);
    if (!manager)
        return;
    // One secret at a time: every other row goes back to its mask.
    for (QTreeWidgetItemIterator it(m_list); *it; ++it)
        if ((*it)->data(NameColumn, ManagerRole).isValid())
            (*it)->setText(SecretColumn, MaskedSecret());
    const QString appName = item->data(NameColumn, AppNameRole).toString();
    for (const RestServer::AuthRecord &record : manager->Authorizations()) {
        if (record.appName == appName)
            item->setText(SecretColumn, record.secret);
    }
}

void RestSecurityDialog::revokeSelected()
{
    QTreeWidgetItem *item = m_list->currentItem();
    RestApiManagerBase *manager = managerOf(item);
    if (!manager)
        return;
    const QString appName = item->data(NameColumn, AppNameRole).toString();
    if (!Core_Message::ShowWarnTwoChoices(
            tr("Revoke Authorization"),
            tr("Revoke the authorization of \"%1\"? It will have to be authorized again.")
                .arg(Core_Message::Escaped(appName)),
            tr("Revoke"), tr("Cancel"), false, this))
        return;
    manager->Revoke(appName);
    fill();
}
