#include "cncToolDef.h"

#include "operations/OperationFieldIO.h"
#include "operations/ToolMap.h"

#include "cnc/tools/cncToolLibrary.h"
#include "core/GeometryTolerances.h"
#include "core/Globs.h"
#include "document/Project.h"
#include "document/LoadingErrors.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QLocale>
#include <QUrl>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <vector>

namespace {

// Fixed point with five decimals, as the hash takes sizes and rates. Tools
// repeat a few values (0, 2, 18000) and every copy of a tool hashes again,
// so the texts are remembered per thread.
void AddToolHashNumber(QCryptographicHash &md5, float value)
{
    thread_local QHash<uint32_t, QByteArray> s_texts;
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    auto it = s_texts.constFind(bits);
    if (it == s_texts.cend()) {
        if (s_texts.size() > 4096)
            s_texts.clear();
        it = s_texts.insert(bits, QByteArray::number(double(value), 'f', 5));
    }
    md5.addData(it.value());
}

void AddToolHashInt(QCryptographicHash &md5, int32_t value)
{
    const uint32_t v = uint32_t(value);
    const char bytes[4]
        = { char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF) };
    md5.addData(QByteArrayView(bytes, 4));
}

const char *const kToolTypeNames[]
    = { "End Mill", "Ball Mill",  "V-Bit",  "Tapered Ball Mill", "Tapered End Mill",
        "Drill",    "Round-over", "Scribe", "Thread Mill" };

const char *const kToolTypeComments[] = {
    "type of cnc tool - a flat nosed end mill",
    "type of cnc tool - a round nosed end mill",
    "type of cnc tool - a V-shaped cutting bit",
    "type of cnc tool - a rounded V-shaped cutting bit",
    "type of cnc tool - a blunted V-shaped cutting bit",
    "type of cnc tool - a drill bit",
    "type of cnc tool - used for rounding corners on material edges",
    "type of cnc tool - a sharp point to mark the surface",
    "type of cnc tool - a thread milling cutter",
};

constexpr float kDegreesToRadians = 0.01745328f;

using Core_OperationFields::FieldLimits;

// The ranges a tool's numbers must lie in when read from a file or library.
constexpr FieldLimits kToolSizeLimits { 0.0, 10000.0 }; // mm
constexpr FieldLimits kToolRateLimits { 0.0, 1.0e6 }; // mm/s, rpm
constexpr FieldLimits kToolAngleLimits { 0.0, 180.0 }; // degrees
constexpr FieldLimits kToolCountLimits { 0.0, 1000.0 };

// One number field of the tool's two stored forms.
struct ToolFloatField {
    const char *xmlName;
    const char *jsonName;
    float cncToolDef::*member;
    FieldLimits limits;
};

const ToolFloatField kToolFloatFields[] = {
    { "diameter", "Diameter", &cncToolDef::diameterMm, kToolSizeLimits },
    { "length", "Length", &cncToolDef::lengthMm, kToolSizeLimits },
    { "feedRate", "FeedRate", &cncToolDef::feedRateMmPerSec, kToolRateLimits },
    { "plungeRate", "PlungeRate", &cncToolDef::plungeRateMmPerSec, kToolRateLimits },
    { "rampRate", "RampRate", &cncToolDef::rampRateMmPerSec, kToolRateLimits },
    { "rampAngle", "RampAngle", &cncToolDef::rampAngleDegrees, kToolAngleLimits },
    { "spindleSpeed", "SpindleSpeed", &cncToolDef::spindleSpeedRpm, kToolRateLimits },
    { "includedAngle", "IncludedAngle", &cncToolDef::includedAngleDegrees, kToolAngleLimits },
    { "radius", "Radius", &cncToolDef::radiusMm, kToolSizeLimits },
    { "tipLength", "TipLength", &cncToolDef::tipLengthMm, kToolSizeLimits },
    { "tipDiameter", "TipDiameter", &cncToolDef::tipDiameterMm, kToolSizeLimits },
    { "minorDiameter", "MinorDiameter", &cncToolDef::minorDiameterMm, kToolSizeLimits },
    { "toolPitch", "ThreadPitch", &cncToolDef::threadPitchMm, kToolSizeLimits },
    { "passDepth", "PassDepth", &cncToolDef::passDepthMm, kToolSizeLimits },
    { "stepOver", "StepOver", &cncToolDef::stepoverMm, kToolSizeLimits },
};

struct ToolIntField {
    const char *xmlName;
    const char *jsonName;
    int32_t cncToolDef::*member;
    FieldLimits limits;
};

const ToolIntField kToolIntFields[] = {
    { "index", "Index", &cncToolDef::index, Core_OperationFields::AnyInt },
    { "fluteCount", "FluteCount", &cncToolDef::fluteCount, kToolCountLimits },
    { "teethNumber", "TeethNumber", &cncToolDef::teethNumber, kToolCountLimits },
};

struct ToolTextField {
    const char *xmlName;
    const char *jsonName;
    QString cncToolDef::*member;
};

const ToolTextField kToolTextFields[] = {
    { "name", "Name", &cncToolDef::name },
    { "vendor", "Vendor", &cncToolDef::vendor },
    { "category", "Category", &cncToolDef::category },
    { "toolspecurl", "ToolSpecURL", &cncToolDef::specUrl },
    { "notes", "Notes", &cncToolDef::notes },
};

const cncToolDef &DefaultTool()
{
    static const cncToolDef tool;
    return tool;
}

// Where the look-up table's sampling stops when no project says otherwise.
std::function<float()> &ProjectMaxDepthProvider()
{
    static std::function<float()> provider;
    return provider;
}

} // namespace

cncToolDef::cncToolDef()
{
    // Every default tool has the same content, so its hash is worked out once.
    static const QByteArray s_defaultHash = [this] {
        CalculateHash();
        return hash;
    }();
    hash = s_defaultHash;
}

cncToolDef::cncToolDef(const cncToolDef &other)
    : IToolProfile()
{
    *this = other;
}

cncToolDef &cncToolDef::operator=(const cncToolDef &other)
{
    if (this == &other)
        return *this;
    CopyFields(other);
    CalculateHash();
    Guid();
    return *this;
}

void cncToolDef::CopyWithCurrentHash(const cncToolDef &other)
{
    if (this == &other)
        return;
    CopyFields(other);
    Guid();
}

void cncToolDef::CopyFields(const cncToolDef &other)
{
    hash = other.hash;
    name = other.name;
    vendor = other.vendor;
    specUrl = other.specUrl;
    notes = other.notes;
    category = other.category;
    index = other.index;
    type = other.type;
    metric = other.metric;
    diameterMm = other.diameterMm;
    feedRateMmPerSec = other.feedRateMmPerSec;
    plungeRateMmPerSec = other.plungeRateMmPerSec;
    rampRateMmPerSec = other.rampRateMmPerSec;
    rampAngleDegrees = other.rampAngleDegrees;
    spindleSpeedRpm = other.spindleSpeedRpm;
    lengthMm = other.lengthMm;
    fluteCount = other.fluteCount;
    includedAngleDegrees = other.includedAngleDegrees;
    radiusMm = other.radiusMm;
    tipLengthMm = other.tipLengthMm;
    tipDiameterMm = other.tipDiameterMm;
    minorDiameterMm = other.minorDiameterMm;
    threadPitchMm = other.threadPitchMm;
    teethNumber = other.teethNumber;
    passDepthMm = other.passDepthMm;
    stepoverMm = other.stepoverMm;
    projectTool = other.projectTool;
    guid = other.guid;
    heightLUT = other.heightLUT;
    profileChanged = false;
}

cncToolDef::~cncToolDef() = default;

QString cncToolDef::GetTypeName(TYPE type)
{
    if (type < 0 || type > ThreadMill)
        return QString();
    return QString::fromLatin1(kToolTypeNames[type]);
}

cncToolDef::TYPE cncToolDef::GetTypeFromName(const QString &name)
{
    for (int i = 0; i <= ThreadMill; ++i) {
        if (name == QLatin1String(kToolTypeNames[i]))
            return TYPE(i);
    }
    return EndMill;
}

QString cncToolDef::GetTranslatedTypeName(TYPE type)
{
    if (type < 0 || type > ThreadMill)
        return QString();
    return QCoreApplication::translate("cncToolDef", kToolTypeNames[type], kToolTypeComments[type]);
}

void cncToolDef::CalculateHash()
{
    QCryptographicHash md5(QCryptographicHash::Md5);
    md5.addData(GetTypeName(type).toUtf8());
    md5.addData(name.toUtf8());
    md5.addData(vendor.toUtf8());
    md5.addData(specUrl.toUtf8());
    md5.addData(notes.toUtf8());
    const char metricByte = metric ? 1 : 0;
    md5.addData(QByteArrayView(&metricByte, 1));
    AddToolHashNumber(md5, diameterMm);
    AddToolHashNumber(md5, lengthMm);
    AddToolHashInt(md5, fluteCount);
    AddToolHashInt(md5, index);
    for (float v : { feedRateMmPerSec, plungeRateMmPerSec, rampRateMmPerSec, rampAngleDegrees,
                     spindleSpeedRpm, includedAngleDegrees, radiusMm, tipLengthMm })
        AddToolHashNumber(md5, v);
    if (type == TaperedEndMill)
        AddToolHashNumber(md5, tipDiameterMm);
    if (type == ThreadMill) {
        AddToolHashNumber(md5, minorDiameterMm);
        AddToolHashNumber(md5, threadPitchMm);
        AddToolHashInt(md5, teethNumber);
    }
    AddToolHashNumber(md5, passDepthMm);
    AddToolHashNumber(md5, stepoverMm);
    hash = md5.result().toHex();
}

QString cncToolDef::Guid()
{
    if (!guid.isEmpty())
        return guid;
    const cncToolLibrary &library = cncToolLibrary::Current();
    QString candidate;
    do {
        candidate = QUuid::createUuid().toString(QUuid::WithBraces).toLower();
    } while (library.IsGuidUsed(candidate));
    guid = candidate;
    return guid;
}

namespace {

// x inches as a whole number or a 64th fraction below 1; empty otherwise.
QString FormatInchFraction(double x)
{
    const double n = std::round(x);
    if (std::fabs(n - x) < InchFractionToleranceIn)
        return QString::asprintf("%d in", int(n));
    for (int d = 2; d <= 64; d *= 2) {
        for (int k = 1; k < d; ++k) {
            if (std::fabs(double(k) / d - x) < InchFractionToleranceIn)
                return QString::asprintf("%d/%d in", k, d);
        }
    }
    return QString();
}

QString SizeText(float valueMm, bool metric)
{
    if (metric)
        return QString::asprintf("%1.4g mm", double(valueMm));
    const double inches = double(valueMm) / 25.4;
    const QString fraction = FormatInchFraction(inches);
    if (!fraction.isEmpty())
        return fraction;
    return QString::asprintf("%1.5g in", inches);
}

} // namespace

QString cncToolDef::GetDiameterAsString(bool forceMetric) const
{
    return SizeText(diameterMm, forceMetric || metric);
}

QString cncToolDef::GetLengthAsString() const { return SizeText(lengthMm, metric); }

QString cncToolDef::GetDisplayName() const
{
    if (!name.isEmpty())
        return name;
    QString text
        = QStringLiteral("%1 %2").arg(GetDiameterAsString(false), GetTranslatedTypeName(type));
    if (type == VBit || type == Scribe)
        text += QStringLiteral(" %1°").arg(double(includedAngleDegrees), 0, 'f', 1);
    return text;
}

void cncToolDef::RecomputeToolLength()
{
    if (type != VBit || !(includedAngleDegrees > 0.0f && includedAngleDegrees < 180.0f))
        return;
    const float cone
        = GetToolRadiusMm() / std::tan(includedAngleDegrees * kDegreesToRadians / 2.0f);
    if (std::isfinite(cone) && std::fabs(lengthMm - cone) > VBitLengthToleranceMm)
        lengthMm = cone;
}

bool cncToolDef::HasOpenableSpecUrl() const
{
    const QUrl url(specUrl.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// --- Stored forms ----------------------------------------------------------

void cncToolDef::WriteTo(QXmlStreamWriter &writer) const
{
    using namespace Core_OperationFields;
    const auto number = [&writer](const char *element, float value) {
        writer.writeStartElement(QLatin1String(element));
        writer.writeAttribute(QStringLiteral("Value"), QString::number(double(value), 'f', 16));
        writer.writeEndElement();
    };
    writer.writeStartElement(QStringLiteral("ToolDef"));
    WriteTextField(writer, QStringLiteral("name"), name);
    WriteTextField(writer, QStringLiteral("type"), GetTypeName(type));
    WriteTextField(writer, QStringLiteral("vendor"), vendor);
    WriteIntField(writer, QStringLiteral("index"), index);
    number("diameter", diameterMm);
    number("length", lengthMm);
    WriteIntField(writer, QStringLiteral("fluteCount"), fluteCount);
    number("feedRate", feedRateMmPerSec);
    number("plungeRate", plungeRateMmPerSec);
    number("rampRate", rampRateMmPerSec);
    number("rampAngle", rampAngleDegrees);
    number("spindleSpeed", spindleSpeedRpm);
    number("includedAngle", includedAngleDegrees);
    number("radius", radiusMm);
    number("tipLength", tipLengthMm);
    number("tipDiameter", tipDiameterMm);
    number("minorDiameter", minorDiameterMm);
    number("toolPitch", threadPitchMm);
    WriteIntField(writer, QStringLiteral("teethNumber"), teethNumber);
    number("passDepth", passDepthMm);
    number("stepOver", stepoverMm);
    WriteBoolField(writer, QStringLiteral("metricTool"), metric);
    WriteTextField(writer, QStringLiteral("category"), category);
    WriteTextField(writer, QStringLiteral("toolspecurl"), specUrl);
    WriteTextField(writer, QStringLiteral("notes"), notes);
    WriteTextField(writer, QStringLiteral("guid"), guid);
    writer.writeEndElement();
}

cncToolDef &cncToolDef::ReadFrom(QXmlStreamReader &reader)
{
    using namespace Core_OperationFields;
    const cncToolDef &defaults = DefaultTool();
    while (reader.readNextStartElement()) {
        const QStringView element = reader.name();
        bool handled = false;
        for (const ToolFloatField &f : kToolFloatFields) {
            if (element == QLatin1String(f.xmlName)) {
                if (ReadFloatField(reader, this->*f.member, f.limits) == Conversion::Bad)
                    this->*f.member = defaults.*f.member;
                handled = true;
                break;
            }
        }
        for (const ToolIntField &f : kToolIntFields) {
            if (!handled && element == QLatin1String(f.xmlName)) {
                if (ReadIntField(reader, this->*f.member, f.limits) == Conversion::Bad)
                    this->*f.member = defaults.*f.member;
                handled = true;
                break;
            }
        }
        for (const ToolTextField &f : kToolTextFields) {
            if (!handled && element == QLatin1String(f.xmlName)) {
                // A text whose first attribute is not "Value" leaves the field.
                const QXmlStreamAttributes attributes = reader.attributes();
                if (attributes.isEmpty() || attributes.first().name() == u"Value")
                    ReadTextField(reader, this->*f.member);
                else
                    reader.skipCurrentElement();
                handled = true;
                break;
            }
        }
        if (handled)
            continue;
        if (element == u"type") {
            const QXmlStreamAttributes attributes = reader.attributes();
            if (attributes.isEmpty() || attributes.first().name() == u"Value") {
                QString text;
                ReadTextField(reader, text);
                type = GetTypeFromName(text);
            } else {
                reader.skipCurrentElement();
            }
        } else if (element == u"metricTool" || element == u"displayUnits") {
            ReadBoolField(reader, metric);
        } else if (element == u"guid") {
            const QXmlStreamAttributes attributes = reader.attributes();
            QString text = guid;
            if (attributes.isEmpty() || attributes.first().name() == u"Value")
                ReadTextField(reader, text);
            else
                reader.skipCurrentElement();
            guid = text;
        } else {
            reader.skipCurrentElement();
        }
    }
    AfterReadShape();
    projectTool = true;
    Guid();
    CalculateHash();
    cncToolLibrary::Current().RecordReadProjectTool(*this);
    return *this;
}

void cncToolDef::AfterReadShape()
{
    if (type == VBit && radiusMm > 0.0f)
        type = TaperedBallMill;
    if (type == VBit)
        RecomputeToolLength();
}

void cncToolDef::WriteTo(QJsonObject &object) const
{
    object.insert(QStringLiteral("Type"), GetTypeName(type));
    for (const ToolTextField &f : kToolTextFields)
        object.insert(QLatin1String(f.jsonName), this->*f.member);
    for (const ToolFloatField &f : kToolFloatFields)
        object.insert(QLatin1String(f.jsonName), double(this->*f.member));
    for (const ToolIntField &f : kToolIntFields)
        object.insert(QLatin1String(f.jsonName), this->*f.member);
    object.insert(QStringLiteral("MetricTool"), metric);
}

bool cncToolDef::AppendJsonString(QByteArray &out, QStringView text)
{
    bool escapes = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || QChar::isSurrogate(u))
            return false;
        escapes = escapes || u == u'"' || u == u'\\';
    }
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    if (!escapes) {
        out += utf8;
    } else {
        for (const char c : utf8) {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
    }
    out += '"';
    return true;
}

namespace {

// The members of the JSON form in the order QJsonObject keeps its keys.
struct ToolJsonMember {
    QString key;
    enum Kind { Type, Text, Float, Int, Metric } kind;
    int index;
};

const std::vector<ToolJsonMember> &ToolJsonMembers()
{
    static const std::vector<ToolJsonMember> s_members = [] {
        std::vector<ToolJsonMember> members;
        members.push_back({ QStringLiteral("Type"), ToolJsonMember::Type, 0 });
        for (int i = 0; i < int(std::size(kToolTextFields)); ++i)
            members.push_back(
                { QString::fromLatin1(kToolTextFields[i].jsonName), ToolJsonMember::Text, i });
        for (int i = 0; i < int(std::size(kToolFloatFields)); ++i)
            members.push_back(
                { QString::fromLatin1(kToolFloatFields[i].jsonName), ToolJsonMember::Float, i });
        for (int i = 0; i < int(std::size(kToolIntFields)); ++i)
            members.push_back(
                { QString::fromLatin1(kToolIntFields[i].jsonName), ToolJsonMember::Int, i });
        members.push_back({ QStringLiteral("MetricTool"), ToolJsonMember::Metric, 0 });
        std::sort(members.begin(), members.end(),
                  [](const ToolJsonMember &a, const ToolJsonMember &b) { return a.key < b.key; });
        return members;
    }();
    return s_members;
}

} // namespace

bool cncToolDef::AppendJsonText(QByteArray &out, int indent) const
{
    const qsizetype start = out.size();
    const QByteArray inner(4 * (indent + 1), ' ');
    out += "{\n";
    bool first = true;
    for (const ToolJsonMember &m : ToolJsonMembers()) {
        if (!first)
            out += ",\n";
        first = false;
        out += inner;
        out += '"';
        out += m.key.toLatin1();
        out += "\": ";
        bool ok = true;
        switch (m.kind) {
        case ToolJsonMember::Type:
            ok = AppendJsonString(out, GetTypeName(type));
            break;
        case ToolJsonMember::Text:
            ok = AppendJsonString(out, this->*kToolTextFields[m.index].member);
            break;
        case ToolJsonMember::Float: {
            const double d = double(this->*kToolFloatFields[m.index].member);
            if (std::isfinite(d))
                out += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
            else
                out += "null";
            break;
        }
        case ToolJsonMember::Int:
            out += QByteArray::number(qint64(this->*kToolIntFields[m.index].member));
            break;
        case ToolJsonMember::Metric:
            out += metric ? "true" : "false";
            break;
        }
        if (!ok) {
            out.truncate(start);
            return false;
        }
    }
    out += '\n';
    out += QByteArray(4 * indent, ' ');
    out += '}';
    return true;
}

namespace {

// One member of the JSON form, found by name in one pass over the object.
struct ToolJsonSlot {
    enum Kind { Text, Float, Int } kind;
    int index;
};

const QHash<QString, ToolJsonSlot> &ToolJsonSlots()
{
    static const QHash<QString, ToolJsonSlot> s_slots = [] {
        QHash<QString, ToolJsonSlot> table;
        for (int i = 0; i < int(std::size(kToolTextFields)); ++i)
            table.insert(QLatin1String(kToolTextFields[i].jsonName), { ToolJsonSlot::Text, i });
        for (int i = 0; i < int(std::size(kToolFloatFields)); ++i)
            table.insert(QLatin1String(kToolFloatFields[i].jsonName), { ToolJsonSlot::Float, i });
        for (int i = 0; i < int(std::size(kToolIntFields)); ++i)
            table.insert(QLatin1String(kToolIntFields[i].jsonName), { ToolJsonSlot::Int, i });
        return table;
    }();
    return s_slots;
}

// The number rules of FloatFromVariant and IntFromVariant for a JSON
// number, without a detour through QVariant: libraries hold thousands.
bool ToolFloatFromNumber(double d, const FieldLimits &limits, float &out)
{
    if (!std::isfinite(d) || !limits.Contains(d) || std::fabs(d) > 3.0e38)
        return false;
    out = float(d);
    return true;
}

bool ToolIntFromNumber(double d, const FieldLimits &limits, int32_t &out)
{
    if (!std::isfinite(d))
        return false;
    d = std::trunc(d);
    if (d < -2147483648.0 || d > 2147483647.0 || !limits.Contains(d))
        return false;
    out = int32_t(d);
    return true;
}

} // namespace

cncToolDef &cncToolDef::ReadFrom(const QJsonObject &object)
{
    const cncToolDef &defaults = DefaultTool();
    const QHash<QString, ToolJsonSlot> &table = ToolJsonSlots();
    type = EndMill;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QJsonValue v = it.value();
        if (!v.isString() && !v.isDouble())
            continue;
        const QString key = it.key();
        if (key == u"Type") {
            if (v.isString())
                type = GetTypeFromName(v.toString());
            continue;
        }
        const auto slot = table.constFind(key);
        if (slot == table.cend())
            continue;
        switch (slot->kind) {
        case ToolJsonSlot::Text:
            if (v.isString())
                this->*kToolTextFields[slot->index].member = v.toString();
            break;
        case ToolJsonSlot::Float: {
            const ToolFloatField &f = kToolFloatFields[slot->index];
            if (v.isDouble() && !ToolFloatFromNumber(v.toDouble(), f.limits, this->*f.member))
                this->*f.member = defaults.*f.member;
            break;
        }
        case ToolJsonSlot::Int: {
            const ToolIntField &f = kToolIntFields[slot->index];
            if (v.isDouble() && !ToolIntFromNumber(v.toDouble(), f.limits, this->*f.member))
                this->*f.member = defaults.*f.member;
            break;
        }
        }
    }
    const QJsonValue displayUnits = object.value(QStringLiteral("DisplayUnits"));
    if (displayUnits.isBool())
        metric = displayUnits.toBool();
    const QJsonValue metricTool = object.value(QStringLiteral("MetricTool"));
    if (metricTool.isBool())
        metric = metricTool.toBool();
    AfterReadShape();
    CalculateHash();
    return *this;
}

// --- Profile geometry ------------------------------------------------------

float cncToolDef::GetRadiusAtHeight(float h) const
{
    const float R = GetToolRadiusMm();
    const float theta = includedAngleDegrees * kDegreesToRadians / 2.0f;
    const float rc = radiusMm;
    switch (type) {
    case EndMill:
        if (rc > 0.0f && h < rc)
            return R - rc + std::sqrt(std::max(0.0f, rc * rc - (rc - h) * (rc - h)));
        return R;
    case BallMill:
        if (h < R)
            return std::sqrt(std::max(0.0f, R * R - (R - h) * (R - h)));
        return R;
    case VBit:
        return h < lengthMm ? h * std::tan(theta) : R;
    case TaperedBallMill:
    case Scribe: {
        if (h >= lengthMm)
            return R;
        const float m = (1.0f - std::sin(theta)) * rc;
        if (h < m)
            return std::sqrt(std::max(0.0f, (2.0f * rc - h) * h));
        return h * std::tan(theta) + m / std::cos(theta);
    }
    case TaperedEndMill:
        return h < lengthMm ? h * std::tan(theta) + tipDiameterMm / 2.0f : R;
    case Drill:
        // The cone up to where the point reaches full width, the body above.
        return std::min(h * std::tan(theta), R);
    case RoundOver:
        if (h < tipLengthMm)
            return R - rc;
        if (h < tipLengthMm + rc)
            return R - std::sqrt(std::max(0.0f, rc * rc - (h - tipLengthMm) * (h - tipLengthMm)));
        return R;
    case ThreadMill: {
        const float p = threadPitchMm;
        const float md2 = minorDiameterMm / 2.0f;
        if (!(p > 0.0f) || h >= float(teethNumber) * p)
            return md2;
        if (teethNumber >= 2)
            h = h - std::trunc(h / p) * p;
        const float d = (diameterMm - minorDiameterMm) / 2.0f;
        const float q = p / 2.0f;
        if (h > q)
            return md2 + d * (1.0f - (h - q) / q);
        return md2 + (h / q) * d;
    }
    default:
        return R;
    }
}

float cncToolDef::GetVOffsetAtHeight(float h) const
{
    const float theta = includedAngleDegrees * kDegreesToRadians / 2.0f;
    switch (type) {
    case EndMill:
    case BallMill:
    case RoundOver:
        return GetRadiusAtHeight(h);
    case VBit:
    case Drill:
        return h * std::tan(theta);
    case TaperedBallMill:
    case Scribe: {
        const float rc = radiusMm;
        const float m = (1.0f - std::sin(theta)) * rc;
        if (h < m)
            return std::sqrt(std::max(0.0f, (2.0f * rc - h) * h));
        return h * std::tan(theta) + m / std::cos(theta);
    }
    case TaperedEndMill:
        return h * std::tan(theta) + tipDiameterMm / 2.0f;
    default:
        return GetToolRadiusMm();
    }
}

void cncToolDef::SetProjectMaxDepthProvider(std::function<float()> provider)
{
    ProjectMaxDepthProvider() = std::move(provider);
}

void cncToolDef::BuildHeightLUT()
{
    float maxDepth = 0.0f;
    if (const auto &provider = ProjectMaxDepthProvider())
        maxDepth = provider();
    else if (const Project *project = Globs::Proj())
        maxDepth = project->cncSetup.maxDepth;
    BuildHeightLUT(maxDepth);
}

void cncToolDef::BuildHeightLUT(float projectMaxDepthMm)
{
    const float diameter
        = std::isfinite(diameterMm) ? std::clamp(diameterMm, 0.0f, MaxLookupDiameterMm) : 0.0f;
    const double R = diameter / 2.0;
    const int k = int(std::ceil(R * R * 1000.0));
    // Built aside and shared by every copy of the tool from then on.
    QList<float> table(qsizetype(k) + 100, 10000.0f);
    float *lut = table.data();
    const qsizetype size = table.size();
    float H = projectMaxDepthMm > 0.0f && std::isfinite(projectMaxDepthMm) ? projectMaxDepthMm
                                                                           : diameter;
    H = std::min(H, MaxLookupDepthMm);
    const int steps = int(std::floor(double(H) / 0.01 + HeightLookupStepCountSlack));
    float h = 0.0f;
    for (int step = 0; step <= steps; ++step, h += 0.01f) {
        const float r = GetRadiusAtHeight(h);
        if (!(r >= 0.0f))
            continue;
        const double index = std::trunc(double(r) * r * 1000.0);
        if (index >= 0.0 && index < double(size) && h < lut[qsizetype(index)])
            lut[qsizetype(index)] = h;
    }
    if (lut[0] > 5000.0f)
        lut[0] = 0.0f;
    for (qsizetype i = 1; i < size; ++i) {
        if (lut[i] > 5000.0f)
            lut[i] = lut[i - 1];
    }
    heightLUT = std::move(table);
}

float cncToolDef::FindClosestHeightForRadius(float radius) const
{
    const double index = std::trunc(double(radius) * radius * 1000.0);
    if (!(index >= 0.0) || index >= double(heightLUT.size()))
        return -1.0f;
    return heightLUT.at(qsizetype(index));
}

ToolMap *cncToolDef::toolMap()
{
    if (m_toolMap && !profileChanged)
        return m_toolMap.get();
    const float R = GetToolRadiusMm();
    const float L = lengthMm;
    m_toolMap = std::make_unique<ToolMap>(R, L);
    const float a = includedAngleDegrees * kDegreesToRadians;
    const float kL = R / L;
    const float cr = R > 0.0f ? radiusMm / R : 0.0f;
    const float tR = R > 0.0f ? (tipDiameterMm / 2.0f) / R : 0.0f;
    const float tlN = tipLengthMm / L;
    switch (type) {
    case EndMill:
        m_toolMap->addShape([=](float t) {
            if (t < 1.0f - cr)
                return 0.0f;
            const float u = t - (1.0f - cr);
            return (cr - std::sqrt(std::max(0.0f, cr * cr - u * u))) * kL;
        });
        break;
    case BallMill:
        m_toolMap->addShape(
            [=](float t) { return (1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t))) * kL; });
        break;
    case VBit:
    case Drill:
        m_toolMap->addShape([=](float t) { return t / std::tan(a / 2.0f) * kL; });
        break;
    case TaperedBallMill:
    case Scribe:
        m_toolMap->addShape([=](float t) {
            if (t < std::sin((3.14159f - a) / 2.0f) * cr)
                return (cr - std::sqrt(std::max(0.0f, cr * cr - t * t))) * kL;
            const float b = a > 0.0f ? cr * (1.0f / std::sin(a / 2.0f) - 1.0f) : 0.0f;
            return (t / std::tan(a / 2.0f) - b) * kL;
        });
        break;
    case TaperedEndMill:
        m_toolMap->addShape(
            [=](float t) { return t < tR ? 0.0f : (t - tR) / std::tan(a / 2.0f) * kL; });
        break;
    case RoundOver:
        m_toolMap->addShape([=](float t) {
            if (t < 1.0f - cr)
                return 0.0f;
            return std::sqrt(std::max(0.0f, cr * cr - (1.0f - t) * (1.0f - t))) * kL + tlN;
        });
        break;
    case ThreadMill:
        m_toolMap->addShape([](float) { return 1.0f; });
        break;
    default:
        break;
    }
    profileChanged = false;
    return m_toolMap.get();
}
