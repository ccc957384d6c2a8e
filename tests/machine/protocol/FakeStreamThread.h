#pragma once

// A stand-in for a controller family's stream thread: it takes the
// protocol's hand-overs as the real thread does (acquire on commandQueued,
// then the payload), records them and answers ok (at once or after a set
// time), or, while stuck, takes the work and never finishes it. Installed
// as the protocol's thread; the protocol's Release stops it by its flag.
//
// The protocol's fixed 100 ms sleeps are replaced by StepSleep, which waits
// until this thread has run two more cycles, so waits count thread cycles
// instead of wall time.

#include "machine/protocol/Protocol_GCode_Base.h"
#include "machine/protocol/Protocol_GCode_Thread.h"

#include "core/Core_Clock.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <atomic>
#include <chrono>
#include <thread>

namespace OstraneTest {

class FakeStreamThread : public Protocol_GCode_Thread {
public:
    struct Taken {
        bool stream = false;
        bool job = false;
        QByteArray command;
        QList<QByteArray> pieces;
    };

    explicit FakeStreamThread(Protocol_GCode_Base *protocol)
        : Protocol_GCode_Thread(protocol)
    {
        connected = true;
        connectionState = 4;
        startupStep = 4;
    }

    QList<Taken> taken() const
    {
        QMutexLocker lock(&m_recordMutex);
        return m_taken;
    }
    // The homing command armed the origin check (and with which flag).
    bool HomeCheckArmed() const
    {
        QMutexLocker lock(&m_mutex);
        return m_homeSent;
    }
    bool OriginDetectionOff() const
    {
        QMutexLocker lock(&m_mutex);
        return m_originDetectionDisabled;
    }

    QByteArray sentRealtime() const
    {
        QMutexLocker lock(&m_recordMutex);
        return m_realtimeSent;
    }

    // Waits (bounded) until the thread has run two more cycles.
    void StepSleep()
    {
        const int target = cycles.load() + 2;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (cycles.load() < target && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
    }

    std::atomic<bool> stuck { false };
    // Cycles to let pass before taking a hand-over, as a busy machine
    // schedules the thread late.
    std::atomic<int> holdCycles { 0 };
    std::atomic<bool> answerOk { true };
    // Milliseconds (on Core_Clock) a taken command waits for its answer, as
    // a slow controller or a loaded machine makes it; while it waits, a reply
    // line that is not yet the answer comes every chatterEveryMs (0: none).
    std::atomic<qint64> answerAfterMs { 0 };
    std::atomic<qint64> chatterEveryMs { 0 };
    std::atomic<int> cycles { 0 };
    std::atomic<int> reportState { 0 }; // 0: status queries go unanswered

protected:
    void run() override
    {
        while (!stopRequested.load()) {
            const QByteArray realtime = TakeQueuedImmediateCommands();
            if (!realtime.isEmpty()) {
                QMutexLocker lock(&m_recordMutex);
                m_realtimeSent += realtime;
            }
            // A status query is answered with the scripted machine state.
            if (realtime.contains('?') && reportState.load() != 0) {
                machineState = reportState.load();
                positionReply.Resolve(true);
                statusReply.Resolve(true);
            }
            if (protocol->commandQueued.load(std::memory_order_acquire)
                && holdCycles.fetch_sub(1) <= 0) {
                holdCycles = 0;
                Taken work;
                work.stream = protocol->streamRequested.load(std::memory_order_relaxed);
                work.job = protocol->jobData.load(std::memory_order_relaxed);
                work.command = protocol->pendingCommand;
                work.pieces = protocol->jobPieces;
                {
                    QMutexLocker lock(&m_recordMutex);
                    m_taken.append(work);
                }
                protocol->commandQueued.store(false, std::memory_order_release);
                activity.fetch_add(1, std::memory_order_release);
                if (!stuck.load()) {
                    m_answerDue = true;
                    m_takenAtMs = Core_Clock::MonotonicMs();
                    m_chatters = 0;
                }
            }
            if (m_answerDue) {
                const qint64 waited = Core_Clock::MonotonicMs() - m_takenAtMs;
                const qint64 every = chatterEveryMs.load();
                for (; every > 0 && waited >= (m_chatters + 1) * every; ++m_chatters)
                    activity.fetch_add(1, std::memory_order_release);
                if (waited >= answerAfterMs.load()) {
                    m_answerDue = false;
                    protocol->commandOk.store(answerOk.load(), std::memory_order_relaxed);
                    protocol->commandDone.store(true, std::memory_order_release);
                }
            }
            cycles.fetch_add(1);
            std::this_thread::yield();
        }
    }

private:
    mutable QMutex m_recordMutex;
    QList<Taken> m_taken;
    QByteArray m_realtimeSent;
    // The taken command's answer, kept by the thread's loop alone.
    bool m_answerDue = false;
    qint64 m_takenAtMs = 0;
    qint64 m_chatters = 0;
};

} // namespace OstraneTest
