#include "Cut_VCarve.h"

#include "operations/LinkInfo.h"

using namespace Core_OperationFields;

Cut_VCarve::Cut_VCarve() { cutEntryType = 0; }

void Cut_VCarve::resetVCarve()
{
    resetCnc();
    cutEntryType = 0;
    static_cast<VCarveFields &>(*this) = VCarveFields();
}

void Cut_VCarve::Reset() { resetVCarve(); }

CutSetting *Cut_VCarve::Copy() const { return CopyKind(*this); }

bool Cut_VCarve::TypedCopyFrom(const CutSetting *other) { return TypedCopyKind(*this, other); }

void Cut_VCarve::CopyFrom(const Cut_VCarve &other)
{
    Cut_Cnc::CopyFrom(other);
    static_cast<VCarveFields &>(*this) = other;
}

const OperationSchema &Cut_VCarve::GetSchema() const
{
    static const OperationSchema schema = [] {
        OperationSchema s = Cut_Cnc().Cut_Cnc::GetSchema();
        const Cut_VCarve d;
        AddDefaulted(s, QStringLiteral("stepOver"), &Cut_VCarve::stepOver, d);
        AddDefaulted(s, QStringLiteral("finishStepOver"), &Cut_VCarve::finishStepOver, d);
        AddDefaulted(s, QStringLiteral("useMaxDepth"), &Cut_VCarve::useMaxDepth, d);
        AddDefaulted(s, QStringLiteral("useFinishStepover"), &Cut_VCarve::useFinishStepover, d);
        AddDefaulted(s, QStringLiteral("maxDepth"), &Cut_VCarve::maxDepth, d);
        AddDefaulted(s, QStringLiteral("cutEntryType"), &Cut_VCarve::cutEntryType, d);
        return s;
    }();
    return schema;
}

void Cut_VCarve::FilterShapes(QList<Shape *> &shapes) const
{
    DropBitmapsWhenBoundaryPresent(shapes);
}

QList<LinkInfo> Cut_VCarve::ClearingRule(const QStringList &linkedProperties)
{
    LinkInfo clear;
    clear.type = VCarveClear;
    clear.allowMultiple = false;
    clear.prepend = true;
    clear.sortByTool = false;
    clear.sameShapes = true;
    clear.linkedProperties = linkedProperties;
    return { clear };
}

QList<LinkInfo> Cut_VCarve::AllowedLinkInfo() const
{
    return ClearingRule({ QStringLiteral("startDepth"), QStringLiteral("finalDepth") });
}

QStringList Cut_VCarve::ValidateForGeneration() const
{
    QStringList messages = Cut_Cnc::ValidateForGeneration();
    CheckStep(messages, stepOver, tool.diameterMm, QStringLiteral("stepOver"));
    if (useFinishStepover)
        CheckStep(messages, finishStepOver, tool.diameterMm, QStringLiteral("finishStepOver"));
    return messages;
}

// --- Clearing --------------------------------------------------------------

Cut_VCarveClear::Cut_VCarveClear() = default;

CutSetting *Cut_VCarveClear::Copy() const { return CopyKind(*this); }

bool Cut_VCarveClear::TypedCopyFrom(const CutSetting *other) { return TypedCopyKind(*this, other); }

void Cut_VCarveClear::CopyFrom(const Cut_VCarveClear &other) { Cut_Pocket::CopyFrom(other); }

// --- Inlay plug ------------------------------------------------------------

Cut_VCarveInlayPlug::Cut_VCarveInlayPlug() = default;

void Cut_VCarveInlayPlug::Reset()
{
    resetVCarve();
    surfaceGap = 0.5f;
    inlayDepth = 6.0f;
    glueGap = 0.5f;
}

CutSetting *Cut_VCarveInlayPlug::Copy() const { return CopyKind(*this); }

bool Cut_VCarveInlayPlug::TypedCopyFrom(const CutSetting *other)
{
    return TypedCopyKind(*this, other);
}

void Cut_VCarveInlayPlug::CopyFrom(const Cut_VCarveInlayPlug &other)
{
    Cut_VCarve::CopyFrom(other);
    surfaceGap = other.surfaceGap;
    inlayDepth = other.inlayDepth;
    glueGap = other.glueGap;
}

const OperationSchema &Cut_VCarveInlayPlug::GetSchema() const
{
    static const OperationSchema schema = [] {
        OperationSchema s = Cut_VCarve().Cut_VCarve::GetSchema();
        const Cut_VCarveInlayPlug d;
        AddDefaulted(s, QStringLiteral("surfaceGap"), &Cut_VCarveInlayPlug::surfaceGap, d);
        AddDefaulted(s, QStringLiteral("inlayDepth"), &Cut_VCarveInlayPlug::inlayDepth, d);
        AddDefaulted(s, QStringLiteral("glueGap"), &Cut_VCarveInlayPlug::glueGap, d);
        return s;
    }();
    return schema;
}

QList<LinkInfo> Cut_VCarveInlayPlug::AllowedLinkInfo() const
{
    return ClearingRule({ QStringLiteral("startDepth") });
}

// --- Inlay pocket ----------------------------------------------------------

Cut_VCarveInlayPocket::Cut_VCarveInlayPocket() = default;

void Cut_VCarveInlayPocket::Reset()
{
    resetVCarve();
    inlayDepth = 6.0f;
}

CutSetting *Cut_VCarveInlayPocket::Copy() const { return CopyKind(*this); }

bool Cut_VCarveInlayPocket::TypedCopyFrom(const CutSetting *other)
{
    return TypedCopyKind(*this, other);
}

void Cut_VCarveInlayPocket::CopyFrom(const Cut_VCarveInlayPocket &other)
{
    Cut_VCarve::CopyFrom(other);
    inlayDepth = other.inlayDepth;
}

const OperationSchema &Cut_VCarveInlayPocket::GetSchema() const
{
    static const OperationSchema schema = [] {
        OperationSchema s = Cut_VCarve().Cut_VCarve::GetSchema();
        AddDefaulted(s, QStringLiteral("inlayDepth"), &Cut_VCarveInlayPocket::inlayDepth,
                     Cut_VCarveInlayPocket());
        return s;
    }();
    return schema;
}

QList<LinkInfo> Cut_VCarveInlayPocket::AllowedLinkInfo() const { return ClearingRule({}); }
