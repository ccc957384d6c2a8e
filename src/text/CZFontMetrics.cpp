#include "CZFontMetrics.h"

#include "core/CZFont.h"

#include <QString>

CZFontMetrics::CZFontMetrics(const CZFont &font)
    : m_metrics(font.font)
{
}

int CZFontMetrics::advance(const QString &text, int count) const
{
    if (count < 0 || count >= text.size())
        return m_metrics.horizontalAdvance(text);
    return m_metrics.horizontalAdvance(text, count);
}

int CZFontMetrics::advance(QChar character) const { return m_metrics.horizontalAdvance(character); }

int CZFontMetrics::capHeight() const { return m_metrics.capHeight(); }

int CZFontMetrics::strikeOutPos() const { return m_metrics.strikeOutPos(); }

int CZFontMetrics::ascent() const { return m_metrics.ascent(); }

int CZFontMetrics::descent() const { return m_metrics.descent(); }

int CZFontMetrics::height() const { return m_metrics.height(); }
