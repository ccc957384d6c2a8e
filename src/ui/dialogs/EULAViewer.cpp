#include "EULAViewer.h"

#include "core/Globs.h"
#include "core/LaserEvent.h"
#include "settings/Preferences.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QVBoxLayout>

void Ui_EULAViewer::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("EULAViewer"));
    dialog->resize(640, 480);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    txtEULA = new QTextBrowser(dialog);
    txtEULA->setObjectName(QStringLiteral("txtEULA"));
    txtEULA->setOpenExternalLinks(true);
    verticalLayout->addWidget(txtEULA);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    pbSave = new QPushButton(dialog);
    pbSave->setObjectName(QStringLiteral("pbSave"));
    horizontalLayout->addWidget(pbSave);
    horizontalLayout->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    horizontalLayout->addWidget(buttonBox);
    verticalLayout->addLayout(horizontalLayout);

    retranslateUi(dialog);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_EULAViewer::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("EULAViewer", "End User License Agreement"));
    pbSave->setText(QCoreApplication::translate("EULAViewer", "Save EULA to Computer"));
}

EULAViewer::EULAViewer(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui_EULAViewer)
{
    ui->setupUi(this);
    eulaFile = QStringLiteral(":/res/EULA.html");
    LoadEULA();
    const Preferences *prefs = Globs::Prefs();
    alreadyAccepted = prefs && prefs->LastAcceptedEULA == eulaHash;
    if (!alreadyAccepted) {
        ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("Accept"));
        ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Reject"));
    } else {
        ui->buttonBox->button(QDialogButtonBox::Cancel)->hide();
    }
}

EULAViewer::~EULAViewer() { delete ui; }

void EULAViewer::LoadEULA()
{
    QFile file(eulaFile);
    if (file.open(QIODevice::ReadOnly)) {
        eulaText = QString::fromUtf8(file.readAll());
        ui->txtEULA->setHtml(eulaText);
        file.close();
    }
    eulaHash = QString::fromLatin1(
        QCryptographicHash::hash(eulaText.toUtf8(), QCryptographicHash::Md5).toBase64());
}

void EULAViewer::on_pbSave_clicked()
{
    const QStringList paths
        = Globs::GetFilename(this, tr("Save EULA"), tr("EULA File (*.html)"), QString(),
                             CZOpenMode_Save, QString(), QStringLiteral("html"));
    if (paths.size() != 1)
        return;
    QFile file(paths.first());
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(eulaText.toUtf8());
    file.close();
}

void EULAViewer::on_buttonBox_accepted()
{
    if (Preferences *prefs = Globs::Prefs())
        prefs->LastAcceptedEULA = eulaHash;
    SendLaserEvent(LE_PREFERENCES_CHANGED);
}
