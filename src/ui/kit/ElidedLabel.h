#pragma once

#include <QLabel>

// A one-line label that shortens its text to fit (on the right by default)
// and shows the whole text as a tool tip while it is shortened. Rich text,
// word wrap, ElideNone and an empty text make it a plain label.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return m_elideMode; }
    // Whether the text does not fit now (false when elision does not apply).
    bool isElided() const;

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool elisionApplies() const;
    int availableWidth() const;

    Qt::TextElideMode m_elideMode = Qt::ElideRight;
};
