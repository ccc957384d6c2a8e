#include "nesting/collision/util/ThreadPool.h"

#include "nesting/collision/util/FatalError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <vector>

using quorrin::util::ThreadPool;

TEST(ThreadPoolTest, RunsEveryTaskOnceAndNests)
{
    for (std::size_t threads : { 1u, 2u, 5u }) {
        SCOPED_TRACE(threads);
        ThreadPool pool(threads);
        EXPECT_EQ(pool.thread_count(), threads);
        std::vector<std::atomic<int>> hits(200);
        pool.run(hits.size(), [&](std::size_t i) {
            hits[i]++;
            // A task starting a batch on its own pool must not deadlock.
            EXPECT_EQ(&ThreadPool::current(), &pool);
            pool.run(3, [&](std::size_t) { hits[i]++; });
        });
        for (const auto &h : hits)
            EXPECT_EQ(h.load(), 4);
        pool.run(0, [](std::size_t) { FAIL(); });
    }
}

TEST(ThreadPoolTest, TheCallerGetsTheLowestFailingTasksException)
{
    ThreadPool pool(4);
    std::atomic<int> ran { 0 };
    try {
        pool.run(64, [&](std::size_t i) {
            ran++;
            if (i == 40)
                throw std::bad_alloc();
            if (i == 17)
                quorrin::util::fatal("task 17 failed");
        });
        FAIL() << "no exception";
    } catch (const quorrin::util::FatalError &error) {
        EXPECT_STREQ(error.what(), "task 17 failed");
    }
    EXPECT_EQ(ran.load(), 64);
    // The pool still works afterwards.
    std::atomic<int> after { 0 };
    pool.run(10, [&](std::size_t) { after++; });
    EXPECT_EQ(after.load(), 10);
}

TEST(ThreadPoolTest, ScopeSetsTheCurrentPool)
{
    ThreadPool pool(2);
    EXPECT_EQ(&ThreadPool::current(), &ThreadPool::global());
    {
        ThreadPool::Scope scope(pool);
        EXPECT_EQ(&ThreadPool::current(), &pool);
    }
    EXPECT_EQ(&ThreadPool::current(), &ThreadPool::global());
}
