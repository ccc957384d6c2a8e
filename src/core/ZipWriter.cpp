#include "ZipWriter.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Proves that the destination can be written without touching what is there:
// an existing file is opened without truncation, a new one is created and
// removed again (the archive itself appears only at close).
bool zipWriterCanCreate(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (info.exists() || info.isSymLink()) {
        QFile file(fileName);
        return info.isFile() && file.open(QIODevice::ReadWrite);
    }
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    file.close();
    file.remove();
    return true;
}

} // namespace

ZipWriter::ZipWriter(const QString &fileName)
    : m_fileName(fileName)
{
    int errorCode = 0;
    if (zipWriterCanCreate(fileName))
        m_archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE,
                             &errorCode);
    if (m_archive)
        m_state = StateOpen;
    else
        qDebug() << "zip file" << m_fileName << "failed to open";
}

ZipWriter::~ZipWriter()
{
    if (m_state == StateOpen)
        close();
}

bool ZipWriter::setCompression(zip_int64_t index, const QString &name)
{
    if (zip_set_file_compression(m_archive, zip_uint64_t(index), ZIP_CM_DEFLATE,
                                 zip_uint32_t(m_compressionLevel))
        == 0)
        return true;
    qDebug() << "zip file" << m_fileName << "cannot compress" << name << zip_strerror(m_archive);
    zip_delete(m_archive, zip_uint64_t(index));
    return false;
}

bool ZipWriter::appendData(const QString &name, const QByteArray &data)
{
    if (m_state != StateOpen)
        return false;
    const QByteArray utf8Name = name.toUtf8();
    if (data.isEmpty() && name.endsWith(QLatin1Char('/'))) {
        if (zip_dir_add(m_archive, utf8Name.constData(), ZIP_FL_ENC_UTF_8) < 0)
            return false;
        ++m_entryCount;
        return true;
    }
    m_pendingData.append(data);
    const QByteArray &kept = m_pendingData.constLast();
    zip_source_t *source
        = zip_source_buffer(m_archive, kept.constData(), zip_uint64_t(kept.size()), 0);
    if (!source) {
        m_pendingData.removeLast();
        return false;
    }
    const zip_int64_t index
        = zip_file_add(m_archive, utf8Name.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        qDebug() << "zip file" << m_fileName << "cannot add" << name << zip_strerror(m_archive);
        zip_source_free(source);
        m_pendingData.removeLast();
        return false;
    }
    if (!setCompression(index, name))
        return false;
    ++m_entryCount;
    return true;
}

bool ZipWriter::appendFile(const QString &name, const QString &path)
{
    if (m_state != StateOpen)
        return false;
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return false;
    zip_source_t *source = zip_source_file(m_archive, QFile::encodeName(path).constData(), 0, -1);
    if (!source)
        return false;
    const zip_int64_t index
        = zip_file_add(m_archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        qDebug() << "zip file" << m_fileName << "cannot add" << name << zip_strerror(m_archive);
        zip_source_free(source);
        return false;
    }
    if (!setCompression(index, name))
        return false;
    ++m_entryCount;
    return true;
}

bool ZipWriter::writeEmptyArchive()
{
    // The library writes no file for an archive without entries; an empty
    // archive is just its end-of-central-directory record.
    QByteArray record(22, '\0');
    record[0] = 'P';
    record[1] = 'K';
    record[2] = 0x05;
    record[3] = 0x06;
    QSaveFile file(m_fileName);
    return file.open(QIODevice::WriteOnly) && file.write(record) == record.size() && file.commit();
}

bool ZipWriter::close()
{
    if (m_state != StateOpen)
        return false;
    QString reason;
    bool ok = zip_close(m_archive) == 0;
    if (!ok) {
        reason = QString::fromUtf8(zip_strerror(m_archive));
        zip_discard(m_archive);
    }
    m_archive = nullptr;
    m_pendingData.clear();
    if (ok && m_entryCount == 0)
        ok = writeEmptyArchive();
    if (ok) {
        m_state = StateNotOpen;
        return true;
    }
    m_state = StateCloseFailed;
    qDebug() << "zip file" << m_fileName << "failed to close" << reason;
    return false;
}
