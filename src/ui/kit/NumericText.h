#pragma once

// The text rules of the numeric entry fields: what users type (either
// decimal mark, digit groups, unit words, arithmetic) becomes a number, and
// numbers become grouped display text. Every call reads the decimal point
// and group separator of the default QLocale afresh.

#include <QString>

namespace NumericText {

// The unit a field shows; the values are those of QNumEntry::Unit.
enum Unit : int { Millimetres = 0, Inches = 1, Percent = 2, Unitless = 3 };

// Inserts U+2009 THIN SPACE between groups of three digits of the integer
// part (the part before the locale's decimal point, else before the first
// "."): «-1234.5» becomes «-1 234.5»; text behind the number is kept.
QString applyThinSpaceGrouping(const QString &text);

// One numeric token reduced to digits and at most one decimal point,
// written as the locale's: thin spaces go, a lone separator is decimal
// («1,234» is 1.234), a repeated one groups («1.234.567»), and with both
// the last one is decimal («1,234.5» and «1.234,5» are 1234.5).
QString normaliseDecimalString(const QString &token);

// In place: the locale's separators made plain ("." decimal, "," between
// digits for groups), then, unless unit is Unitless, unit words and signs
// ("mm", "cm", "ft", "in", ', ", %) turned into multiplications by the
// variables m, c, f, i and p; finally every "," removed.
void substituteUnits(QString &text, Unit unit);

// Evaluates text as an expression in unit: m, c, i and f are one
// millimetre, centimetre, inch and foot in that unit, p one percent
// (percentScale). Returns true with result set and errorPosition -1, or
// false with errorPosition the 1-based position of a syntax error in the
// substituted text. A doubled unit («10mmmm», «5%%»), a NUL character or a
// value that is not a finite float fails without touching either output.
bool evaluate(const QString &text, Unit unit, double percentScale, float &result,
              int &errorPosition);

} // namespace NumericText
