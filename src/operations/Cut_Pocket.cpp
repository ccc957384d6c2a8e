#include "Cut_Pocket.h"

#include "operations/LinkInfo.h"

#include <QCoreApplication>

#include <cmath>

using namespace Core_OperationFields;

Cut_Pocket::Cut_Pocket() = default;

void Cut_Pocket::resetInternal()
{
    resetCnc();
    static_cast<PocketFields &>(*this) = PocketFields();
}

void Cut_Pocket::Reset() { resetInternal(); }

CutSetting *Cut_Pocket::Copy() const { return CopyKind(*this); }

bool Cut_Pocket::TypedCopyFrom(const CutSetting *other) { return TypedCopyKind(*this, other); }

void Cut_Pocket::CopyFrom(const Cut_Pocket &other)
{
    Cut_Cnc::CopyFrom(other);
    static_cast<PocketFields &>(*this) = other;
}

const OperationSchema &Cut_Pocket::GetSchema() const
{
    static const OperationSchema schema = [] {
        OperationSchema s = Cut_Cnc().Cut_Cnc::GetSchema();
        const Cut_Pocket d;
        AddDefaulted(s, QStringLiteral("stepOver"), &Cut_Pocket::stepOver, d);
        AddDefaulted(s, QStringLiteral("rasterAngle"), &Cut_Pocket::rasterAngle, d);
        AddDefaulted(s, QStringLiteral("stockToLeave"), &Cut_Pocket::stockToLeave, d);
        AddDefaulted(s, QStringLiteral("initialFeedScale"), &Cut_Pocket::initialFeedScale, d);
        AddDefaulted(s, QStringLiteral("useInitialFeedScale"), &Cut_Pocket::useInitialFeedScale, d);
        AddDefaulted(s, QStringLiteral("pocketMethod"), &Cut_Pocket::pocketMethod, d);
        AddDefaulted(s, QStringLiteral("outlinePass"), &Cut_Pocket::outlinePass, d);
        AddDefaulted(s, QStringLiteral("useTrochoidal"), &Cut_Pocket::useTrochoidal, d);
        AddDefaulted(s, QStringLiteral("trochoidDiameter"), &Cut_Pocket::trochoidDiameter, d);
        AddDefaulted(s, QStringLiteral("trochoidStepSize"), &Cut_Pocket::trochoidStepSize, d);
        AddDefaulted(s, QStringLiteral("halfCircle"), &Cut_Pocket::halfCircle, d);
        return s;
    }();
    return schema;
}

OperationSchema Cut_Pocket::PocketSchemaCopy() { return Cut_Pocket().Cut_Pocket::GetSchema(); }

float Cut_Pocket::GetFrameOutlineOffset() const { return -(tool.GetToolRadiusMm() + stockToLeave); }

QList<LinkInfo> Cut_Pocket::AllowedLinkInfo() const
{
    LinkInfo rest;
    rest.type = RestPocket;
    rest.allowMultiple = true;
    rest.prepend = false;
    rest.sortByTool = true;
    rest.sameShapes = true;
    rest.linkedProperties = { QStringLiteral("startDepth"), QStringLiteral("finalDepth") };
    return { rest };
}

QStringList Cut_Pocket::ValidateForGeneration() const
{
    QStringList messages = Cut_Cnc::ValidateForGeneration();
    CheckStep(messages, stepOver, tool.diameterMm, QStringLiteral("stepOver"));
    if (useTrochoidal) {
        CheckStep(messages, trochoidStepSize, 0.0f, QStringLiteral("trochoidStepSize"));
        if (!(trochoidDiameter > 0.0f) || !std::isfinite(trochoidDiameter))
            messages.append(BadNumberMessage(QStringLiteral("trochoidDiameter")));
    }
    return messages;
}

QString Cut_Pocket::MethodTypeText(int method)
{
    switch (method) {
    case CutPocketMethod_Offset:
        return QCoreApplication::translate("QObject", "Offset", "type of pocket method");
    case CutPocketMethod_Raster:
        return QCoreApplication::translate("QObject", "Raster", "type of pocket method");
    default:
        return QString();
    }
}

// --- Rest pocket -----------------------------------------------------------

Cut_RestPocket::Cut_RestPocket() = default;

void Cut_RestPocket::Reset()
{
    resetInternal();
    clearDiameter = 3.0f;
    useClearedPocket = true;
}

CutSetting *Cut_RestPocket::Copy() const { return CopyKind(*this); }

bool Cut_RestPocket::TypedCopyFrom(const CutSetting *other) { return TypedCopyKind(*this, other); }

void Cut_RestPocket::CopyFrom(const Cut_RestPocket &other)
{
    Cut_Pocket::CopyFrom(other);
    clearDiameter = other.clearDiameter;
    useClearedPocket = other.useClearedPocket;
}

const OperationSchema &Cut_RestPocket::GetSchema() const
{
    static const OperationSchema schema = [] {
        OperationSchema s = PocketSchemaCopy();
        const Cut_RestPocket d;
        AddDefaulted(s, QStringLiteral("clearDiameter"), &Cut_RestPocket::clearDiameter, d);
        AddDefaulted(s, QStringLiteral("useClearedPocket"), &Cut_RestPocket::useClearedPocket, d);
        return s;
    }();
    return schema;
}

// --- Female pocket ---------------------------------------------------------

Cut_FemalePocket::Cut_FemalePocket() = default;

void Cut_FemalePocket::Reset()
{
    resetInternal();
    allowance = 0.25f;
}

CutSetting *Cut_FemalePocket::Copy() const { return CopyKind(*this); }

bool Cut_FemalePocket::TypedCopyFrom(const CutSetting *other)
{
    return TypedCopyKind(*this, other);
}

void Cut_FemalePocket::CopyFrom(const Cut_FemalePocket &other)
{
    Cut_Pocket::CopyFrom(other);
    allowance = other.allowance;
}

const OperationSchema &Cut_FemalePocket::GetSchema() const
{
    static const OperationSchema schema = [] {
        OperationSchema s = PocketSchemaCopy();
        AddDefaulted(s, QStringLiteral("allowance"), &Cut_FemalePocket::allowance,
                     Cut_FemalePocket());
        return s;
    }();
    return schema;
}

float Cut_FemalePocket::GetFrameOutlineOffset() const { return allowance - tool.GetToolRadiusMm(); }

// --- Surfacing -------------------------------------------------------------

Cut_Surfacing::Cut_Surfacing() = default;

CutSetting *Cut_Surfacing::Copy() const { return CopyKind(*this); }

bool Cut_Surfacing::TypedCopyFrom(const CutSetting *other) { return TypedCopyKind(*this, other); }

void Cut_Surfacing::CopyFrom(const Cut_Surfacing &other) { Cut_Pocket::CopyFrom(other); }

const OperationSchema &Cut_Surfacing::GetSchema() const
{
    static const OperationSchema schema = PocketSchemaCopy();
    return schema;
}

// --- Face ------------------------------------------------------------------

Cut_Face::Cut_Face() { resetFace(); }

void Cut_Face::resetFace()
{
    pocketMethod = CutPocketMethod_Raster;
    outlinePass = 0;
    faceClearancePcnt = 1.0f;
}

void Cut_Face::Reset()
{
    resetInternal();
    resetFace();
}

CutSetting *Cut_Face::Copy() const { return CopyKind(*this); }

bool Cut_Face::TypedCopyFrom(const CutSetting *other) { return TypedCopyKind(*this, other); }

void Cut_Face::CopyFrom(const Cut_Face &other)
{
    Cut_Pocket::CopyFrom(other);
    faceClearancePcnt = other.faceClearancePcnt;
}

const OperationSchema &Cut_Face::GetSchema() const
{
    static const OperationSchema schema = [] {
        OperationSchema s = PocketSchemaCopy();
        const Cut_Face d;
        AddDefaulted(s, QStringLiteral("pocketMethod"), &Cut_Face::pocketMethod, d);
        AddDefaulted(s, QStringLiteral("outlinePass"), &Cut_Face::outlinePass, d);
        AddDefaulted(s, QStringLiteral("faceClearancePcnt"), &Cut_Face::faceClearancePcnt, d);
        return s;
    }();
    return schema;
}

float Cut_Face::GetFrameOutlineOffset() const
{
    return tool.GetToolRadiusMm() * (1.0f + faceClearancePcnt / 100.0f);
}

// --- Male inlay ------------------------------------------------------------

Cut_MaleInlay::Cut_MaleInlay() = default;

void Cut_MaleInlay::Reset()
{
    resetCnc();
    allowance = 0.25f;
    Tabs = CNCTabs();
}

CutSetting *Cut_MaleInlay::Copy() const { return CopyKind(*this); }

bool Cut_MaleInlay::TypedCopyFrom(const CutSetting *other) { return TypedCopyKind(*this, other); }

void Cut_MaleInlay::CopyFrom(const Cut_MaleInlay &other)
{
    Cut_Cnc::CopyFrom(other);
    allowance = other.allowance;
    Tabs = other.Tabs;
}

const OperationSchema &Cut_MaleInlay::GetSchema() const
{
    static const OperationSchema schema = [] {
        OperationSchema s = Cut_Cnc().Cut_Cnc::GetSchema();
        AddDefaulted(s, QStringLiteral("allowance"), &Cut_MaleInlay::allowance, Cut_MaleInlay());
        AddTyped<Cut_MaleInlay>(s, QStringLiteral("Tabs"), &Cut_MaleInlay::Tabs);
        return s;
    }();
    return schema;
}

float Cut_MaleInlay::GetFrameOutlineOffset() const { return tool.GetToolRadiusMm() - allowance; }
