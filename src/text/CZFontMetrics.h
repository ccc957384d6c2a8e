#pragma once

#include <QFontMetrics>

struct CZFont;
class QChar;
class QString;

// Integer metrics of a CZFont at its pixel size. Widths here are advance
// widths. Stroke (SHX) fonts have no generator in this build yet and are
// measured with their toolkit font.
class CZFontMetrics {
public:
    explicit CZFontMetrics(const CZFont &font);

    // The advance of the first count characters; all of them for -1.
    int advance(const QString &text, int count = -1) const;
    int advance(QChar character) const;
    int width(const QString &text, int count = -1) const { return advance(text, count); }
    int capHeight() const;
    int strikeOutPos() const;
    int ascent() const;
    int descent() const;
    int height() const;

private:
    QFontMetrics m_metrics;
};
