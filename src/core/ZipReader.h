#pragma once

// Read access to one zip archive (settings bundles, vendor bundles, 3MF
// models). Every question gets a plain answer: false, zero, an empty array
// or an empty string when nothing can be given.

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <zip.h>

class ZipReader : public QObject {
    Q_OBJECT

public:
    enum State { StateNotOpen = 0, StateOpen = 1, StateCloseFailed = 2 };

    explicit ZipReader(const QString &fileName);
    // The bytes are copied and kept alive for the life of the reader; `name`
    // stands for the file name in log messages.
    ZipReader(const QString &name, const QByteArray &data);
    ~ZipReader() override;

    int state() const { return m_state; }
    int fileCount() const { return m_fileCount; }

    QString entryFilename(int index) const;
    bool entryIsDirectory(int index) const;
    bool entryIsEncrypted(int index) const;
    bool entryIsSupported(int index) const;

    bool entryStat(int index) const;
    quint64 entrySize(int index) const;
    QDateTime entryTime(int index) const;

    // Empty when the entry is missing, larger than maxSize, or does not
    // inflate to exactly the size its header declares.
    QByteArray readData(int index, unsigned long long maxSize) const;
    QByteArray readData(const QString &name, unsigned long long maxSize) const;

    // Writes the entry to `path` (created or replaced as a whole, never half
    // written). The caller chooses the path; see SafeEntryFileName for names
    // taken from the archive.
    bool extractFile(int index, const QString &path, unsigned long long maxSize) const;
    bool extractFile(const QString &name, const QString &path, unsigned long long maxSize) const;

    bool compareFile(int index, const QString &path) const;
    bool compareFile(const QString &name, const QString &path) const;

    // Index of the entry with this name (whole stored path, letter case
    // ignored), -1 when there is none.
    int locate(const QString &name) const;

    // The last component of an entry name, usable as a file name inside a
    // folder: backslashes count as separators and a drive prefix is dropped.
    // Empty when nothing safe remains (empty, ".", "..").
    static QString SafeEntryFileName(const QString &entryName);

private:
    void openSource(zip_source_t *source, zip_error_t *error);
    // Opens the entry for reading only when it was examined successfully.
    zip_file_t *openEntry(int index) const;
    // Reads at most declared size + 1 bytes, so an entry that inflates to
    // more than it declares is seen and refused; sink gets each chunk.
    template<typename Sink> bool streamEntry(int index, Sink &&sink) const;

    QString m_fileName;
    QByteArray m_bytes;
    int m_state = StateNotOpen;
    int m_fileCount = 0;
    zip_t *m_archive = nullptr;

    mutable zip_stat_t m_statCache;
    mutable int m_statIndex = -1;
    mutable bool m_statValid = false;
};
