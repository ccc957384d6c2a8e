#pragma once

#include <QString>

class CutSetting;
class QDateTime;

// Expansion of variable-text templates for output.
namespace Core_VariableText {

// The toolkit's date-time format, with w the ISO week number and W
// "year/week"; quoted text stays literal.
QString FormatDateTime(const QString &pattern, const QDateTime &when);
// "%n" becomes column n of merge record `record` of TextMgr, "%%" one percent.
// With dropEmpty a blank field also removes an adjacent line feed.
QString FormatMerge(const QString &pattern, int record, bool dropEmpty);
// One run of d (decimal), h or H (hexadecimal) takes the value, as wide as
// the run; a 0 right before it pads with zeros. Quoted text is literal.
QString FormatSerial(const QString &pattern, int value);
// Operation fields are not expanded in this build: the pattern comes back.
QString FormatCutSetting(const QString &pattern, CutSetting *operation);

} // namespace Core_VariableText
