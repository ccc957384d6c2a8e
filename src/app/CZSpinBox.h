#pragma once

#include <QDoubleSpinBox>

// A double spin box that keeps every key it is typed while focused: it
// answers shortcut overrides itself, so digits and Delete never fire the
// application's hot keys.
class CZSpinBox : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit CZSpinBox(QWidget *parent);

protected:
    bool event(QEvent *event) override;
};
