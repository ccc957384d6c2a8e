#include "Core_VariableText.h"

#include "VariableTextManager.h"

#include <QDateTime>

namespace Core_VariableText {

QString FormatDateTime(const QString &pattern, const QDateTime &when)
{
    QString rewritten;
    const QDate date = when.date();
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            const int close = pattern.indexOf(QLatin1Char('\''), i + 1);
            const int end = close < 0 ? pattern.size() : close + 1;
            rewritten += pattern.mid(i, end - i);
            i = end - 1;
        } else if (c == QLatin1Char('w')) {
            rewritten += QString::number(date.weekNumber());
        } else if (c == QLatin1Char('W')) {
            int year = 0;
            const int week = date.weekNumber(&year);
            rewritten += QStringLiteral("%1/%2").arg(year).arg(week);
        } else {
            rewritten += c;
        }
    }
    return when.toString(rewritten);
}

QString FormatMerge(const QString &pattern, int record, bool dropEmpty)
{
    QString out;
    bool percent = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%')) {
            if (percent)
                out += c;
            percent = !percent;
        } else if (c.isDigit() && percent) {
            int end = i;
            while (end < pattern.size() && pattern.at(end).isDigit())
                ++end;
            bool ok = false;
            const int column = pattern.mid(i, end - i).toInt(&ok);
            if (!ok) {
                out += QStringLiteral("---");
            } else {
                const QString field = TextMgr.GetString(record, column);
                if (!dropEmpty || !field.isEmpty())
                    out += field;
                else if (out.endsWith(QLatin1Char('\n')))
                    out.chop(1);
                else if (end < pattern.size() && pattern.at(end) == QLatin1Char('\n'))
                    ++end;
            }
            i = end - 1;
            percent = false;
        } else {
            out += c;
            percent = false;
        }
    }
    return out;
}

QString FormatSerial(const QString &pattern, int value)
{
    QString out;
    bool zeroPending = false;
    bool numberWritten = false;
    const auto flushZero = [&]() {
        if (zeroPending)
            out += QLatin1Char('0');
        zeroPending = false;
    };
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('d') || c == QLatin1Char('h') || c == QLatin1Char('H')) {
            if (numberWritten)
                return QStringLiteral("bad serial format");
            int end = i;
            while (end < pattern.size() && pattern.at(end) == c)
                ++end;
            const int width = end - i;
            QString number = QString::number(value, c == QLatin1Char('d') ? 10 : 16);
            if (c == QLatin1Char('H'))
                number = number.toUpper();
            if (number.size() > width)
                number = number.right(width);
            else if (zeroPending)
                number = number.rightJustified(width, QLatin1Char('0'));
            zeroPending = false;
            out += number;
            numberWritten = true;
            i = end - 1;
        } else if (c == QLatin1Char('0')) {
            if (zeroPending)
                out += QLatin1Char('0');
            zeroPending = true;
        } else if (c == QLatin1Char('\'')) {
            flushZero();
            if (i + 1 < pattern.size() && pattern.at(i + 1) == QLatin1Char('\'')) {
                out += c;
                ++i;
                continue;
            }
            const int close = pattern.indexOf(QLatin1Char('\''), i + 1);
            const int end = close < 0 ? pattern.size() : close;
            out += pattern.mid(i + 1, end - i - 1);
            i = end;
        } else {
            flushZero();
            out += c;
        }
    }
    flushZero();
    return out;
}

QString FormatCutSetting(const QString &pattern, CutSetting *) { return pattern; }

} // namespace Core_VariableText
