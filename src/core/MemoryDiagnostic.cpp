#include "MemoryDiagnostic.h"

#include "Core_Random.h"

#include <QDebug>

namespace {
constexpr int MemoryDiagnosticForceFailIntervalMs = 200;
}

MemoryDiagnostic::MemoryDiagnostic(bool reportAtEnd, bool forceFailures)
    : m_reportAtEnd(reportAtEnd)
{
    // The thread object lives here, so both slots run queued on this thread.
    m_loopConnection = connect(&m_thread, &MemoryDiagnosticThread::loopComplete, this,
                               &MemoryDiagnostic::loopComplete, Qt::AutoConnection);
    m_failureConnection = connect(&m_thread, &MemoryDiagnosticThread::memoryFailure, this,
                                  &MemoryDiagnostic::memoryFailed, Qt::AutoConnection);
    m_thread.setRunning(true);
    m_thread.start(QThread::InheritPriority);
    if (forceFailures) {
        connect(&m_forceFailTimer, &QTimer::timeout, this, &MemoryDiagnostic::ForceRandomFail);
        m_forceFailTimer.start(MemoryDiagnosticForceFailIntervalMs);
    }
}

MemoryDiagnostic::~MemoryDiagnostic()
{
    m_forceFailTimer.stop();
    disconnect(m_loopConnection);
    disconnect(m_failureConnection);
    m_thread.setRunning(false);
    m_thread.wait();
    m_thread.finalCheck();
    if (m_reportAtEnd || m_failureSeen)
        m_thread.writeFinalReport();
    for (const auto &entry : std::as_const(m_permanentEntries))
        m_thread.removeEntry(entry.get());
    for (const auto &entry : std::as_const(m_rotatingEntries))
        m_thread.removeEntry(entry.get());
    m_permanentEntries.clear();
    m_rotatingEntries.clear();
}

void MemoryDiagnostic::loopComplete()
{
    if (quint64(m_permanentEntries.size()) < m_permanentTarget) {
        const QByteArray name = "autoguard init " + QByteArray::number(m_permanentEntries.size());
        m_permanentEntries.append(m_thread.addEntry(name));
        return;
    }
    while (!m_rotatingEntries.isEmpty() && quint64(m_rotatingEntries.size()) >= m_rotatingTarget) {
        const int index = Core_Random::Bounded(int(m_rotatingEntries.size()));
        // Out of the checker's list first, so the thread never reads a freed block.
        m_thread.removeEntry(m_rotatingEntries.at(index).get());
        m_rotatingEntries.removeAt(index);
    }
    const QByteArray name = "autoguard active " + QByteArray::number(m_activeCounter++);
    m_rotatingEntries.append(m_thread.addEntry(name));
}

void MemoryDiagnostic::memoryFailed()
{
    qDebug() << "Memory Diagnostics have detected corrupt sentinel blocks";
    m_thread.writeContextReportLocked();
    m_failureSeen = true;
}

void MemoryDiagnostic::ForceRandomFail() { m_thread.forceRandomFail(); }
