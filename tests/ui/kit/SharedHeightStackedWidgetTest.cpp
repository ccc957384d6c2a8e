// The stacked widget whose window keeps one height over all pages.
#include "ui/kit/SharedHeightStackedWidget.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace {

// A widget with a fixed preferred size, so heights are exact offscreen.
class Box : public QWidget {
public:
    Box(int height, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_hint(100, height)
    {
    }
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return QSize(10, 10); }

private:
    QSize m_hint;
};

// A window: the stack above a block, no margins or spacing.
class SharedHeightStackedWidgetTest : public testing::Test {
protected:
    void SetUp() override
    {
        layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        stack = new SharedHeightStackedWidget(&window);
        stack->setFrameShape(QFrame::NoFrame);
        stack->addWidget(new Box(100));
        stack->addWidget(new Box(200));
        layout->addWidget(stack);
        block = new Box(50, &window);
        layout->addWidget(block);
    }

    // The stack's height plus what the shown block adds.
    int total() const
    {
        return stack->sizeHint().height() + (block->isVisibleTo(&window) ? 50 : 0);
    }

    QWidget window;
    QVBoxLayout *layout = nullptr;
    SharedHeightStackedWidget *stack = nullptr;
    Box *block = nullptr;
};

TEST_F(SharedHeightStackedWidgetTest, PagePlusShownBlocksKeepTheEnvelopeHeight)
{
    const QSize plain = stack->sizeHint();
    EXPECT_EQ(plain.height(), 200); // no blocks: the plain stacked widget's hint
    stack->RegisterBlock(block, false, { { 0, true } });
    EXPECT_EQ(stack->Envelope(), 200);

    EXPECT_EQ(stack->sizeHint().height(), 150);
    EXPECT_TRUE(block->isVisibleTo(&window));
    EXPECT_EQ(total(), 200);

    stack->setCurrentIndex(1);
    EXPECT_EQ(stack->sizeHint().height(), 200);
    EXPECT_FALSE(block->isVisibleTo(&window));
    EXPECT_EQ(total(), 200);

    stack->setCurrentIndex(0);
    EXPECT_EQ(total(), 200);
    EXPECT_TRUE(window.layout()->isEnabled()); // every batch gave the layout back
}

TEST_F(SharedHeightStackedWidgetTest, BlocksFollowTheirDefaultAndTheirCallersBaseline)
{
    auto *hiddenByCaller = new Box(30, &window);
    layout->addWidget(hiddenByCaller);
    hiddenByCaller->hide();
    stack->setCurrentIndex(1);
    // No entry for page 1: the default decides.
    stack->RegisterBlock(QList<QWidget *>({ block, hiddenByCaller }), true, { { 0, false } });
    EXPECT_TRUE(block->isVisibleTo(&window));
    EXPECT_FALSE(hiddenByCaller->isVisibleTo(&window));
    stack->setCurrentIndex(0);
    EXPECT_FALSE(block->isVisibleTo(&window));
    stack->setCurrentIndex(1);
    EXPECT_TRUE(block->isVisibleTo(&window));
    EXPECT_FALSE(hiddenByCaller->isVisibleTo(&window)); // its baseline is false
}

TEST_F(SharedHeightStackedWidgetTest, AStackWithoutParentIsItsOwnWindow)
{
    SharedHeightStackedWidget alone;
    alone.setFrameShape(QFrame::NoFrame);
    alone.addWidget(new Box(100));
    Box outside(50);
    outside.show();
    alone.RegisterBlock(&outside, true, {});
    EXPECT_EQ(alone.Envelope(), 100); // the block is outside its window: cost 0

    // Placed in a window with the block, a refresh measures the block again.
    QWidget holder;
    auto *column = new QVBoxLayout(&holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(&alone);
    column->addWidget(&outside);
    outside.show(); // reparenting hid it
    alone.RefreshEnvelope();
    EXPECT_EQ(alone.Envelope(), 150);
    EXPECT_EQ(alone.sizeHint().height(), 100);
    column->removeWidget(&alone);
    column->removeWidget(&outside);
    alone.setParent(nullptr);
    outside.setParent(nullptr);
}

TEST_F(SharedHeightStackedWidgetTest, PromoteInPlaceKeepsPagesIndexAndLayoutSlot)
{
    QWidget form;
    auto *formLayout = new QVBoxLayout(&form);
    auto *above = new QLabel(QStringLiteral("above"), &form);
    formLayout->addWidget(above);
    auto *inner = new QVBoxLayout();
    formLayout->addLayout(inner);
    QStackedWidget *plain = new QStackedWidget(&form);
    plain->setObjectName(QStringLiteral("pages"));
    QList<QWidget *> pages;
    for (int i = 0; i < 3; ++i) {
        pages.append(new QLabel(QString::number(i)));
        plain->addWidget(pages.last());
    }
    plain->setCurrentIndex(2);
    inner->addWidget(plain);
    formLayout->addWidget(new QLabel(QStringLiteral("below"), &form));

    QStackedWidget *reference = plain;
    SharedHeightStackedWidget *promoted = SharedHeightStackedWidget::PromoteInPlace(reference);
    ASSERT_NE(promoted, nullptr);
    EXPECT_EQ(reference, promoted);
    EXPECT_EQ(promoted->objectName(), QStringLiteral("pages"));
    ASSERT_EQ(promoted->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(promoted->widget(i), pages.at(i));
    EXPECT_EQ(promoted->currentIndex(), 2);
    EXPECT_EQ(inner->indexOf(promoted), 0);
    EXPECT_EQ(form.findChildren<QStackedWidget *>().size(), 1); // the old one is gone
}

} // namespace
