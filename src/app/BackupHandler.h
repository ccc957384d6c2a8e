#pragma once

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>

// What one kind of dated settings backup is: its folder and file pattern,
// the title of the backup browser and an HTML summary of one file. Backups
// are named "yyyyMMdd_hhmmss.<extension>" (local time), so name order is
// age order. The caller owns a handler and keeps it alive while a browser
// uses it.
class BackupHandler {
public:
    virtual ~BackupHandler();

    // The summary shown beside the list; outside text in it is escaped.
    virtual QString GetDetails(const QFileInfo &file) = 0;
    virtual QString GetTitle() = 0;

    // The files of the folder that match the pattern, oldest first (ordinal
    // name order); empty for a missing folder.
    QList<QFileInfo> GetBackupList() const;
    // The short local date and time of a dated name; empty for other names.
    static QString FormatDateFromFile(const QFileInfo &file);
    // The whole file as UTF-8; empty when it cannot be read or is larger
    // than any settings file we write.
    static QString GetContent(const QFileInfo &file);
    // The content as it may leave the program (the clipboard): every member
    // holding a secret in clear removed.
    static QString GetShareableContent(const QFileInfo &file);

    // Larger backups are not read.
    static constexpr qint64 MaxBackupBytes = 16 * 1024 * 1024;

protected:
    BackupHandler(const QString &folder, const QString &extension);

    // The first line of every summary.
    static QString CreatedLine(const QFileInfo &file);

    QDir m_backupFolder;
};
