// The collapsible frame, the reorderable tree, the announcing combo box, the
// toggle group and segmented controls.
#include "ui/kit/QDragTreeWidget.h"
#include "ui/kit/QDynamicComboBox.h"
#include "ui/kit/QExpandingFrame.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/ToggleButtonGroup.h"

#include "../../support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QModelIndexList>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

bool waitFinished(QExpandingFrame *frame)
{
    return OstraneTest::waitUntil(
        [frame] { return frame->animation()->state() == QAbstractAnimation::Stopped; }, 3000);
}

TEST(ExpandingFrameTest, HeaderOpensAndClosesWithAnimation)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *frame = new QExpandingFrame(&window, false);
    layout->addWidget(frame);
    frame->setText(QStringLiteral("Options"));
    EXPECT_EQ(frame->text(), QStringLiteral(" Options"));
    auto *body = new QLabel(QStringLiteral("Spindle warm-up"));
    body->setMinimumHeight(60);
    frame->addWidget(body);
    window.show();
    EXPECT_EQ(frame->content()->maximumHeight(), 0);
    EXPECT_FALSE(frame->isExpanded());

    QSignalSpy expanded(frame, &QExpandingFrame::expandedChanged);
    QTest::mouseClick(frame->headerButton(), Qt::LeftButton);
    ASSERT_EQ(expanded.count(), 1);
    EXPECT_TRUE(expanded[0][0].toBool());
    EXPECT_EQ(frame->headerButton()->arrowType(), Qt::DownArrow);
    auto *animation = qobject_cast<QPropertyAnimation *>(frame->animation()->animationAt(0));
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->duration(), 300);
    EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::InOutQuad);
    EXPECT_EQ(animation->propertyName(), QByteArray("maximumHeight"));
    EXPECT_GE(animation->endValue().toInt(), 60);
    EXPECT_EQ(frame->animation()->state(), QAbstractAnimation::Running);
    ASSERT_TRUE(waitFinished(frame));
    EXPECT_EQ(frame->content()->maximumHeight(), 16777215) << "open bodies grow freely";

    QTest::mouseClick(frame->headerButton(), Qt::LeftButton);
    ASSERT_EQ(expanded.count(), 2);
    EXPECT_FALSE(expanded[1][0].toBool());
    ASSERT_TRUE(waitFinished(frame));
    EXPECT_EQ(frame->content()->maximumHeight(), 0);

    frame->setAnimationDuration(0);
    EXPECT_EQ(frame->animationDuration(), 300);
    frame->setAnimationDuration(120);
    EXPECT_EQ(animation->duration(), 120);
}

TEST(ExpandingFrameTest, StartsOpenWithoutSignals)
{
    QExpandingFrame frame(nullptr, true);
    EXPECT_TRUE(frame.isExpanded());
    EXPECT_EQ(frame.content()->maximumHeight(), 16777215);
    QSignalSpy expanded(&frame, &QExpandingFrame::expandedChanged);
    frame.collapse();
    EXPECT_EQ(expanded.count(), 1);
    frame.expand();
    EXPECT_EQ(expanded.count(), 2);
    frame.setStyleSheet(QStringLiteral("QFrame { margin: 1px; }"), QExpandingFrame::ContentWidget);
    EXPECT_EQ(frame.styleSheet(QExpandingFrame::ContentWidget),
              QStringLiteral("QFrame { margin: 1px; }"));
    EXPECT_TRUE(frame.styleSheet(QExpandingFrame::FrameWidget).isEmpty());
    EXPECT_TRUE(frame.styleSheet(QExpandingFrame::HeaderButton).contains(QLatin1String("border")));
}

class RefusingCallback : public QDragTreeCallback {
public:
    bool IsValidDrag(int, int target) override { return target != refused; }
    int refused = -1;
};

class DragTreeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // As the operations list sets it up.
        tree.setDragDropMode(QAbstractItemView::DragDrop);
        tree.viewport()->setAcceptDrops(true);
        tree.setColumnCount(1);
        for (const char *name : { "Profile", "Pocket", "Drill", "V-carve" })
            tree.addTopLevelItem(new QTreeWidgetItem(QStringList(QString::fromLatin1(name))));
        child = new QTreeWidgetItem(tree.topLevelItem(1), QStringList(QStringLiteral("Tab")));
        tree.expandAll();
        tree.resize(200, 200);
        tree.show();
    }

    QPoint centreOf(QTreeWidgetItem *item) { return tree.visualItemRect(item).center(); }

    // Enters, moves over and drops on the target the way a drag does.
    Qt::DropAction drag(QTreeWidgetItem *source, QTreeWidgetItem *target, bool drop = true)
    {
        tree.setCurrentItem(source);
        // The tree's own drag data, which the tree accepts on entry.
        const std::unique_ptr<QMimeData> data(
            tree.model()->mimeData(QModelIndexList { tree.currentIndex() }));
        const QPoint at = centreOf(target);
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &move);
        if (drop) {
            QDropEvent dropEvent(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(tree.viewport(), &dropEvent);
        } else {
            QDragLeaveEvent leave;
            QApplication::sendEvent(tree.viewport(), &leave);
        }
        return move.dropAction();
    }

    QString order() const
    {
        QStringList names;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            names << tree.topLevelItem(i)->text(0);
        return names.join(QLatin1Char(','));
    }

    QDragTreeWidget tree;
    QTreeWidgetItem *child = nullptr;
};

TEST_F(DragTreeTest, MovesTopLevelItemsOnly)
{
    QSignalSpy moved(&tree, &QDragTreeWidget::itemMoved);
    drag(tree.topLevelItem(0), tree.topLevelItem(3));
    EXPECT_EQ(order(), QStringLiteral("Pocket,Drill,V-carve,Profile"));
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0][0].toInt(), 0);
    EXPECT_EQ(moved[0][1].toInt(), 3);

    drag(tree.topLevelItem(2), tree.topLevelItem(2));
    EXPECT_EQ(moved.count(), 1) << "a drop on itself";

    drag(child, tree.topLevelItem(3));
    EXPECT_EQ(moved.count(), 1) << "children never move";
    EXPECT_EQ(child->parent()->text(0), QStringLiteral("Pocket"));
}

TEST_F(DragTreeTest, CallbackRefusesATarget)
{
    RefusingCallback callback;
    callback.refused = 2;
    tree.setDragCallback(&callback);
    EXPECT_EQ(drag(tree.topLevelItem(0), tree.topLevelItem(2), false), Qt::IgnoreAction);
    EXPECT_EQ(drag(tree.topLevelItem(0), tree.topLevelItem(3), false), Qt::MoveAction);
}

TEST(DynamicComboBoxTest, AnnouncesBeforeTheEmptyPopup)
{
    QDynamicComboBox combo;
    combo.show();
    bool popupWasOpen = true;
    QObject::connect(&combo, &QDynamicComboBox::popupShown, &combo, [&] {
        popupWasOpen = combo.view()->isVisible();
        combo.addItem(QStringLiteral("COM3"));
    });
    QSignalSpy shown(&combo, &QDynamicComboBox::popupShown);
    combo.showPopup();
    EXPECT_EQ(shown.count(), 1);
    EXPECT_FALSE(popupWasOpen);
    EXPECT_EQ(combo.count(), 1) << "the owner refilled the items in time";
    combo.hidePopup();
}

QIcon colourIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(18, 18);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

TEST(ToggleButtonGroupTest, OneCheckedButtonReportsItsId)
{
    ToggleButtonGroup group({ colourIcon(Qt::red), colourIcon(Qt::green), colourIcon(Qt::blue) });
    group.show();
    EXPECT_EQ(group.CheckedId(), -1);
    EXPECT_EQ(group.objectName(), QStringLiteral("SegmentedControl"));
    EXPECT_EQ(group.button(0)->property("segment").toString(), QStringLiteral("first"));
    EXPECT_EQ(group.button(1)->property("segment").toString(), QStringLiteral("middle"));
    EXPECT_EQ(group.button(2)->property("segment").toString(), QStringLiteral("last"));
    EXPECT_EQ(group.button(0)->iconSize(), QSize(18, 18));

    QSignalSpy clicked(&group, &ToggleButtonGroup::idClicked);
    group.SetChecked(1);
    EXPECT_EQ(group.CheckedId(), 1);
    EXPECT_EQ(clicked.count(), 0);
    group.SetChecked(7);
    EXPECT_EQ(group.CheckedId(), 1);
    QTest::mouseClick(group.button(2), Qt::LeftButton);
    QTest::mouseClick(group.button(2), Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked[1][0].toInt(), 2);
    EXPECT_EQ(group.CheckedId(), 2) << "clicking the checked button keeps it checked";
    EXPECT_FALSE(group.button(1)->isChecked());
}

TEST(SegmentedControlTest, MarksOnlyTheButtons)
{
    QWidget one;
    auto *oneLayout = new QHBoxLayout(&one);
    auto *only = new QPushButton(QStringLiteral("mm"));
    oneLayout->addWidget(only);
    MakeSegmentedControl(&one);
    EXPECT_EQ(only->property("segment").toString(), QStringLiteral("only"));
    EXPECT_TRUE(one.testAttribute(Qt::WA_StyledBackground));

    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    auto *a = new QPushButton(QStringLiteral("A"));
    auto *label = new QLabel(QStringLiteral("or"));
    auto *b = new QToolButton;
    auto *c = new QPushButton(QStringLiteral("C"));
    layout->addWidget(a);
    layout->addWidget(label);
    layout->addWidget(b);
    layout->addStretch();
    layout->addWidget(c);
    MakeSegmentedControl(&row);
    EXPECT_EQ(a->property("segment").toString(), QStringLiteral("first"));
    EXPECT_EQ(b->property("segment").toString(), QStringLiteral("middle"));
    EXPECT_EQ(c->property("segment").toString(), QStringLiteral("last"));
    EXPECT_FALSE(label->property("segment").isValid());

    QWidget bare;
    MakeSegmentedControl(&bare);
    EXPECT_EQ(bare.objectName(), QStringLiteral("SegmentedControl"));
}

} // namespace
