#include "TaskThread.h"

#include "Core_Clock.h"

TaskThread::TaskThread()
    : QThread(nullptr)
{
}

void TaskThread::run()
{
    const qint64 startMs = Core_Clock::MonotonicMs();
    TaskQueueTask *task = m_task;
    if (!task)
        return;
    try {
        if (!task->work)
            throw std::bad_function_call();
        void *result = task->work();
        task->result = result;
        task->failed = false;
    } catch (...) {
        task->result = nullptr;
        task->failed = true;
    }
    task->elapsedMs = quint64(Core_Clock::MonotonicMs() - startMs);
    emit resultReady(task->result, task->failed, static_cast<unsigned long>(task->elapsedMs));
}
