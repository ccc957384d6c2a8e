#pragma once

#include "ProtocolFuture.h"
#include "core/ToolPosition.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QThread>

#include <atomic>

class Protocol_GCode_Base;

// The worker that talks to one G-code controller. It owns its port work,
// takes the protocol's hand-overs (one command, a command sequence or a
// job) from the shared fields of Protocol_GCode_Base and reports back
// through flags and values that the GUI thread only reads. Real-time bytes
// (feed hold, resume, reset, overrides) reach it through a small queue and
// bypass any running stream.
//
// This class holds the state both threads share; a controller family's
// thread derives from it and implements run(). Every wait of run() must be
// bounded and watch stopRequested, so Release can stop it by its flag.
class Protocol_GCode_Thread : public QThread {
    Q_OBJECT

public:
    // Real-time byte -> type flags of the controller family.
    using RealtimeTable = QMap<char, int>;

    explicit Protocol_GCode_Thread(Protocol_GCode_Base *protocol);
    ~Protocol_GCode_Thread() override;

    // One real-time byte, optionally followed by a line feed, that the
    // table holds.
    bool IsImmediateCommand(const QByteArray &command) const;
    bool IsRealtimeByte(char byte) const;
    // Queues a real-time byte; the thread sends it on its next cycle.
    void AddImmediateCommand(char byte);
    // Thread side: the queued bytes, in order, and an empty queue.
    QByteArray TakeQueuedImmediateCommands();

    // Replace or extend the table; only before the thread starts.
    void SetImmediateCommands(const RealtimeTable &table);
    void ExtendImmediateCommands(const RealtimeTable &table);
    RealtimeTable ImmediateCommands() const;

    // Reply parsers of the controller family; the base understands none.
    virtual void ParseStatus(QByteArray &) { }
    virtual void ParseProbe(QByteArray &) { }
    virtual void ParseTLO(QByteArray &) { }
    virtual bool IsProbeResult(QByteArray &) { return false; }
    virtual bool IsTLOResult(QByteArray &) { return false; }

    // The controller's settings ($n=value), as the thread last read them.
    QMap<int, float> ControllerSettings() const;
    void SetControllerSetting(int number, float value);
    // Probe touch points, oldest first.
    void PushToolPos(const ToolPosition &position);
    bool PopToolPos(ToolPosition &position);

    QByteArray TakeCaptureBuffer();
    void AppendCapture(const QByteArray &line);
    void ClearCaptureBuffer();

    Protocol_GCode_Base *protocol; // not owned

    std::atomic<bool> stopRequested { false };
    std::atomic<bool> connected { false };
    std::atomic<bool> streaming { false };
    std::atomic<bool> busy { false };
    std::atomic<bool> paused { false };
    std::atomic<bool> abortRequested { false };
    std::atomic<bool> captureOutput { false };
    std::atomic<bool> positionQueriesPaused { false };
    std::atomic<bool> waitingForReply { false };
    std::atomic<float> progress { 0 };
    std::atomic<float> jobTime { -1 };
    std::atomic<float> jobRemain { -1 };
    std::atomic<int> connectionState { 0 }; // 4: running
    std::atomic<int> startupStep { 0 }; // 4 and above: handshake done
    std::atomic<int> clusterSize { 8 };
    std::atomic<int> machineState { 0 }; // 1 Idle, 2 Run, 3 Hold, ... 0 unknown
    // Answered when a position report arrives after a real-time query.
    ProtocolFuture positionReply;

protected:
    mutable QMutex m_mutex; // the queue, the table and the capture buffer
    QByteArray m_immediate;
    RealtimeTable m_realtime;
    QByteArray m_capture;
    QMap<int, float> m_controllerSettings;
    QList<ToolPosition> m_toolPositions;
};
