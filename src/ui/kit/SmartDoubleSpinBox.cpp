#include "SmartDoubleSpinBox.h"

#include "NumericText.h"

#include <QLocale>

#include <algorithm>

namespace {

QChar localeDecimalPoint()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

bool isSign(const QString &text)
{
    return text == QLatin1String("-") || text == QLatin1String("+");
}

} // namespace

SmartDoubleSpinBox::SmartDoubleSpinBox(QWidget *parent)
    : QDoubleSpinBox(parent)
{
}

QString SmartDoubleSpinBox::normaliseDecimalString(const QString &text)
{
    QString normalised = NumericText::normaliseDecimalString(text);
    normalised.replace(localeDecimalPoint(), QLatin1Char('.'));
    return normalised;
}

QString SmartDoubleSpinBox::body(const QString &text) const
{
    QString result = text;
    const QString pre = prefix();
    const QString post = suffix();
    if (!pre.isEmpty() && result.startsWith(pre))
        result.remove(0, pre.size());
    if (!post.isEmpty() && result.endsWith(post))
        result.chop(post.size());
    return result;
}

QString SmartDoubleSpinBox::textFromValue(double value) const
{
    QString text = QString::number(value, 'f', decimals());
    text.replace(QLatin1Char('.'), localeDecimalPoint());
    return NumericText::applyThinSpaceGrouping(text);
}

double SmartDoubleSpinBox::valueFromText(const QString &text) const
{
    bool ok = false;
    const double value = normaliseDecimalString(body(text).trimmed()).toDouble(&ok);
    return ok ? value : 0.0;
}

QValidator::State SmartDoubleSpinBox::validate(QString &text, int &) const
{
    if (text.isEmpty())
        return QValidator::Intermediate;
    const QString b = body(text);
    if (b.isEmpty() || isSign(b))
        return QValidator::Intermediate;
    if (decimals() == 0
        && (b.contains(QLatin1Char(',')) || b.contains(QLatin1Char('.'))
            || b.contains(localeDecimalPoint())))
        return QValidator::Invalid;

    QString n = normaliseDecimalString(b);
    const bool trailingPoint = n.endsWith(QLatin1Char('.'));
    if (trailingPoint)
        n.chop(1);
    if (n.isEmpty() || isSign(n))
        return QValidator::Intermediate;
    bool ok = false;
    const double value = n.toDouble(&ok);
    if (!ok)
        return QValidator::Invalid;
    if (value < minimum() || value > maximum())
        return QValidator::Intermediate;
    const qsizetype point = n.indexOf(QLatin1Char('.'));
    if (point >= 0 && n.size() - point - 1 > decimals())
        return QValidator::Invalid;
    return trailingPoint ? QValidator::Intermediate : QValidator::Acceptable;
}

void SmartDoubleSpinBox::fixup(QString &text) const
{
    QString n = normaliseDecimalString(body(text).trimmed());
    if (n.endsWith(QLatin1Char('.')))
        n.chop(1);
    bool ok = false;
    double value = n.toDouble(&ok);
    if (!ok)
        value = minimum();
    value = std::clamp(value, minimum(), maximum());
    text = prefix() + textFromValue(value) + suffix();
}
