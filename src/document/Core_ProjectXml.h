#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>

class QXmlStreamAttributes;
class QXmlStreamReader;
class QXmlStreamWriter;

// Number forms and the value element of project files. A value element is
// an element named after the setting with one attribute "Value" and no
// content; the older form kept the value as the element's text.
namespace Core_ProjectXml {

// Shortest of fixed and exponent notation with at most `digits` significant
// digits, "." as the decimal point ("1.23457e+06" for 1234567 at 6).
QString Real(double value, int digits);
inline QString RealG6(double value) { return Real(value, 6); }
inline QString RealG8(double value) { return Real(value, 8); }

// Attribute readers of the project file. A value that is not a number reads
// as 0 (not an integer in the 32-bit range, likewise); a non-finite number
// is refused with a warning naming the attribute and reads as fallback.
// "Present" means present with a non-empty value.
bool Present(const QXmlStreamAttributes &attributes, const char *name);
int32_t Int(const QXmlStreamAttributes &attributes, const char *name, int32_t fallback);
float Float(const QXmlStreamAttributes &attributes, const char *name, float fallback,
            const QXmlStreamReader *reader = nullptr);
// The flag form of the document level: true exactly for "True" in any case.
bool Flag(const QXmlStreamAttributes &attributes, const char *name, bool fallback);
// The flag form of shape elements: an integer other than 0.
bool IntFlag(const QXmlStreamAttributes &attributes, const char *name, bool fallback);
// Parses a float that must be finite; ok false for text or non-finite.
float ParseFiniteFloat(QStringView text, bool *ok);

// How reading one value element went.
enum class ValueRead {
    Converted, // its text converted
    Bad, // its text did not convert: a warning was added
    Absent, // its first attribute is not "Value": nothing to read
};
enum class ValueKind { Bool, Int, Float, String };
// Reads the text of the value element the reader stands on (the "Value"
// attribute, or the element's text in the older form) and hands it to
// convert, which answers whether it converted. Adds the loading warnings of
// the project readers: the older form, and text that does not convert to
// kind. Leaves the reader after the element's end tag.
ValueRead ReadValueText(QXmlStreamReader &reader, ValueKind kind,
                        const std::function<bool(const QString &)> &convert);
// Adds a loading warning: format holds %0 for the line, %1 for the element's
// name and %2 for its text, filled in one pass so that text from the file
// holding "%1" is not expanded again.
void WarnValue(const char *format, qint64 line, const QString &name, const QString &text);

// Value elements. The readers stand on the element's start tag and leave the
// reader after its end tag. An unreadable value leaves `value` unchanged and
// adds a warning to g_LoadingErrors; the older text form is accepted with a
// warning. Each returns whether the value was stored.
bool ReadValue(QXmlStreamReader &reader, bool &value);
bool ReadValue(QXmlStreamReader &reader, int32_t &value);
bool ReadValue(QXmlStreamReader &reader, float &value);
bool ReadValue(QXmlStreamReader &reader, QString &value);

void WriteValue(QXmlStreamWriter &writer, const char *name, bool value);
void WriteValue(QXmlStreamWriter &writer, const char *name, int32_t value);
void WriteValue(QXmlStreamWriter &writer, const char *name, float value);
void WriteValue(QXmlStreamWriter &writer, const char *name, const QString &value);

// One field of a record of value elements, for records that write and read
// their fields as a table.
struct ValueField {
    const char *name;
    enum Kind { Bool, Int, Float, String } kind;
    void *value; // bool*, int32_t*, float* or QString* by kind
};
void WriteValues(QXmlStreamWriter &writer, const ValueField *fields, int count);
// Reads the children of the element the reader stands on, in any order, into
// the fields named; other children are skipped.
void ReadValues(QXmlStreamReader &reader, const ValueField *fields, int count);

} // namespace Core_ProjectXml
