#include "MemoryDiagnosticEntry.h"

#include <algorithm>

namespace {

void memoryEntryAppendEscapedWord(QString &out, quint32 word)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    for (int i = 0; i < 4; ++i) { // memory order: least significant byte first
        const quint8 byte = quint8(word >> (8 * i));
        if (byte >= 32 && byte <= 126) {
            out += QLatin1Char(char(byte));
        } else {
            out += QLatin1String("\\x");
            out += QLatin1Char(hexDigits[byte >> 4]);
            out += QLatin1Char(hexDigits[byte & 0xF]);
        }
    }
}

} // namespace

MemoryDiagnosticEntry::MemoryDiagnosticEntry(const QByteArray &name)
    : memory(new quint32[Words])
    , name(name)
{
    std::fill(memory.get(), memory.get() + Words, pattern);
}

bool MemoryDiagnosticEntry::isIntact() const
{
    if (!memory)
        return true;
    const quint32 *words = memory.get();
    // Four words per step: the check runs over 128 blocks ten times a second.
    for (int i = 0; i < Words; i += 4) {
        if ((words[i] ^ pattern) | (words[i + 1] ^ pattern) | (words[i + 2] ^ pattern)
            | (words[i + 3] ^ pattern))
            return false;
    }
    return true;
}

int MemoryDiagnosticEntry::differingWords() const
{
    if (!memory)
        return 0;
    return int(std::count_if(memory.get(), memory.get() + Words,
                             [this](quint32 word) { return word != pattern; }));
}

QString MemoryDiagnosticEntry::summary() const
{
    return QLatin1Char('[') + QLatin1String(failedAt != 0 ? "FAIL:" : "  ok:")
        + QString::number(quintptr(this), 16) + QLatin1Char(' ') + QString::fromLatin1(name)
        + QLatin1Char(']');
}

QString MemoryDiagnosticEntry::differenceDump() const
{
    if (!memory)
        return QString();
    const quint32 *words = memory.get();
    QString map;
    for (int group = 0; group < Words / WordsPerGroup; ++group) {
        const quint32 *begin = words + group * WordsPerGroup;
        const bool changed = std::any_of(begin, begin + WordsPerGroup,
                                         [this](quint32 word) { return word != pattern; });
        map += QLatin1Char(changed ? '*' : '.');
    }
    QString runs;
    for (int i = 0; i < Words;) {
        if (words[i] == pattern) {
            ++i;
            continue;
        }
        runs += QString::number(i) + QLatin1String(":\"");
        for (; i < Words && words[i] != pattern; ++i)
            memoryEntryAppendEscapedWord(runs, words[i]);
        runs += QLatin1String("\" ");
    }
    return map + QLatin1String(" (diff ") + QString::number(differingWords()) + QLatin1String(") ")
        + runs;
}

QString MemoryDiagnosticEntry::failureMessage() const
{
    QString message
        = QLatin1String("memory block failed integrity check:") + QString::fromLatin1(name);
    const int differing = differingWords();
    if (differing > 0)
        message
            += QLatin1Char(' ') + QString::number(differing) + QLatin1String(" bytes different");
    return message;
}
