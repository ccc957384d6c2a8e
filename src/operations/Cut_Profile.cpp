#include "Cut_Profile.h"

#include <QCoreApplication>

#include <cmath>

using namespace Core_OperationFields;

Cut_Profile::Cut_Profile() = default;

void Cut_Profile::resetInternal()
{
    resetCnc();
    static_cast<ProfileFields &>(*this) = ProfileFields();
}

void Cut_Profile::Reset() { resetInternal(); }

CutSetting *Cut_Profile::Copy() const { return CopyKind(*this); }

bool Cut_Profile::TypedCopyFrom(const CutSetting *other) { return TypedCopyKind(*this, other); }

void Cut_Profile::CopyFrom(const Cut_Profile &other)
{
    Cut_Cnc::CopyFrom(other);
    static_cast<ProfileFields &>(*this) = other;
}

const OperationSchema &Cut_Profile::GetSchema() const
{
    static const OperationSchema schema = [] {
        OperationSchema s = Cut_Cnc().Cut_Cnc::GetSchema();
        const Cut_Profile d;
        AddDefaulted(s, QStringLiteral("whichSide"), &Cut_Profile::whichSide, d);
        AddDefaulted(s, QStringLiteral("stockToLeave"), &Cut_Profile::stockToLeave, d);
        AddTyped<Cut_Profile>(s, QStringLiteral("Tabs"), &Cut_Profile::Tabs);
        AddDefaulted(s, QStringLiteral("useTrochoidal"), &Cut_Profile::useTrochoidal, d);
        AddDefaulted(s, QStringLiteral("trochoidDiameter"), &Cut_Profile::trochoidDiameter, d);
        AddDefaulted(s, QStringLiteral("trochoidStepSize"), &Cut_Profile::trochoidStepSize, d);
        AddDefaulted(s, QStringLiteral("halfCircle"), &Cut_Profile::halfCircle, d);
        AddDefaulted(s, QStringLiteral("reliefDist"), &Cut_Profile::reliefDist, d);
        AddDefaulted(s, QStringLiteral("reliefPass"), &Cut_Profile::reliefPass, d);
        return s;
    }();
    return schema;
}

float Cut_Profile::GetFrameOutlineOffset() const
{
    const float r = tool.GetToolRadiusMm();
    if (whichSide == CutSide_Inside)
        return -(r + stockToLeave);
    if (whichSide == CutSide_Outside)
        return r + stockToLeave;
    return 0.0f;
}

QStringList Cut_Profile::ValidateForGeneration() const
{
    QStringList messages = Cut_Cnc::ValidateForGeneration();
    if (useTrochoidal) {
        CheckStep(messages, trochoidStepSize, 0.0f, QStringLiteral("trochoidStepSize"));
        if (!(trochoidDiameter > 0.0f) || !std::isfinite(trochoidDiameter))
            messages.append(BadNumberMessage(QStringLiteral("trochoidDiameter")));
    }
    return messages;
}

QString Cut_Profile::SideTypeText(int side)
{
    switch (side) {
    case CutSide_On:
        return QCoreApplication::translate("QObject", "On", "type of profile operation");
    case CutSide_Inside:
        return QCoreApplication::translate("QObject", "Inside", "type of profile operation");
    case CutSide_Outside:
        return QCoreApplication::translate("QObject", "Outside", "type of profile operation");
    default:
        return QString();
    }
}

// --- Bore ------------------------------------------------------------------

Cut_Bore::Cut_Bore() { resetInternal(); }

void Cut_Bore::resetInternal()
{
    Cut_Profile::resetInternal();
    whichSide = CutSide_Inside;
    cutEntryType = 2;
}

void Cut_Bore::Reset() { resetInternal(); }

CutSetting *Cut_Bore::Copy() const { return CopyKind(*this); }

bool Cut_Bore::TypedCopyFrom(const CutSetting *other) { return TypedCopyKind(*this, other); }

void Cut_Bore::CopyFrom(const Cut_Bore &other) { Cut_Profile::CopyFrom(other); }

const OperationSchema &Cut_Bore::GetSchema() const
{
    static const OperationSchema schema = [] {
        OperationSchema s = Cut_Cnc().Cut_Cnc::GetSchema();
        const Cut_Profile profile;
        const Cut_Bore bore;
        AddDefaulted(s, QStringLiteral("stockToLeave"), &Cut_Profile::stockToLeave, profile);
        AddDefaulted<Cut_Cnc>(s, QStringLiteral("cutEntryType"), &Cut_Cnc::cutEntryType, bore);
        return s;
    }();
    return schema;
}

float Cut_Bore::GetFrameOutlineOffset() const { return -(tool.GetToolRadiusMm() + stockToLeave); }

// --- Chamfer ---------------------------------------------------------------

Cut_Chamfer::Cut_Chamfer() = default;

void Cut_Chamfer::Reset()
{
    resetCnc();
    static_cast<ChamferFields &>(*this) = ChamferFields();
}

CutSetting *Cut_Chamfer::Copy() const { return CopyKind(*this); }

bool Cut_Chamfer::TypedCopyFrom(const CutSetting *other) { return TypedCopyKind(*this, other); }

void Cut_Chamfer::CopyFrom(const Cut_Chamfer &other)
{
    Cut_Cnc::CopyFrom(other);
    static_cast<ChamferFields &>(*this) = other;
}

const OperationSchema &Cut_Chamfer::GetSchema() const
{
    static const OperationSchema schema = [] {
        OperationSchema s = Cut_Cnc().Cut_Cnc::GetSchema();
        const Cut_Chamfer d;
        AddDefaulted(s, QStringLiteral("tipOffset"), &Cut_Chamfer::tipOffset, d);
        AddDefaulted(s, QStringLiteral("chamferWidth"), &Cut_Chamfer::chamferWidth, d);
        AddDefaulted(s, QStringLiteral("whichSide"), &Cut_Chamfer::whichSide, d);
        AddDefaulted(s, QStringLiteral("startFromEdge"), &Cut_Chamfer::startFromEdge, d);
        return s;
    }();
    return schema;
}

float Cut_Chamfer::GetFrameOutlineOffset() const
{
    if (whichSide == CutSide_Inside)
        return -(tipOffset + chamferWidth);
    if (whichSide == CutSide_Outside)
        return tipOffset + chamferWidth;
    return 0.0f;
}
