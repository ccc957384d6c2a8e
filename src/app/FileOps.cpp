#include "FileOps.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace Core_FileOps {

void CopyDir(QDir source, QDir destination)
{
    if (!source.exists() || !destination.exists())
        return;

    qDebug() << "Copying" << source.absolutePath() << "to" << destination.absolutePath();

    // A destination inside the source would otherwise be copied into itself
    // again on every level.
    const QString destinationCanonical = destination.canonicalPath();
    const QFileInfoList entries = source.entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        // Links are not followed: one to a parent folder would never end,
        // and one to elsewhere would copy what is not ours.
        if (entry.isSymLink()) {
            qDebug() << "Not copying the symbolic link" << entry.absoluteFilePath();
            continue;
        }
        if (entry.isDir()) {
            if (entry.canonicalFilePath() == destinationCanonical)
                continue;
            const QString name = entry.fileName();
            if (!destination.exists(name))
                destination.mkdir(name);
            CopyDir(QDir(entry.absoluteFilePath()), QDir(destination.absoluteFilePath(name)));
        } else {
            const QString target = destination.absolutePath() + QLatin1Char('/') + entry.fileName();
            qDebug() << "Copying" << entry.absoluteFilePath() << "to" << target;
            QFile::copy(entry.absoluteFilePath(), target);
        }
    }
}

} // namespace Core_FileOps
