#pragma once

#include <QWidget>

class QStyleOptionSlider;

// Two values on one track: a lower and an upper value inside a fixed range,
// drawn as a black-to-white bar with a frame around the chosen sub-range and,
// optionally, two style handles below it. A handle dragged past the other
// takes its role. The image-trace dialog's pair of thresholds.
class MinMaxSlider : public QWidget {
    Q_OBJECT
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int minValue READ minValue WRITE setMinValue NOTIFY minValueChanged)
    Q_PROPERTY(int maxValue READ maxValue WRITE setMaxValue NOTIFY maxValueChanged)
    Q_PROPERTY(bool showHandles READ showHandles WRITE setShowHandles)

public:
    enum End { Min = 0, Max = 1 };

    explicit MinMaxSlider(QWidget *parent = nullptr);
    MinMaxSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int minValue() const { return m_minValue; }
    int maxValue() const { return m_maxValue; }
    bool showHandles() const { return m_showHandles; }
    bool minLocked() const { return m_minLocked; }
    End activeEnd() const { return m_activeEnd; }

    void setOrientation(Qt::Orientation orientation);
    void setRange(int low, int high);
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    // Clamped into the range; the smaller becomes the lower value.
    void setValues(int a, int b);
    // Stores both values unchecked.
    void applyValues(int lower, int upper);
    void setEndValue(End end, int value);
    void setMinValue(int value) { setEndValue(Min, value); }
    void setMaxValue(int value) { setEndValue(Max, value); }
    void setShowHandles(bool show);
    // A locked lower value moves only through setMinValue and setValues.
    void setMinLocked(bool locked);
    void updateSizePolicy();

    QColor rangeColor() const;
    QRect barRect() const;
    QRect handleStrip() const;
    int barThickness() const;
    int handleThickness() const;
    void initHandleOption(QStyleOptionSlider &option, int value) const;
    int pixelForValue(int value) const;
    int axisPos(const QPoint &point) const;
    int valueAt(const QPoint &point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void minValueChanged(int value);
    void maxValueChanged(int value);
    void sliderPressed();
    void sliderReleased();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void announce(bool minChanged, bool maxChanged);
    int valueAtCoordinate(int position) const;
    static int roundedCoordinate(double position);

    Qt::Orientation m_orientation = Qt::Horizontal;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_minValue = 0;
    int m_maxValue = 100;
    bool m_showHandles = false;
    bool m_minLocked = false;
    bool m_dragging = false;
    End m_activeEnd = Min;
};
