// Animated tool tips: the delay, the panel's size and its place in the host.
#include "ui/kit/AnimToolTip.h"
#include "ui/kit/AnimToolTipEventFilter.h"
#include "ui/kit/AnimToolTipRegistry.h"

#include "../../support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>

namespace {

using OstraneTest::waitUntil;

const QString Animation = QStringLiteral(OSTRANE_TEST_DATA_DIR "/tooltip/sweep.gif");
const QString Text = QStringLiteral("Sweeps the block to the right");

class AnimToolTipTest : public testing::Test {
protected:
    void SetUp() override
    {
        host.resize(400, 300);
        // The target sits in a frame of its own, so its position is mapped
        // through its parent.
        frame = new QWidget(&host);
        frame->setGeometry(20, 10, 380, 290);
        target = new QPushButton(QStringLiteral("Sweep"), frame);
        target->setGeometry(30, 40, 80, 30); // (50, 50) in the host
        registry = new AnimToolTipRegistry(&host, 40);
        filter = registry->registerTip(target, Animation, Text);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    void send(QEvent::Type type)
    {
        if (type == QEvent::Enter) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)));
            QApplication::sendEvent(target, &enter);
        } else {
            QEvent event(type);
            QApplication::sendEvent(target, &event);
        }
    }

    AnimToolTip *shownTip() const { return host.findChild<AnimToolTip *>(); }

    QWidget host;
    QWidget *frame = nullptr;
    QPushButton *target = nullptr;
    AnimToolTipRegistry *registry = nullptr;
    AnimToolTipEventFilter *filter = nullptr;
};

TEST_F(AnimToolTipTest, ShowsAfterTheDelayBesideTheWidgetAndClosesOnLeave)
{
    send(QEvent::Enter);
    EXPECT_EQ(shownTip(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return shownTip() != nullptr; }));
    QPointer<AnimToolTip> tip = shownTip();
    EXPECT_FALSE(filter->isWaiting());
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->parentWidget(), &host);
    EXPECT_EQ(tip->movie()->state(), QMovie::Running);
    EXPECT_EQ(tip->movie()->frameCount(), 4);

    // 48 x 32 frames: 10 px wider, the text's wrapped height and 10 px taller.
    const int textHeight = QFontMetrics(tip->font())
                               .boundingRect(QRect(0, 0, 58, 20), Qt::TextWordWrap, Text)
                               .height();
    EXPECT_EQ(tip->size(), QSize(58, 32 + textHeight + 10));
    EXPECT_EQ(tip->pos(), QPoint(50 + 80, 50));

    send(QEvent::Leave);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tip.isNull()) << "closing deletes the tip";
    EXPECT_EQ(filter->tip(), nullptr);
}

TEST_F(AnimToolTipTest, LeavingEarlyShowsNothing)
{
    send(QEvent::Enter);
    EXPECT_TRUE(filter->isWaiting());
    QThread::msleep(10); // no event loop: the 40 ms delay cannot end early
    send(QEvent::Leave);
    EXPECT_FALSE(filter->isWaiting()) << "no timer left running";
    QTest::qWait(120);
    EXPECT_EQ(shownTip(), nullptr);
}

TEST_F(AnimToolTipTest, FlipsLeftAtTheRightEdgeAndLiftsAtTheBottom)
{
    struct Case {
        const char *name;
        QPoint inHost; // the target's top left in the host
        bool left;
        bool lifted;
    };
    const Case cases[] = {
        { "roomOnTheRight", QPoint(50, 50), false, false },
        { "atTheRightEdge", QPoint(300, 50), true, false },
        { "atTheBottom", QPoint(50, 260), false, true },
        { "inTheCorner", QPoint(300, 260), true, true },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        target->move(c.inHost - frame->pos());
        filter->showTip();
        QWidget *tip = filter->tip();
        ASSERT_NE(tip, nullptr);
        const QSize size = tip->size();
        EXPECT_EQ(tip->x(), c.left ? c.inHost.x() - size.width() : c.inHost.x() + 80);
        EXPECT_EQ(tip->y(), c.lifted ? c.inHost.y() - size.height() : c.inHost.y());
        send(QEvent::Leave);
        ++ran;
    }
    EXPECT_EQ(ran, 4);
}

TEST_F(AnimToolTipTest, TheRegistryKeepsTheNewestFilterAndDestroyingOneClosesItsTip)
{
    AnimToolTipEventFilter *second = registry->registerTip(target, Animation, Text);
    EXPECT_NE(second, filter);
    EXPECT_EQ(registry->filterFor(target), second);
    EXPECT_EQ(filter->parent(), &host);

    second->showTip();
    QPointer<QWidget> tip = second->tip();
    ASSERT_FALSE(tip.isNull());
    second->showTip();
    EXPECT_EQ(second->tip(), tip.data()) << "shown again, not rebuilt";
    delete second;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tip.isNull());
}

TEST(AnimToolTipWithoutHostTest, ShowsNothing)
{
    QPushButton target;
    AnimToolTipRegistry registry(nullptr, 10);
    QPointer<AnimToolTipEventFilter> filter = registry.registerTip(&target, Animation, Text);
    EXPECT_EQ(filter->parent(), &target) << "it goes with the widget";
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&target, &enter);
    EXPECT_FALSE(filter->isWaiting());
    filter->showTip();
    EXPECT_EQ(filter->tip(), nullptr);
}

} // namespace
