#include "core/TaskQueue.h"

#include "CapturedLog.h"
#include "ManualClock.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QSignalSpy>

#include <atomic>
#include <memory>
#include <stdexcept>

// A thread-safe event journal, so the order of work and completions across
// the two threads can be checked afterwards.
class TaskJournal {
public:
    void add(const QString &event)
    {
        QMutexLocker locker(&m_mutex);
        m_events.append(event);
    }
    QStringList events() const
    {
        QMutexLocker locker(&m_mutex);
        return m_events;
    }
    int size() const { return int(events().size()); }

private:
    mutable QMutex m_mutex;
    QStringList m_events;
};

class TaskQueueTest : public testing::Test {
protected:
    TaskJournal m_journal;
};

TEST_F(TaskQueueTest, RunsOneAtATimeAndCompletesInOrderOnItsOwnThread)
{
    TaskQueue queue;
    QThread *guiThread = QThread::currentThread();
    std::atomic<bool> workOffGuiThread { true };
    std::atomic<bool> doneOnGuiThread { true };
    const int count = 5;
    for (int i = 0; i < count; ++i) {
        queue.enqueue(
            [this, i, guiThread, &workOffGuiThread]() -> void * {
                if (QThread::currentThread() == guiThread)
                    workOffGuiThread = false;
                m_journal.add(QStringLiteral("work %1").arg(i));
                return new int(i * 10);
            },
            [this, i, guiThread, &doneOnGuiThread](void *result, bool failed, quint64) {
                if (QThread::currentThread() != guiThread)
                    doneOnGuiThread = false;
                std::unique_ptr<int> value(static_cast<int *>(result));
                m_journal.add(QStringLiteral("done %1 %2 %3").arg(i).arg(*value).arg(failed));
            });
    }
    EXPECT_FALSE(queue.isIdle()) << "the first task starts at once";
    EXPECT_EQ(queue.pendingCount(), count - 1) << "the others wait";
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return queue.isIdle(); }));

    QStringList expected;
    for (int i = 0; i < count; ++i)
        expected << QStringLiteral("work %1").arg(i)
                 << QStringLiteral("done %1 %2 0").arg(i).arg(i * 10);
    EXPECT_EQ(m_journal.events(), expected);
    EXPECT_TRUE(workOffGuiThread);
    EXPECT_TRUE(doneOnGuiThread);
}

TEST_F(TaskQueueTest, FailuresAreReportedAndTheQueueCarriesOn)
{
    CapturedLog log;
    OstraneTest::ManualClock clock;
    TaskQueue queue;
    struct Outcome {
        void *result = reinterpret_cast<void *>(1);
        bool failed = false;
        quint64 ms = 0;
    };
    Outcome throwing, empty;
    queue.enqueue(
        [&clock]() -> void * {
            clock.Advance(20);
            throw std::runtime_error("work failed");
        },
        [&throwing](void *result, bool failed, quint64 ms) {
            throwing = { result, failed, ms };
        });
    queue.enqueue(TaskQueue::Work(), [&empty](void *result, bool failed, quint64 ms) {
        empty = { result, failed, ms };
    });
    // A completion that throws, one that is missing, then a normal task.
    queue.enqueue([]() -> void * { return nullptr; },
                  [](void *, bool, quint64) { throw std::logic_error("callback failed"); });
    queue.enqueue([]() -> void * { return nullptr; }, TaskQueue::Done());
    bool lastRan = false;
    queue.enqueue([]() -> void * { return nullptr; },
                  [&lastRan](void *, bool failed, quint64) { lastRan = !failed; });
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return queue.isIdle(); }));

    EXPECT_TRUE(throwing.failed);
    EXPECT_EQ(throwing.result, nullptr);
    EXPECT_EQ(throwing.ms, 20u) << "timed up to the throw";
    EXPECT_TRUE(empty.failed);
    EXPECT_EQ(empty.result, nullptr);
    EXPECT_TRUE(lastRan);
    EXPECT_EQ(log.count(QStringLiteral("TaskQueue: caught exception in callback")), 2);
}

TEST_F(TaskQueueTest, CompletionMayEnqueueMoreWork)
{
    TaskQueue queue;
    const auto record = [this](const QString &name) {
        return [this, name](void *, bool, quint64) { m_journal.add(name); };
    };
    const auto nothing = []() -> void * { return nullptr; };
    queue.enqueue(nothing, [&, nothing, record](void *, bool, quint64) {
        m_journal.add(QStringLiteral("A"));
        queue.enqueue(nothing, record(QStringLiteral("C")));
    });
    queue.enqueue(nothing, record(QStringLiteral("B")));
    ASSERT_TRUE(OstraneTest::waitUntil([&] { return m_journal.size() == 3 && queue.isIdle(); }));
    EXPECT_EQ(m_journal.events(), QStringList({ "A", "B", "C" }));
}

TEST_F(TaskQueueTest, DestructionWaitsForTheRunningTaskAndDropsTheRest)
{
    OstraneTest::ManualClock clock;
    std::atomic<bool> started { false };
    std::atomic<int> laterWorkRan { 0 };
    bool runningCompleted = false;
    quint64 runningMs = 0;
    int laterCompletions = 0;
    // Only the later tasks hold this. The running task goes on until the
    // destruction has dropped them, so it is surely still running then.
    auto heldByLaterTasks = std::make_shared<int>(0);
    const std::weak_ptr<int> laterTasksAlive = heldByLaterTasks;
    {
        TaskQueue queue;
        queue.enqueue(
            [&started, &clock, laterTasksAlive]() -> void * {
                started = true;
                QDeadlineTimer generous(20000);
                while (!laterTasksAlive.expired() && !generous.hasExpired())
                    QThread::yieldCurrentThread();
                clock.Advance(50);
                return new int(7);
            },
            [&runningCompleted, &runningMs](void *result, bool failed, quint64 ms) {
                std::unique_ptr<int> value(static_cast<int *>(result));
                runningCompleted = !failed && value && *value == 7;
                runningMs = ms;
            });
        for (int i = 0; i < 3; ++i) {
            queue.enqueue(
                [&laterWorkRan, heldByLaterTasks]() -> void * {
                    ++laterWorkRan;
                    return nullptr;
                },
                [&laterCompletions](void *, bool, quint64) { ++laterCompletions; });
        }
        heldByLaterTasks.reset();
        ASSERT_TRUE(OstraneTest::waitUntil([&] { return started.load(); }));
    }
    EXPECT_TRUE(laterTasksAlive.expired());
    EXPECT_TRUE(runningCompleted);
    EXPECT_EQ(runningMs, 50u) << "the running task's own time, on the injected clock";
    EXPECT_EQ(laterWorkRan, 0);
    EXPECT_EQ(laterCompletions, 0);
    QCoreApplication::processEvents(); // nothing queued for the dead queue may fire
}

TEST_F(TaskQueueTest, ThreadRecordsTheOutcomeAndSignalsIt)
{
    TaskThread thread;
    TaskQueueTask task;
    int value = 3;
    task.work = [&value]() -> void * { return &value; };
    thread.setTask(&task);
    QSignalSpy ready(&thread, &TaskThread::resultReady);
    thread.start();
    ASSERT_TRUE(thread.wait(5000));
    EXPECT_EQ(task.result, &value);
    EXPECT_FALSE(task.failed);
    ASSERT_EQ(ready.size(), 1);
    EXPECT_EQ(ready.at(0).at(0).value<void *>(), static_cast<void *>(&value));
    EXPECT_FALSE(ready.at(0).at(1).toBool());
}
