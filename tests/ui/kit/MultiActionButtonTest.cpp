// The multi-action tool button (click, corner, long-press menu, placement)
// and the hover push button.
#include "ui/kit/HoverPushButton.h"
#include "ui/kit/MultiActionButton.h"

#include "../../support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>

namespace {

using OstraneTest::waitUntil;

// Answers the next popup menu from inside the loop that shows it.
class MenuAnswer {
public:
    explicit MenuAnswer(std::function<void(QMenu *)> answer)
        : m_answer(std::move(answer))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            m_timer.stop();
            shownAfterMs = m_clock.elapsed();
            menuActions = menu->actions();
            m_answer(menu);
            answered = true;
        });
        m_clock.start();
        m_timer.start();
    }

    bool answered = false;
    qint64 shownAfterMs = -1;
    QList<QAction *> menuActions;

private:
    std::function<void(QMenu *)> m_answer;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

void choose(QMenu *menu, QAction *action)
{
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

void escape(QMenu *menu) { QTest::keyClick(menu, Qt::Key_Escape); }

class MultiActionButtonTest : public testing::Test {
protected:
    void SetUp() override
    {
        host.resize(200, 120);
        button = new MultiActionButton(&host);
        button->setIconSize(QSize(16, 16));
        button->setGeometry(20, 20, 40, 32);
        for (int i = 0; i < 3; ++i) {
            auto *action = new QAction(QStringLiteral("Tool %1").arg(i), &host);
            action->setToolTip(QStringLiteral("Tip %1").arg(i));
            tools.append(action);
            button->AddAction(action);
        }
        button->SetCurrentAction(tools[0]);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    void makeCheckable()
    {
        for (QAction *action : std::as_const(tools))
            action->setCheckable(true);
        tools[0]->setChecked(true);
        button->UpdateButtonAppearance();
    }

    // Holds the left button on the face of the button until the menu was answered.
    void longPress(MenuAnswer &answer)
    {
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(8, 8));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu waits for the hold";
        EXPECT_TRUE(waitUntil([&] { return answer.answered; }));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(8, 8));
        QApplication::processEvents();
    }

    QWidget host;
    MultiActionButton *button = nullptr;
    QList<QAction *> tools;
};

TEST_F(MultiActionButtonTest, ClickTriggersTheCurrentActionAndTheCornerOpensTheMenu)
{
    QSignalSpy first(tools[0], &QAction::triggered);
    QCursor::setPos(button->mapToGlobal(QPoint(8, 8)));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(first.count(), 1);

    // The corner is the lower right half of the square of side H centred in
    // the button, cut by x' + y > 3H/2 with x' measured from the square.
    const int h = button->height();
    const int inset = (button->width() - h) / 2;
    MenuAnswer answer([](QMenu *menu) { escape(menu); });
    const QPoint inCorner(inset + h - 2, h - 2);
    QCursor::setPos(button->mapToGlobal(inCorner));
    QTest::mouseClick(button, Qt::LeftButton, {}, inCorner);
    EXPECT_TRUE(answer.answered) << "a corner click pops the menu at once";
    EXPECT_EQ(first.count(), 1) << "the corner does not trigger";
    EXPECT_EQ(button->currentAction(), tools[0]);

    // Just short of the corner's diagonal the click triggers again.
    const QPoint nearCorner(inset + 3 * h / 2 - (h - 4), h - 4);
    QCursor::setPos(button->mapToGlobal(nearCorner));
    QTest::mouseClick(button, Qt::LeftButton, {}, nearCorner);
    EXPECT_EQ(first.count(), 2);
}

TEST_F(MultiActionButtonTest, LongPressOpensTheMenuAndTheChosenActionBecomesCurrent)
{
    QSignalSpy first(tools[0], &QAction::triggered);
    QSignalSpy second(tools[1], &QAction::triggered);
    MenuAnswer answer([this](QMenu *menu) { choose(menu, tools[1]); });
    longPress(answer);

    EXPECT_GE(answer.shownAfterMs, 237) << "a 250 ms coarse timer";
    EXPECT_EQ(answer.menuActions, tools);
    EXPECT_EQ(button->currentAction(), tools[1]);
    EXPECT_EQ(button->toolTip(), "Tip 1");
    EXPECT_EQ(second.count(), 1);
    EXPECT_EQ(first.count(), 0) << "the release after the menu is no click";
    EXPECT_FALSE(button->isDown());
}

TEST_F(MultiActionButtonTest, EscapeKeepsTheCurrentAction)
{
    QSignalSpy first(tools[0], &QAction::triggered);
    MenuAnswer answer([](QMenu *menu) { escape(menu); });
    longPress(answer);
    EXPECT_EQ(button->currentAction(), tools[0]);
    EXPECT_EQ(button->toolTip(), "Tip 0");
    EXPECT_EQ(first.count(), 0);
}

TEST_F(MultiActionButtonTest, LongPressOnACheckableButtonUnchecksItWhileTheMenuShows)
{
    struct Case {
        const char *name;
        int chosen; // -1: Escape
    };
    const Case cases[] = { { "escape", -1 }, { "chooseAnother", 2 } };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeCheckable();
        button->SetCurrentAction(tools[0]);
        ASSERT_TRUE(button->isChecked());
        bool checkedWhileShown = true;
        MenuAnswer answer([&](QMenu *menu) {
            checkedWhileShown = button->isChecked();
            if (c.chosen < 0)
                escape(menu);
            else
                choose(menu, tools[c.chosen]);
        });
        longPress(answer);
        EXPECT_FALSE(checkedWhileShown);
        QAction *current = c.chosen < 0 ? tools[0] : tools[c.chosen];
        EXPECT_EQ(button->currentAction(), current);
        EXPECT_EQ(button->isChecked(), current->isChecked());
        ++ran;
    }
    EXPECT_EQ(ran, 2);
}

TEST_F(MultiActionButtonTest, FollowsOnlyTheCurrentActionsState)
{
    makeCheckable();
    QAction stranger(QStringLiteral("Stranger"));
    stranger.setToolTip(QStringLiteral("Nobody"));
    button->SetCurrentAction(&stranger);
    EXPECT_EQ(button->currentAction(), tools[0]);
    EXPECT_EQ(button->toolTip(), "Tip 0");
    stranger.setChecked(true);
    EXPECT_TRUE(button->isChecked());

    button->AddAction(tools[1]);
    EXPECT_EQ(button->actionList().size(), 3) << "no duplicate entry";

    tools[0]->setChecked(false);
    EXPECT_FALSE(button->isChecked()) << "toggled from elsewhere";
    tools[0]->setToolTip(QStringLiteral("Renamed"));
    EXPECT_EQ(button->toolTip(), "Renamed");
    tools[0]->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    tools[0]->setEnabled(true);

    button->SetCurrentAction(tools[1]);
    tools[0]->setChecked(true);
    EXPECT_FALSE(button->isChecked()) << "a former current action no longer counts";
    tools[1]->setChecked(true);
    EXPECT_TRUE(button->isChecked());
}

TEST_F(MultiActionButtonTest, RefreshSizingFollowsTheIconWidthOnly)
{
    button->setIconSize(QSize(16, 16));
    button->RefreshSizing(); // sized for 16 already at SetCurrentAction
    const int small = button->minimumWidth();
    EXPECT_GE(small, button->minimumSizeHint().width() + 32);

    button->setIconSize(QSize(48, 48));
    button->RefreshSizing();
    const int large = button->minimumWidth();
    EXPECT_GT(large, small);

    button->setMinimumWidth(5);
    button->RefreshSizing();
    EXPECT_EQ(button->minimumWidth(), 5) << "no change of icon width, nothing done";

    button->setIconSize(QSize(16, 16));
    button->RefreshSizing();
    EXPECT_EQ(button->minimumWidth(), small);
}

TEST_F(MultiActionButtonTest, PaintsTheMenuCornerInTheStateColour)
{
    button->setIconSize(QSize(16, 16));
    // The 17 x 17 box is centred in the button; the triangle's right angle
    // sits at its lower right corner, with legs of 8.
    const int left = (button->width() - 1) / 2 - 8;
    const int top = (button->height() - 1) / 2 - 8;
    const auto corner = [&] { return button->grab().toImage().pixelColor(left + 15, top + 15); };
    const QColor enabled = corner();
    EXPECT_LT(enabled.red(), 90);
    EXPECT_GT(enabled.green(), 120);
    EXPECT_NEAR(enabled.green(), enabled.blue(), 8);
    EXPECT_NE(button->grab().toImage().pixelColor(left + 2, top + 2), enabled)
        << "outside the triangle";

    tools[0]->setEnabled(false);
    const QColor disabled = corner();
    EXPECT_NEAR(disabled.red(), disabled.green(), 8) << "grey";
    EXPECT_NEAR(disabled.green(), disabled.blue(), 8);
}

// Menu placement against the available area of the offscreen screen.
struct PlacementCase {
    const char *name;
    bool horizontal;
    bool rightToLeft;
    // The button's global top left, relative to the area's corners.
    enum Anchor { Middle, NearBottom, NearRight, AtLeft } anchor;
    enum Expect { Below, Above, RightOf, LeftOf, ClampedLeft } expect;
};

class MenuPlacementTest : public testing::TestWithParam<PlacementCase> { };

TEST_P(MenuPlacementTest, KeepsTheMenuOnTheScreen)
{
    const PlacementCase c = GetParam();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize menu(120, 150);
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.resize(40, 32);
    auto *button = new MultiActionButton(&window);
    button->setGeometry(0, 0, 40, 32);
    if (c.rightToLeft)
        button->setLayoutDirection(Qt::RightToLeft);
    QPoint topLeft = area.center();
    if (c.anchor == PlacementCase::NearBottom)
        topLeft.setY(area.bottom() - 60);
    else if (c.anchor == PlacementCase::NearRight)
        topLeft.setX(area.right() - 60);
    else if (c.anchor == PlacementCase::AtLeft)
        topLeft.setX(area.left() + 10);
    window.move(topLeft);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint origin = button->mapToGlobal(QPoint(0, 0));
    ASSERT_EQ(origin, topLeft);

    const QPoint at = button->GetBestMenuPosition(c.horizontal, menu);
    switch (c.expect) {
    case PlacementCase::Below:
        EXPECT_EQ(at, QPoint(origin.x(), origin.y() + 31 + 1));
        break;
    case PlacementCase::Above:
        EXPECT_EQ(at, QPoint(origin.x(), origin.y() - menu.height() + 1));
        break;
    case PlacementCase::RightOf:
        EXPECT_EQ(at, QPoint(origin.x() + 39, origin.y() + 1));
        break;
    case PlacementCase::LeftOf:
        EXPECT_EQ(at, QPoint(origin.x() - menu.width(), origin.y() + 1));
        break;
    case PlacementCase::ClampedLeft:
        EXPECT_EQ(at.x(), area.left());
        break;
    }
    EXPECT_LE(at.x() + menu.width() - 1, area.right());
    EXPECT_GE(at.x(), area.left());
}

INSTANTIATE_TEST_SUITE_P(
    All, MenuPlacementTest,
    testing::Values(PlacementCase { "horizontalBelow", true, false, PlacementCase::Middle,
                                    PlacementCase::Below },
                    PlacementCase { "horizontalAboveAtTheBottom", true, false,
                                    PlacementCase::NearBottom, PlacementCase::Above },
                    PlacementCase { "verticalRightOf", false, false, PlacementCase::Middle,
                                    PlacementCase::RightOf },
                    PlacementCase { "verticalLeftOfAtTheRightEdge", false, false,
                                    PlacementCase::NearRight, PlacementCase::LeftOf },
                    PlacementCase { "rightToLeftNeverLeftOfTheArea", true, true,
                                    PlacementCase::AtLeft, PlacementCase::ClampedLeft }),
    [](const auto &info) { return std::string(info.param.name); });

class HoverPushButtonTest : public testing::Test {
protected:
    void SetUp() override
    {
        host.resize(120, 60);
        button = new HoverPushButton(&host);
        button->setGeometry(10, 10, 80, 30);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    void enter()
    {
        QEnterEvent event(QPointF(5, 5), QPointF(15, 15), button->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(button, &event);
    }

    void leave()
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(button, &event);
    }

    QWidget host;
    HoverPushButton *button = nullptr;
};

TEST_F(HoverPushButtonTest, LeavingAfter150MsGivesNoTrigger)
{
    QSignalSpy entered(button, &HoverPushButton::HoverEnter);
    QSignalSpy left(button, &HoverPushButton::HoverLeave);
    QSignalSpy triggered(button, &HoverPushButton::HoverTrigger);
    enter();
    // Slept, not waited: the timer cannot fire before the leave however
    // late this thread runs.
    QThread::msleep(150);
    leave();
    QTest::qWait(250);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(triggered.count(), 0);
}

TEST_F(HoverPushButtonTest, RestingTriggersOncePerHover)
{
    QSignalSpy triggered(button, &HoverPushButton::HoverTrigger);
    QElapsedTimer clock;
    clock.start();
    enter();
    ASSERT_TRUE(waitUntil([&] { return triggered.count() > 0; }));
    EXPECT_GE(clock.elapsed(), 189) << "a 200 ms coarse timer";
    QTest::qWait(250);
    EXPECT_EQ(triggered.count(), 1);
    leave();
    enter();
    EXPECT_TRUE(waitUntil([&] { return triggered.count() == 2; }));
}

} // namespace
