#include "MemoryDiagnosticThread.h"

#include "Core_Clock.h"
#include "Core_Random.h"

#include <QDateTime>
#include <QDebug>
#include <QMutexLocker>

#include <algorithm>

MemoryDiagnosticThread::MemoryDiagnosticThread() = default;

std::shared_ptr<MemoryDiagnosticEntry> MemoryDiagnosticThread::addEntry(const QByteArray &name)
{
    auto entry = std::make_shared<MemoryDiagnosticEntry>(name);
    QMutexLocker locker(&m_mutex);
    m_entries.append(entry.get());
    return entry;
}

void MemoryDiagnosticThread::removeEntry(MemoryDiagnosticEntry *entry)
{
    QMutexLocker locker(&m_mutex);
    m_entries.removeAll(entry);
}

int MemoryDiagnosticThread::entryCount() const
{
    QMutexLocker locker(&m_mutex);
    return int(m_entries.size());
}

void MemoryDiagnosticThread::forceRandomFail()
{
    QMutexLocker locker(&m_mutex);
    if (m_entries.size() < 2)
        return;
    MemoryDiagnosticEntry *entry = m_entries.at(Core_Random::Bounded(int(m_entries.size())));
    const int word = Core_Random::Bounded(MemoryDiagnosticEntry::Words - 1); // 0 to 1022
    if (entry->memory)
        entry->memory[word] = quint32(Core_Random::Bounded(2147483647)); // 0 to 2147483646
}

void MemoryDiagnosticThread::setRunning(bool running)
{
    QMutexLocker locker(&m_mutex);
    m_running = running;
    if (!running)
        m_wake.wakeAll();
}

bool MemoryDiagnosticThread::checkEntry(MemoryDiagnosticEntry *entry)
{
    if (entry->failedAt != 0 || !entry->memory || entry->isIntact())
        return false;
    entry->failedAt = Core_Clock::EpochMs();
    qDebug().noquote() << entry->failureMessage();
    return true;
}

void MemoryDiagnosticThread::run()
{
    while (m_running) {
        {
            QMutexLocker locker(&m_mutex);
            for (MemoryDiagnosticEntry *entry : std::as_const(m_entries)) {
                if (!checkEntry(entry))
                    continue;
                writeContextReport();
                emit memoryFailure();
            }
        }
        ++m_loopCount;
        emit loopComplete();
        QMutexLocker locker(&m_mutex);
        if (m_running)
            m_wake.wait(&m_mutex, PassIntervalMs);
    }
}

QList<MemoryDiagnosticEntry *> MemoryDiagnosticThread::sortedEntries() const
{
    QList<MemoryDiagnosticEntry *> sorted = m_entries;
    std::sort(sorted.begin(), sorted.end(), std::less<MemoryDiagnosticEntry *>());
    return sorted;
}

void MemoryDiagnosticThread::writeContextReportLocked()
{
    QMutexLocker locker(&m_mutex);
    writeContextReport();
}

void MemoryDiagnosticThread::writeContextReport()
{
    const QList<MemoryDiagnosticEntry *> sorted = sortedEntries();
    qDebug().noquote() << QStringLiteral("Memory Diagnostic:(%1) entries:%2")
                              .arg(quint64(m_loopCount))
                              .arg(sorted.size());
    // Every failed block with one intact neighbour on each side, "..." for gaps.
    bool lastLineWasEntry = false;
    bool previousFailed = true;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        MemoryDiagnosticEntry *entry = sorted.at(i);
        checkEntry(entry);
        if (entry->failedAt != 0) {
            if (i > 0 && !lastLineWasEntry)
                qDebug().noquote() << sorted.at(i - 1)->summary();
            qDebug().noquote() << entry->summary() + QLatin1String("  ") + entry->differenceDump();
            lastLineWasEntry = true;
            previousFailed = true;
        } else {
            if (previousFailed && i > 0) {
                qDebug().noquote() << entry->summary();
                lastLineWasEntry = true;
            } else if (lastLineWasEntry) {
                qDebug().noquote() << "...";
                lastLineWasEntry = false;
            }
            previousFailed = false;
        }
    }
}

void MemoryDiagnosticThread::finalCheck()
{
    QMutexLocker locker(&m_mutex);
    for (MemoryDiagnosticEntry *entry : std::as_const(m_entries))
        checkEntry(entry);
}

void MemoryDiagnosticThread::writeFinalReport()
{
    QMutexLocker locker(&m_mutex);
    qDebug().noquote() << QStringLiteral("Memory Diagnostic (%1): ").arg(quint64(m_loopCount));
    for (const MemoryDiagnosticEntry *entry : sortedEntries()) {
        if (entry->failedAt != 0)
            qDebug().noquote() << entry->summary() + QLatin1String("  ") + entry->differenceDump();
        else
            qDebug().noquote() << entry->summary();
    }
}
