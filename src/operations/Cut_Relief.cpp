#include "Cut_Relief.h"

#include "operations/LinkInfo.h"

#include <cmath>

using namespace Core_OperationFields;

Cut_Relief::Cut_Relief() { pocketMethod = CutPocketMethod_Raster; }

void Cut_Relief::Reset()
{
    resetInternal();
    pocketMethod = CutPocketMethod_Raster;
    rapidSkip = true;
}

CutSetting *Cut_Relief::Copy() const { return CopyKind(*this); }

bool Cut_Relief::TypedCopyFrom(const CutSetting *other) { return TypedCopyKind(*this, other); }

void Cut_Relief::CopyFrom(const Cut_Relief &other)
{
    Cut_Pocket::CopyFrom(other);
    rapidSkip = other.rapidSkip;
}

const OperationSchema &Cut_Relief::GetSchema() const
{
    static const OperationSchema schema = [] {
        OperationSchema s = PocketSchemaCopy();
        const Cut_Relief d;
        AddDefaulted(s, QStringLiteral("pocketMethod"), &Cut_Relief::pocketMethod, d);
        AddDefaulted(s, QStringLiteral("rapidSkip"), &Cut_Relief::rapidSkip, d);
        return s;
    }();
    return schema;
}

void Cut_Relief::FilterShapes(QList<Shape *> &shapes) const
{
    DropBitmapsWhenBoundaryPresent(shapes);
}

QList<LinkInfo> Cut_Relief::AllowedLinkInfo() const
{
    LinkInfo roughing;
    roughing.type = Roughing;
    roughing.allowMultiple = false;
    roughing.prepend = true;
    roughing.sortByTool = false;
    roughing.sameShapes = true;
    roughing.linkedProperties = { QStringLiteral("startDepth"), QStringLiteral("finalDepth") };
    return { roughing };
}

// --- Roughing --------------------------------------------------------------

Cut_Roughing::Cut_Roughing() { pocketMethod = CutPocketMethod_Raster; }

void Cut_Roughing::Reset()
{
    resetInternal();
    pocketMethod = CutPocketMethod_Raster;
}

CutSetting *Cut_Roughing::Copy() const { return CopyKind(*this); }

bool Cut_Roughing::TypedCopyFrom(const CutSetting *other) { return TypedCopyKind(*this, other); }

void Cut_Roughing::CopyFrom(const Cut_Roughing &other) { Cut_Pocket::CopyFrom(other); }

const OperationSchema &Cut_Roughing::GetSchema() const
{
    static const OperationSchema schema = [] {
        OperationSchema s = PocketSchemaCopy();
        AddDefaulted(s, QStringLiteral("pocketMethod"), &Cut_Roughing::pocketMethod,
                     Cut_Roughing());
        return s;
    }();
    return schema;
}

void Cut_Roughing::FilterShapes(QList<Shape *> &shapes) const
{
    DropBitmapsWhenBoundaryPresent(shapes);
}

// --- Texturing -------------------------------------------------------------

Cut_Texturing::Cut_Texturing() { finalDepth = startDepth + 2.0f; }

void Cut_Texturing::Reset()
{
    resetCnc();
    static_cast<TexturingFields &>(*this) = TexturingFields();
    finalDepth = startDepth + maxDepth;
}

CutSetting *Cut_Texturing::Copy() const { return CopyKind(*this); }

bool Cut_Texturing::TypedCopyFrom(const CutSetting *other) { return TypedCopyKind(*this, other); }

void Cut_Texturing::CopyFrom(const Cut_Texturing &other)
{
    Cut_Cnc::CopyFrom(other);
    static_cast<TexturingFields &>(*this) = other;
    finalDepth = startDepth + maxDepth;
}

float Cut_Texturing::ClampStepOverVariation(float value)
{
    if (value > 100.0f)
        return 100.0f;
    return value > 0.0f ? value : 0.0f;
}

float Cut_Texturing::ClampOverlapVariation(float value)
{
    if (value > 95.0f)
        return 95.0f;
    return value > -95.0f ? value : -95.0f;
}

const OperationSchema &Cut_Texturing::GetSchema() const
{
    static const OperationSchema schema = [] {
        OperationSchema s = Cut_Cnc().Cut_Cnc::GetSchema();
        const Cut_Texturing d;
        AddDefaulted(s, QStringLiteral("stepOver"), &Cut_Texturing::stepOver, d);
        AddDefaulted(s, QStringLiteral("rasterAngle"), &Cut_Texturing::rasterAngle, d);
        AddDefaulted(s, QStringLiteral("stockToLeave"), &Cut_Texturing::stockToLeave, d);
        AddDefaulted(s, QStringLiteral("depthShape"), &Cut_Texturing::depthShape, d);
        AddDefaulted(s, QStringLiteral("entryExitPercent"), &Cut_Texturing::entryExitPercent, d);
        AddDefaulted(s, QStringLiteral("maxDepth"), &Cut_Texturing::maxDepth, d);
        AddDefaulted(s, QStringLiteral("minDepth"), &Cut_Texturing::minDepth, d);
        AddDefaulted(s, QStringLiteral("maxLength"), &Cut_Texturing::maxLength, d);
        AddDefaulted(s, QStringLiteral("minLength"), &Cut_Texturing::minLength, d);
        AddDefaulted(s, QStringLiteral("discardBelow"), &Cut_Texturing::discardBelow, d);
        s.insert(QStringLiteral("stepOverVariation"),
                 QSharedPointer<DataProperty>(new DefaultedDataProperty<Cut_Texturing, float>(
                     QStringLiteral("stepOverVariation"),
                     [](const Cut_Texturing &op) { return op.stepOverVariation; },
                     [](Cut_Texturing &op, const float &v) {
                         op.stepOverVariation = ClampStepOverVariation(v);
                     },
                     d.stepOverVariation)));
        s.insert(QStringLiteral("overlapVariation"),
                 QSharedPointer<DataProperty>(new DefaultedDataProperty<Cut_Texturing, float>(
                     QStringLiteral("overlapVariation"),
                     [](const Cut_Texturing &op) { return op.overlapVariation; },
                     [](Cut_Texturing &op, const float &v) {
                         op.overlapVariation = ClampOverlapVariation(v);
                     },
                     d.overlapVariation)));
        AddDefaulted(s, QStringLiteral("offsetAlternating"), &Cut_Texturing::offsetAlternating, d);
        AddDefaulted(s, QStringLiteral("finalDepth"), &Cut_Texturing::finalDepth, d);
        return s;
    }();
    return schema;
}

float Cut_Texturing::GetFrameOutlineOffset() const
{
    return -(tool.GetToolRadiusMm() + stockToLeave);
}

QStringList Cut_Texturing::ValidateForGeneration() const
{
    QStringList messages = Cut_Cnc::ValidateForGeneration();
    // Raster lines, not tool-width passes: only a zero spacing would hang.
    CheckStep(messages, stepOver, 0.0f, QStringLiteral("stepOver"));
    for (const auto &[key, value] :
         { std::pair { "minLength", minLength }, std::pair { "maxLength", maxLength } }) {
        if (!(value > 0.001f) || !std::isfinite(value))
            messages.append(BadNumberMessage(QString::fromLatin1(key)));
    }
    return messages;
}
