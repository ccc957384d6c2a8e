#pragma once

#include <QJsonObject>
#include <QMetaType>

#include <cstdint>

class QXmlStreamReader;
class QXmlStreamWriter;

// The tab settings of the profile and male inlay operations: whether tabs
// are left standing along the cut, their length along the path and height
// (millimetres), and how the tool passes them.
struct CNCTabs {
    enum TabType : int32_t { FullRetract = 0, PartialRetract = 1, Ramp = 2 };

    bool enabled = false;
    float size = 5.0f;
    float thickness = 0.0f;
    int32_t tabType = FullRetract;

    bool operator==(const CNCTabs &other) const = default;

    // The children of the "Tabs" element; the element itself belongs to the
    // caller. Defaults are left out except the type.
    void WriteTo(QXmlStreamWriter &writer) const;
    // Reads the children of the current "Tabs" element up to its end tag,
    // starting from the current values.
    void ReadFrom(QXmlStreamReader &reader);

    QJsonObject toJSON() const;
    // Sets all four fields. A missing "Size" takes the default size rather
    // than 0, so tabs pasted from an older library are never zero-length.
    void parseJSON(const QJsonObject &object);
};

Q_DECLARE_METATYPE(CNCTabs)

#include "operations/DataProperty.h"

// The "Tabs" field: an element "Tabs" around the record's children, the
// record's JSON object, and that object as a variant.
template<> struct FieldCodec<CNCTabs> {
    static CNCTabs Fresh() { return CNCTabs(); }
    static Core_OperationFields::FieldLimits DefaultLimits() { return {}; }
    static void WriteXml(QXmlStreamWriter &w, const QString &key, const CNCTabs &v);
    static Core_OperationFields::Conversion ReadXml(QXmlStreamReader &r, CNCTabs &v,
                                                    const Core_OperationFields::FieldLimits &);
    static QJsonValue ToJson(const CNCTabs &v) { return v.toJSON(); }
    static Core_OperationFields::Conversion FromJson(const QJsonValue &j, CNCTabs &v,
                                                     const Core_OperationFields::FieldLimits &);
    static QVariant ToVariant(const CNCTabs &v) { return QVariant(v.toJSON()); }
    static Core_OperationFields::Conversion FromVariant(const QVariant &q, CNCTabs &v,
                                                        const Core_OperationFields::FieldLimits &);
};
