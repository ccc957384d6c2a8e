// The refit panel's option throttle and the refit dialog's Apply button.
#include "ui/design/RefitShapesDialog.h"
#include "ui/design/RefitShapesWidget.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

class RefitThrottleTest : public testing::Test {
protected:
    QTimer *throttle() { return panel.findChild<QTimer *>(QStringLiteral("RefitThrottle")); }

    RefitShapesWidget panel;
    QSignalSpy changed { &panel, &RefitShapesWidget::optionsChanged };
};

TEST_F(RefitThrottleTest, ABurstGivesOneAnnouncementAtOnceAndOneWhenTheTimerFires)
{
    ASSERT_NE(throttle(), nullptr);
    EXPECT_EQ(throttle()->interval(), RefitShapesWidget::ThrottleMs);
    for (int i = 0; i < 5; ++i)
        panel.onSettingChanged();
    EXPECT_EQ(changed.count(), 1);

    QSignalSpy fired(throttle(), &QTimer::timeout);
    ASSERT_TRUE(fired.wait(2000));
    EXPECT_EQ(changed.count(), 2); // the last change is delivered
    // Restarted for changes that come meanwhile; none came.
    EXPECT_TRUE(throttle()->isActive());
    ASSERT_TRUE(fired.wait(2000));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(throttle()->isActive());
}

TEST_F(RefitThrottleTest, ASingleChangeIsAnnouncedOnce)
{
    panel.onSettingChanged();
    EXPECT_EQ(changed.count(), 1);
    QSignalSpy fired(throttle(), &QTimer::timeout);
    ASSERT_TRUE(fired.wait(2000));
    EXPECT_EQ(changed.count(), 1);
    // Idle again: the next change is announced at once.
    panel.onSettingChanged();
    EXPECT_EQ(changed.count(), 2);
}

TEST(RefitShapesDialogTest, ApplyAsksForApplyAndCloseCloses)
{
    RefitShapesDialog dialog;
    QSignalSpy apply(&dialog, &RefitShapesDialog::applyRequested);
    dialog.show();
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Apply), Qt::LeftButton);
    EXPECT_EQ(apply.count(), 1);
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseClick(buttons->button(QDialogButtonBox::Close), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(apply.count(), 1);
}

} // namespace
