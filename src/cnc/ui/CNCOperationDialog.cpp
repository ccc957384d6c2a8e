#include "cnc/ui/CNCOperationDialog.h"

#include "cnc/ui/CNCOpWidget_Chamfer.h"
#include "cnc/ui/CNCOpWidget_Drill.h"
#include "cnc/ui/CNCOpWidget_Flute.h"
#include "cnc/ui/CNCOpWidget_Texturing.h"
#include "cnc/ui/CNCOpWidget_ThreadMilling.h"
#include "cnc/ui/CNCOpWidget_VCarve.h"
#include "cnc/ui/CNCOperationWidget.h"

#include "operations/CutSetting.h"
#include "ui/kit/Core_DpiUtils.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

void CNCOperationDialog_Interface::ApplyResult(CutSetting *target)
{
    if (target && m_page)
        m_page->Capture(target);
}

CNCOperationDialog::CNCOperationDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CNCOperationDialog"));
}

QString CNCOperationDialog::TitleFor(int cutType)
{
    switch (cutType) {
    case CutSetting::Profile:
        return tr("Profile Operation");
    case CutSetting::Pocket:
        return tr("Pocket Operation");
    case CutSetting::RestPocket:
        return tr("Rest Pocket Operation");
    case CutSetting::Drill:
        return tr("Drill Operation");
    case CutSetting::DogBoneSlot:
        return tr("Dogbone Slot Operation");
    case CutSetting::Chamfer:
        return tr("Chamfer Profile Operation");
    case CutSetting::FemalePocket:
        return tr("Female Inlay Operation");
    case CutSetting::MaleInlay:
        return tr("Male Inlay Operation");
    case CutSetting::Flute:
        return tr("Fluting Operation");
    case CutSetting::Surfacing:
        return tr("Surfacing Operation");
    case CutSetting::Face:
        return tr("Face Operation");
    case CutSetting::Bore:
        return tr("Bore Operation");
    case CutSetting::Relief:
        return tr("3D Relief Finishing Operation");
    case CutSetting::Roughing:
        return tr("3D Relief Roughing Operation");
    case CutSetting::Texturing:
        return tr("Texturing Operation");
    case CutSetting::VCarve:
        return tr("VCarving Operation");
    case CutSetting::VCarveClear:
        return tr("VCarve Clearing Operation");
    case CutSetting::VCarveInlayPlug:
        return tr("VCarve Inlay Plug Operation");
    case CutSetting::VCarveInlayPocket:
        return tr("VCarve Inlay Pocket Operation");
    case CutSetting::Image:
    case CutSetting::NoKind:
        return tr("Invalid CNC Operation");
    case CutSetting::ThreadMilling:
        return tr("Thread Milling Operation");
    default:
        return QString();
    }
}

CNCOperationWidget *CNCOperationDialog::CreateWidgetFor(CutSetting *op)
{
    const int kind = op ? op->GetCutType() : CutSetting::NoKind;
    const QString title = TitleFor(kind);
    if (!title.isEmpty())
        setWindowTitle(title);
    switch (kind) {
    case CutSetting::Drill:
        m_page = new CNCOpWidget_Drill(this);
        break;
    case CutSetting::Chamfer:
        m_page = new CNCOpWidget_Chamfer(this);
        break;
    case CutSetting::Flute:
        m_page = new CNCOpWidget_Flute(this);
        break;
    case CutSetting::Texturing:
        m_page = new CNCOpWidget_Texturing(this);
        break;
    case CutSetting::VCarve:
        m_page = new CNCOpWidget_VCarve(this);
        break;
    case CutSetting::VCarveInlayPlug:
        m_page = new CNCOpWidget_VCarveInlayPlug(this);
        break;
    case CutSetting::VCarveInlayPocket:
        m_page = new CNCOpWidget_VCarveInlayPocket(this);
        break;
    case CutSetting::ThreadMilling:
        m_page = new CNCOpWidget_ThreadMilling(this);
        break;
    default:
        m_page = new CNCOperationWidget(this);
    }
    return m_page;
}

void CNCOperationDialog::Init(CutSetting *op)
{
    m_op = op;
    auto *box = new QVBoxLayout(this);
    if (op) {
        CreateWidgetFor(op);
        m_page->Configure(CutSetting::CutType(op->GetCutType()));
        m_page->Populate(op);
        box->addWidget(m_page);
    } else {
        setWindowTitle(TitleFor(CutSetting::NoKind));
    }
    m_engineMessage = new QLabel(this);
    m_engineMessage->setObjectName(QStringLiteral("lblEngineMessage"));
    m_engineMessage->setTextFormat(Qt::PlainText);
    m_engineMessage->setWordWrap(true);
    m_engineMessage->hide();
    box->addWidget(m_engineMessage);
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &CNCOperationDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (op) {
        QPushButton *ok = m_buttons->button(QDialogButtonBox::Ok);
        ok->setEnabled(m_page->isToolAccepted());
        connect(m_page, &CNCOperationWidget::toolSelected, ok, [ok] { ok->setEnabled(true); });
    }
    box->addWidget(m_buttons);
}

QString CNCOperationDialog::engineMessage() const
{
    return m_engineMessage && !m_engineMessage->isHidden() ? m_engineMessage->text() : QString();
}

void CNCOperationDialog::accept()
{
    if (m_op && m_page) {
        // The settings generation would hang or fail on are refused here,
        // where the user can still mend them.
        std::unique_ptr<CutSetting> scratch(m_op->Copy());
        m_page->Capture(scratch.get());
        const QStringList messages = scratch->ValidateForGeneration();
        if (!messages.isEmpty()) {
            for (const QString &message : messages)
                m_page->showEngineMessage(message);
            m_engineMessage->setText(messages.join(QLatin1Char('\n')));
            m_engineMessage->show();
            return;
        }
    }
    if (m_engineMessage)
        m_engineMessage->hide();
    QDialog::accept();
}

void CNCOperationDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Core_DpiUtils::fitDialogOnScreen(this, true);
}
