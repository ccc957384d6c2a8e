#pragma once

#include <QByteArray>
#include <QString>

// Crash-safe replacement of a settings or project file: the content goes to
// "<path>.new" first, is flushed and synced, and only then does the previous
// file move to "<path>.old" and the new one take its name. A crash at any
// step leaves either the old or the new content under one of the names.
class SafeFileWriter {
public:
    enum class Status {
        Written,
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
        return WriteFile(path, bytes, errorMessage) == Status::Written;
    }
};
