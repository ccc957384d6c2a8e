#pragma once

// Writes one zip archive, entry by entry, deflated at the best level. The
// archive is assembled beside its destination and takes the destination's
// name at close(), so a crash never leaves a half-written archive under it.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <zip.h>

class ZipWriter : public QObject {
    Q_OBJECT

public:
    enum State { StateNotOpen = 0, StateOpen = 1, StateCloseFailed = 2 };

    explicit ZipWriter(const QString &fileName);
    // Closes the archive when still open, so a writer that is simply
    // destroyed leaves a complete archive.
    ~ZipWriter() override;

    // A name ending in "/" with no data adds a folder entry.
    bool appendData(const QString &name, const QByteArray &data);
    bool appendFile(const QString &name, const QString &path);
    bool close();

    int state() const { return m_state; }

private:
    bool setCompression(zip_int64_t index, const QString &name);
    bool writeEmptyArchive();

    QString m_fileName;
    int m_state = StateNotOpen;
    zip_t *m_archive = nullptr;
    int m_compressionLevel = 9;
    int m_entryCount = 0;
    // The library reads the added bytes only when the archive is closed.
    QList<QByteArray> m_pendingData;
};
