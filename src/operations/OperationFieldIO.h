#pragma once

#include <QColor>
#include <QJsonValue>
#include <QString>
#include <QVariant>

class QXmlStreamReader;
class QXmlStreamWriter;

// The value forms shared by the operation fields, the tab record and the
// tool element: field elements with a "Value" attribute (or the older form
// with the value as element text), colours, and the checks that keep a value
// read from a file finite and within its field's limits.
namespace Core_OperationFields {

// The range a number read from a file, a library or the clipboard must lie
// in (both ends inclusive). The defaults only keep values finite and of a
// size that toolpath arithmetic survives; fields narrow them where a value
// outside could hang or exhaust generation.
struct FieldLimits {
    double minimum = -1.0e6;
    double maximum = 1.0e6;
    bool Contains(double value) const { return value >= minimum && value <= maximum; }
};

inline constexpr FieldLimits AnyInt { -2147483648.0, 2147483647.0 };

// What reading one value found.
enum class Conversion {
    Converted, // a value of the field's type
    Bad, // the text or value was of the right kind but did not convert or is out of range
    NotConvertible, // nothing usable: no "Value" attribute, a JSON member of another kind
};

// Float text: shortest general format with 6 significant digits ("nan" for NaN).
QString FloatText(float value);

void WriteBoolField(QXmlStreamWriter &writer, const QString &name, bool value);
void WriteIntField(QXmlStreamWriter &writer, const QString &name, int value);
void WriteFloatField(QXmlStreamWriter &writer, const QString &name, float value);
void WriteTextField(QXmlStreamWriter &writer, const QString &name, const QString &value);
void WriteColorField(QXmlStreamWriter &writer, const QString &name, const QColor &value);

// Each reads the field element the reader stands on and leaves the reader on
// its end tag. Failures append the readers' warnings to g_LoadingErrors.
Conversion ReadBoolField(QXmlStreamReader &reader, bool &value);
Conversion ReadIntField(QXmlStreamReader &reader, int &value, const FieldLimits &limits = AnyInt);
Conversion ReadFloatField(QXmlStreamReader &reader, float &value,
                          const FieldLimits &limits = FieldLimits());
// A text field always has a value: the empty text when the first attribute
// is not "Value".
void ReadTextField(QXmlStreamReader &reader, QString &value);
// Missing components count 255; a component that does not convert gives the
// rgb warning and an invalid colour, one outside 0 to 255 an invalid colour.
QColor ReadColorField(QXmlStreamReader &reader);

QJsonValue ColorToJson(const QColor &color);
// A colour name or "#rrggbb" text, or an array of exactly three components
// (an invalid colour when one lies outside 0 to 255); NotConvertible else.
Conversion ColorFromVariant(const QVariant &value, QColor &color);

// Number conversions of JSON members and variants, refusing non-finite
// values and values outside limits (Bad) and values of another kind
// (NotConvertible).
Conversion FloatFromVariant(const QVariant &value, float &out, const FieldLimits &limits);
Conversion IntFromVariant(const QVariant &value, int &out, const FieldLimits &limits);
Conversion BoolFromVariant(const QVariant &value, bool &out);

} // namespace Core_OperationFields
