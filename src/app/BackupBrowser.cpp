#include "app/BackupBrowser.h"

#include "app/BackupHandler.h"
#include "core/Check.h"

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSplitter>
#include <QTextBrowser>
#include <QVBoxLayout>

BackupBrowser::BackupBrowser(BackupHandler *handler, QWidget *parent)
    : QDialog(parent)
    , m_handler(handler)
{
    setObjectName(QStringLiteral("BackupBrowser"));
    resize(753, 700);
    setWindowTitle(tr("Load Preferences Backup"));

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setChildrenCollapsible(false);

    m_lstBackups = new QListWidget(m_splitter);
    m_lstBackups->setObjectName(QStringLiteral("lstBackups"));
    m_lstBackups->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_lstBackups->setMinimumWidth(300);

    m_txtBackupDetails = new QTextBrowser(m_splitter);
    m_txtBackupDetails->setObjectName(QStringLiteral("txtBackupDetails"));
    m_txtBackupDetails->setReadOnly(true);
    // Summaries hold text from files: nothing in them is a link to follow.
    m_txtBackupDetails->setOpenLinks(false);
    m_txtBackupDetails->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
    m_txtBackupDetails->setMinimumWidth(300);
    layout->addWidget(m_splitter);

    m_buttonBox = new QDialogButtonBox(Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_buttonBox->addButton(tr("Load", "load file button"), QDialogButtonBox::AcceptRole);
    m_buttonBox->addButton(QDialogButtonBox::Cancel);

    CORE_CHECK(m_handler, return);
    setWindowTitle(m_handler->GetTitle());
    selectedPath.clear();

    RefreshBackups();
    if (!m_backups.isEmpty()) {
        m_txtBackupDetails->setHtml(tr("<br/><br/><br/><center><b>Select any item to the left to "
                                       "view details.</b></center>",
                                       "backup browser instructions"));
    } else {
        m_txtBackupDetails->setHtml(
            tr("<br/><br/><br/><center><b>No valid backups found.</b></center>",
               "backup browser message stating no backups found"));
    }

    m_lstBackups->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lstBackups->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lstBackups->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lstBackups, &QListWidget::customContextMenuRequested, this,
            &BackupBrowser::on_contextMenu);
    connect(m_lstBackups, &QListWidget::currentRowChanged, this,
            &BackupBrowser::on_lstBackups_currentRowChanged);

    m_contextMenu = new QMenu(this);
    m_contextMenu->addAction(
        tr("Copy Backup Path",
           "Menu item to copy the path where prefs backups are located onto the clipboard"),
        this, &BackupBrowser::on_CopyPath);
    m_contextMenu->addAction(
        tr("Copy Backup Content",
           "menu item to copy the content of a preferences backup to the clipboard"),
        this, &BackupBrowser::on_CopyContent);
}

void BackupBrowser::RefreshBackups()
{
    m_backups.clear();
    QStringList rows;
    const QList<QFileInfo> files = m_handler ? m_handler->GetBackupList() : QList<QFileInfo>();
    for (const QFileInfo &file : files) {
        const QString date = BackupHandler::FormatDateFromFile(file);
        if (date.isEmpty())
            continue;
        m_backups.append(file);
        rows.append(QStringLiteral("%1 (%2)").arg(
            date, locale().formattedDataSize(file.size(), 2, QLocale::DataSizeIecFormat)));
    }
    m_lstBackups->clear();
    m_lstBackups->addItems(rows);
}

void BackupBrowser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_backups.isEmpty())
        return;
    m_lstBackups->setCurrentRow(int(m_backups.size()) - 1);
    m_lstBackups->scrollToBottom();
}

void BackupBrowser::on_lstBackups_currentRowChanged(int currentRow)
{
    if (currentRow < 0 || currentRow >= m_backups.size() || !m_handler)
        return;
    const QFileInfo &file = m_backups.at(currentRow);
    m_txtBackupDetails->setHtml(m_handler->GetDetails(file));
    selectedPath = file.absoluteFilePath();
}

const QFileInfo *BackupBrowser::currentBackup() const
{
    const int row = m_lstBackups->currentRow();
    if (row < 0 || row >= m_backups.size())
        return nullptr;
    return &m_backups.at(row);
}

void BackupBrowser::on_contextMenu(const QPoint &pos)
{
    m_contextMenu->popup(m_lstBackups->mapToGlobal(pos));
}

void BackupBrowser::on_CopyPath()
{
    if (const QFileInfo *file = currentBackup())
        QGuiApplication::clipboard()->setText(file->absoluteFilePath());
}

void BackupBrowser::on_CopyContent()
{
    if (const QFileInfo *file = currentBackup())
        QGuiApplication::clipboard()->setText(BackupHandler::GetShareableContent(*file));
}
