#pragma once

#include "operations/Cut_Pocket.h"

struct VCarveFields {
    float stepOver = 0.5f;
    float finishStepOver = 0.25f;
    bool useMaxDepth = false;
    bool useFinishStepover = false;
    float maxDepth = 10.0f;
};

// Carves shapes with a V-bit, deeper where a shape is wider. Entered by a
// plunge; a clearing pass may chain before it.
class Cut_VCarve : public Cut_Cnc, public VCarveFields {
public:
    Cut_VCarve();
    CutType GetCutType() const override { return VCarve; }
    void Reset() override;
    CutSetting *Copy() const override;
    bool TypedCopyFrom(const CutSetting *other) override;
    const OperationSchema &GetSchema() const override;
    void FilterShapes(QList<Shape *> &shapes) const override;
    QList<LinkInfo> AllowedLinkInfo() const override;
    QStringList ValidateForGeneration() const override;
    void SetStepOver(float value) override { stepOver = value; }
    bool HasVariableWidthPath() const override { return true; }
    void CopyFrom(const Cut_VCarve &other);

protected:
    void resetVCarve();
    bool UsesPassDepth() const override { return false; }
    // The rule for a chained clearing pass, sharing the given fields.
    static QList<LinkInfo> ClearingRule(const QStringList &linkedProperties);
};

// The clearing pass that works with a V-carve, usually with a second tool:
// a pocket with the pocket's fields and schema.
class Cut_VCarveClear : public Cut_Pocket {
public:
    Cut_VCarveClear();
    CutType GetCutType() const override { return VCarveClear; }
    CutSetting *Copy() const override;
    bool TypedCopyFrom(const CutSetting *other) override;
    void CopyFrom(const Cut_VCarveClear &other);
};

// The raised plug of a V-carved inlay.
class Cut_VCarveInlayPlug : public Cut_VCarve {
public:
    Cut_VCarveInlayPlug();
    CutType GetCutType() const override { return VCarveInlayPlug; }
    void Reset() override;
    CutSetting *Copy() const override;
    bool TypedCopyFrom(const CutSetting *other) override;
    const OperationSchema &GetSchema() const override;
    QList<LinkInfo> AllowedLinkInfo() const override;
    void CopyFrom(const Cut_VCarveInlayPlug &other);

    float surfaceGap = 0.5f;
    float inlayDepth = 6.0f;
    float glueGap = 0.5f;
};

// The recess that receives a V-carved inlay plug.
class Cut_VCarveInlayPocket : public Cut_VCarve {
public:
    Cut_VCarveInlayPocket();
    CutType GetCutType() const override { return VCarveInlayPocket; }
    void Reset() override;
    CutSetting *Copy() const override;
    bool TypedCopyFrom(const CutSetting *other) override;
    const OperationSchema &GetSchema() const override;
    QList<LinkInfo> AllowedLinkInfo() const override;
    void CopyFrom(const Cut_VCarveInlayPocket &other);

    float inlayDepth = 6.0f;
};
