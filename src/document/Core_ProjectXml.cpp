#include "Core_ProjectXml.h"

#include "LoadingErrors.h"

#include <QCoreApplication>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Core_ProjectXml {

namespace {

// Whether value lies exactly half-way between two texts of `digits`
// significant digits. There the slow path and std::to_chars round
// differently (away from zero against to even).
bool exactTie(double value, int digits)
{
    char near[48];
    const auto shortText
        = std::to_chars(near, near + sizeof near, value, std::chars_format::scientific, digits);
    if (shortText.ec != std::errc())
        return true;
    const char *e = std::find(near, shortText.ptr, 'e');
    if (e == near || e[-1] != '5')
        return false;
    // The exact expansion of a double is finite; 100 digits hold every
    // value a project writes (floats and their products).
    char exact[160];
    const auto longText
        = std::to_chars(exact, exact + sizeof exact, value, std::chars_format::scientific, 100);
    if (longText.ec != std::errc())
        return true;
    const char *digitsStart = exact + (exact[0] == '-' ? 1 : 0);
    // "d." then the fraction: digits + 1 significant digits end here.
    const char *afterTie = digitsStart + 2 + digits;
    const char *exponent = std::find(exact, longText.ptr, 'e');
    return std::all_of(afterTie, exponent, [](char c) { return c == '0'; });
}

} // namespace

QString Real(double value, int digits)
{
    // The same text as QString::number(value, 'g', digits) (locale-free,
    // trailing zeros dropped), without its slow arbitrary-precision path:
    // saving writes millions of these. Exact ties keep the slow path, which
    // rounds them away from zero.
    if (digits < 1 || digits > 17 || !std::isfinite(value) || exactTie(value, digits))
        return QString::number(value, 'g', digits);
    if (value == 0.0)
        return QStringLiteral("0"); // no sign on zero, as the slow path writes it
    char buffer[32];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    if (result.ec != std::errc())
        return QString::number(value, 'g', digits);
    return QString::fromLatin1(buffer, qsizetype(result.ptr - buffer));
}

bool Present(const QXmlStreamAttributes &attributes, const char *name)
{
    return !attributes.value(QLatin1StringView(name)).isEmpty();
}

int32_t Int(const QXmlStreamAttributes &attributes, const char *name, int32_t fallback)
{
    if (!attributes.hasAttribute(QLatin1StringView(name)))
        return fallback;
    bool ok = false;
    const int value = attributes.value(QLatin1StringView(name)).toInt(&ok, 10);
    return ok ? value : 0;
}

float ParseFiniteFloat(QStringView text, bool *ok)
{
    bool parsed = false;
    const float value = text.toFloat(&parsed);
    const bool finite = parsed && std::isfinite(value);
    if (ok)
        *ok = finite;
    return finite ? value : 0.0f;
}

float Float(const QXmlStreamAttributes &attributes, const char *name, float fallback,
            const QXmlStreamReader *reader)
{
    if (!attributes.hasAttribute(QLatin1StringView(name)))
        return fallback;
    const QStringView text = attributes.value(QLatin1StringView(name));
    bool parsed = false;
    const float value = text.toFloat(&parsed);
    if (!parsed)
        return 0.0f;
    if (!std::isfinite(value)) {
        Core_LoadingErrors::Add(QStringLiteral("Line %1 : Non-finite value '%2' for '%3' ignored")
                                    .arg(reader ? reader->lineNumber() : 0)
                                    .arg(text.toString(), QString::fromLatin1(name)));
        return fallback;
    }
    return value;
}

bool Flag(const QXmlStreamAttributes &attributes, const char *name, bool fallback)
{
    if (!attributes.hasAttribute(QLatin1StringView(name)))
        return fallback;
    return attributes.value(QLatin1StringView(name)).compare(u"True", Qt::CaseInsensitive) == 0;
}

bool IntFlag(const QXmlStreamAttributes &attributes, const char *name, bool fallback)
{
    if (!attributes.hasAttribute(QLatin1StringView(name)))
        return fallback;
    bool ok = false;
    const int value = attributes.value(QLatin1StringView(name)).toInt(&ok, 10);
    return ok && value != 0;
}

namespace {

const char *const ProjectXmlTagFormat = "Line %0 : Unsupported XML tag format for '%1'";
const char *const ProjectXmlTagValue = "Line %0 : Unsupported XML format and value for '%1' = '%2'";

const char *attributeWarning(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Bool:
        return "Line %0 : Could not convert XML Attrib '%1' = '%2' to Bool";
    case ValueKind::Int:
        return "Line %0 : Could not convert XML Attrib '%1' = '%2' to Int";
    case ValueKind::Float:
        return "Line %0 : Could not convert XML Attrib '%1' = '%2' to Float";
    case ValueKind::String:
        break;
    }
    return "Line %0 : Could not convert XML Attrib '%1' = '%2' to String";
}

// Converts text for the kind; false when it does not convert.
template<typename T> bool convertValueText(const QString &text, ValueKind kind, T &out)
{
    bool ok = false;
    if constexpr (std::is_same_v<T, QString>) {
        out = text;
        return true;
    } else if constexpr (std::is_same_v<T, float>) {
        const float v = ParseFiniteFloat(text, &ok);
        if (ok)
            out = v;
        return ok;
    } else {
        const int v = text.toInt(&ok, 10);
        if (ok)
            out = kind == ValueKind::Bool ? T(v != 0) : T(v);
        return ok;
    }
}

template<typename T> bool readValueElement(QXmlStreamReader &reader, T &value, ValueKind kind)
{
    T converted = value;
    const ValueRead result = ReadValueText(
        reader, kind, [&](const QString &text) { return convertValueText(text, kind, converted); });
    if (result != ValueRead::Converted)
        return false;
    value = converted;
    return true;
}

void writeValueText(QXmlStreamWriter &writer, const char *name, const QString &text)
{
    writer.writeStartElement(QLatin1StringView(name));
    writer.writeAttribute(QStringLiteral("Value"), text);
    writer.writeEndElement();
}

} // namespace

ValueRead ReadValueText(QXmlStreamReader &reader, ValueKind kind,
                        const std::function<bool(const QString &)> &convert)
{
    const QString name = reader.name().toString();
    const qint64 line = reader.lineNumber();
    const QXmlStreamAttributes attributes = reader.attributes();
    QString text;
    const bool legacy = attributes.isEmpty();
    if (!legacy) {
        reader.skipCurrentElement();
        if (attributes.first().name() != u"Value")
            return ValueRead::Absent;
        text = attributes.first().value().toString();
    } else {
        text = reader.readElementText(QXmlStreamReader::SkipChildElements);
    }
    if (convert(text)) {
        if (legacy)
            WarnValue(ProjectXmlTagFormat, line, name, text);
        return ValueRead::Converted;
    }
    WarnValue(legacy ? ProjectXmlTagValue : attributeWarning(kind), line, name, text);
    return ValueRead::Bad;
}

void WarnValue(const char *format, qint64 line, const QString &name, const QString &text)
{
    const QString pattern = QCoreApplication::translate("QObject", format);
    QString result;
    result.reserve(pattern.size() + name.size() + text.size() + 8);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'%' && i + 1 < pattern.size()) {
            const QChar d = pattern.at(i + 1);
            if (d == u'0' || d == u'1' || d == u'2') {
                result += d == u'0' ? QString::number(line) : (d == u'1' ? name : text);
                ++i;
                continue;
            }
        }
        result += c;
    }
    Core_LoadingErrors::Add(result);
}

bool ReadValue(QXmlStreamReader &reader, bool &value)
{
    return readValueElement(reader, value, ValueKind::Bool);
}
bool ReadValue(QXmlStreamReader &reader, int32_t &value)
{
    return readValueElement(reader, value, ValueKind::Int);
}
bool ReadValue(QXmlStreamReader &reader, float &value)
{
    return readValueElement(reader, value, ValueKind::Float);
}
bool ReadValue(QXmlStreamReader &reader, QString &value)
{
    return readValueElement(reader, value, ValueKind::String);
}

void WriteValue(QXmlStreamWriter &writer, const char *name, bool value)
{
    writeValueText(writer, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}
void WriteValue(QXmlStreamWriter &writer, const char *name, int32_t value)
{
    writeValueText(writer, name, QString::number(value));
}
void WriteValue(QXmlStreamWriter &writer, const char *name, float value)
{
    writeValueText(writer, name, RealG6(value));
}
void WriteValue(QXmlStreamWriter &writer, const char *name, const QString &value)
{
    writeValueText(writer, name, value);
}

void WriteValues(QXmlStreamWriter &writer, const ValueField *fields, int count)
{
    for (int i = 0; i < count; ++i) {
        const ValueField &f = fields[i];
        switch (f.kind) {
        case ValueField::Bool:
            WriteValue(writer, f.name, *static_cast<bool *>(f.value));
            break;
        case ValueField::Int:
            WriteValue(writer, f.name, *static_cast<int32_t *>(f.value));
            break;
        case ValueField::Float:
            WriteValue(writer, f.name, *static_cast<float *>(f.value));
            break;
        case ValueField::String:
            WriteValue(writer, f.name, *static_cast<QString *>(f.value));
            break;
        }
    }
}

void ReadValues(QXmlStreamReader &reader, const ValueField *fields, int count)
{
    while (reader.readNextStartElement()) {
        const ValueField *found = nullptr;
        for (int i = 0; i < count && !found; ++i) {
            if (reader.name() == QLatin1StringView(fields[i].name))
                found = &fields[i];
        }
        if (!found) {
            reader.skipCurrentElement();
            continue;
        }
        switch (found->kind) {
        case ValueField::Bool:
            ReadValue(reader, *static_cast<bool *>(found->value));
            break;
        case ValueField::Int:
            ReadValue(reader, *static_cast<int32_t *>(found->value));
            break;
        case ValueField::Float:
            ReadValue(reader, *static_cast<float *>(found->value));
            break;
        case ValueField::String:
            ReadValue(reader, *static_cast<QString *>(found->value));
            break;
        }
    }
}

} // namespace Core_ProjectXml
