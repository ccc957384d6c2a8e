#include "SafeFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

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

    const bool hadCurrent = QFileInfo::exists(path);
    if (hadCurrent) {
        if (QFileInfo::exists(oldPath) && !QFile::remove(oldPath)) {
            setSafeWriteError(errorMessage,
                              safeWriteTr("Cannot remove the previous backup \"%1\".")
                                  .arg(QDir::toNativeSeparators(oldPath)));
            return Status::ReplaceFailed;
        }
        if (!QFile::rename(path, oldPath)) {
            setSafeWriteError(errorMessage,
                              safeWriteTr("Cannot move \"%1\" to its backup.").arg(shownPath));
            return Status::ReplaceFailed;
        }
    }
    if (!QFile::rename(newPath, path)) {
        // Put the previous content back under its own name.
        if (hadCurrent)
            QFile::rename(oldPath, path);
        setSafeWriteError(
            errorMessage,
            safeWriteTr("Cannot replace \"%1\" with its new content.").arg(shownPath));
        return Status::ReplaceFailed;
    }
    return Status::Written;
}
