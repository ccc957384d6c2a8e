#include "ZipReader.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

constexpr qint64 ZipReaderChunkBytes = 64 * 1024;
constexpr qint64 ZipReaderCompareChunkBytes = 10240;
// Up-front reservation for readData; beyond it the array grows with the
// bytes that really arrive, so a lying header cannot make us allocate.
constexpr qint64 ZipReaderMaxReserveBytes = 16 * 1024 * 1024;
// The DOS directory attribute in the low byte of an entry's external attributes.
constexpr zip_uint32_t ZipReaderDosDirectoryBit = 0x10;

} // namespace

ZipReader::ZipReader(const QString &fileName)
    : m_fileName(fileName)
{
    std::memset(&m_statCache, 0, sizeof m_statCache);
    int errorCode = 0;
    m_archive = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &errorCode);
    if (m_archive) {
        m_state = StateOpen;
        m_fileCount = int(std::min<zip_int64_t>(zip_get_num_entries(m_archive, 0), INT_MAX));
    } else {
        qDebug() << "zip file" << m_fileName << "failed to open";
    }
}

ZipReader::ZipReader(const QString &name, const QByteArray &data)
    : m_fileName(name)
    , m_bytes(data)
{
    std::memset(&m_statCache, 0, sizeof m_statCache);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source
        = zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
    if (source)
        openSource(source, &error);
    else
        qDebug() << "zip file" << m_fileName << "failed to open";
    zip_error_fini(&error);
}

void ZipReader::openSource(zip_source_t *source, zip_error_t *error)
{
    m_archive = zip_open_from_source(source, ZIP_RDONLY, error);
    if (m_archive) {
        m_state = StateOpen;
        m_fileCount = int(std::min<zip_int64_t>(zip_get_num_entries(m_archive, 0), INT_MAX));
    } else {
        zip_source_free(source);
        qDebug() << "zip file" << m_fileName << "failed to open";
    }
}

ZipReader::~ZipReader()
{
    if (m_state != StateOpen)
        return;
    if (zip_close(m_archive) == 0) {
        m_state = StateNotOpen;
    } else {
        m_state = StateCloseFailed;
        qDebug() << "zip file" << m_fileName << "failed to close";
        zip_discard(m_archive);
    }
    m_archive = nullptr;
}

bool ZipReader::entryStat(int index) const
{
    if (m_state != StateOpen)
        return false;
    if (index == m_statIndex)
        return m_statValid;
    m_statIndex = index;
    zip_stat_init(&m_statCache);
    m_statValid = index >= 0 && index < m_fileCount
        && zip_stat_index(m_archive, zip_uint64_t(index), 0, &m_statCache) == 0
        && (m_statCache.valid & ZIP_STAT_SIZE);
    return m_statValid;
}

QString ZipReader::entryFilename(int index) const
{
    if (m_state != StateOpen || index < 0 || index >= m_fileCount)
        return QString();
    const char *name = zip_get_name(m_archive, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
    return name ? QString::fromUtf8(name) : QString();
}

bool ZipReader::entryIsDirectory(int index) const
{
    if (m_state != StateOpen || index < 0 || index >= m_fileCount)
        return false;
    if (entryFilename(index).endsWith(QLatin1Char('/')))
        return true;
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(m_archive, zip_uint64_t(index), 0, &system, &attributes)
        != 0)
        return false;
    return (attributes & ZipReaderDosDirectoryBit) != 0;
}

bool ZipReader::entryIsEncrypted(int index) const
{
    return entryStat(index) && (m_statCache.valid & ZIP_STAT_ENCRYPTION_METHOD)
        && m_statCache.encryption_method != ZIP_EM_NONE;
}

bool ZipReader::entryIsSupported(int index) const
{
    if (!entryStat(index))
        return false;
    if (entryIsEncrypted(index))
        return false; // we never hold a password
    return (m_statCache.valid & ZIP_STAT_COMP_METHOD)
        && zip_compression_method_supported(m_statCache.comp_method, 0);
}

quint64 ZipReader::entrySize(int index) const
{
    return entryStat(index) ? quint64(m_statCache.size) : 0;
}

QDateTime ZipReader::entryTime(int index) const
{
    if (!entryStat(index) || !(m_statCache.valid & ZIP_STAT_MTIME))
        return QDateTime::fromSecsSinceEpoch(0);
    return QDateTime::fromSecsSinceEpoch(qint64(m_statCache.mtime));
}

int ZipReader::locate(const QString &name) const
{
    if (m_state != StateOpen)
        return -1;
    const zip_int64_t index
        = zip_name_locate(m_archive, name.toUtf8().constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    return index >= 0 && index < m_fileCount ? int(index) : -1;
}

zip_file_t *ZipReader::openEntry(int index) const
{
    if (!entryStat(index))
        return nullptr;
    return zip_fopen_index(m_archive, zip_uint64_t(index), 0);
}

template<typename Sink> bool ZipReader::streamEntry(int index, Sink &&sink) const
{
    zip_file_t *file = openEntry(index);
    if (!file)
        return false;
    const quint64 declared = m_statCache.size;
    std::vector<char> buffer(static_cast<size_t>(ZipReaderChunkBytes));
    quint64 total = 0;
    bool ok = true;
    for (;;) {
        // One byte past the declared size is enough to notice a lie.
        const quint64 want = std::min<quint64>(quint64(ZipReaderChunkBytes), declared + 1 - total);
        const zip_int64_t got = zip_fread(file, buffer.data(), want);
        if (got < 0) {
            qDebug() << "zip file" << m_fileName << "entry" << index
                     << "cannot be read:" << zip_file_strerror(file);
            ok = false;
            break;
        }
        if (got == 0)
            break;
        total += quint64(got);
        if (total > declared) {
            qDebug() << "zip file" << m_fileName << "entry" << index
                     << "refused: it inflates beyond its declared size";
            ok = false;
            break;
        }
        if (!sink(buffer.data(), qint64(got))) {
            ok = false;
            break;
        }
    }
    zip_fclose(file);
    return ok && total == declared;
}

QByteArray ZipReader::readData(int index, unsigned long long maxSize) const
{
    if (!entryStat(index))
        return QByteArray();
    const quint64 size = m_statCache.size;
    if (size > maxSize || size >= quint64(INT_MAX))
        return QByteArray();
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min<quint64>(size, quint64(ZipReaderMaxReserveBytes))));
    const bool ok = streamEntry(index, [&bytes](const char *data, qint64 count) {
        bytes.append(data, qsizetype(count));
        return true;
    });
    return ok ? bytes : QByteArray();
}

QByteArray ZipReader::readData(const QString &name, unsigned long long maxSize) const
{
    const int index = locate(name);
    return index >= 0 ? readData(index, maxSize) : QByteArray();
}

bool ZipReader::extractFile(int index, const QString &path, unsigned long long maxSize) const
{
    // An entry we cannot examine has no trustworthy size: refuse it.
    if (!entryStat(index) || m_statCache.size > maxSize)
        return false;
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        qDebug() << "zip file" << m_fileName << "cannot write" << path << out.errorString();
        return false;
    }
    const bool ok = streamEntry(
        index, [&out](const char *data, qint64 count) { return out.write(data, count) == count; });
    if (!ok) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool ZipReader::extractFile(const QString &name, const QString &path,
                            unsigned long long maxSize) const
{
    const int index = locate(name);
    return index >= 0 && extractFile(index, path, maxSize);
}

bool ZipReader::compareFile(int index, const QString &path) const
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    if (!entryStat(index) || quint64(info.size()) != quint64(m_statCache.size))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    zip_file_t *entry = openEntry(index);
    if (!entry)
        return false;

    std::vector<char> fromFile(static_cast<size_t>(ZipReaderCompareChunkBytes));
    std::vector<char> fromEntry(static_cast<size_t>(ZipReaderCompareChunkBytes));
    quint64 remaining = m_statCache.size;
    bool equal = true;
    while (equal && remaining > 0) {
        const qint64 count
            = qint64(std::min<quint64>(remaining, quint64(ZipReaderCompareChunkBytes)));
        equal = file.read(fromFile.data(), count) == count
            && zip_fread(entry, fromEntry.data(), zip_uint64_t(count)) == count
            && std::memcmp(fromFile.data(), fromEntry.data(), size_t(count)) == 0;
        remaining -= quint64(count);
    }
    // The entry must also end where it says it does (and pass its checksum,
    // which the library verifies on reaching the end).
    if (equal)
        equal = zip_fread(entry, fromEntry.data(), 1) == 0;
    zip_fclose(entry);
    return equal;
}

bool ZipReader::compareFile(const QString &name, const QString &path) const
{
    const int index = locate(name);
    return index >= 0 && compareFile(index, path);
}

QString ZipReader::SafeEntryFileName(const QString &entryName)
{
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QString();
    QString last = parts.last();
    if (last.size() >= 2 && last.at(1) == QLatin1Char(':') && last.at(0).isLetter())
        last.remove(0, 2);
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String(".."))
        return QString();
    for (const QChar c : std::as_const(last)) {
        if (c.unicode() < 0x20)
            return QString(); // control characters (NUL above all) never make a file name
    }
    return last;
}
