#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

// Places its items left to right in the order they were added and starts a
// new row when the next item would pass the right edge. A margin or spacing
// of -1 takes the style's default.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget *parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    FlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~FlowLayout() override;

    int horizontalSpacing() const;
    int verticalSpacing() const;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Lays the items out in rect (only measures unless apply); returns the
    // height used, margins included.
    int arrange(const QRect &rect, bool apply) const;
    int spacingOf(int given, QStyle::PixelMetric metric) const;

    QList<QLayoutItem *> m_items; // owned
    int m_hSpacing;
    int m_vSpacing;
};
