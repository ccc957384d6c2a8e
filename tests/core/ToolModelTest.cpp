#include "core/ToolModel.h"

#include "ToolEventRecorder.h"
#include "ToolPositionPrinter.h"
#include "core/Globs.h"
#include "ui/widgets/ControlWidgetBase.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>
#include <vector>

namespace {

int toolModelTag = 0;

class RecordingControlPanel : public ControlWidgetBase {
public:
    RecordingControlPanel() = default;

    void UpdateToolSettings(void *sender) override
    {
        m_senders.push_back(sender);
        if (m_onUpdate)
            m_onUpdate();
    }
    void SetPositionDisplay(const ToolPosition &) override { }
    void SetupControl() override { }

    std::vector<void *> m_senders;
    std::function<void()> m_onUpdate;
};

} // namespace

class ToolModelFixture : public testing::Test {
protected:
    void SetUp() override { m_model.Initialize(); }

    ToolEventRecorder m_recorder;
    ToolModel m_model;
};

TEST_F(ToolModelFixture, ChangesWithASenderBecomeNotificationEvents)
{
    m_model.Initialize(); // a second call must not double the events
    m_model.settings()->setXYDistance(3, &toolModelTag);
    m_model.state()->setCoolantEnabled(true, &toolModelTag);
    ASSERT_EQ(m_recorder.codes(),
              (std::vector<int> { LE_TOOL_SETTINGS_CHANGED, LE_TOOL_STATE_CHANGED }));
    EXPECT_EQ(m_recorder.received()[0].pointer, &toolModelTag);
    EXPECT_EQ(m_recorder.received()[1].pointer, &toolModelTag);

    // A null sender still signals, but tells the main window nothing.
    QSignalSpy settingsSpy(m_model.settings(), &ToolSettings::updated);
    QSignalSpy stateSpy(m_model.state(), &ToolState::updated);
    m_recorder.clear();
    m_model.settings()->setXYDistance(4, nullptr);
    m_model.state()->setCoolantEnabled(false, nullptr);
    EXPECT_EQ(settingsSpy.count(), 1);
    EXPECT_EQ(stateSpy.count(), 1);
    EXPECT_TRUE(m_recorder.received().empty());
}

TEST_F(ToolModelFixture, ResetRestoresBothWithoutSignals)
{
    m_model.settings()->ReadFrom(DeviceJogSettings { 1, 2, 3, 4, 5, true, true });
    m_model.state()->updatePosition(ToolPosition(1, 2, 3), OriginMachine, nullptr);
    m_model.state()->updateProbe(ToolPosition(0, 0, 10), nullptr);
    QSignalSpy settingsSpy(m_model.settings(), &ToolSettings::updated);
    QSignalSpy stateSpy(m_model.state(), &ToolState::updated);

    m_model.Reset();
    EXPECT_EQ(settingsSpy.count(), 0);
    EXPECT_EQ(stateSpy.count(), 0);
    EXPECT_TRUE(m_recorder.received().empty());
    EXPECT_EQ(m_model.state()->getPosition(OriginMachine), ToolPosition(0, 0, 0, 0));
    EXPECT_TRUE(m_model.state()->getProbe().isEmpty());
    DeviceJogSettings device { 9, 9, 9, 9, 9, false, false };
    EXPECT_FALSE(m_model.settings()->WriteTo(device));
}

// Panels register with the global model for their whole life.
TEST(ToolModelTest, UpdateToolSettingsReachesRegisteredPanelsOnly)
{
    ToolModel *model = Globs::Tool();
    auto *first = new RecordingControlPanel;
    RecordingControlPanel second;
    model->UpdateToolSettings(&toolModelTag);
    EXPECT_EQ(first->m_senders, std::vector<void *> { &toolModelTag });
    EXPECT_EQ(second.m_senders, std::vector<void *> { &toolModelTag });

    delete first;
    model->UpdateToolSettings(nullptr);
    EXPECT_EQ(second.m_senders, (std::vector<void *> { &toolModelTag, nullptr }));

    // Whichever of two panels refreshes first deletes the other, which must
    // then not be called.
    auto *third = new RecordingControlPanel;
    auto *fourth = new RecordingControlPanel;
    int calls = 0;
    third->m_onUpdate = [&] {
        ++calls;
        delete fourth;
        fourth = nullptr;
    };
    fourth->m_onUpdate = [&] {
        ++calls;
        delete third;
        third = nullptr;
    };
    model->UpdateToolSettings(&toolModelTag);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(second.m_senders.size(), 3u);
    delete third;
    delete fourth;
}
