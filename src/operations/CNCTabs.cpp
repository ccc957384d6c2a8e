#include "CNCTabs.h"

#include "operations/OperationFieldIO.h"

#include <QDebug>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const char *const kTabTypeNames[] = { "FullRetract", "PartialRetract", "Ramp" };

// A tab longer than this is a broken file, not a tab.
constexpr Core_OperationFields::FieldLimits kTabLengthLimits { 0.0, 1.0e5 };

} // namespace

void CNCTabs::WriteTo(QXmlStreamWriter &writer) const
{
    using namespace Core_OperationFields;
    if (enabled)
        WriteBoolField(writer, QStringLiteral("Enabled"), true);
    if (size != 5.0f)
        WriteFloatField(writer, QStringLiteral("Size"), size);
    if (thickness != 0.0f)
        WriteFloatField(writer, QStringLiteral("Thickness"), thickness);
    if (tabType >= 0 && tabType <= 2)
        WriteTextField(writer, QStringLiteral("TabType"),
                       QString::fromLatin1(kTabTypeNames[tabType]));
}

void CNCTabs::ReadFrom(QXmlStreamReader &reader)
{
    using namespace Core_OperationFields;
    while (reader.readNextStartElement()) {
        qDebug() << reader.name();
        if (reader.name() == u"Enabled") {
            ReadBoolField(reader, enabled);
        } else if (reader.name() == u"Size") {
            if (ReadFloatField(reader, size, kTabLengthLimits) == Conversion::Bad)
                size = 5.0f;
        } else if (reader.name() == u"Thickness") {
            if (ReadFloatField(reader, thickness, kTabLengthLimits) == Conversion::Bad)
                thickness = 0.0f;
        } else if (reader.name() == u"TabType") {
            QString text;
            ReadTextField(reader, text);
            for (int i = 0; i < 3; ++i) {
                if (text == QLatin1String(kTabTypeNames[i]))
                    tabType = i;
            }
        } else {
            reader.skipCurrentElement();
        }
    }
}

QJsonObject CNCTabs::toJSON() const
{
    return QJsonObject { { QStringLiteral("Enabled"), enabled },
                         { QStringLiteral("Size"), double(size) },
                         { QStringLiteral("Thickness"), double(thickness) },
                         { QStringLiteral("Type"), tabType } };
}

void CNCTabs::parseJSON(const QJsonObject &object)
{
    using namespace Core_OperationFields;
    const QJsonValue e = object.value(QStringLiteral("Enabled"));
    enabled = e.isBool() ? e.toBool() : false;
    const QJsonValue s = object.value(QStringLiteral("Size"));
    size = 5.0f;
    if (s.isDouble())
        FloatFromVariant(s.toVariant(), size, kTabLengthLimits);
    const QJsonValue t = object.value(QStringLiteral("Thickness"));
    thickness = 0.0f;
    if (t.isDouble())
        FloatFromVariant(t.toVariant(), thickness, kTabLengthLimits);
    const QJsonValue k = object.value(QStringLiteral("Type"));
    tabType = 0;
    if (k.isDouble())
        IntFromVariant(k.toVariant(), tabType, AnyInt);
}

void FieldCodec<CNCTabs>::WriteXml(QXmlStreamWriter &w, const QString &, const CNCTabs &v)
{
    w.writeStartElement(QStringLiteral("Tabs"));
    v.WriteTo(w);
    w.writeEndElement();
}

Core_OperationFields::Conversion
FieldCodec<CNCTabs>::ReadXml(QXmlStreamReader &r, CNCTabs &v,
                             const Core_OperationFields::FieldLimits &)
{
    v = CNCTabs();
    v.ReadFrom(r);
    return Core_OperationFields::Conversion::Converted;
}

Core_OperationFields::Conversion
FieldCodec<CNCTabs>::FromJson(const QJsonValue &j, CNCTabs &v,
                              const Core_OperationFields::FieldLimits &)
{
    v.parseJSON(j.toObject());
    return Core_OperationFields::Conversion::Converted;
}

Core_OperationFields::Conversion
FieldCodec<CNCTabs>::FromVariant(const QVariant &q, CNCTabs &v,
                                 const Core_OperationFields::FieldLimits &)
{
    if (q.typeId() == QMetaType::QJsonObject || q.typeId() == QMetaType::QVariantMap) {
        v.parseJSON(q.toJsonObject());
        return Core_OperationFields::Conversion::Converted;
    }
    if (q.typeId() == QMetaType::QJsonValue && q.toJsonValue().isObject()) {
        v.parseJSON(q.toJsonValue().toObject());
        return Core_OperationFields::Conversion::Converted;
    }
    if (q.canConvert<CNCTabs>()) {
        v = q.value<CNCTabs>();
        return Core_OperationFields::Conversion::Converted;
    }
    return Core_OperationFields::Conversion::NotConvertible;
}
