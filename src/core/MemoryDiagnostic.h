#pragma once

// A developer's heap-corruption detector: scatters sentinel blocks over the
// heap (64 permanent, 64 continuously replaced at random) and has a thread
// re-read them ten times a second. Creating one starts it; destroying it
// checks every block a last time and can print a full report. With
// forceFailures it corrupts random blocks to prove that detection works.

#include "MemoryDiagnosticThread.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>

class MemoryDiagnostic : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE explicit MemoryDiagnostic(bool reportAtEnd = false, bool forceFailures = false);
    ~MemoryDiagnostic() override;

    int permanentCount() const { return int(m_permanentEntries.size()); }
    int rotatingCount() const { return int(m_rotatingEntries.size()); }
    quint64 loopCount() const { return m_thread.loopCount(); }
    bool failureSeen() const { return m_failureSeen; }

public slots:
    void loopComplete();
    void memoryFailed();
    void ForceRandomFail();

private:
    MemoryDiagnosticThread m_thread;
    quint64 m_permanentTarget = 64;
    quint64 m_rotatingTarget = 64;
    quint64 m_activeCounter = 0;
    QList<std::shared_ptr<MemoryDiagnosticEntry>> m_permanentEntries;
    QList<std::shared_ptr<MemoryDiagnosticEntry>> m_rotatingEntries;
    QTimer m_forceFailTimer;
    bool m_reportAtEnd = false;
    bool m_failureSeen = false;
    QMetaObject::Connection m_loopConnection;
    QMetaObject::Connection m_failureConnection;
};
