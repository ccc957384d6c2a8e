#include "core/ToolState.h"

#include "ToolEventRecorder.h"
#include "ToolPositionPrinter.h"
#include "TestSupport.h"
#include "core/ToolModel.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <limits>
#include <stdexcept>

namespace {

int toolStateTagA = 0;
int toolStateTagB = 0;

} // namespace

// A state with WCO (10, 20, -5, 0), machine (15, 25, 0, 0), workpiece (5, 5, 5, 0).
class ToolStateFrames : public testing::Test {
protected:
    void SetUp() override
    {
        m_state.updateWCO(ToolPosition(10, 20, -5, 0), nullptr);
        m_state.updatePosition(ToolPosition(15, 25, 0, 0), OriginMachine, nullptr);
        m_state.updatePosition(ToolPosition(5, 5, 5, 0), OriginWorkpiece, nullptr);
    }

    ToolState m_state;
};

TEST_F(ToolStateFrames, ConvertsWholePositionsBetweenFrames)
{
    struct Case {
        const char *name;
        ToolPosition input;
        OriginType from;
        OriginType to;
        ToolPosition expected;
    };
    ToolPosition partial;
    partial.x = 1;
    partial.z = 2;
    ToolPosition partialInMachine;
    partialInMachine.x = 11;
    partialInMachine.z = -3;
    const Case cases[] = {
        { "machine to work", { 15, 25, 0, 0 }, OriginMachine, OriginWorkpiece, { 5, 5, 5, 0 } },
        { "work to machine", { 5, 5, 5, 0 }, OriginWorkpiece, OriginMachine, { 15, 25, 0, 0 } },
        { "relative to machine", { 1, 2, 3, 0 }, OriginRelative, OriginMachine, { 16, 27, 3, 0 } },
        { "relative to work", { 1, 2, 3, 0 }, OriginRelative, OriginWorkpiece, { 6, 7, 8, 0 } },
        { "machine to relative", { 16, 27, 3, 0 }, OriginMachine, OriginRelative, { 1, 2, 3, 0 } },
        { "work to relative", { 6, 7, 8, 0 }, OriginWorkpiece, OriginRelative, { 1, 2, 3, 0 } },
        { "absent axes stay absent", partial, OriginWorkpiece, OriginMachine, partialInMachine },
        { "same frame", { 1, 2, 3, 4 }, OriginMachine, OriginMachine, { 1, 2, 3, 4 } },
        { "unknown target", { 1, 2, 3, 4 }, OriginRelative, OriginType(7), { 1, 2, 3, 4 } },
        { "unknown source", { 1, 2, 3, 4 }, OriginType(7), OriginMachine, { 1, 2, 3, 4 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_state.convert(c.input, c.from, c.to), c.expected);
        for (int axis = 0; axis < ToolPosition::AxisCount; ++axis) {
            const char letter = "xyzu"[axis];
            EXPECT_EQ(m_state.convert(c.input[axis], letter, c.from, c.to), c.expected[axis])
                << "axis " << letter;
        }
    }
}

TEST_F(ToolStateFrames, SingleAxisConversionThrowsOnlyWhenItMustConvert)
{
    EXPECT_EQ(m_state.convert(5.0f, 'w', OriginMachine, OriginMachine), 5.0f);
    EXPECT_EQ(m_state.convert(std::nullopt, 'w', OriginMachine, OriginWorkpiece), std::nullopt);
    EXPECT_EQ(m_state.convert(5.0f, 'w', OriginMachine, OriginType(9)), 5.0f);
    try {
        (void)m_state.convert(5.0f, 'w', OriginMachine, OriginWorkpiece);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range &e) {
        EXPECT_STREQ(e.what(), "Invalid axis requested");
    }

    // The lock must be released on the way out, or the protocol thread would
    // block for good on its next update.
    auto *state = &m_state;
    std::atomic<bool> done = false;
    QThread *thread = QThread::create([state, &done] {
        state->updatePosition(ToolPosition(1, 1), OriginMachine, nullptr);
        done = true;
    });
    thread->start();
    const bool finished = thread->wait(5000);
    EXPECT_TRUE(finished && done) << "the state stayed locked after the exception";
    if (finished)
        delete thread;
}

TEST(ToolStateTest, ProbesGiveTheToolLengthOffset)
{
    ToolState state;
    QSignalSpy spy(&state, &ToolState::updated);
    EXPECT_EQ(state.getTLO(), 0.0f);

    ToolPosition first(3, 4, 10);
    state.updateProbe(first, &toolStateTagA);
    EXPECT_EQ(state.getTLO(), 0.0f);
    ToolPosition second;
    second.z = 12;
    state.updateProbe(second, &toolStateTagA);
    EXPECT_EQ(state.getTLO(), 2.0f);
    EXPECT_EQ(state.getProbe(), ToolPosition(3, 4, 12));
    EXPECT_EQ(spy.count(), 2);

    // The same probe again changes nothing.
    state.updateProbe(second, &toolStateTagA);
    EXPECT_EQ(spy.count(), 2);

    state.SetHasDoneTLO(true);
    state.SetHasDoneWCO_Z(true);
    state.resetProbe(nullptr);
    EXPECT_EQ(spy.count(), 2) << "a null sender emits nothing";
    EXPECT_EQ(state.getTLO(), 0.0f);
    EXPECT_TRUE(state.getProbe().isEmpty());
    EXPECT_FALSE(state.HasDoneTLO());
    EXPECT_FALSE(state.HasDoneWCO_Z());

    // With a sender it emits even when nothing was set.
    state.resetProbe(&toolStateTagB);
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.last().at(0).value<void *>(), &toolStateTagB);

    // After a reset the next probe is the new reference.
    ToolPosition third;
    third.z = 20;
    state.updateProbe(third, nullptr);
    state.updateProbe(ToolPosition(0, 0, 19.5f), nullptr);
    EXPECT_EQ(state.getTLO(), -0.5f);
}

TEST(ToolStateTest, SettersSignalOnlyRealChangesWithTheirSender)
{
    ToolState state;
    QSignalSpy spy(&state, &ToolState::updated);
    const float nan = std::numeric_limits<float>::quiet_NaN();

    state.setToolEnabled(true, &toolStateTagA);
    state.setToolEnabled(true, &toolStateTagA);
    state.setVacuumEnabled(false, &toolStateTagA);
    state.setCoolantEnabled(true, &toolStateTagA);
    state.setCoolantEnabled(true, &toolStateTagA);
    state.setToolPower(0, &toolStateTagA);
    state.setToolPower(50, &toolStateTagB);
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.last().at(0).value<void *>(), &toolStateTagB);
    state.setToolPower(nan, nullptr);
    state.setToolPower(nan, nullptr);
    EXPECT_EQ(spy.count(), 5) << "a NaN always differs";

    spy.clear();
    state.updatePosition(ToolPosition(0, 0, 0, 0), OriginMachine, &toolStateTagA);
    state.updatePosition(ToolPosition(1, 2), OriginRelative, &toolStateTagA);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(state.getPosition(OriginRelative), ToolPosition(0, 0, 0, 0));

    state.updateAllPositions(ToolPosition(1, 2), &toolStateTagA);
    EXPECT_EQ(spy.count(), 1) << "one signal for both frames";
    EXPECT_EQ(state.getPosition(OriginMachine), ToolPosition(1, 2, 0, 0));
    EXPECT_EQ(state.getPosition(OriginWorkpiece), ToolPosition(1, 2, 0, 0));
    state.updatePosition(ToolPosition(1, 2), OriginWorkpiece, &toolStateTagA);
    state.updateWCO(ToolPosition(0, 0, 0, 0), &toolStateTagA);
    EXPECT_EQ(spy.count(), 1);
    state.updateWCO(ToolPosition(0, 0, 1), &toolStateTagA);
    EXPECT_EQ(spy.count(), 2);

    state.SetHasDoneTLO(true);
    state.updateProbe(ToolPosition(1, 1, 1), nullptr);
    spy.clear();
    state.Reset();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(state.getPosition(OriginMachine), ToolPosition(0, 0, 0, 0));
    EXPECT_EQ(state.getWCO(), ToolPosition(0, 0, 0, 0));
    EXPECT_TRUE(state.getProbe().isEmpty());
    EXPECT_FALSE(state.getToolEnabled());
    EXPECT_FALSE(state.getCoolantEnabled());
    EXPECT_EQ(state.getToolPower(), 0.0f);
    EXPECT_FALSE(state.HasDoneTLO());
}

// A protocol thread writes positions (emitting under the lock) while the GUI
// thread reads them; the changes reach the tool model queued on the GUI thread.
TEST(ToolStateTest, ChangesFromAWorkerThreadArriveQueuedOnTheGuiThread)
{
    ToolEventRecorder recorder;
    ToolModel model;
    model.Initialize();
    ToolState *state = model.state();

    QThread *guiThread = QThread::currentThread();
    std::atomic<int> directDeliveries = 0;
    // Direct receiver: runs on the writer's thread, under the lock, and may
    // read back into the state (the mutex is recursive).
    QObject::connect(
        state, &ToolState::updated, state,
        [state, guiThread, &directDeliveries] {
            if (QThread::currentThread() != guiThread) {
                (void)state->getPosition(OriginMachine);
                ++directDeliveries;
            }
        },
        Qt::DirectConnection);

    // No target while the writer runs: had the model handled the change on
    // the writer's thread, its event would be lost. Queued, it is handled
    // only once the GUI thread's event loop runs again.
    GUI.notifyTarget = nullptr;
    constexpr int updates = 2000;
    QThread *writer = QThread::create([state] {
        for (int i = 1; i <= updates; ++i) {
            ToolPosition p;
            p.x = float(i);
            state->updatePosition(p, OriginMachine, &toolStateTagA);
        }
    });
    writer->start();

    float lastSeen = 0;
    bool monotonic = true;
    QDeadlineTimer deadline(20000);
    while (!writer->isFinished() && !deadline.hasExpired()) {
        const float x = state->getPosition(OriginMachine).x.value_or(0);
        monotonic = monotonic && x >= lastSeen;
        lastSeen = x;
    }
    ASSERT_TRUE(writer->wait(1000)) << "the writer did not finish: deadlock?";
    delete writer;
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(directDeliveries, updates);
    EXPECT_EQ(state->getPosition(OriginMachine).x, float(updates));
    EXPECT_TRUE(recorder.received().empty());

    GUI.notifyTarget = &recorder;
    ASSERT_TRUE(OstraneTest::waitUntil(
        [&] { return recorder.count(LE_TOOL_STATE_CHANGED) == updates; }, 10000))
        << recorder.count(LE_TOOL_STATE_CHANGED);
    for (const ToolEventRecorder::Received &r : recorder.received()) {
        ASSERT_EQ(r.thread, guiThread);
        ASSERT_EQ(r.pointer, &toolStateTagA);
    }
}
