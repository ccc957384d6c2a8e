#include "TaskQueue.h"

#include <QDebug>

TaskQueue::TaskQueue()
{
    // The thread object lives on this thread, so the notification arrives
    // queued here after each run.
    connect(&m_thread, &QThread::finished, this, &TaskQueue::threadFinished, Qt::AutoConnection);
}

TaskQueue::~TaskQueue()
{
    for (TaskQueueTask *task : m_pending)
        delete task;
    m_pending.clear();
    m_thread.wait();
    completeCurrent();
}

void TaskQueue::enqueue(const Work &work, const Done &done)
{
    auto *task = new TaskQueueTask;
    task->work = work;
    task->done = done;
    m_pending.push_back(task);
    if (!m_current)
        startNext();
}

void TaskQueue::startNext()
{
    if (m_pending.empty())
        return;
    m_current = m_pending.front();
    m_pending.pop_front();
    m_thread.setTask(m_current);
    m_thread.start(QThread::InheritPriority);
}

void TaskQueue::completeCurrent()
{
    TaskQueueTask *task = m_current;
    if (!task)
        return;
    try {
        if (!task->done)
            throw std::bad_function_call();
        task->done(task->result, task->failed, task->elapsedMs);
    } catch (...) {
        qDebug() << "TaskQueue: caught exception in callback";
    }
    delete task;
    m_current = nullptr;
}

void TaskQueue::threadFinished()
{
    completeCurrent();
    if (!m_current)
        startNext();
}
