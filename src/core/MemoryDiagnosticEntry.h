#pragma once

// One sentinel block of the memory diagnostic: 4096 bytes filled with a known
// pattern, so any stray write into it shows.

#include <QByteArray>
#include <QString>

#include <memory>

class MemoryDiagnosticEntry {
public:
    static constexpr quint32 Pattern = 42000042; // 0x0280DEAA
    static constexpr int Words = 1024;
    static constexpr int WordsPerGroup = 32;

    explicit MemoryDiagnosticEntry(const QByteArray &name);

    bool isIntact() const;
    int differingWords() const;

    // "[FAIL:<address> <name>]" or "[  ok:<address> <name>]".
    QString summary() const;
    // The group map, the difference count and the escaped differing runs.
    QString differenceDump() const;
    // The line logged when the block is first found changed.
    QString failureMessage() const;

    std::shared_ptr<quint32[]> memory;
    quint32 pattern = Pattern;
    QByteArray name;
    qint64 failedAt = 0; // ms since the epoch; 0 while intact
};
