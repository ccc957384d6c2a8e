#include "CutSetting.h"

#include "operations/CNCTabs.h"
#include "operations/Cut_Kinds.h"
#include "operations/LinkInfo.h"

#include "core/Globs.h"
#include "document/OperationsManager.h"
#include "shapes/Shape.h"
#include "shapes/ShapeTypes.h"

#include <QCoreApplication>
#include <QDebug>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

// Entry 0 answers every code outside 0 to 20.
const char *const kTypeNames[22] = {
    "",          "Profile",       "Pocket",          "RestPocket",
    "Drill",     "DogBoneSlot",   "Chamfer",         "FemalePocket",
    "MaleInlay", "Flute",         "Surfacing",       "Face",
    "Bore",      "Relief",        "Roughing",        "Texturing",
    "V-Carving", "VCarveClear",   "VCarveInlayPlug", "VCarveInlayPocket",
    "Image",     "ThreadMilling",
};

const char *const kDisplayNames[22] = {
    "",           "Profile",        "Pocket",          "RestPocket",
    "Drill",      "Dogbone Slot",   "Chamfer Profile", "Inlay Female",
    "Inlay Male", "Flute",          "Surfacing",       "Face",
    "Bore",       "Relief",         "Roughing",        "Texturing",
    "V-Carving",  "VCarveClear",    "VCarveInlayPlug", "VCarveInlayPocket",
    "Image",      "Thread Milling",
};

} // namespace

CutSetting::CutSetting()
{
    // The tool gets its identity now rather than in every copy the writer
    // makes, so saving twice writes the same GUID.
    tool.Guid();
}

CutSetting::CutSetting(const CutSetting &other) { *this = other; }

CutSetting &CutSetting::operator=(const CutSetting &other)
{
    if (this == &other)
        return *this;
    CopyFrom(other);
    isPrimary = other.isPrimary;
    return *this;
}

CutSetting::~CutSetting() { UnlinkDependent(); }

void CutSetting::PartialCopy(const CutSetting &other)
{
    toolOutput = other.toolOutput;
    doOutput = other.doOutput;
    paintColor = other.paintColor;
    vacuum = other.vacuum;
    coolant = other.coolant;
    tool = other.tool;
    tool.profileChanged = true;
}

void CutSetting::CopyFrom(const CutSetting &other)
{
    if (this == &other)
        return;
    PartialCopy(other);
    name = other.name;
    priority = other.priority;
}

QList<int> CutSetting::WhatChanged(const CutSetting &other) const
{
    QList<int> changes;
    if (name != other.name)
        changes.append(1);
    if (doOutput != other.doOutput)
        changes.append(3);
    if (vacuum != other.vacuum)
        changes.append(8);
    if (coolant != other.coolant)
        changes.append(9);
    if (toolOutput != other.toolOutput)
        changes.append(2);
    return changes;
}

void CutSetting::ResetBase()
{
    doOutput = true;
    toolOutput = true;
    paintColor = QColor(255, 255, 255);
    vacuum = false;
    coolant = false;
    priority = 0;
    isPrimary = false;
    prevLink = nullptr;
    nextLink = nullptr;
    warnings.clear();
    errors.clear();
    messagesAdded = false;
}

void CutSetting::Reset() { ResetBase(); }

CutSetting *CutSetting::Copy() const
{
    auto *copy = new CutSetting;
    copy->PartialCopy(*this);
    return copy;
}

bool CutSetting::TypedCopyFrom(const CutSetting *) { return false; }

void CutSetting::UpdateStartAndFinalDepthsForStock(float) { }

const OperationSchema &CutSetting::GetSchema() const
{
    static const OperationSchema schema = [] {
        using namespace Core_OperationFields;
        OperationSchema s;
        const CutSetting defaults;
        AddTyped<CutSetting>(s, QStringLiteral("name"), &CutSetting::name);
        AddDefaulted(s, QStringLiteral("doOutput"), &CutSetting::doOutput, defaults);
        AddTyped<CutSetting>(s, QStringLiteral("paintColor"), &CutSetting::paintColor);
        AddTyped<CutSetting>(s, QStringLiteral("vacuum"), &CutSetting::vacuum);
        AddTyped<CutSetting>(s, QStringLiteral("coolant"), &CutSetting::coolant);
        AddTyped<CutSetting>(s, QStringLiteral("ToolDef"), &CutSetting::tool);
        return s;
    }();
    return schema;
}

void CutSetting::FilterShapes(QList<Shape *> &) const { }

QList<LinkInfo> CutSetting::AllowedLinkInfo() const { return {}; }

QStringList CutSetting::ValidateForGeneration() const { return {}; }

QString CutSetting::TypeToText(int code)
{
    if (code < 0 || code > ThreadMilling)
        return QString();
    return QString::fromLatin1(kTypeNames[code + 1]);
}

QString CutSetting::TypeToName(int code)
{
    if (code < 0 || code > ThreadMilling)
        return QString();
    if (code == Image)
        return QCoreApplication::translate("QObject", kDisplayNames[code + 1]);
    return QCoreApplication::translate("QObject", kDisplayNames[code + 1], "type of cut");
}

CutSetting *CutSetting::fromType(const QString &typeName)
{
    using Factory = CutSetting *(*)();
    static const struct {
        const char *name;
        Factory make;
    } kinds[] = {
        { "Profile", [] { return static_cast<CutSetting *>(new Cut_Profile); } },
        { "Pocket", [] { return static_cast<CutSetting *>(new Cut_Pocket); } },
        { "RestPocket", [] { return static_cast<CutSetting *>(new Cut_RestPocket); } },
        { "DogBoneSlot", [] { return static_cast<CutSetting *>(new Cut_DogBoneSlot); } },
        { "Drill", [] { return static_cast<CutSetting *>(new Cut_Drill); } },
        { "Chamfer", [] { return static_cast<CutSetting *>(new Cut_Chamfer); } },
        { "FemalePocket", [] { return static_cast<CutSetting *>(new Cut_FemalePocket); } },
        { "MaleInlay", [] { return static_cast<CutSetting *>(new Cut_MaleInlay); } },
        { "Flute", [] { return static_cast<CutSetting *>(new Cut_Flute); } },
        { "Surfacing", [] { return static_cast<CutSetting *>(new Cut_Surfacing); } },
        { "Bore", [] { return static_cast<CutSetting *>(new Cut_Bore); } },
        { "Face", [] { return static_cast<CutSetting *>(new Cut_Face); } },
        { "Relief", [] { return static_cast<CutSetting *>(new Cut_Relief); } },
        { "Roughing", [] { return static_cast<CutSetting *>(new Cut_Roughing); } },
        { "Texturing", [] { return static_cast<CutSetting *>(new Cut_Texturing); } },
        { "V-Carving", [] { return static_cast<CutSetting *>(new Cut_VCarve); } },
        { "VCarveClear", [] { return static_cast<CutSetting *>(new Cut_VCarveClear); } },
        { "VCarveInlayPlug", [] { return static_cast<CutSetting *>(new Cut_VCarveInlayPlug); } },
        { "VCarveInlayPocket",
          [] { return static_cast<CutSetting *>(new Cut_VCarveInlayPocket); } },
        { "ThreadMilling", [] { return static_cast<CutSetting *>(new Cut_ThreadMilling); } },
    };
    for (const auto &kind : kinds) {
        if (typeName == QLatin1String(kind.name))
            return kind.make();
    }
    return nullptr;
}

bool CutSetting::CanHaveTabs() const
{
    const CutType type = GetCutType();
    return type == Profile || type == MaleInlay;
}

bool CutSetting::tabsEnabled() const
{
    switch (GetCutType()) {
    case Profile:
        return static_cast<const Cut_Profile *>(this)->Tabs.enabled;
    case MaleInlay:
        return static_cast<const Cut_MaleInlay *>(this)->Tabs.enabled;
    default:
        return false;
    }
}

void CutSetting::ForceTabState(bool on)
{
    switch (GetCutType()) {
    case Profile:
        static_cast<Cut_Profile *>(this)->Tabs.enabled = on;
        break;
    case MaleInlay:
        static_cast<Cut_MaleInlay *>(this)->Tabs.enabled = on;
        break;
    default:
        qDebug("Invalid Cut type for tabs");
        break;
    }
}

QString CutSetting::GetShapeList() const
{
    QList<int> numbers;
    if (OperationsManager *manager = Globs::Operations()) {
        const QList<Shape *> shapes = manager->GetShapesForOperation(this);
        for (const Shape *shape : shapes) {
            if (shape && shape->OpIndex >= 0)
                numbers.append(shape->OpIndex);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    QStringList parts;
    parts.reserve(numbers.size());
    for (int n : std::as_const(numbers))
        parts.append(QString::number(n));
    return parts.join(u' ');
}

void CutSetting::SetShapeList(const QString &text)
{
    shapeIds.clear();
    if (text.isEmpty())
        return;
    const QStringList parts = text.split(u' ');
    for (const QString &part : parts) {
        bool ok = false;
        const int n = part.toInt(&ok, 10);
        if (ok)
            shapeIds.append(n);
    }
}

void CutSetting::DropBitmapsWhenBoundaryPresent(QList<Shape *> &shapes)
{
    const bool boundary = std::any_of(shapes.cbegin(), shapes.cend(), [](const Shape *s) {
        return s && s->GetType() != ShapeType::Bitmap;
    });
    if (!boundary)
        return;
    shapes.removeIf([](const Shape *s) { return s && s->GetType() == ShapeType::Bitmap; });
}

namespace {

const char *const kDitherNames[]
    = { "Threshold", "Ordered", "Atkinson",  "Dithered", "Stucki",   "Jarvis",  "Newsprint",
        "Halftone",  "Sketch",  "Grayscale", "3DSlice",  "Dot Mode", "Hacktone" };

} // namespace

QString DitherModeToString(DitherMode mode)
{
    if (mode < 0 || mode > Dither_Hacktone)
        return QString();
    return QString::fromLatin1(kDitherNames[mode]);
}

DitherMode DitherModeFromString(const QString &name)
{
    for (int i = 0; i <= Dither_Hacktone; ++i) {
        if (name == QLatin1String(kDitherNames[i]))
            return DitherMode(i);
    }
    return Dither_Threshold;
}

// --- XML, JSON and meta forms ---------------------------------------------

void CutSetting::WriteTo(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("type"), GetTypeAsText());
    const QString shapes = GetShapeList();
    if (!shapes.isEmpty())
        writer.writeAttribute(QStringLiteral("Shapes"), shapes);
    const OperationSchema &schema = GetSchema();
    for (auto it = schema.cbegin(); it != schema.cend(); ++it)
        it.value()->WriteXml(this, writer);
}

void CutSetting::WriteTo(QJsonObject &object, bool) const
{
    object.insert(QStringLiteral("type"), GetTypeAsText());
    const OperationSchema &schema = GetSchema();
    for (auto it = schema.cbegin(); it != schema.cend(); ++it)
        it.value()->WriteJson(this, object);
}

CutSetting *CutSetting::ReadFrom(QXmlStreamReader &reader, CutSetting *op)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    const QString type = attributes.value(QStringLiteral("type")).toString();
    const QString shapes = attributes.value(QStringLiteral("Shapes")).toString();
    if (op) {
        op->Reset();
    } else {
        op = fromType(type);
        if (!op) {
            reader.skipCurrentElement();
            return nullptr;
        }
        if (OperationsManager *manager = Globs::Operations())
            manager->AddOperation(op);
    }
    op->SetShapeList(shapes);
    const OperationSchema &schema = op->GetSchema();
    while (reader.readNextStartElement()) {
        const auto it = schema.constFind(reader.name().toString());
        if (it == schema.cend())
            reader.skipCurrentElement();
        else
            it.value()->ReadXml(op, reader);
    }
    return op;
}

QJsonObject CutSetting::toJson(bool withShapes) const
{
    QJsonObject object;
    WriteTo(object, false);
    if (withShapes)
        object.insert(QStringLiteral("shapes"), GetShapeList());
    return object;
}

CutSetting *CutSetting::fromJson(const QJsonObject &object)
{
    const QJsonValue type = object.value(QStringLiteral("type"));
    if (!type.isString())
        return nullptr;
    CutSetting *op = fromType(type.toString());
    if (!op)
        return nullptr;
    const OperationSchema &schema = op->GetSchema();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const auto field = schema.constFind(it.key());
        if (field != schema.cend())
            field.value()->ReadJson(op, object);
    }
    const QJsonValue shapes = object.value(QStringLiteral("shapes"));
    if (shapes.isString())
        op->SetShapeList(shapes.toString());
    return op;
}

void CutSetting::SerializeMeta(const MetaCallback &callback) const
{
    callback(QStringLiteral("type"), GetTypeAsText());
    const OperationSchema &schema = GetSchema();
    for (auto it = schema.cbegin(); it != schema.cend(); ++it)
        it.value()->Serialize(this, callback);
}

void CutSetting::SerializeMeta(QMap<QString, QVariant> &map) const
{
    SerializeMeta([&map](const QString &key, const QVariant &value) { map.insert(key, value); });
}

void CutSetting::ParseMeta(const QString &key, const QVariant &value)
{
    const OperationSchema &schema = GetSchema();
    const auto it = schema.constFind(key);
    if (it != schema.cend())
        it.value()->FromVariant(this, value);
}

void CutSetting::ParseMeta(const QMap<QString, QVariant> &map)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        ParseMeta(it.key(), it.value());
}

CutSetting *CutSetting::InstanceMeta(const QMap<QString, QVariant> &map)
{
    const QVariant type = map.value(QStringLiteral("type"));
    if (!type.isValid())
        return nullptr;
    CutSetting *op = fromType(type.toString());
    if (op)
        op->ParseMeta(map);
    return op;
}

// --- The tool field's codec ------------------------------------------------

void FieldCodec<cncToolDef>::WriteXml(QXmlStreamWriter &w, const QString &, const cncToolDef &v)
{
    v.WriteTo(w);
}

Core_OperationFields::Conversion
FieldCodec<cncToolDef>::ReadXml(QXmlStreamReader &r, cncToolDef &v,
                                const Core_OperationFields::FieldLimits &)
{
    v.ReadFrom(r);
    return Core_OperationFields::Conversion::Converted;
}

QJsonValue FieldCodec<cncToolDef>::ToJson(const cncToolDef &v)
{
    QJsonObject object;
    v.WriteTo(object);
    return object;
}

Core_OperationFields::Conversion
FieldCodec<cncToolDef>::FromJson(const QJsonValue &j, cncToolDef &v,
                                 const Core_OperationFields::FieldLimits &)
{
    v.ReadFrom(j.toObject());
    return Core_OperationFields::Conversion::Converted;
}

QVariant FieldCodec<cncToolDef>::ToVariant(const cncToolDef &v)
{
    return QVariant(ToJson(v).toObject());
}

Core_OperationFields::Conversion
FieldCodec<cncToolDef>::FromVariant(const QVariant &q, cncToolDef &v,
                                    const Core_OperationFields::FieldLimits &)
{
    if (q.typeId() == QMetaType::QJsonObject || q.typeId() == QMetaType::QVariantMap) {
        v.ReadFrom(q.toJsonObject());
        return Core_OperationFields::Conversion::Converted;
    }
    if (q.typeId() == QMetaType::QJsonValue && q.toJsonValue().isObject()) {
        v.ReadFrom(q.toJsonValue().toObject());
        return Core_OperationFields::Conversion::Converted;
    }
    if (q.canConvert<cncToolDef>()) {
        v = q.value<cncToolDef>();
        return Core_OperationFields::Conversion::Converted;
    }
    return Core_OperationFields::Conversion::NotConvertible;
}
