#include "RestExtensionsWidget.h"

#include "core/Globs.h"
#include "settings/Preferences.h"
#include "ui/dialogs/RestSecurityDialog.h"
#include "ui/kit/Core_Prompt.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

RestExtensionsWidget::RestExtensionsWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("RestExtensionsWidget"));
    auto *layout = new QVBoxLayout(this);
    m_allowNetwork = new QCheckBox(tr("Allow access from other computers on the network"), this);
    m_allowNetwork->setObjectName(QStringLiteral("cbAllowNetwork"));
    m_manageAuth = new QPushButton(tr("Manage API Authorizations"), this);
    m_manageAuth->setObjectName(QStringLiteral("pbManageAuth"));
    m_manageAuth->setToolTip(tr("View, reveal or revoke API authorizations."));
    m_viewDocs = new QPushButton(tr("View API Documentation"), this);
    m_viewDocs->setObjectName(QStringLiteral("pbViewDocs"));
    layout->addWidget(m_allowNetwork);
    layout->addWidget(m_manageAuth);
    layout->addWidget(m_viewDocs);
    layout->addStretch();

    if (const Preferences *prefs = Globs::Prefs())
        m_allowNetwork->setChecked(prefs->RestAllowNetwork);
    connect(m_allowNetwork, &QCheckBox::toggled, this, [](bool on) {
        if (Preferences *prefs = Globs::Prefs())
            prefs->RestAllowNetwork = on;
    });
    connect(m_manageAuth, &QPushButton::clicked, this, &RestExtensionsWidget::onManageAuth);
}

void RestExtensionsWidget::onManageAuth()
{
    // Nothing of the dialog outlives it: it is made for this one run.
    RestSecurityDialog dialog(Globs::AppApi(), Globs::PendantApi(), Globs::PerDeviceAppApi(), this);
    Core_Prompt::RunModal(&dialog);
}
