#include "CZFontMetricsF.h"

#include "core/CZFont.h"

#include <QString>

CZFontMetricsF::CZFontMetricsF(const CZFont &font)
    : m_metrics(font.font)
    , m_shx(font.IsShx())
{
}

qreal CZFontMetricsF::lineSpacing() const { return m_metrics.lineSpacing(); }

qreal CZFontMetricsF::advance(const QString &text, int count) const
{
    if (count < 0 || count >= text.size())
        return m_metrics.horizontalAdvance(text);
    return m_metrics.horizontalAdvance(text, count);
}

qreal CZFontMetricsF::advance(QChar character) const
{
    return m_metrics.horizontalAdvance(character);
}

qreal CZFontMetricsF::width(const QString &text, int count) const
{
    if (m_shx)
        return advance(text, count);
    const QString measured = count < 0 || count >= text.size() ? text : text.left(count);
    return m_metrics.tightBoundingRect(measured).width();
}

qreal CZFontMetricsF::widthAndShift(const QString &text, double &shift) const
{
    if (m_shx) {
        shift = 0.0;
        return advance(text);
    }
    const QRectF ink = m_metrics.tightBoundingRect(text);
    shift = ink.left();
    return ink.width();
}

qreal CZFontMetricsF::capHeight() const { return m_metrics.capHeight(); }

qreal CZFontMetricsF::strikeOutPos() const { return m_metrics.strikeOutPos(); }
