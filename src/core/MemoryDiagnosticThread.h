#pragma once

// The checker of the memory diagnostic: re-reads every registered sentinel
// block ten times a second and reports a changed block once, with its
// neighbours in address order.

#include "MemoryDiagnosticEntry.h"

#include <QList>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <memory>

class MemoryDiagnosticThread : public QThread {
    Q_OBJECT

public:
    static constexpr int PassIntervalMs = 100;

    MemoryDiagnosticThread();

    // Registers a new block; the caller owns it and calls removeEntry before
    // letting it go.
    std::shared_ptr<MemoryDiagnosticEntry> addEntry(const QByteArray &name);
    void removeEntry(MemoryDiagnosticEntry *entry);

    // Test mode: one random word of one random block gets a random value.
    void forceRandomFail();

    void setRunning(bool running);
    quint64 loopCount() const { return m_loopCount; }
    int entryCount() const;

    // Both take the mutex.
    void writeContextReportLocked();
    void writeFinalReport();
    // Checks every block not yet failed, once (after the thread has stopped).
    void finalCheck();

signals:
    void loopComplete();
    void memoryFailure();

protected:
    void run() override;

private:
    // The caller holds m_mutex.
    void writeContextReport();
    QList<MemoryDiagnosticEntry *> sortedEntries() const;
    bool checkEntry(MemoryDiagnosticEntry *entry);

    QList<MemoryDiagnosticEntry *> m_entries; // registration order, not owned
    std::atomic<bool> m_running { false };
    std::atomic<quint64> m_loopCount { 0 };
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
};
