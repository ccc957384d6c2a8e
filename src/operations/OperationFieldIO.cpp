#include "OperationFieldIO.h"

#include "document/Core_ProjectXml.h"

#include <QJsonArray>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace Core_OperationFields {

namespace {

const char *const kRgb = "Line %0 : Could not convert XML tag '%1' to rgb color";

// Reads a field element through convert, as the project's value elements
// are read.
template<class F>
Conversion ReadConverted(QXmlStreamReader &reader, Core_ProjectXml::ValueKind kind, F convert)
{
    switch (Core_ProjectXml::ReadValueText(reader, kind, convert)) {
    case Core_ProjectXml::ValueRead::Converted:
        return Conversion::Converted;
    case Core_ProjectXml::ValueRead::Bad:
        return Conversion::Bad;
    case Core_ProjectXml::ValueRead::Absent:
        break;
    }
    return Conversion::NotConvertible;
}

bool ParseInt(const QString &text, int &out, const FieldLimits &limits)
{
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, 10);
    if (!ok || v < -2147483648LL || v > 2147483647LL || !limits.Contains(double(v)))
        return false;
    out = int(v);
    return true;
}

bool ParseFloat(const QString &text, float &out, const FieldLimits &limits)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v) || !limits.Contains(v) || std::fabs(v) > 3.0e38)
        return false;
    out = float(v);
    return true;
}

} // namespace

QString FloatText(float value) { return QString::number(double(value), 'g', 6); }

void WriteBoolField(QXmlStreamWriter &writer, const QString &name, bool value)
{
    writer.writeStartElement(name);
    writer.writeAttribute(QStringLiteral("Value"),
                          value ? QStringLiteral("1") : QStringLiteral("0"));
    writer.writeEndElement();
}

void WriteIntField(QXmlStreamWriter &writer, const QString &name, int value)
{
    writer.writeStartElement(name);
    writer.writeAttribute(QStringLiteral("Value"), QString::number(value));
    writer.writeEndElement();
}

void WriteFloatField(QXmlStreamWriter &writer, const QString &name, float value)
{
    writer.writeStartElement(name);
    writer.writeAttribute(QStringLiteral("Value"), FloatText(value));
    writer.writeEndElement();
}

void WriteTextField(QXmlStreamWriter &writer, const QString &name, const QString &value)
{
    writer.writeStartElement(name);
    writer.writeAttribute(QStringLiteral("Value"), value);
    writer.writeEndElement();
}

void WriteColorField(QXmlStreamWriter &writer, const QString &name, const QColor &value)
{
    writer.writeStartElement(name);
    writer.writeAttribute(QStringLiteral("r"), QString::number(value.red()));
    writer.writeAttribute(QStringLiteral("g"), QString::number(value.green()));
    writer.writeAttribute(QStringLiteral("b"), QString::number(value.blue()));
    writer.writeEndElement();
}

Conversion ReadBoolField(QXmlStreamReader &reader, bool &value)
{
    int number = 0;
    const Conversion result
        = ReadConverted(reader, Core_ProjectXml::ValueKind::Bool,
                        [&](const QString &text) { return ParseInt(text, number, AnyInt); });
    if (result == Conversion::Converted)
        value = number != 0;
    return result;
}

Conversion ReadIntField(QXmlStreamReader &reader, int &value, const FieldLimits &limits)
{
    int number = 0;
    const Conversion result
        = ReadConverted(reader, Core_ProjectXml::ValueKind::Int,
                        [&](const QString &text) { return ParseInt(text, number, limits); });
    if (result == Conversion::Converted)
        value = number;
    return result;
}

Conversion ReadFloatField(QXmlStreamReader &reader, float &value, const FieldLimits &limits)
{
    float number = 0;
    const Conversion result
        = ReadConverted(reader, Core_ProjectXml::ValueKind::Float,
                        [&](const QString &text) { return ParseFloat(text, number, limits); });
    if (result == Conversion::Converted)
        value = number;
    return result;
}

void ReadTextField(QXmlStreamReader &reader, QString &value)
{
    QString text;
    Core_ProjectXml::ReadValueText(reader, Core_ProjectXml::ValueKind::String,
                                   [&](const QString &read) {
                                       text = read;
                                       return true;
                                   });
    value = text;
}

QColor ReadColorField(QXmlStreamReader &reader)
{
    const QString name = reader.name().toString();
    const qint64 line = reader.lineNumber();
    int rgb[3] = { 255, 255, 255 };
    bool failed = false;
    const QXmlStreamAttributes attributes = reader.attributes();
    for (const QXmlStreamAttribute &attribute : attributes) {
        const int index = attribute.name() == u"r" ? 0
            : attribute.name() == u"g"             ? 1
            : attribute.name() == u"b"             ? 2
                                                   : -1;
        if (index < 0)
            continue;
        if (!ParseInt(attribute.value().toString(), rgb[index], AnyInt))
            failed = true;
    }
    reader.skipCurrentElement();
    if (failed) {
        Core_ProjectXml::WarnValue(kRgb, line, name, QString());
        return QColor();
    }
    for (int c : rgb) {
        if (c < 0 || c > 255)
            return QColor();
    }
    return QColor(rgb[0], rgb[1], rgb[2]);
}

QJsonValue ColorToJson(const QColor &color)
{
    return QJsonArray { color.red(), color.green(), color.blue() };
}

Conversion ColorFromVariant(const QVariant &value, QColor &color)
{
    if (value.typeId() == QMetaType::QColor) {
        color = value.value<QColor>();
        return Conversion::Converted;
    }
    if (value.typeId() == QMetaType::QString) {
        color = QColor(value.toString());
        return color.isValid() ? Conversion::Converted : Conversion::Bad;
    }
    QJsonArray array;
    if (value.typeId() == QMetaType::QJsonArray)
        array = value.toJsonArray();
    else if (value.typeId() == QMetaType::QJsonValue && value.toJsonValue().isArray())
        array = value.toJsonValue().toArray();
    else if (value.typeId() == QMetaType::QVariantList)
        array = QJsonArray::fromVariantList(value.toList());
    else
        return Conversion::NotConvertible;
    if (array.size() != 3)
        return Conversion::NotConvertible;
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        const double c = array.at(i).toDouble(-1.0);
        if (!(c >= 0.0 && c <= 255.0)) {
            color = QColor();
            return Conversion::Converted;
        }
        rgb[i] = int(c);
    }
    color = QColor(rgb[0], rgb[1], rgb[2]);
    return Conversion::Converted;
}

namespace {

QVariant Unwrapped(const QVariant &value)
{
    if (value.typeId() == QMetaType::QJsonValue)
        return value.toJsonValue().toVariant();
    return value;
}

bool IsNumberOrText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return true;
    default:
        return false;
    }
}

} // namespace

Conversion FloatFromVariant(const QVariant &value, float &out, const FieldLimits &limits)
{
    const QVariant v = Unwrapped(value);
    if (!IsNumberOrText(v))
        return Conversion::NotConvertible;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d) || !limits.Contains(d) || std::fabs(d) > 3.0e38)
        return Conversion::Bad;
    out = float(d);
    return Conversion::Converted;
}

Conversion IntFromVariant(const QVariant &value, int &out, const FieldLimits &limits)
{
    const QVariant v = Unwrapped(value);
    if (!IsNumberOrText(v))
        return Conversion::NotConvertible;
    bool ok = false;
    double d = 0;
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray) {
        const qlonglong n = v.toLongLong(&ok);
        d = double(n);
    } else {
        d = v.toDouble(&ok);
    }
    if (!ok || !std::isfinite(d))
        return Conversion::Bad;
    d = std::trunc(d);
    if (d < -2147483648.0 || d > 2147483647.0 || !limits.Contains(d))
        return Conversion::Bad;
    out = int(d);
    return Conversion::Converted;
}

Conversion BoolFromVariant(const QVariant &value, bool &out)
{
    const QVariant v = Unwrapped(value);
    if (!IsNumberOrText(v))
        return Conversion::NotConvertible;
    out = v.toBool();
    return Conversion::Converted;
}

} // namespace Core_OperationFields
