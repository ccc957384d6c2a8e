#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Crash-safe replacement of a settings or project file: the content goes to
// "<path>.new" first, is flushed and synced, and only then does the previous
// file move to "<path>.old" and the new one take its name. A crash at any
// step leaves either the old or the new content under one of the names.
class SafeFileWriter {
public:
    enum class Status {
        Written,
        // Written, but the previous ".old" could not be removed: it was moved
        // aside under a unique name (kept), or when even that failed the
        // new content replaced the file without a ".old" this time. The
        // message (when given) says which.
        WrittenStaleBackupMoved,
        WrittenWithoutBackup,
        OpenFailed, // "<path>.new" could not be created; nothing was touched
        WriteFailed, // writing, flushing or closing "<path>.new" failed; it was removed
        ReplaceFailed, // the renames failed; the current file (or its ".old") holds the old content
    };

    static QString NewPath(const QString &path) { return path + QStringLiteral(".new"); }
    static QString OldPath(const QString &path) { return path + QStringLiteral(".old"); }

    // Replaces the file at path with bytes. On failure errorMessage (when
    // given) says why and the existing file keeps its content.
    static Status WriteFile(const QString &path, const QByteArray &bytes,
                            QString *errorMessage = nullptr);
    static bool Write(const QString &path, const QByteArray &bytes, QString *errorMessage = nullptr)
    {
        return Succeeded(WriteFile(path, bytes, errorMessage));
    }
    // A crash between the two renames leaves no file under its own name,
    // only "<path>.old" and the complete "<path>.new". Readers call this
    // before opening: the ".new" takes the name back (it was synced before
    // any rename). A ".new" without an ".old" may be a first save cut off
    // while writing, so it is taken only when isComplete accepts its bytes;
    // with no usable ".new" a copy of the ".old" takes the name, and the
    // ".old" stays. isComplete, when given, checks either candidate.
    enum class Recovery { NotNeeded, NewRestored, OldRestored, NothingFound };
    using CompletenessCheck = std::function<bool(const QByteArray &)>;
    static Recovery RecoverInterrupted(const QString &path,
                                       const CompletenessCheck &isComplete = {},
                                       QString *note = nullptr);

    static bool Succeeded(Status status)
    {
        return status == Status::Written || status == Status::WrittenStaleBackupMoved
            || status == Status::WrittenWithoutBackup;
    }
};
