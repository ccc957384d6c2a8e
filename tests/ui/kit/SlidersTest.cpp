// The range slider with snapping and the two-handle slider.
#include "ui/kit/MinMaxSlider.h"
#include "ui/kit/RangeSlider.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

class RangeSliderTest : public testing::Test {
protected:
    void SetUp() override
    {
        slider.setRange(0, 400);
        slider.setRanges({ { 0, 99 }, { 100, 249 }, { 250, 400 } });
        slider.resize(420, 30);
        slider.show();
    }
    RangeSlider slider;
};

TEST_F(RangeSliderTest, FindsTheRangeOfTheValue)
{
    const std::pair<int, int> cases[] = { { 120, 1 }, { 400, 2 }, { 99, 0 }, { 0, 0 } };
    for (const auto &[value, index] : cases) {
        slider.setValue(value);
        EXPECT_EQ(slider.getRangeIndex(), index) << value;
    }
    slider.setRanges({ { 0, 10 }, { 20, 30 } });
    slider.setValue(15);
    EXPECT_EQ(slider.getRangeIndex(), -1) << "a gap";
    slider.setValue(35);
    EXPECT_EQ(slider.getRangeIndex(), 1) << "past the last end";
    slider.setRanges({});
    EXPECT_EQ(slider.getRangeIndex(), -1);
}

TEST_F(RangeSliderTest, CtrlArrowsJumpBetweenBoundaries)
{
    QSignalSpy reached(&slider, &RangeSlider::rangeBoundaryReached);
    slider.setValue(120);
    QTest::keyClick(&slider, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(slider.value(), 249);
    ASSERT_EQ(reached.count(), 1);
    EXPECT_EQ(reached[0][0].toInt(), 249);

    slider.setValue(400);
    QTest::keyClick(&slider, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(slider.value(), 400);
    EXPECT_EQ(reached.count(), 1);

    slider.setValue(100);
    QTest::keyClick(&slider, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(slider.value(), 99);
    EXPECT_EQ(reached.count(), 2);

    // Without Control the slider steps as usual.
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(slider.value(), 100);
}

TEST_F(RangeSliderTest, DragSnapsWithinTheThreshold)
{
    // One boundary at 250, far from the others.
    slider.setRanges({ { 0, 100 }, { 100, 250 }, { 250, 400 } });
    const QRect groove = slider.grooveRect();
    const int y = groove.center().y();
    const int boundary = slider.valueToPixel(250, groove);
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier,
                      QPoint(slider.valueToPixel(slider.value(), groove), y));
    // Within 5 px of 250 the handle holds the boundary.
    for (int dx : { -4, -2, 3, 5 }) {
        QTest::mouseMove(&slider, QPoint(boundary + dx, y));
        EXPECT_EQ(slider.value(), 250) << dx;
    }
    QTest::mouseMove(&slider, QPoint(boundary + 30, y));
    EXPECT_NE(slider.value(), 250);
    EXPECT_GT(slider.value(), 250);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(boundary + 30, y));

    EXPECT_EQ(slider.snapToNearestBoundary(252, groove), 250);
    slider.setSnapThreshold(0);
    EXPECT_EQ(slider.snapToNearestBoundary(260, groove), 260);
}

TEST_F(RangeSliderTest, MapsValuesToPixels)
{
    const QRect groove = slider.grooveRect();
    const int half = slider.handleHalfWidth();
    EXPECT_EQ(slider.valueToPixel(0, groove), groove.left() + half);
    EXPECT_EQ(slider.pixelToValue(slider.valueToPixel(200, groove), groove), 200);
    slider.setRange(7, 7);
    EXPECT_EQ(slider.valueToPixel(7, groove), groove.left() + half);
}

TEST_F(RangeSliderTest, DrawsSeparatorsBetweenRanges)
{
    auto separators = [this] {
        const QImage image = slider.grab().toImage();
        const QRect groove = slider.grooveRect();
        const int y = groove.bottom() + 1; // below the bands: only the separators reach it
        QColor line = slider.palette().color(QPalette::WindowText);
        int count = 0;
        for (const auto &range : slider.ranges()) {
            const int x = slider.valueToPixel(range.second, groove);
            if (image.pixelColor(x, y) != image.pixelColor(x - 3, y))
                ++count;
        }
        return count;
    };
    EXPECT_EQ(separators(), 2);
    slider.setRanges({ { 0, 200 } });
    EXPECT_EQ(separators(), 0);
}

class MinMaxSliderTest : public testing::Test {
protected:
    void SetUp() override
    {
        slider.resize(300, 40);
        slider.setShowHandles(true);
        slider.show();
    }
    MinMaxSlider slider;
};

TEST_F(MinMaxSliderTest, SetValuesOrdersAndClamps)
{
    QSignalSpy minChanged(&slider, &MinMaxSlider::minValueChanged);
    QSignalSpy maxChanged(&slider, &MinMaxSlider::maxValueChanged);
    slider.setValues(80, 20);
    EXPECT_EQ(slider.minValue(), 20);
    EXPECT_EQ(slider.maxValue(), 80);
    EXPECT_EQ(minChanged.count(), 1);
    EXPECT_EQ(maxChanged.count(), 1);
    slider.setValues(-5, 500);
    EXPECT_EQ(slider.minValue(), 0);
    EXPECT_EQ(slider.maxValue(), 100);
    EXPECT_EQ(minChanged.count(), 2);
    EXPECT_EQ(maxChanged.count(), 2);
    slider.setValues(100, 0);
    EXPECT_EQ(minChanged.count(), 2) << "nothing changed";

    slider.setRange(50, 10);
    EXPECT_EQ(slider.minimum(), 50);
    EXPECT_EQ(slider.maximum(), 50);
    EXPECT_EQ(slider.minValue(), 50);
    EXPECT_EQ(slider.maxValue(), 50);
}

TEST_F(MinMaxSliderTest, ACrossingDragSwapsTheEnds)
{
    slider.setValues(20, 60);
    const int y = slider.handleStrip().center().y();
    QTest::mousePress(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider.pixelForValue(20), y));
    EXPECT_EQ(slider.activeEnd(), MinMaxSlider::Min);
    QTest::mouseMove(&slider, QPoint(slider.pixelForValue(80), y));
    EXPECT_EQ(slider.minValue(), 60);
    EXPECT_EQ(slider.maxValue(), 80);
    EXPECT_EQ(slider.activeEnd(), MinMaxSlider::Max) << "the drag goes on with the upper value";
    QTest::mouseMove(&slider, QPoint(slider.pixelForValue(90), y));
    EXPECT_EQ(slider.minValue(), 60);
    EXPECT_EQ(slider.maxValue(), 90);
    QSignalSpy released(&slider, &MinMaxSlider::sliderReleased);
    QTest::mouseRelease(&slider, Qt::LeftButton, Qt::NoModifier,
                        QPoint(slider.pixelForValue(90), y));
    EXPECT_EQ(released.count(), 1);
}

TEST_F(MinMaxSliderTest, EqualValuesPickTheEndByThePressSide)
{
    slider.setValues(50, 50);
    const int y = slider.handleStrip().center().y();
    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider.pixelForValue(50), y));
    EXPECT_EQ(slider.activeEnd(), MinMaxSlider::Min);
    // Where the handles stand, but over a higher value: half a step right.
    slider.setValues(50, 50);
    const int right = slider.pixelForValue(51);
    if (right != slider.pixelForValue(50)) {
        QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(right, y));
        EXPECT_EQ(slider.activeEnd(), MinMaxSlider::Max);
        EXPECT_EQ(slider.maxValue(), 51);
        EXPECT_EQ(slider.minValue(), 50);
    }
}

TEST_F(MinMaxSliderTest, LockedMinimumMovesOnlyTheUpperValue)
{
    slider.setValues(30, 70);
    slider.setMinLocked(true);
    const int y = slider.handleStrip().center().y();
    QTest::mouseClick(&slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider.pixelForValue(10), y));
    EXPECT_EQ(slider.minValue(), 30);
    EXPECT_EQ(slider.maxValue(), 30) << "never below the lower value";
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(slider.maxValue(), 31);
    slider.setMinValue(10);
    EXPECT_EQ(slider.minValue(), 10) << "the owner still sets the lower value";
}

TEST_F(MinMaxSliderTest, PageKeysStepATenth)
{
    slider.setRange(0, 255);
    slider.setValues(0, 255);
    QTest::keyClick(&slider, Qt::Key_PageUp);
    EXPECT_EQ(slider.minValue(), 25);
    QTest::keyClick(&slider, Qt::Key_Up);
    EXPECT_EQ(slider.minValue(), 26);
    slider.setRange(0, 5);
    slider.setValues(0, 5);
    QTest::keyClick(&slider, Qt::Key_PageUp);
    EXPECT_EQ(slider.minValue(), 1);
}

TEST_F(MinMaxSliderTest, ATrackWithoutLengthMapsToTheMinimum)
{
    MinMaxSlider tiny;
    tiny.resize(0, 0);
    tiny.setRange(10, 20);
    if (tiny.pixelForValue(10) == tiny.pixelForValue(20))
        EXPECT_EQ(tiny.valueAt(QPoint(5, 5)), 10);
    EXPECT_GT(slider.sizeHint().height(), slider.fontMetrics().height() + 4)
        << "handles add their thickness";
}

} // namespace
