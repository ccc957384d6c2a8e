#include "app/CZSpinBox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A focused spin box keeps even keys its text field would let through to a
// window shortcut; a plain spin box lets them through.
TEST(CZSpinBoxTest, KeysBeatWindowShortcuts)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new CZSpinBox(&window);
    auto *plain = new QDoubleSpinBox(&window);
    layout->addWidget(box);
    layout->addWidget(plain);
    QAction action(&window);
    action.setShortcut(QKeySequence(Qt::Key_F2));
    action.setShortcutContext(Qt::WindowShortcut);
    window.addAction(&action);
    QSignalSpy triggered(&action, &QAction::triggered);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    plain->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(triggered.count(), 1) << "the shortcut works where nothing overrides it";

    box->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    EXPECT_EQ(triggered.count(), 1);
    box->selectAll();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5);
    EXPECT_TRUE(box->text().startsWith(QLatin1Char('5'))) << box->text().toStdString();
}

} // namespace
