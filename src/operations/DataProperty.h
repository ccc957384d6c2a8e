#pragma once

#include "operations/OperationFieldIO.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

class CutSetting;
class QXmlStreamReader;
class QXmlStreamWriter;

// One persistent field of an operation class, reached by its key: it moves
// the field between the operation and the XML, JSON and variant forms. The
// schema of an operation class maps every key to one of these.
class DataProperty {
public:
    explicit DataProperty(const QString &key)
        : m_key(key)
    {
    }
    virtual ~DataProperty() = default;
    DataProperty(const DataProperty &) = delete;
    DataProperty &operator=(const DataProperty &) = delete;

    const QString &key() const { return m_key; }

    // Writes at most one complete child element.
    virtual void WriteXml(const CutSetting *op, QXmlStreamWriter &writer) const = 0;
    // Sets exactly the member named by the key.
    virtual void WriteJson(const CutSetting *op, QJsonObject &object) const = 0;
    // Called on the field's start element; leaves the reader on its end tag.
    virtual void ReadXml(CutSetting *op, QXmlStreamReader &reader) const = 0;
    // Nothing happens when the object has no member of that key.
    virtual void ReadJson(CutSetting *op, const QJsonObject &object) const = 0;
    virtual QVariant ToVariant(const CutSetting *op) const = 0;
    // Stores the value only when it converts to the field's type and lies
    // within the field's limits.
    virtual void FromVariant(CutSetting *op, const QVariant &value) const = 0;

    // Whether the XML form leaves the field out at its default, and that default.
    virtual bool HasDefault() const { return false; }
    virtual QVariant DefaultVariant() const { return QVariant(); }

    void Serialize(const CutSetting *op,
                   const std::function<void(const QString &, const QVariant &)> &callback) const
    {
        callback(m_key, ToVariant(op));
    }

private:
    const QString m_key;
};

// A class's fields by key, iterated in key order (case-sensitive UTF-16
// order, so "Tabs" and "ToolDef" come first). Inherited entries are the
// same objects as in the base class's schema.
using OperationSchema = QMap<QString, QSharedPointer<DataProperty>>;

// How each value type moves between its forms. Specialised for bool, int,
// float, QString, QColor, cncToolDef, CNCTabs and QList<float>.
template<class T> struct FieldCodec;

namespace Core_OperationFields {

// The value types that are compared with their default and checked against
// limits; the others are always written and never out of range.
template<class T> inline bool SameValue(const T &a, const T &b) { return a == b; }

} // namespace Core_OperationFields

// The field behind a key, without a default: always written to XML.
template<class C, class T> class TypedDataProperty : public DataProperty {
public:
    using Getter = std::function<T(const C &)>;
    using Setter = std::function<void(C &, const T &)>;

    TypedDataProperty(const QString &key, Getter getter, Setter setter)
        : DataProperty(key)
        , m_getter(std::move(getter))
        , m_setter(std::move(setter))
    {
    }

    void WriteXml(const CutSetting *op, QXmlStreamWriter &writer) const override
    {
        FieldCodec<T>::WriteXml(writer, key(), Get(op));
    }
    void WriteJson(const CutSetting *op, QJsonObject &object) const override
    {
        object.insert(key(), FieldCodec<T>::ToJson(Get(op)));
    }
    void ReadXml(CutSetting *op, QXmlStreamReader &reader) const override
    {
        T value = FieldCodec<T>::Fresh();
        if (FieldCodec<T>::ReadXml(reader, value, m_limits)
            == Core_OperationFields::Conversion::Converted)
            Set(op, value);
    }
    void ReadJson(CutSetting *op, const QJsonObject &object) const override
    {
        const auto it = object.constFind(key());
        if (it == object.constEnd())
            return;
        T value = FieldCodec<T>::Fresh();
        if (FieldCodec<T>::FromJson(it.value(), value, m_limits)
            == Core_OperationFields::Conversion::Converted)
            Set(op, value);
    }
    QVariant ToVariant(const CutSetting *op) const override
    {
        return FieldCodec<T>::ToVariant(Get(op));
    }
    void FromVariant(CutSetting *op, const QVariant &variant) const override
    {
        T value = FieldCodec<T>::Fresh();
        if (FieldCodec<T>::FromVariant(variant, value, m_limits)
            == Core_OperationFields::Conversion::Converted)
            Set(op, value);
    }

protected:
    T Get(const CutSetting *op) const { return m_getter(*static_cast<const C *>(op)); }
    void Set(CutSetting *op, const T &value) const { m_setter(*static_cast<C *>(op), value); }

    Getter m_getter;
    Setter m_setter;
    Core_OperationFields::FieldLimits m_limits = FieldCodec<T>::DefaultLimits();
};

// The field behind a key with a default: the XML form leaves the field out
// while it equals the default (a NaN never does). A value read from XML or
// JSON that does not convert, or lies outside the field's limits, sets the
// default; from a variant it is refused.
template<class C, class T> class DefaultedDataProperty : public DataProperty {
public:
    using Getter = std::function<T(const C &)>;
    using Setter = std::function<void(C &, const T &)>;

    DefaultedDataProperty(const QString &key, Getter getter, Setter setter, const T &defaultValue,
                          const Core_OperationFields::FieldLimits &limits
                          = FieldCodec<T>::DefaultLimits())
        : DataProperty(key)
        , m_getter(std::move(getter))
        , m_setter(std::move(setter))
        , m_default(defaultValue)
        , m_limits(limits)
    {
    }

    const T &defaultValue() const { return m_default; }
    bool HasDefault() const override { return true; }
    QVariant DefaultVariant() const override { return FieldCodec<T>::ToVariant(m_default); }

    void WriteXml(const CutSetting *op, QXmlStreamWriter &writer) const override
    {
        const T value = Get(op);
        if (Core_OperationFields::SameValue(value, m_default))
            return;
        FieldCodec<T>::WriteXml(writer, key(), value);
    }
    void WriteJson(const CutSetting *op, QJsonObject &object) const override
    {
        object.insert(key(), FieldCodec<T>::ToJson(Get(op)));
    }
    void ReadXml(CutSetting *op, QXmlStreamReader &reader) const override
    {
        T value = m_default;
        Apply(op, FieldCodec<T>::ReadXml(reader, value, m_limits), value);
    }
    void ReadJson(CutSetting *op, const QJsonObject &object) const override
    {
        const auto it = object.constFind(key());
        if (it == object.constEnd())
            return;
        T value = m_default;
        Apply(op, FieldCodec<T>::FromJson(it.value(), value, m_limits), value);
    }
    QVariant ToVariant(const CutSetting *op) const override
    {
        return FieldCodec<T>::ToVariant(Get(op));
    }
    void FromVariant(CutSetting *op, const QVariant &variant) const override
    {
        T value = m_default;
        if (FieldCodec<T>::FromVariant(variant, value, m_limits)
            == Core_OperationFields::Conversion::Converted)
            Set(op, value);
    }

private:
    void Apply(CutSetting *op, Core_OperationFields::Conversion result, const T &value) const
    {
        if (result == Core_OperationFields::Conversion::Converted)
            Set(op, value);
        else if (result == Core_OperationFields::Conversion::Bad)
            Set(op, m_default);
    }
    T Get(const CutSetting *op) const { return m_getter(*static_cast<const C *>(op)); }
    void Set(CutSetting *op, const T &value) const { m_setter(*static_cast<C *>(op), value); }

    Getter m_getter;
    Setter m_setter;
    T m_default;
    Core_OperationFields::FieldLimits m_limits;
};

// Schema building helpers: a field that reads and writes one member.
namespace Core_OperationFields {

// C is the operation class that registers the field; the member may sit in
// one of its bases (a fields record or a base kind).
template<class C, class T, class M>
void AddDefaulted(OperationSchema &schema, const QString &key, T M::*member, const C &defaults,
                  const FieldLimits &limits = FieldCodec<T>::DefaultLimits())
{
    schema.insert(
        key,
        QSharedPointer<DataProperty>(new DefaultedDataProperty<C, T>(
            key, [member](const C &op) { return op.*member; },
            [member](C &op, const T &value) { op.*member = value; }, defaults.*member, limits)));
}

template<class C, class T, class M>
void AddTyped(OperationSchema &schema, const QString &key, T M::*member)
{
    schema.insert(key,
                  QSharedPointer<DataProperty>(new TypedDataProperty<C, T>(
                      key, [member](const C &op) { return op.*member; },
                      [member](C &op, const T &value) { op.*member = value; })));
}

} // namespace Core_OperationFields

// Codecs of the plain value types.
template<> struct FieldCodec<bool> {
    static bool Fresh() { return false; }
    static Core_OperationFields::FieldLimits DefaultLimits() { return {}; }
    static void WriteXml(QXmlStreamWriter &w, const QString &key, bool v)
    {
        Core_OperationFields::WriteBoolField(w, key, v);
    }
    static Core_OperationFields::Conversion ReadXml(QXmlStreamReader &r, bool &v,
                                                    const Core_OperationFields::FieldLimits &)
    {
        return Core_OperationFields::ReadBoolField(r, v);
    }
    static QJsonValue ToJson(bool v) { return v; }
    static Core_OperationFields::Conversion FromJson(const QJsonValue &j, bool &v,
                                                     const Core_OperationFields::FieldLimits &)
    {
        return Core_OperationFields::BoolFromVariant(j.toVariant(), v);
    }
    static QVariant ToVariant(bool v) { return QVariant(v); }
    static Core_OperationFields::Conversion FromVariant(const QVariant &q, bool &v,
                                                        const Core_OperationFields::FieldLimits &)
    {
        return Core_OperationFields::BoolFromVariant(q, v);
    }
};

template<> struct FieldCodec<int> {
    static int Fresh() { return 0; }
    static Core_OperationFields::FieldLimits DefaultLimits()
    {
        return Core_OperationFields::AnyInt;
    }
    static void WriteXml(QXmlStreamWriter &w, const QString &key, int v)
    {
        Core_OperationFields::WriteIntField(w, key, v);
    }
    static Core_OperationFields::Conversion ReadXml(QXmlStreamReader &r, int &v,
                                                    const Core_OperationFields::FieldLimits &l)
    {
        return Core_OperationFields::ReadIntField(r, v, l);
    }
    static QJsonValue ToJson(int v) { return v; }
    static Core_OperationFields::Conversion FromJson(const QJsonValue &j, int &v,
                                                     const Core_OperationFields::FieldLimits &l)
    {
        return Core_OperationFields::IntFromVariant(j.toVariant(), v, l);
    }
    static QVariant ToVariant(int v) { return QVariant(v); }
    static Core_OperationFields::Conversion FromVariant(const QVariant &q, int &v,
                                                        const Core_OperationFields::FieldLimits &l)
    {
        return Core_OperationFields::IntFromVariant(q, v, l);
    }
};

template<> struct FieldCodec<float> {
    static float Fresh() { return 0.0f; }
    static Core_OperationFields::FieldLimits DefaultLimits() { return {}; }
    static void WriteXml(QXmlStreamWriter &w, const QString &key, float v)
    {
        Core_OperationFields::WriteFloatField(w, key, v);
    }
    static Core_OperationFields::Conversion ReadXml(QXmlStreamReader &r, float &v,
                                                    const Core_OperationFields::FieldLimits &l)
    {
        return Core_OperationFields::ReadFloatField(r, v, l);
    }
    static QJsonValue ToJson(float v) { return double(v); }
    static Core_OperationFields::Conversion FromJson(const QJsonValue &j, float &v,
                                                     const Core_OperationFields::FieldLimits &l)
    {
        return Core_OperationFields::FloatFromVariant(j.toVariant(), v, l);
    }
    static QVariant ToVariant(float v) { return QVariant(v); }
    static Core_OperationFields::Conversion FromVariant(const QVariant &q, float &v,
                                                        const Core_OperationFields::FieldLimits &l)
    {
        return Core_OperationFields::FloatFromVariant(q, v, l);
    }
};

template<> struct FieldCodec<QString> {
    static QString Fresh() { return QString(); }
    static Core_OperationFields::FieldLimits DefaultLimits() { return {}; }
    static void WriteXml(QXmlStreamWriter &w, const QString &key, const QString &v)
    {
        Core_OperationFields::WriteTextField(w, key, v);
    }
    static Core_OperationFields::Conversion ReadXml(QXmlStreamReader &r, QString &v,
                                                    const Core_OperationFields::FieldLimits &)
    {
        Core_OperationFields::ReadTextField(r, v);
        return Core_OperationFields::Conversion::Converted;
    }
    static QJsonValue ToJson(const QString &v) { return v; }
    static Core_OperationFields::Conversion FromJson(const QJsonValue &j, QString &v,
                                                     const Core_OperationFields::FieldLimits &l)
    {
        return FromVariant(j.toVariant(), v, l);
    }
    static QVariant ToVariant(const QString &v) { return QVariant(v); }
    static Core_OperationFields::Conversion FromVariant(const QVariant &q, QString &v,
                                                        const Core_OperationFields::FieldLimits &)
    {
        const QVariant u = q.typeId() == QMetaType::QJsonValue ? q.toJsonValue().toVariant() : q;
        if (!u.isValid() || !u.canConvert<QString>() || u.typeId() == QMetaType::QVariantList
            || u.typeId() == QMetaType::QVariantMap)
            return Core_OperationFields::Conversion::NotConvertible;
        v = u.toString();
        return Core_OperationFields::Conversion::Converted;
    }
};

template<> struct FieldCodec<QColor> {
    static QColor Fresh() { return QColor(); }
    static Core_OperationFields::FieldLimits DefaultLimits() { return {}; }
    static void WriteXml(QXmlStreamWriter &w, const QString &key, const QColor &v)
    {
        Core_OperationFields::WriteColorField(w, key, v);
    }
    static Core_OperationFields::Conversion ReadXml(QXmlStreamReader &r, QColor &v,
                                                    const Core_OperationFields::FieldLimits &)
    {
        v = Core_OperationFields::ReadColorField(r);
        return Core_OperationFields::Conversion::Converted;
    }
    static QJsonValue ToJson(const QColor &v) { return Core_OperationFields::ColorToJson(v); }
    static Core_OperationFields::Conversion FromJson(const QJsonValue &j, QColor &v,
                                                     const Core_OperationFields::FieldLimits &)
    {
        if (j.isArray())
            return Core_OperationFields::ColorFromVariant(QVariant(j.toArray()), v);
        return Core_OperationFields::ColorFromVariant(j.toVariant(), v);
    }
    static QVariant ToVariant(const QColor &v) { return QVariant(v); }
    static Core_OperationFields::Conversion FromVariant(const QVariant &q, QColor &v,
                                                        const Core_OperationFields::FieldLimits &)
    {
        return Core_OperationFields::ColorFromVariant(q, v);
    }
};

// List of floats: comma-joined text in XML and variants, an array in JSON.
template<> struct FieldCodec<QList<float>> {
    static QList<float> Fresh() { return {}; }
    static Core_OperationFields::FieldLimits DefaultLimits() { return {}; }
    static void WriteXml(QXmlStreamWriter &w, const QString &key, const QList<float> &v);
    static Core_OperationFields::Conversion ReadXml(QXmlStreamReader &r, QList<float> &v,
                                                    const Core_OperationFields::FieldLimits &l);
    static QJsonValue ToJson(const QList<float> &v);
    static Core_OperationFields::Conversion FromJson(const QJsonValue &j, QList<float> &v,
                                                     const Core_OperationFields::FieldLimits &l);
    static QVariant ToVariant(const QList<float> &v);
    static Core_OperationFields::Conversion FromVariant(const QVariant &q, QList<float> &v,
                                                        const Core_OperationFields::FieldLimits &l);
    // Split at ",", empty parts dropped, a part that does not convert (or is
    // not finite, or outside the limits) counts 0; at most MaxEntries kept.
    static QList<float> ParseText(const QString &text, const Core_OperationFields::FieldLimits &l);
    static constexpr int MaxEntries = 1000;
};
