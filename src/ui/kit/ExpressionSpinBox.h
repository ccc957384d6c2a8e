#pragma once

#include <QDoubleSpinBox>

// A double spin box whose text may be arithmetic («2*3», «30/2»), read by
// the numeric text rules without unit words. Any text may be typed; what
// does not evaluate stays Intermediate.
class ExpressionSpinBox : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit ExpressionSpinBox(QWidget *parent = nullptr);

    // The text without prefix and suffix, evaluated; value is left alone on
    // failure.
    bool evaluate(const QString &text, double &value) const;

    double valueFromText(const QString &text) const override;
    QValidator::State validate(QString &text, int &position) const override;
    void fixup(QString &text) const override;
};
