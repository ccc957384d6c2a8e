#include "nesting/collision/util/ThreadPool.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace quorrin::util {

namespace {
thread_local ThreadPool *t_currentPool = nullptr;
}

struct ThreadPool::Batch {
    std::size_t count = 0;
    const std::function<void(std::size_t)> *task = nullptr;
    std::atomic<std::size_t> next { 0 };
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t done = 0;
    std::size_t failedIndex = 0;
    std::exception_ptr failure;
};

ThreadPool::ThreadPool(std::size_t threads)
{
    const std::size_t workers = threads > 1 ? threads - 1 : 0;
    m_workers.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { workerLoop(); });
}

ThreadPool::~ThreadPool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

void ThreadPool::work(Batch &batch)
{
    for (;;) {
        const std::size_t index = batch.next.fetch_add(1);
        if (index >= batch.count)
            return;
        std::exception_ptr failure;
        try {
            (*batch.task)(index);
        } catch (...) {
            failure = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(batch.mutex);
        if (failure && (!batch.failure || index < batch.failedIndex)) {
            batch.failure = failure;
            batch.failedIndex = index;
        }
        if (++batch.done == batch.count)
            batch.finished.notify_all();
    }
}

void ThreadPool::workerLoop()
{
    t_currentPool = this;
    for (;;) {
        std::shared_ptr<Batch> batch;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            batch = m_queue.front();
            // Every index is handed out: nobody else needs to see the batch.
            if (batch->next.load() >= batch->count)
                m_queue.pop_front();
        }
        work(*batch);
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = std::find(m_queue.begin(), m_queue.end(), batch);
        if (it != m_queue.end() && batch->next.load() >= batch->count)
            m_queue.erase(it);
    }
}

void ThreadPool::run(std::size_t count, const std::function<void(std::size_t)> &task)
{
    if (count == 0)
        return;
    auto batch = std::make_shared<Batch>();
    batch->count = count;
    batch->task = &task;
    if (!m_workers.empty() && count > 1) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(batch);
        }
        m_wake.notify_all();
    }
    ThreadPool *previous = std::exchange(t_currentPool, this);
    work(*batch);
    t_currentPool = previous;
    {
        std::unique_lock<std::mutex> lock(batch->mutex);
        batch->finished.wait(lock, [&] { return batch->done == batch->count; });
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = std::find(m_queue.begin(), m_queue.end(), batch);
        if (it != m_queue.end())
            m_queue.erase(it);
    }
    if (batch->failure)
        std::rethrow_exception(batch->failure);
}

ThreadPool &ThreadPool::current() { return t_currentPool ? *t_currentPool : global(); }

ThreadPool &ThreadPool::global()
{
    static ThreadPool pool(std::max<std::size_t>(1, std::thread::hardware_concurrency()));
    return pool;
}

ThreadPool::Scope::Scope(ThreadPool &pool)
    : m_previous(std::exchange(t_currentPool, &pool))
{
}

ThreadPool::Scope::~Scope() { t_currentPool = m_previous; }

} // namespace quorrin::util
