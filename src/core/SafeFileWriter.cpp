#include "SafeFileWriter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

void setSafeWriteError(QString *errorMessage, const QString &text)
{
    if (errorMessage)
        *errorMessage = text;
}

QString safeWriteTr(const char *text)
{
    return QCoreApplication::translate("SafeFileWriter", text);
}

// QFile::flush only hands the bytes to the system; without a sync a crash
// could leave an empty ".new" that the rename then puts in place.
bool safeWriteSyncToDisk(QFile &file)
{
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#else
    Q_UNUSED(file);
    return true;
#endif
}

// "<path>.<n>" for the first n that names nothing yet; empty when none of
// the first thousand is free.
QString safeWriteUnusedName(const QString &path)
{
    for (int n = 1; n <= 1000; ++n) {
        const QString candidate = path + QLatin1Char('.') + QString::number(n);
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
    return QString();
}

// QFile::rename refuses an existing target; with no backup to keep the new
// file replaces the current one atomically.
bool safeWriteRenameOver(const QString &from, const QString &to, bool targetMovedAway)
{
    if (targetMovedAway || !QFileInfo::exists(to))
        return QFile::rename(from, to);
#ifdef Q_OS_UNIX
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#else
    return QFile::remove(to) && QFile::rename(from, to);
#endif
}

} // namespace

SafeFileWriter::Status SafeFileWriter::WriteFile(const QString &path, const QByteArray &bytes,
                                                 QString *errorMessage)
{
    const QString newPath = NewPath(path);
    const QString oldPath = OldPath(path);
    const QString shownPath = QDir::toNativeSeparators(path);

    QFile newFile(newPath);
    if (!newFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        setSafeWriteError(errorMessage,
                          safeWriteTr("Cannot open \"%1\" for writing: %2.")
                              .arg(QDir::toNativeSeparators(newPath), newFile.errorString()));
        return Status::OpenFailed;
    }
    bool written = newFile.write(bytes) == bytes.size() && newFile.flush();
    QString writeError = newFile.errorString();
    if (written && !safeWriteSyncToDisk(newFile)) {
        written = false;
        writeError = qt_error_string(errno);
    }
    newFile.close();
    if (written && newFile.error() != QFileDevice::NoError) {
        written = false;
        writeError = newFile.errorString();
    }
    if (!written) {
        setSafeWriteError(errorMessage,
                          safeWriteTr("Cannot write \"%1\": %2.")
                              .arg(QDir::toNativeSeparators(newPath), writeError));
        QFile::remove(newPath);
        return Status::WriteFailed;
    }

    Status outcome = Status::Written;
    bool keepOld = QFileInfo::exists(path);
    if (keepOld && QFileInfo::exists(oldPath) && !QFile::remove(oldPath)) {
        // A ".old" that cannot go (a folder, a file without permission) must
        // not block every later save: move it aside, or else rotate without it.
        const QString aside = safeWriteUnusedName(oldPath);
        QString note;
        if (!aside.isEmpty() && QDir().rename(oldPath, aside)) {
            outcome = Status::WrittenStaleBackupMoved;
            note = safeWriteTr("The previous backup \"%1\" could not be removed; it was moved "
                               "to \"%2\".")
                       .arg(QDir::toNativeSeparators(oldPath), QDir::toNativeSeparators(aside));
        } else {
            outcome = Status::WrittenWithoutBackup;
            keepOld = false;
            note = safeWriteTr("The previous backup \"%1\" could not be removed or moved; "
                               "\"%2\" was replaced without a backup.")
                       .arg(QDir::toNativeSeparators(oldPath), shownPath);
        }
        qWarning().noquote() << note;
        setSafeWriteError(errorMessage, note);
    }
    if (keepOld && !QFile::rename(path, oldPath)) {
        setSafeWriteError(errorMessage,
                          safeWriteTr("Cannot move \"%1\" to its backup.").arg(shownPath));
        return Status::ReplaceFailed;
    }
    // Without a ".old" the rename replaces the file in one step (POSIX).
    if (!safeWriteRenameOver(newPath, path, keepOld)) {
        // Put the previous content back under its own name.
        if (keepOld)
            QFile::rename(oldPath, path);
        setSafeWriteError(
            errorMessage,
            safeWriteTr("Cannot replace \"%1\" with its new content.").arg(shownPath));
        return Status::ReplaceFailed;
    }
    return outcome;
}
