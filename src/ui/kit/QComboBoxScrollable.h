#pragma once

#include <QComboBox>

// A combo box that takes the mouse wheel only while it has keyboard focus,
// so scrolling a form past it never changes its choice.
class QComboBoxScrollable : public QComboBox {
public:
    explicit QComboBoxScrollable(QWidget *parent);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
