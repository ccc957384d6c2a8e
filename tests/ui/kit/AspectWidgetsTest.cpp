// Aspect-ratio labels, the fitting layout and the small input helpers.
#include "ui/kit/AspectFitLayout.h"
#include "ui/kit/AspectQLabel.h"
#include "ui/kit/AspectQStackedWidget.h"
#include "ui/kit/EnterFilterLambda.h"
#include "ui/kit/QComboBoxScrollable.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

namespace {

TEST(AspectFitLayoutTest, GivesTheLabelTheLargestCentredRectangleOfItsAspect)
{
    struct Case {
        const char *name;
        QRect area;
        QRect expected;
    };
    const Case cases[] = {
        { "wide area", QRect(0, 0, 200, 50), QRect(50, 0, 100, 50) },
        { "tall area", QRect(0, 0, 100, 300), QRect(0, 125, 100, 50) },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget container;
        auto *label = new AspectQLabel(&container);
        label->SetAspect(0.5);
        auto *layout = new AspectFitLayout(label);
        container.setLayout(layout);
        layout->setGeometry(c.area);
        EXPECT_EQ(label->geometry(), c.expected);
        ++ran;
    }
    EXPECT_EQ(ran, 2);
}

TEST(AspectQLabelTest, KeepsItsAspectWithinATolerance)
{
    AspectQLabel label(nullptr);
    EXPECT_EQ(label.sizeHint(), QSize(100, 50));
    EXPECT_EQ(label.heightForWidth(300), 150);
    label.SetAspect(0.5005);
    EXPECT_EQ(label.GetAspect(), 0.5);
    label.SetAspect(0.502);
    EXPECT_EQ(label.GetAspect(), 0.502);
    label.SetAspect(0.004);
    EXPECT_EQ(label.sizeHint(), QSize(100, 1));
    EXPECT_EQ(label.minimumSizeHint(), QSize(16, 1));
}

TEST(AspectQLabelTest, SourcePixmapSetsTheAspectAndRescalesWithTheLabel)
{
    AspectQLabel label(nullptr);
    label.resize(200, 200);
    label.show(); // resize events reach shown widgets only
    QPixmap source(40, 10);
    source.fill(Qt::red);
    label.setSourcePixmap(source);
    EXPECT_DOUBLE_EQ(label.GetAspect(), 0.25);
    EXPECT_EQ(label.pixmap().size(), QSize(200, 50));
    label.resize(100, 100);
    EXPECT_EQ(label.pixmap().size(), QSize(100, 25));
}

TEST(AspectQLabelTest, ResponsiveRendererIsNotCalledBelowTwoByTwo)
{
    AspectQLabel label(nullptr);
    QList<QSize> asked;
    label.resize(1, 1);
    label.show();
    label.setResponsivePixmap([&](QSize size) {
        asked.append(size);
        QPixmap pixmap(size);
        pixmap.fill(Qt::blue);
        return pixmap;
    });
    EXPECT_TRUE(asked.isEmpty());
    label.resize(30, 20);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), QSize(30, 20));
    EXPECT_EQ(label.pixmap().size(), QSize(30, 20));
}

TEST(InteractiveAspectQLabelTest, MapsLabelPointsIntoThePictureAndReportsDoubleClicksOnIt)
{
    InteractiveAspectQLabel label;
    EXPECT_EQ(label.mapToImage(QPointF(10, 10)), QPointF(-1, -1)); // no pixmap
    label.resize(200, 100);
    QPixmap square(100, 100);
    square.fill(Qt::green);
    label.setPixmap(square);
    EXPECT_EQ(label.mapToImage(QPointF(100, 50)), QPointF(50, 50));
    EXPECT_EQ(label.mapToImage(QPointF(40, 50)), QPointF(-10, 50));

    QSignalSpy clicked(&label, &InteractiveAspectQLabel::imageDoubleClicked);
    label.show();
    QTest::mouseDClick(&label, Qt::LeftButton, Qt::NoModifier, QPoint(40, 50));
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseDClick(&label, Qt::LeftButton, Qt::NoModifier, QPoint(100, 50));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.first().first().toPointF(), QPointF(50, 50));
}

TEST(AspectQStackedWidgetTest, AsksForItsAspect)
{
    AspectQStackedWidget stack(nullptr);
    stack.SetAspect(QSize(4, 3));
    EXPECT_EQ(stack.sizeHint(), QSize(100, 75));
    EXPECT_EQ(stack.heightForWidth(40), 30);
    EXPECT_TRUE(stack.sizePolicy().hasHeightForWidth());
}

TEST(EnterFilterLambdaTest, ReturnAndEnterRunTheFunctionAndNeverReachTheEdit)
{
    QLineEdit edit;
    int runs = 0;
    new EnterFilterLambda(&edit, [&] { ++runs; });
    QSignalSpy returned(&edit, &QLineEdit::returnPressed);
    edit.show();
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClicks(&edit, QStringLiteral("ab"));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(returned.count(), 0);
    EXPECT_EQ(edit.text(), QStringLiteral("ab"));
}

TEST(QComboBoxScrollableTest, WheelChangesTheChoiceOnlyWithFocus)
{
    QWidget form;
    auto *combo = new QComboBoxScrollable(&form);
    combo->addItems({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
    auto *other = new QLineEdit(&form);
    other->move(0, 50);
    form.show();
    QApplication::setActiveWindow(&form);
    other->setFocus();
    const auto turn = [combo] {
        const QPointF at(5, 5);
        QWheelEvent wheel(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(combo, &wheel);
    };
    turn();
    EXPECT_EQ(combo->currentIndex(), 0);
    combo->setFocus();
    ASSERT_TRUE(combo->hasFocus());
    turn();
    EXPECT_EQ(combo->currentIndex(), 1);
}

} // namespace
