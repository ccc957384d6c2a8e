#include "TaskThread.h"

TaskThread::TaskThread()
    : QThread(nullptr)
{
}

void TaskThread::run()
{
    m_clock.start();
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
    task->elapsedMs = quint64(m_clock.elapsed());
    emit resultReady(task->result, task->failed, static_cast<unsigned long>(task->elapsedMs));
}
