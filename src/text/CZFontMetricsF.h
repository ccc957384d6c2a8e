#pragma once

#include <QFontMetricsF>

struct CZFont;
class QChar;
class QString;

// Float metrics of a CZFont at its pixel size. width is the ink width (the
// tight bounding box of the glyphs), advance the pen advance; stroke (SHX)
// fonts measure both as the advance.
class CZFontMetricsF {
public:
    explicit CZFontMetricsF(const CZFont &font);

    qreal lineSpacing() const;
    // The advance of the first count characters; all of them for -1.
    qreal advance(const QString &text, int count = -1) const;
    qreal advance(QChar character) const;
    qreal width(const QString &text, int count = -1) const;
    // The ink width; shift receives the left edge of the ink relative to the
    // pen start (0 for stroke fonts, whose width is the advance).
    qreal widthAndShift(const QString &text, double &shift) const;
    qreal capHeight() const;
    qreal strikeOutPos() const;

private:
    QFontMetricsF m_metrics;
    bool m_shx = false;
};
