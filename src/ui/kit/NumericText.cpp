#include "NumericText.h"

#include "shapeops/TinyExpr.h"

#include <QByteArray>
#include <QLocale>

#include <cmath>
#include <limits>

namespace NumericText {

namespace {

const QChar ThinSpace(0x2009);

QChar localeDecimalPoint()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

QChar localeGroupSeparator()
{
    const QString group = QLocale().groupSeparator();
    return group.isEmpty() ? QLatin1Char(',') : group.at(0);
}

bool isDigit(QChar c) { return c.category() == QChar::Number_DecimalDigit; }

bool isLetter(QChar c)
{
    if (c.unicode() < 0x80)
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    return c.isLetter();
}

bool isSeparator(QChar c) { return c == QLatin1Char(',') || c == QLatin1Char('.'); }

bool isUnitVariable(QChar c) { return QStringView(u"mcifp").contains(c); }

} // namespace

QString applyThinSpaceGrouping(const QString &text)
{
    qsizetype end = text.indexOf(localeDecimalPoint());
    if (end < 0)
        end = text.indexOf(QLatin1Char('.'));
    if (end < 0)
        end = text.size();
    qsizetype firstDigit = end;
    for (qsizetype i = 0; i < end; ++i) {
        if (isDigit(text.at(i))) {
            firstDigit = i;
            break;
        }
    }
    QString grouped = text;
    for (qsizetype at = end - 3; at > firstDigit; at -= 3)
        grouped.insert(at, ThinSpace);
    return grouped;
}

QString normaliseDecimalString(const QString &token)
{
    QString t = token;
    t.remove(ThinSpace);
    while (t.contains(QLatin1String("..")))
        t.replace(QLatin1String(".."), QLatin1String("."));
    while (t.contains(QLatin1String(",,")))
        t.replace(QLatin1String(",,"), QLatin1String(","));

    const qsizetype last
        = std::max(t.lastIndexOf(QLatin1Char(',')), t.lastIndexOf(QLatin1Char('.')));
    qsizetype decimalAt = -1;
    // A separator that repeats groups digits; a single one is the decimal point.
    if (last >= 0 && t.indexOf(t.at(last)) == last)
        decimalAt = last;

    const QChar point = localeDecimalPoint();
    for (qsizetype i = t.size() - 1; i >= 0; --i) {
        if (i == decimalAt)
            t[i] = point;
        else if (isSeparator(t.at(i)))
            t.remove(i, 1);
    }
    return t;
}

void substituteUnits(QString &text, Unit unit)
{
    const QChar d = localeDecimalPoint();
    QChar g = localeGroupSeparator();
    // The quote and apostrophe mean inches and feet, never digit groups.
    if (g == QLatin1Char('"') || g == QLatin1Char('\''))
        g = QLatin1Char(',');

    if (!(d == QLatin1Char('.') && g == QLatin1Char(','))) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == d) {
                text[i] = QLatin1Char('.');
            } else if (i > 0 && c == g && i + 1 < text.size() && isDigit(text.at(i - 1))
                       && isDigit(text.at(i + 1))) {
                text[i] = QLatin1Char(',');
            }
        }
    }

    if (unit != Unitless) {
        text.replace(QLatin1String("mm"), QLatin1String("*m"));
        text.replace(QLatin1String("cm"), QLatin1String("*c"));
        text.replace(QLatin1String("ft"), QLatin1String("*f"));
        text.replace(QLatin1Char('\''), QLatin1String("*f"));
        text.replace(QLatin1Char('"'), QLatin1String("*i"));
        text.replace(QLatin1Char('%'), QLatin1String("*p"));

        // "in" after a letter is part of a word ("sin", "min"); at the very
        // start it has no number to scale.
        QString out;
        out.reserve(text.size() + 8);
        qsizetype lastEnd = -1;
        for (qsizetype i = 0; i < text.size();) {
            if (i > 0 && i != lastEnd && text.at(i) == QLatin1Char('i') && i + 1 < text.size()
                && text.at(i + 1) == QLatin1Char('n') && !isLetter(text.at(i - 1))) {
                out += QLatin1String("*i");
                i += 2;
                lastEnd = i;
            } else {
                out += text.at(i);
                ++i;
            }
        }
        text = out;
    }
    text.remove(QLatin1Char(','));
}

bool evaluate(const QString &text, Unit unit, double percentScale, float &result,
              int &errorPosition)
{
    QString lowered = text.toLower();
    lowered.remove(ThinSpace);

    QString t;
    t.reserve(lowered.size());
    for (qsizetype i = 0; i < lowered.size();) {
        const QChar c = lowered.at(i);
        if (!isDigit(c) && !isSeparator(c)) {
            t += c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < lowered.size() && (isDigit(lowered.at(end)) || isSeparator(lowered.at(end))))
            ++end;
        t += normaliseDecimalString(lowered.mid(i, end - i));
        i = end;
    }

    substituteUnits(t, unit);

    // «10mmmm» and «5%%» would otherwise read as square units.
    for (qsizetype i = 2; i < t.size(); ++i) {
        if (isUnitVariable(t.at(i - 2)) && t.at(i - 1) == QLatin1Char('*')
            && isUnitVariable(t.at(i)))
            return false;
    }
    // The evaluator reads up to a NUL; a NUL inside pasted text must not
    // hide what follows it.
    if (t.contains(QChar(0)))
        return false;

    const bool inches = unit == Inches;
    double millimetre = inches ? 1.0 / 25.4 : 1.0;
    double centimetre = inches ? 1.0 / 2.54 : 10.0;
    double inch = inches ? 1.0 : 25.4;
    double foot = inches ? 12.0 : 304.8;
    double percent = percentScale;
    const TinyExpr::te_variable variables[] = {
        { "m", &millimetre, TinyExpr::TE_VARIABLE, nullptr },
        { "c", &centimetre, TinyExpr::TE_VARIABLE, nullptr },
        { "i", &inch, TinyExpr::TE_VARIABLE, nullptr },
        { "f", &foot, TinyExpr::TE_VARIABLE, nullptr },
        { "p", &percent, TinyExpr::TE_VARIABLE, nullptr },
    };

    const QByteArray latin1 = t.toLatin1();
    int error = 0;
    TinyExpr::te_expr *tree = TinyExpr::te_compile(latin1.constData(), variables, 5, &error);
    if (!tree) {
        errorPosition = error;
        return false;
    }
    const double value = TinyExpr::te_eval(tree);
    TinyExpr::te_free(tree);
    // A field holds a finite float; infinity, NaN and overflow are no value.
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return false;
    result = float(value);
    errorPosition = -1;
    return true;
}

} // namespace NumericText
