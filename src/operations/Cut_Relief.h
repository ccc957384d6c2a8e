#pragma once

#include "operations/Cut_Pocket.h"

// 3D relief finishing in raster passes; a roughing pass may chain before it.
class Cut_Relief : public Cut_Pocket {
public:
    Cut_Relief();
    CutType GetCutType() const override { return Relief; }
    void Reset() override;
    CutSetting *Copy() const override;
    bool TypedCopyFrom(const CutSetting *other) override;
    const OperationSchema &GetSchema() const override;
    void FilterShapes(QList<Shape *> &shapes) const override;
    QList<LinkInfo> AllowedLinkInfo() const override;
    void CopyFrom(const Cut_Relief &other);

    bool rapidSkip = true; // cross cleared areas at rapid speed

protected:
    bool UsesPassDepth() const override { return false; }
};

// 3D roughing, level by level in raster passes.
class Cut_Roughing : public Cut_Pocket {
public:
    Cut_Roughing();
    CutType GetCutType() const override { return Roughing; }
    void Reset() override;
    CutSetting *Copy() const override;
    bool TypedCopyFrom(const CutSetting *other) override;
    const OperationSchema &GetSchema() const override;
    void FilterShapes(QList<Shape *> &shapes) const override;
    void CopyFrom(const Cut_Roughing &other);
};

struct TexturingFields {
    float stepOver = 2.0f; // mm between raster lines
    float rasterAngle = 0.0f;
    float stockToLeave = 0.0f;
    int32_t depthShape = 1; // the flute ramp shapes
    float entryExitPercent = 45.0f;
    float maxDepth = 2.0f;
    float minDepth = 0.2f;
    float maxLength = 20.0f;
    float minLength = 8.0f;
    float discardBelow = 1.0f;
    float stepOverVariation = 0.0f; // percent of the tool diameter, 0 to 100
    float overlapVariation = 0.0f; // percent of the previous stroke, -95 to 95
    bool offsetAlternating = false;
};

// Covers an area with short strokes of varying depth. Its final depth
// follows its start depth plus "maxDepth" on construction, reset and copy.
class Cut_Texturing : public Cut_Cnc, public TexturingFields {
public:
    Cut_Texturing();
    CutType GetCutType() const override { return Texturing; }
    void Reset() override;
    CutSetting *Copy() const override;
    bool TypedCopyFrom(const CutSetting *other) override;
    const OperationSchema &GetSchema() const override;
    float GetFrameOutlineOffset() const override;
    QStringList ValidateForGeneration() const override;
    void SetStepOver(float value) override { stepOver = value; }
    bool HasVariableWidthPath() const override { return true; }
    void CopyFrom(const Cut_Texturing &other);

    static float ClampStepOverVariation(float value);
    static float ClampOverlapVariation(float value);

protected:
    bool UsesPassDepth() const override { return false; }
};
