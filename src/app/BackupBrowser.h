#pragma once

#include <QDialog>
#include <QFileInfo>
#include <QList>
#include <QString>

class BackupHandler;
class QDialogButtonBox;
class QListWidget;
class QMenu;
class QShowEvent;
class QSplitter;
class QTextBrowser;

// The modal list of one folder's dated backups, oldest first, with the
// handler's summary of the current one. It opens on the newest backup and
// loads nothing itself: after an accepted run the caller loads
// selectedPath (empty when nothing could be chosen).
//
//     PrefsBackupHandler handler;
//     BackupBrowser browser(&handler, nullptr);
//     if (Core_Prompt::RunModal(browser) == QDialog::Accepted && !browser.selectedPath.isEmpty())
//         import(browser.selectedPath);
class BackupBrowser : public QDialog {
    Q_OBJECT

public:
    // The handler is not owned and must outlive the dialog.
    BackupBrowser(BackupHandler *handler, QWidget *parent = nullptr);

    void RefreshBackups();

    QString selectedPath;

    QListWidget *list() const { return m_lstBackups; }
    QTextBrowser *details() const { return m_txtBackupDetails; }
    QMenu *contextMenu() const { return m_contextMenu; }
    const QList<QFileInfo> &backups() const { return m_backups; }

public slots:
    void on_lstBackups_currentRowChanged(int currentRow);
    void on_contextMenu(const QPoint &pos);
    void on_CopyPath();
    void on_CopyContent();

protected:
    void showEvent(QShowEvent *event) override;

private:
    const QFileInfo *currentBackup() const;

    QSplitter *m_splitter = nullptr;
    QListWidget *m_lstBackups = nullptr;
    QTextBrowser *m_txtBackupDetails = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    BackupHandler *m_handler = nullptr;
    QList<QFileInfo> m_backups;
    QMenu *m_contextMenu = nullptr;
};
