#include "Cut_ThreadMilling.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

using namespace Core_OperationFields;

namespace {

// A helix with more points per turn than this is not a thread any machine cuts.
constexpr double kMinAngularResolutionDegrees = 0.01;

} // namespace

Cut_ThreadMilling::Cut_ThreadMilling() { resetInternal(); }

void Cut_ThreadMilling::resetInternal()
{
    resetCnc();
    static_cast<ThreadMillingFields &>(*this) = ThreadMillingFields();
    threadInfo.clear();
}

void Cut_ThreadMilling::Reset() { resetInternal(); }

CutSetting *Cut_ThreadMilling::Copy() const { return CopyKind(*this); }

bool Cut_ThreadMilling::TypedCopyFrom(const CutSetting *other)
{
    return TypedCopyKind(*this, other);
}

void Cut_ThreadMilling::CopyFrom(const Cut_ThreadMilling &other)
{
    Cut_Cnc::CopyFrom(other);
    static_cast<ThreadMillingFields &>(*this) = other;
    threadInfo = other.threadInfo;
}

const OperationSchema &Cut_ThreadMilling::GetSchema() const
{
    static const OperationSchema schema = [] {
        OperationSchema s = Cut_Cnc().Cut_Cnc::GetSchema();
        const Cut_ThreadMilling d;
        using T = Cut_ThreadMilling;
        AddDefaulted(s, QStringLiteral("threadType"), &T::threadType, d);
        AddDefaulted(s, QStringLiteral("handedness"), &T::handedness, d);
        AddDefaulted(s, QStringLiteral("helixDirection"), &T::helixDirection, d);
        AddDefaulted(s, QStringLiteral("majorDiameter"), &T::majorDiameter, d);
        AddDefaulted(s, QStringLiteral("minorDiameter"), &T::minorDiameter, d);
        AddDefaulted(s, QStringLiteral("pitch"), &T::pitch, d);
        AddDefaulted(s, QStringLiteral("numberOfStarts"), &T::numberOfStarts, d);
        AddDefaulted(s, QStringLiteral("taperAngle"), &T::taperAngle, d);
        AddDefaulted(s, QStringLiteral("threadDepth"), &T::threadDepth, d);
        AddDefaulted(s, QStringLiteral("topClearance"), &T::topClearance, d);
        AddDefaulted(s, QStringLiteral("bottomClearance"), &T::bottomClearance, d);
        AddDefaulted(s, QStringLiteral("millingPasses"), &T::millingPasses, d);
        AddTyped<T>(s, QStringLiteral("passEngagements"), &T::passEngagements);
        AddDefaulted(s, QStringLiteral("springPasses"), &T::springPasses, d);
        AddDefaulted(s, QStringLiteral("compensationOffset"), &T::compensationOffset, d);
        AddDefaulted(s, QStringLiteral("angularResolution"), &T::angularResolution, d);
        AddDefaulted(s, QStringLiteral("autoLinkPitchDiameter"), &T::autoLinkPitchDiameter, d);
        return s;
    }();
    return schema;
}

Cut_ThreadMilling::ThreadValidation
Cut_ThreadMilling::ValidateInputs(float majorDiameter, float minorDiameter, float threadLength,
                                  ThreadType threadType, const cncToolDef &tool)
{
    ThreadValidation v;
    v.depthExceedsToolLength = threadLength > tool.lengthMm;
    if (minorDiameter >= majorDiameter)
        v.deltaExceedsTool = true;
    else
        v.deltaExceedsTool
            = (majorDiameter - minorDiameter) > (tool.diameterMm - tool.minorDiameterMm);
    v.internalBoreTooNarrow = threadType == Internal && minorDiameter < tool.diameterMm * 1.1f;
    return v;
}

QString Cut_ThreadMilling::MsgDepthExceedsToolLength()
{
    return QCoreApplication::translate("Cut_ThreadMilling",
                                       "Thread Length must be less than the tool length.");
}

QString Cut_ThreadMilling::MsgDeltaExceedsTool()
{
    return QCoreApplication::translate(
        "Cut_ThreadMilling", "(Major - Minor) must be in range of the tool's (Major - Minor)");
}

QString Cut_ThreadMilling::MsgInternalBoreTooNarrow()
{
    return QCoreApplication::translate(
        "Cut_ThreadMilling",
        "Minor diameter should be 10% larger than the tool's maximum diameter");
}

QStringList Cut_ThreadMilling::ValidateForGeneration() const
{
    QStringList messages = Cut_Cnc::ValidateForGeneration();
    const ThreadValidation v
        = ValidateInputs(majorDiameter, minorDiameter, threadDepth, ThreadType(threadType), tool);
    if (v.depthExceedsToolLength)
        messages.append(MsgDepthExceedsToolLength());
    if (v.deltaExceedsTool)
        messages.append(MsgDeltaExceedsTool());
    if (v.internalBoreTooNarrow)
        messages.append(MsgInternalBoreTooNarrow());
    if (!(angularResolution >= kMinAngularResolutionDegrees) || !std::isfinite(angularResolution))
        messages.append(BadNumberMessage(QStringLiteral("angularResolution")));
    if (!(pitch > 0.001f) || !std::isfinite(pitch))
        messages.append(BadNumberMessage(QStringLiteral("pitch")));
    if (passEngagements.isEmpty() || passEngagements.size() > FieldCodec<QList<float>>::MaxEntries)
        messages.append(BadNumberMessage(QStringLiteral("passEngagements")));
    if (springPasses < 0 || springPasses > 100)
        messages.append(BadNumberMessage(QStringLiteral("springPasses")));
    return messages;
}

// --- List of floats ---------------------------------------------------------

QList<float> FieldCodec<QList<float>>::ParseText(const QString &text, const FieldLimits &l)
{
    QList<float> values;
    const QStringList parts = text.split(u',', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (values.size() >= MaxEntries)
            break;
        float value = 0.0f;
        if (FloatFromVariant(QVariant(part), value, l) != Conversion::Converted)
            value = 0.0f;
        values.append(value);
    }
    return values;
}

void FieldCodec<QList<float>>::WriteXml(QXmlStreamWriter &w, const QString &key,
                                        const QList<float> &v)
{
    QStringList parts;
    parts.reserve(v.size());
    for (float f : v)
        parts.append(FloatText(f));
    w.writeTextElement(key, parts.join(u','));
}

Conversion FieldCodec<QList<float>>::ReadXml(QXmlStreamReader &r, QList<float> &v,
                                             const FieldLimits &l)
{
    v = ParseText(r.readElementText(QXmlStreamReader::SkipChildElements), l);
    return Conversion::Converted;
}

QJsonValue FieldCodec<QList<float>>::ToJson(const QList<float> &v)
{
    QJsonArray array;
    for (float f : v)
        array.append(double(f));
    return array;
}

Conversion FieldCodec<QList<float>>::FromJson(const QJsonValue &j, QList<float> &v,
                                              const FieldLimits &l)
{
    if (!j.isArray())
        return Conversion::NotConvertible;
    v.clear();
    const QJsonArray array = j.toArray();
    for (const QJsonValue &item : array) {
        if (v.size() >= MaxEntries)
            break;
        float value = 0.0f;
        if (!item.isDouble()
            || FloatFromVariant(item.toVariant(), value, l) != Conversion::Converted)
            value = 0.0f;
        v.append(value);
    }
    return Conversion::Converted;
}

QVariant FieldCodec<QList<float>>::ToVariant(const QList<float> &v)
{
    QStringList parts;
    for (float f : v)
        parts.append(FloatText(f));
    return QVariant(parts.join(u','));
}

Conversion FieldCodec<QList<float>>::FromVariant(const QVariant &q, QList<float> &v,
                                                 const FieldLimits &l)
{
    if (!q.canConvert<QString>() || q.typeId() == QMetaType::QVariantList)
        return Conversion::NotConvertible;
    v = ParseText(q.toString(), l);
    return Conversion::Converted;
}
