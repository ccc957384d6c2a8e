#include "cnc/ui/VacuumAndCoolantWidget.h"

#include "core/Engine.h"
#include "machine/protocol/Protocol.h"

#include <QCheckBox>
#include <QVBoxLayout>

VacuumAndCoolantWidget::VacuumAndCoolantWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    coolantBox = new QCheckBox(tr("Enable Coolant"), this);
    coolantBox->setObjectName(QStringLiteral("cbCoolant"));
    vacuumBox = new QCheckBox(tr("Enable Vacuum"), this);
    vacuumBox->setObjectName(QStringLiteral("cbVacuum"));
    box->addWidget(coolantBox);
    box->addWidget(vacuumBox);
}

void VacuumAndCoolantWidget::Configure()
{
    Protocol *protocol = ENG.protocol;
    vacuumBox->setEnabled(protocol && !protocol->GetVacuumOffCommand().isEmpty()
                          && !protocol->GetVacuumOnCommand().isEmpty());
    coolantBox->setEnabled(protocol && !protocol->GetCoolantOffCommand().isEmpty()
                           && !protocol->GetCoolantOnCommand().isEmpty());
}
