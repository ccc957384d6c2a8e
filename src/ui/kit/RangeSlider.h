#pragma once

#include <QList>
#include <QPair>
#include <QSlider>

// A slider whose value axis is divided into ranges, drawn as tinted bands
// with separator lines. A dragged handle snaps to range boundaries within a
// few pixels, and Ctrl+Left / Ctrl+Right jump from boundary to boundary.
// The job preview's progress slider: one range per section of the job.
class RangeSlider : public QSlider {
    Q_OBJECT

public:
    explicit RangeSlider(QWidget *parent = nullptr);
    RangeSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

    // (start, end) pairs in slider values, in display order; neither order
    // nor overlap is checked.
    void setRanges(const QList<QPair<int, int>> &ranges);
    QList<QPair<int, int>> ranges() const { return m_ranges; }
    void setSnapThreshold(int pixels) { m_snapThreshold = pixels; }
    int snapThreshold() const { return m_snapThreshold; }

    // The range holding the value; at or past the last end counts as the
    // last range; -1 before the first, in a gap or without ranges.
    int getRangeIndex() const;
    QRect grooveRect() const;
    int handleHalfWidth() const;
    int valueToPixel(int value, const QRect &groove) const;
    int pixelToValue(int x, const QRect &groove) const;
    int snapToNearestBoundary(int value, const QRect &groove) const;

signals:
    void rangeBoundaryReached(int value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QList<QPair<int, int>> m_ranges;
    int m_snapThreshold = 5;
    bool m_dragging = false;
};
