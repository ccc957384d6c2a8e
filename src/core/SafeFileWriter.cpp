#include "SafeFileWriter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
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

// Writes every byte, or says why not. QFile reports a write that stopped
// part-way (a disk that filled up, a file-size limit) as "Unknown error",
// so the system's own reason is taken from the failing call.
bool safeWriteAll(QFile &file, const QByteArray &bytes, QString &why)
{
#ifdef Q_OS_UNIX
    // Past a file-size limit the system would end the program with SIGXFSZ;
    // ignored, the write fails with EFBIG and the save is reported instead.
    static const bool sizeSignalIgnored = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    Q_UNUSED(sizeSignalIgnored);
    const int fd = file.handle();
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(std::min<qsizetype>(left, qsizetype(1) << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            why = n < 0 ? qt_error_string(errno) : qt_error_string(ENOSPC);
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
#else
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        why = file.errorString();
        return false;
    }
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
    // Unbuffered: the bytes go straight to the system, which says why a
    // write fails.
    if (!newFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        setSafeWriteError(errorMessage,
                          safeWriteTr("Cannot open \"%1\" for writing: %2.")
                              .arg(QDir::toNativeSeparators(newPath), newFile.errorString()));
        return Status::OpenFailed;
    }
    QString writeError;
    bool written = safeWriteAll(newFile, bytes, writeError);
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
    // The complete new content stays in ".new" when the rotation fails:
    // the message says where, since the file itself keeps the old content.
    const QString shownNewPath = QDir::toNativeSeparators(newPath);
    if (keepOld && !QFile::rename(path, oldPath)) {
        setSafeWriteError(errorMessage,
                          safeWriteTr("Cannot move \"%1\" to its backup; the new content was "
                                      "kept in \"%2\".")
                              .arg(shownPath, shownNewPath));
        return Status::ReplaceFailed;
    }
    // Without a ".old" the rename replaces the file in one step (POSIX).
    if (!safeWriteRenameOver(newPath, path, keepOld)) {
        // Put the previous content back under its own name.
        if (keepOld)
            QFile::rename(oldPath, path);
        setSafeWriteError(errorMessage,
                          safeWriteTr("Cannot replace \"%1\" with its new content; it was kept "
                                      "in \"%2\".")
                              .arg(shownPath, shownNewPath));
        return Status::ReplaceFailed;
    }
    return outcome;
}

namespace {

// Reads a candidate for recovery: at most the cap, since a damaged folder
// may hold anything under these names.
bool safeWriteCandidateAccepted(const QString &path, const SafeFileWriter::CompletenessCheck &check)
{
    if (!check)
        return true;
    constexpr qint64 kMaxCheckedBytes = qint64(1) << 30;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxCheckedBytes)
        return false;
    return check(file.readAll());
}

} // namespace

SafeFileWriter::Recovery SafeFileWriter::RecoverInterrupted(const QString &path,
                                                            const CompletenessCheck &isComplete,
                                                            QString *note)
{
    const QFileInfo current(path);
    if (path.isEmpty() || current.exists() || current.isSymLink())
        return Recovery::NotNeeded;
    const QString newPath = NewPath(path);
    const QString oldPath = OldPath(path);
    const bool hasNew = QFileInfo(newPath).isFile();
    const bool hasOld = QFileInfo(oldPath).isFile();
    const QString shownPath = QDir::toNativeSeparators(path);
    // With an ".old" beside it, the ".new" was complete before the first
    // rename; alone it is trusted only when checked.
    if (hasNew && (hasOld || isComplete) && safeWriteCandidateAccepted(newPath, isComplete)
        && QFile::rename(newPath, path)) {
        const QString text
            = safeWriteTr("\"%1\" was missing after an interrupted save; its new content was "
                          "restored.")
                  .arg(shownPath);
        qWarning().noquote() << text;
        setSafeWriteError(note, text);
        return Recovery::NewRestored;
    }
    if (hasOld && safeWriteCandidateAccepted(oldPath, isComplete) && QFile::copy(oldPath, path)) {
        const QString text
            = safeWriteTr("\"%1\" was missing after an interrupted save; its previous content "
                          "was restored from \"%2\".")
                  .arg(shownPath, QDir::toNativeSeparators(oldPath));
        qWarning().noquote() << text;
        setSafeWriteError(note, text);
        return Recovery::OldRestored;
    }
    return Recovery::NothingFound;
}
