#pragma once

// Runs work items one at a time on a single worker thread and hands each
// result back, in enqueue order, on the queue's own thread. enqueue() must be
// called on that thread.

#include "TaskThread.h"

#include <QObject>

#include <deque>
#include <functional>

class TaskQueue : public QObject {
    Q_OBJECT

public:
    using Work = std::function<void *()>;
    using Done = std::function<void(void *result, bool failed, quint64 elapsedMs)>;

    TaskQueue();
    // Drops pending tasks without their completions, waits for the running
    // one and still calls its completion, on the destroying thread.
    ~TaskQueue() override;

    void enqueue(const Work &work, const Done &done);

    bool isIdle() const { return m_current == nullptr; }
    int pendingCount() const { return int(m_pending.size()); }

private slots:
    void threadFinished();

private:
    void completeCurrent();
    void startNext();

    TaskThread m_thread;
    std::deque<TaskQueueTask *> m_pending;
    TaskQueueTask *m_current = nullptr;
};
