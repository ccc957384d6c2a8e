#include "core/LaserEvent.h"

#include "CapturedLog.h"

#include "TestSupport.h"
#include "core/Logging.h"
#include "core/CoreGUI.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <thread>

namespace {

// Stands in for the main window: records every notification it gets and
// handles the codes it is told to.
class RecordingTarget : public QObject {
public:
    struct Received {
        int code;
        uint64_t arg;
        bool hadArg;
        QThread *thread;
    };

    bool event(QEvent *event) override
    {
        if (!IsLaserEventType(int(event->type())))
            return QObject::event(event);
        auto *withArg = dynamic_cast<LaserEvent_Arg *>(event);
        received.append({ int(event->type()), withArg ? withArg->arg : 0, withArg != nullptr,
                          QThread::currentThread() });
        return handled.contains(int(event->type()));
    }

    QList<Received> received;
    QList<int> handled;
};

std::atomic<int> s_liveCountedEvents { 0 };

class CountedEvent : public LaserEvent {
public:
    explicit CountedEvent(LE_Type code)
        : LaserEvent(code)
    {
        ++s_liveCountedEvents;
    }
    ~CountedEvent() override { --s_liveCountedEvents; }
};

class LaserEventTest : public testing::Test {
protected:
    void SetUp() override { m_savedTarget = GUI.notifyTarget; }
    void TearDown() override
    {
        GUI.notifyTarget = m_savedTarget;
        DoLogging = false;
    }

    void registerTarget() { GUI.notifyTarget = &m_target; }

    RecordingTarget m_target;
    QObject *m_savedTarget = nullptr;
};

TEST_F(LaserEventTest, WithoutTargetNothingIsDeliveredAndPostsAreFreed)
{
    GUI.notifyTarget = nullptr;
    int value = 7;
    EXPECT_FALSE(SendLaserEvent(LE_REDRAW));
    EXPECT_FALSE(SendLaserEvent(LE_OPERATION_UPDATED, 5));
    EXPECT_FALSE(SendLaserEvent(LE_OPERATION_UPDATED, &value));
    LaserEvent stackEvent(LE_NOP);
    EXPECT_FALSE(SendLaserEvent(&stackEvent));

    PostLaserEvent(new CountedEvent(LE_SELECTION_TOOL));
    EXPECT_EQ(s_liveCountedEvents.load(), 0);
    PostLaserEvent(LE_SHOW_TROUBLESHOOTER); // must not leak or crash
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_target.received.isEmpty());
}

TEST_F(LaserEventTest, SendDeliversSynchronouslyWithTheReceiversResult)
{
    registerTarget();
    m_target.handled = { LE_NOP };

    EXPECT_TRUE(SendLaserEvent(LE_NOP));
    EXPECT_FALSE(SendLaserEvent(LE_MATERIAL_HEIGHT_CHANGED));
    ASSERT_EQ(m_target.received.size(), 2);
    EXPECT_EQ(m_target.received.at(0).code, 1021);
    EXPECT_FALSE(m_target.received.at(0).hadArg);
    EXPECT_EQ(m_target.received.at(1).code, 1011);
}

TEST_F(LaserEventTest, ArgumentsReachTheHandlerUnchanged)
{
    registerTarget();
    int operation = 0;
    SendLaserEvent(LE_OPERATION_ADDED, &operation);
    SendLaserEvent(LE_LAYER_ENTRY_CHANGED, -3);

    ASSERT_EQ(m_target.received.size(), 2);
    EXPECT_TRUE(m_target.received.at(0).hadArg);
    EXPECT_EQ(reinterpret_cast<void *>(uintptr_t(m_target.received.at(0).arg)),
              static_cast<void *>(&operation));
    // The integer lives in the low half of the slot.
    const LaserEvent_Arg decoded(LE_LAYER_ENTRY_CHANGED, -3);
    EXPECT_EQ(decoded.intArg(), -3);
    EXPECT_EQ(m_target.received.at(1).arg, uint64_t(uint32_t(-3)));
}

TEST_F(LaserEventTest, PostIsDeliveredLaterByTheEventLoopAndFreed)
{
    registerTarget();
    PostLaserEvent(new CountedEvent(LE_SELECTION_TOOL));
    PostLaserEvent(LE_DRAG_TOOL_UPDATE);
    EXPECT_TRUE(m_target.received.isEmpty());
    EXPECT_EQ(s_liveCountedEvents.load(), 1);

    ASSERT_TRUE(OstraneTest::waitUntil([&] { return m_target.received.size() == 2; }));
    EXPECT_EQ(m_target.received.at(0).code, 1024);
    EXPECT_EQ(m_target.received.at(1).code, 1005);
    EXPECT_EQ(s_liveCountedEvents.load(), 0);
}

TEST_F(LaserEventTest, SendFromAWorkerThreadArrivesQueuedOnTheTargetsThread)
{
    registerTarget();
    int tag = 0;
    bool settingsResult = false;
    bool stateResult = false;
    std::thread worker([&] {
        LaserEvent_Arg settings(LE_TOOL_SETTINGS_CHANGED, &tag);
        settingsResult = SendLaserEvent(&settings);
        stateResult = SendLaserEvent(LE_TOOL_STATE_CHANGED, &tag);
    });
    worker.join();

    // Nothing ran on the worker.
    EXPECT_TRUE(m_target.received.isEmpty());
    EXPECT_TRUE(settingsResult);
    EXPECT_TRUE(stateResult);

    ASSERT_TRUE(OstraneTest::waitUntil([&] { return m_target.received.size() == 2; }));
    EXPECT_EQ(m_target.received.at(0).code, 1050);
    EXPECT_EQ(m_target.received.at(1).code, 1051);
    for (const auto &received : m_target.received) {
        EXPECT_EQ(received.thread, QThread::currentThread());
        EXPECT_TRUE(received.hadArg);
        EXPECT_EQ(reinterpret_cast<void *>(uintptr_t(received.arg)), static_cast<void *>(&tag));
    }
}

TEST_F(LaserEventTest, DebugLoggingTimesEachSendInOneLine)
{
    registerTarget();
    CapturedLog log;

    DoLogging = false;
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    const qsizetype linesWhileOff = log.lines().size();
    DoLogging = true;
    SendLaserEvent(LE_DOCUMENT_CHANGED);
    DoLogging = false;
    const QStringList messages = log.lines();

    EXPECT_EQ(linesWhileOff, 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^EV: 1010 took \\d+ uS$"))
                    .match(messages.first())
                    .hasMatch())
        << messages.first().toStdString();
}

} // namespace
