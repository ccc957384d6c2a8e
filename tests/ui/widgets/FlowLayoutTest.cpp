#include "ui/widgets/FlowLayout.h"

#include "TestSupport.h"

#include <QWidget>

namespace {

// Items keep their order left to right and wrap into rows at the width.
TEST(FlowLayoutTest, WrapsInOrderAtTheWidth)
{
    QWidget window;
    auto *layout = new FlowLayout(&window, 0, 10, 5);
    QList<QWidget *> boxes;
    for (int i = 0; i < 5; ++i) {
        auto *box = new QWidget;
        box->setFixedSize(100, 40);
        layout->addWidget(box);
        boxes.append(box);
    }
    struct Case {
        int width;
        QList<QPoint> positions;
        int height;
    };
    const Case cases[] = {
        { 600, { { 0, 0 }, { 110, 0 }, { 220, 0 }, { 330, 0 }, { 440, 0 } }, 40 },
        { 320, { { 0, 0 }, { 110, 0 }, { 220, 0 }, { 0, 45 }, { 110, 45 } }, 85 },
        { 150, { { 0, 0 }, { 0, 45 }, { 0, 90 }, { 0, 135 }, { 0, 180 } }, 220 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        layout->setGeometry(QRect(0, 0, c.width, 400));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(boxes.at(i)->geometry().topLeft(), c.positions.at(i)) << i;
        EXPECT_EQ(layout->heightForWidth(c.width), c.height);
    }

    // Removing a widget closes the gap.
    layout->removeWidget(boxes.at(1));
    layout->setGeometry(QRect(0, 0, 600, 400));
    EXPECT_EQ(boxes.at(2)->geometry().topLeft(), QPoint(110, 0));
    EXPECT_EQ(layout->count(), 4);
}

} // namespace
