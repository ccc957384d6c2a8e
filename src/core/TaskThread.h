#pragma once

// The worker of a TaskQueue: runs the current task's work once per start,
// times it and records the outcome in the task. Nothing thrown by the work
// escapes run().

#include <QThread>

#include <functional>

// One queued work item. The result pointer is opaque: the work creates
// what it points to and the completion takes it over.
struct TaskQueueTask {
    std::function<void *()> work;
    std::function<void(void *result, bool failed, quint64 elapsedMs)> done;
    void *result = nullptr;
    bool failed = false; // the work threw, or there was none
    quint64 elapsedMs = 0;
};

class TaskThread : public QThread {
    Q_OBJECT

public:
    TaskThread();

    // Set before each start; not owned.
    void setTask(TaskQueueTask *task) { m_task = task; }
    TaskQueueTask *task() const { return m_task; }

signals:
    void resultReady(void *result, bool failed, unsigned long elapsedMs);

protected:
    void run() override;

private:
    TaskQueueTask *m_task = nullptr;
};
