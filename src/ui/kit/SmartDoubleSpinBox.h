#pragma once

#include <QDoubleSpinBox>

// A double spin box that takes either "," or "." as the decimal mark and
// ignores digit groups while typing («1,5» and «1.5» are both 1.5; «1,5,0» is
// 150), and shows its value with the default locale's decimal point and
// thin-space groups.
class SmartDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit SmartDoubleSpinBox(QWidget *parent = nullptr);

    // The numeric text rules' normalisation, written with "." so that
    // QString::toDouble reads it.
    static QString normaliseDecimalString(const QString &text);

    QValidator::State validate(QString &text, int &position) const override;
    void fixup(QString &text) const override;
    double valueFromText(const QString &text) const override;
    QString textFromValue(double value) const override;

private:
    QString body(const QString &text) const;
};
