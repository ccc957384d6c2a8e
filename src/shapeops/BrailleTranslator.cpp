#include "BrailleTranslator.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <liblouis.h>
// liblouis names its emphasis kinds with object-like macros that would
// rewrite QFont::bold() and friends in any file compiled after this one.
#undef italic
#undef underline
#undef bold
#undef comp_emph_1
#undef comp_emph_2
#undef comp_emph_3

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

// Where Debian's liblouis looks for tables when no data path is set.
constexpr const char *LouisSystemTablesDir = "/usr/share/liblouis/tables";

// Output buffer of one line, in characters: it starts at twice the line's
// length plus this slack, doubles while liblouis stops short of the line's
// end, and gives up beyond sixteen times the length plus the larger slack.
constexpr int BrailleOutputStartSlack = 16;
constexpr int BrailleOutputLimitSlack = 256;
constexpr int BrailleOutputLimitFactor = 16;
// liblouis may drop the last items that do not fit (the escapes of undefined
// characters) yet report the whole line consumed; an output that comes this
// close to the end of its buffer is therefore redone in a larger one.
constexpr int BrailleOutputHeadroomCells = 32;

// liblouis keeps its table cache and log hook in globals; every call into
// it, and the tables folder override, sit behind this lock.
QMutex &brailleLouisMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &brailleTablesDirOverride()
{
    static QString folder;
    return folder;
}

void EXPORT_CALL brailleLouisLog(logLevels level, const char *message)
{
    if (level >= LOU_LOG_ERROR)
        qWarning("liblouis: %s", message);
    else if (level >= LOU_LOG_WARN)
        qDebug("liblouis: %s", message);
}

// Caller holds the lock.
void brailleInstallLogHookLocked()
{
    static bool installed = false;
    if (installed)
        return;
    lou_registerLogCallback(brailleLouisLog);
    installed = true;
}

// Caller holds the lock.
QString brailleTablesDirLocked()
{
    const QString &folder = brailleTablesDirOverride();
    if (!folder.isEmpty())
        return folder;
    // A data path set in this process means tables under its liblouis/tables.
    const char *dataPath = lou_getDataPath();
    if (dataPath && *dataPath)
        return QFile::decodeName(dataPath) + QStringLiteral("/liblouis/tables");
    return QString::fromLatin1(LouisSystemTablesDir);
}

// Debian's liblouis counts in 32-bit characters, other builds in UTF-16 units.
std::vector<widechar> brailleToWide(const QString &text)
{
    std::vector<widechar> wide;
    if constexpr (sizeof(widechar) == 4) {
        const QList<uint> ucs4 = text.toUcs4();
        wide.assign(ucs4.cbegin(), ucs4.cend());
    } else {
        wide.assign(text.utf16(), text.utf16() + text.size());
    }
    return wide;
}

QString brailleFromWide(const widechar *data, int count)
{
    if constexpr (sizeof(widechar) == 4) {
        const std::u32string ucs4(data, data + count);
        return QString::fromStdU32String(ucs4);
    } else {
        const std::u16string utf16(data, data + count);
        return QString::fromStdU16String(utf16);
    }
}

// One line into cells; caller holds the lock.
bool brailleTranslateLineLocked(const QByteArray &tableList, const QString &line, QString &cells)
{
    std::vector<widechar> input = brailleToWide(line);
    const size_t longestLine
        = size_t((INT_MAX / 2 - BrailleOutputLimitSlack - BrailleOutputHeadroomCells)
                 / BrailleOutputLimitFactor);
    if (input.size() > longestLine) {
        qWarning("BrailleTranslator: a line of %zu characters is too long to translate.",
                 input.size());
        return false;
    }
    const int length = int(input.size());
    const int limit = BrailleOutputLimitFactor * length + BrailleOutputLimitSlack;
    const int largest = limit + BrailleOutputHeadroomCells;
    int capacity = 2 * length + BrailleOutputStartSlack;
    std::vector<widechar> output;
    for (;;) {
        output.assign(size_t(capacity), 0);
        int consumed = length;
        int produced = capacity;
        if (!lou_translateString(tableList.constData(), input.data(), &consumed, output.data(),
                                 &produced, nullptr, nullptr, dotsIO | ucBrl))
            return false;
        const bool roomLeft = produced <= capacity - BrailleOutputHeadroomCells;
        if (consumed >= length && roomLeft) {
            cells = brailleFromWide(output.data(), std::max(produced, 0));
            return true;
        }
        if (capacity >= largest) {
            qWarning("BrailleTranslator: the Braille of a line exceeds %d cells.", limit);
            return false;
        }
        capacity = std::min(capacity * 2, largest);
    }
}

} // namespace

QString BrailleTranslator::DefaultTableName() { return QStringLiteral("en-ueb-g2.ctb"); }

QString BrailleTranslator::TablesDir()
{
    QMutexLocker locker(&brailleLouisMutex());
    return brailleTablesDirLocked();
}

void BrailleTranslator::SetTablesDir(const QString &folder)
{
    QMutexLocker locker(&brailleLouisMutex());
    brailleTablesDirOverride() = folder;
}

bool BrailleTranslator::IsTableAvailable(const QString &table)
{
    // A bare name only: a path could reach any file, and a comma would make
    // liblouis read a list of tables.
    if (table.isEmpty() || table.contains(QLatin1Char('/')) || table.contains(QLatin1Char('\\'))
        || table.contains(QLatin1Char(',')) || table.contains(QStringLiteral(".."))
        || table.contains(QChar(0)))
        return false;
    const QFileInfo folder(TablesDir());
    const QString canonicalFolder = folder.canonicalFilePath();
    if (canonicalFolder.isEmpty())
        return false;
    const QFileInfo file(folder.filePath() + QLatin1Char('/') + table);
    if (!file.isFile())
        return false;
    // A link out of the folder does not count as one of its tables.
    const QString canonicalFile = file.canonicalFilePath();
    return canonicalFile.startsWith(canonicalFolder + QLatin1Char('/'));
}

bool BrailleTranslator::Translate(const QString &table, const QString &text, QString &result)
{
    result.clear();
    QString name = table;
    if (!IsTableAvailable(name)) {
        qWarning().noquote() << QStringLiteral(
                                    "Braille table \"%1\" is not available; using \"%2\".")
                                    .arg(table, DefaultTableName());
        name = DefaultTableName();
    }
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);

    QMutexLocker locker(&brailleLouisMutex());
    if (lou_charSize() != int(sizeof(widechar))) {
        qWarning("BrailleTranslator: liblouis uses %d-byte characters, built for %d.",
                 lou_charSize(), int(sizeof(widechar)));
        return false;
    }
    brailleInstallLogHookLocked();
    const QByteArray tablePath
        = QFile::encodeName(brailleTablesDirLocked() + QLatin1Char('/') + name);
    if (tablePath.contains(',')) {
        // liblouis would split the folder's own name into a list of tables.
        qWarning("BrailleTranslator: the tables folder name contains a comma.");
        return false;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString cells;
        if (!lines.at(i).isEmpty() && !brailleTranslateLineLocked(tablePath, lines.at(i), cells))
            return false;
        if (i > 0)
            result += QLatin1Char('\n');
        result += cells;
    }
    return true;
}
