// The multi-axis size entry: linked edits, uniform scaling, modes and the
// lazy building of its controls.
#include "ui/kit/MultiAxisSizeWidget.h"

#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Sizes compared with a tolerance: they are floats scaled through percentages.
void expectSizes(const MultiAxisSizeWidget &widget, const QList<float> &expected)
{
    const QList<float> sizes = widget.Sizes();
    ASSERT_EQ(sizes.size(), expected.size());
    for (int i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(sizes.at(i), expected.at(i), 1e-3);
    }
}

class MultiAxisSizeWidgetTest : public testing::Test {
protected:
    // A shown widget with these defaults, every axis at 100 %.
    void make(const QList<float> &defaults)
    {
        widget = std::make_unique<MultiAxisSizeWidget>(nullptr, int(defaults.size()));
        widget->SetupAllSizes(0.001f, 100000.0f, 1.0f, 2, defaults);
        widget->show();
    }

    QDoubleSpinBox *field(int axis) const
    {
        return widget->findChild<QDoubleSpinBox *>(QStringLiteral("SizeWidgetAxis%1").arg(axis));
    }
    QToolButton *button(const char *name) const
    {
        return widget->findChild<QToolButton *>(QLatin1String(name));
    }

    std::unique_ptr<MultiAxisSizeWidget> widget;
};

TEST_F(MultiAxisSizeWidgetTest, LinkedEditsMoveEveryAxisByTheSamePercentagePoints)
{
    make({ 100, 50, 200 });
    widget->SetMaximum(1, 60);
    QSignalSpy changed(widget.get(), &MultiAxisSizeWidget::ValuesChanged);

    field(0)->setValue(150);
    expectSizes(*widget, { 150, 60, 300 });
    EXPECT_EQ(changed.count(), 1);
    // Axis 1 stays at its maximum; the others keep following the edit.
    field(0)->setValue(160);
    expectSizes(*widget, { 160, 60, 320 });
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(field(1)->text(), QStringLiteral("120.00 %"));
    EXPECT_EQ(field(2)->text(), QStringLiteral("160.00 %"));
}

TEST_F(MultiAxisSizeWidgetTest, ATypedPercentageMovesLinkedAxesOnceTypedInFull)
{
    make({ 100, 50 });
    widget->SetMinimum(1, 10);
    QSignalSpy changed(widget.get(), &MultiAxisSizeWidget::ValuesChanged);
    field(0)->selectAll();
    QTest::keyClicks(field(0), QStringLiteral("150"));
    QTest::keyClick(field(0), Qt::Key_Return);
    // Typed digit by digit, "1" would have pinned axis 1 at its minimum.
    expectSizes(*widget, { 150, 75 });
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(MultiAxisSizeWidgetTest, UniformScaleIsHeldBackOnlyWhenEveryAxisLimitsIt)
{
    struct Case {
        const char *name;
        float maximum0;
        float maximum1;
        float expected;
    };
    const Case cases[] = {
        { "one axis free", 150, 100000, 200 },
        { "both limited, least limiting wins", 150, 180, 180 },
    };
    int ran = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        make({ 100, 100 });
        widget->SetMaximum(0, c.maximum0);
        widget->SetMaximum(1, c.maximum1);
        widget->SetScale(2.0f);
        expectSizes(*widget, { c.expected, c.expected });
        ++ran;
    }
    EXPECT_EQ(ran, 2);
}

TEST_F(MultiAxisSizeWidgetTest, UnlinkedEditStoresTheTypedSizeOnly)
{
    make({ 100, 50 });
    button("SizeWidgetScaleMode")->click(); // sizes, not percentages
    QTest::mouseClick(button("SizeWidgetLink"), Qt::LeftButton);
    ASSERT_FALSE(button("SizeWidgetLink")->isChecked());
    QSignalSpy changed(widget.get(), &MultiAxisSizeWidget::ValuesChanged);

    field(1)->setFocus();
    field(1)->selectAll();
    QTest::keyClicks(field(1), QStringLiteral("7"));
    EXPECT_EQ(changed.count(), 0); // counted once typed in full
    QTest::keyClick(field(1), Qt::Key_Return);
    expectSizes(*widget, { 100, 7 });
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(MultiAxisSizeWidgetTest, ScaleModeButtonSwitchesTheFieldsWithoutValuesChanged)
{
    make({ 100, 40 });
    widget->SetSizes({ 150, 10 });
    QSignalSpy changed(widget.get(), &MultiAxisSizeWidget::ValuesChanged);
    EXPECT_EQ(field(0)->text(), QStringLiteral("150.00 %"));
    EXPECT_EQ(field(1)->text(), QStringLiteral("25.00 %"));

    QTest::mouseClick(button("SizeWidgetScaleMode"), Qt::LeftButton);
    EXPECT_TRUE(widget->IsSizeMode());
    EXPECT_FALSE(button("SizeWidgetScaleMode")->isChecked());
    EXPECT_EQ(field(0)->text(), QStringLiteral("150.00 mm"));
    EXPECT_EQ(field(1)->text(), QStringLiteral("10.00 mm"));
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(MultiAxisSizeWidgetTest, NothingIsRefreshedOrAnsweredBeforeTheFirstShow)
{
    MultiAxisSizeWidget hidden(nullptr, 2);
    QSignalSpy changed(&hidden, &MultiAxisSizeWidget::ValuesChanged);
    hidden.SetSizes({ 30, 40 });
    hidden.SetAxisTitles({ QStringLiteral("W"), QStringLiteral("H") });
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(hidden.Sizes().isEmpty());
    EXPECT_EQ(hidden.Size(0), 0.0f);
    EXPECT_TRUE(hidden.GetTabOrderedList().isEmpty());

    hidden.show();
    expectSizes(hidden, { 30, 40 });
    EXPECT_EQ(hidden.AxisTitles(), QList<QString>({ QStringLiteral("W"), QStringLiteral("H") }));
    EXPECT_EQ(hidden.GetTabOrderedList().size(), 5);
    EXPECT_EQ(changed.count(), 0); // building shows values without announcing them
}

TEST_F(MultiAxisSizeWidgetTest, ZeroAxesBuildAnEmptyWidget)
{
    MultiAxisSizeWidget empty(nullptr, 0);
    empty.SetTitle(QStringLiteral("Size"));
    empty.show();
    EXPECT_EQ(empty.AxisCount(), 0);
    EXPECT_TRUE(empty.Sizes().isEmpty());
    EXPECT_TRUE(empty.findChildren<QDoubleSpinBox *>().isEmpty());
    empty.SetScale(2.0f);
    empty.Reset();
    EXPECT_TRUE(empty.Scales().isEmpty());
}

TEST_F(MultiAxisSizeWidgetTest, RangesSwapAnInvertedPairAndZeroDefaultsShowZero)
{
    make({ 100, 0 });
    widget->SetMaximum(0, 40);
    widget->SetMinimum(0, 50);
    EXPECT_EQ(widget->Minimum(0), 40.0f);
    EXPECT_EQ(widget->Maximum(0), 50.0f);

    // An axis without a default shows 0 % in a range of 0 to 0 and stores 0.
    EXPECT_EQ(field(1)->maximum(), 0.0);
    EXPECT_EQ(field(1)->minimum(), 0.0);
    EXPECT_EQ(field(1)->value(), 0.0);
    QTest::mouseClick(button("SizeWidgetLink"), Qt::LeftButton);
    field(1)->setValue(50);
    EXPECT_EQ(widget->Size(1), 0.0f);
    EXPECT_EQ(widget->Scale(1), 0.0f);
}

TEST_F(MultiAxisSizeWidgetTest, ResetRestoresDefaultsClampedIntoNarrowedRanges)
{
    make({ 100, 50 });
    widget->SetScale(1.5f);
    widget->SetMaximum(0, 80);
    QSignalSpy changed(widget.get(), &MultiAxisSizeWidget::ValuesChanged);
    QTest::mouseClick(button("SizeWidgetReset"), Qt::LeftButton);
    expectSizes(*widget, { 80, 50 });
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(MultiAxisSizeWidgetTest, CompactModeLaysEveryAxisOnOneRow)
{
    make({ 100, 100, 100 });
    widget->SetTitle(QStringLiteral("Size"));
    widget->SetCompactModeEnabled(true);
    auto *grid = static_cast<QGridLayout *>(widget->layout());
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(field(2)), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 5);
    grid->getItemPosition(grid->indexOf(button("SizeWidgetScaleMode")), &row, &column, &rowSpan,
                          &columnSpan);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 8);
    EXPECT_EQ(grid->count(), 1 + 3 * 2 + 3); // no widget twice
}

} // namespace
