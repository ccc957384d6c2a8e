#include "ExpressionSpinBox.h"

#include "NumericText.h"

#include <algorithm>

ExpressionSpinBox::ExpressionSpinBox(QWidget *parent)
    : QDoubleSpinBox(parent)
{
}

bool ExpressionSpinBox::evaluate(const QString &text, double &value) const
{
    QString body = text;
    const QString pre = prefix();
    const QString post = suffix();
    if (!pre.isEmpty() && body.startsWith(pre))
        body.remove(0, pre.size());
    if (!post.isEmpty() && body.endsWith(post))
        body.chop(post.size());
    body = body.trimmed();
    if (body.isEmpty())
        return false;
    float result = 0.0f;
    int error = 0;
    if (!NumericText::evaluate(body, NumericText::Unitless, 1.0, result, error))
        return false;
    value = double(result);
    return true;
}

double ExpressionSpinBox::valueFromText(const QString &text) const
{
    double value = 0.0;
    if (evaluate(text, value))
        return value;
    return QDoubleSpinBox::valueFromText(text);
}

QValidator::State ExpressionSpinBox::validate(QString &text, int &) const
{
    double value = 0.0;
    if (evaluate(text, value) && value >= minimum() && value <= maximum())
        return QValidator::Acceptable;
    return QValidator::Intermediate;
}

void ExpressionSpinBox::fixup(QString &text) const
{
    double value = 0.0;
    if (evaluate(text, value))
        text = textFromValue(std::clamp(value, minimum(), maximum()));
}
