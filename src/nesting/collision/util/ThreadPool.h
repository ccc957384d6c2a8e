#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quorrin::util {

// A fixed set of worker threads that run batches of indexed tasks. The
// calling thread works on its own batch too, so a task may start a batch of
// its own without deadlock. An exception (a fatal error, bad_alloc) thrown by
// any task is handed to the caller of that batch, never to std::terminate.
class ThreadPool {
public:
    // `threads` counts the caller: 1 runs everything on the calling thread.
    explicit ThreadPool(std::size_t threads);
    ~ThreadPool();
    ThreadPool(const ThreadPool &) = delete;
    ThreadPool &operator=(const ThreadPool &) = delete;

    std::size_t thread_count() const { return m_workers.size() + 1; }

    // Runs task(0) ... task(count - 1), returning when all have ended. When
    // tasks threw, the exception of the lowest index is rethrown here (so the
    // outcome does not depend on timing); the other tasks still ran.
    void run(std::size_t count, const std::function<void(std::size_t)> &task);

    // The pool of the calling thread: the one it works for, or the one a
    // Scope installed, else the global pool.
    static ThreadPool &current();
    // One worker per hardware thread, made on first use.
    static ThreadPool &global();

    // Makes `pool` the current pool of the calling thread while it lives.
    class Scope {
    public:
        explicit Scope(ThreadPool &pool);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        ThreadPool *m_previous;
    };

private:
    struct Batch;
    void workerLoop();
    static void work(Batch &batch);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Batch>> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

} // namespace quorrin::util
