#include "Cut_Drill.h"

#include <QCoreApplication>

#include <cmath>

using namespace Core_OperationFields;

Cut_Drill::Cut_Drill() = default;

void Cut_Drill::Reset()
{
    resetCnc();
    static_cast<DrillFields &>(*this) = DrillFields();
}

CutSetting *Cut_Drill::Copy() const { return CopyKind(*this); }

bool Cut_Drill::TypedCopyFrom(const CutSetting *other) { return TypedCopyKind(*this, other); }

void Cut_Drill::CopyFrom(const Cut_Drill &other)
{
    Cut_Cnc::CopyFrom(other);
    static_cast<DrillFields &>(*this) = other;
}

const OperationSchema &Cut_Drill::GetSchema() const
{
    static const OperationSchema schema = [] {
        OperationSchema s = Cut_Cnc().Cut_Cnc::GetSchema();
        const Cut_Drill d;
        AddDefaulted(s, QStringLiteral("drillEntryType"), &Cut_Drill::drillEntryType, d);
        AddDefaulted(s, QStringLiteral("drillRetractType"), &Cut_Drill::drillRetractType, d);
        AddDefaulted(s, QStringLiteral("retractRate"), &Cut_Drill::retractRate, d);
        AddDefaulted(s, QStringLiteral("retractDistance"), &Cut_Drill::retractDistance, d);
        AddDefaulted(s, QStringLiteral("holeDiameter"), &Cut_Drill::holeDiameter, d);
        AddDefaulted(s, QStringLiteral("useBitTip"), &Cut_Drill::useBitTip, d);
        AddDefaulted(s, QStringLiteral("dwellTime"), &Cut_Drill::dwellTime, d);
        return s;
    }();
    return schema;
}

QStringList Cut_Drill::ValidateForGeneration() const
{
    QStringList messages = Cut_Cnc::ValidateForGeneration();
    if (drillEntryType == Peck && !(retractRate > 0.0f))
        messages.append(BadNumberMessage(QStringLiteral("retractRate")));
    return messages;
}

QString Cut_Drill::EntryTypeText(int entry)
{
    static const char *const texts[] = { "Plunge", "Peck", "Spot", "Countersink" };
    if (entry < 0 || entry > 3)
        return QString();
    return QCoreApplication::translate("QObject", texts[entry], "type of drill entry");
}

QString Cut_Drill::RetractTypeText(int retract)
{
    static const char *const texts[] = { "Full", "Partial" };
    if (retract < 0 || retract > 1)
        return QString();
    return QCoreApplication::translate("QObject", texts[retract], "type of drill retraction");
}

float Cut_Drill::getCutDepth(const cncToolDef &tool, float depth, bool depthToTip)
{
    if (depthToTip)
        return depth;
    if (tool.type != cncToolDef::Drill && tool.type != cncToolDef::VBit)
        return depth;
    const float tangent = std::tan(tool.includedAngleDegrees * 0.5f * 0.017453292f);
    // A tool without a usable point angle has no defined tip length.
    if (!(tangent > 0.0f) || !std::isfinite(tangent))
        return depth;
    return depth + tool.GetToolRadiusMm() / tangent;
}

// --- Dog-bone slot ---------------------------------------------------------

Cut_DogBoneSlot::Cut_DogBoneSlot() = default;

void Cut_DogBoneSlot::Reset()
{
    resetCnc();
    static_cast<DogBoneSlotFields &>(*this) = DogBoneSlotFields();
}

CutSetting *Cut_DogBoneSlot::Copy() const { return CopyKind(*this); }

bool Cut_DogBoneSlot::TypedCopyFrom(const CutSetting *other) { return TypedCopyKind(*this, other); }

void Cut_DogBoneSlot::CopyFrom(const Cut_DogBoneSlot &other)
{
    Cut_Cnc::CopyFrom(other);
    static_cast<DogBoneSlotFields &>(*this) = other;
}

const OperationSchema &Cut_DogBoneSlot::GetSchema() const
{
    static const OperationSchema schema = [] {
        OperationSchema s = Cut_Cnc().Cut_Cnc::GetSchema();
        const Cut_DogBoneSlot d;
        AddDefaulted(s, QStringLiteral("stepOver"), &Cut_DogBoneSlot::stepOver, d);
        AddDefaulted(s, QStringLiteral("style"), &Cut_DogBoneSlot::style, d);
        return s;
    }();
    return schema;
}

float Cut_DogBoneSlot::GetFrameOutlineOffset() const
{
    if (style == 2)
        return tool.GetToolRadiusMm() * -0.29289323f;
    return 0.0f;
}

QStringList Cut_DogBoneSlot::ValidateForGeneration() const
{
    QStringList messages = Cut_Cnc::ValidateForGeneration();
    CheckStep(messages, stepOver, tool.diameterMm, QStringLiteral("stepOver"));
    return messages;
}
