#pragma once

#include "operations/CNCTabs.h"
#include "operations/Cut_Cnc.h"

enum CutPocketMethod : int32_t { CutPocketMethod_Offset = 0, CutPocketMethod_Raster = 1 };

struct PocketFields {
    float stepOver = 0.5f; // mm between clearing passes
    float rasterAngle = 0.0f; // degrees
    float stockToLeave = 0.0f; // mm on the walls
    float initialFeedScale = 50.0f; // percent, for the first full-width loop
    bool useInitialFeedScale = false;
    int32_t pocketMethod = CutPocketMethod_Offset;
    int32_t outlinePass = 2; // 0 none, 1 before, 2 after the clearing
    bool useTrochoidal = false;
    float trochoidDiameter = 1.0f;
    float trochoidStepSize = 0.5f;
    bool halfCircle = true;
};

// Clears the area inside its shapes with offset rings or raster lines. The
// base of the area-clearing kinds; rest pockets chain behind it.
class Cut_Pocket : public Cut_Cnc, public PocketFields {
public:
    Cut_Pocket();
    CutType GetCutType() const override { return Pocket; }
    void Reset() override;
    CutSetting *Copy() const override;
    bool TypedCopyFrom(const CutSetting *other) override;
    const OperationSchema &GetSchema() const override;
    float GetFrameOutlineOffset() const override;
    QList<LinkInfo> AllowedLinkInfo() const override;
    QStringList ValidateForGeneration() const override;
    void SetStepOver(float value) override { stepOver = value; }
    void CopyFrom(const Cut_Pocket &other);

    static QString MethodTypeText(int method);

protected:
    void resetInternal();
    // The pocket schema with the entries this kind registers again.
    static OperationSchema PocketSchemaCopy();
};

// Cleans up what a larger tool left in a pocket.
class Cut_RestPocket : public Cut_Pocket {
public:
    Cut_RestPocket();
    CutType GetCutType() const override { return RestPocket; }
    void Reset() override;
    CutSetting *Copy() const override;
    bool TypedCopyFrom(const CutSetting *other) override;
    const OperationSchema &GetSchema() const override;
    void CopyFrom(const Cut_RestPocket &other);

    float clearDiameter = 3.0f; // mm, the tool that cleared before
    bool useClearedPocket = true;
};

// The pocket half of an inlay pair.
class Cut_FemalePocket : public Cut_Pocket {
public:
    Cut_FemalePocket();
    CutType GetCutType() const override { return FemalePocket; }
    void Reset() override;
    CutSetting *Copy() const override;
    bool TypedCopyFrom(const CutSetting *other) override;
    const OperationSchema &GetSchema() const override;
    float GetFrameOutlineOffset() const override;
    void CopyFrom(const Cut_FemalePocket &other);

    float allowance = 0.25f; // mm
};

// Surfacing: a pocket with the pocket's fields and nothing else.
class Cut_Surfacing : public Cut_Pocket {
public:
    Cut_Surfacing();
    CutType GetCutType() const override { return Surfacing; }
    CutSetting *Copy() const override;
    bool TypedCopyFrom(const CutSetting *other) override;
    const OperationSchema &GetSchema() const override;
    void CopyFrom(const Cut_Surfacing &other);
};

// Faces the stock past its shapes in raster passes.
class Cut_Face : public Cut_Pocket {
public:
    Cut_Face();
    CutType GetCutType() const override { return Face; }
    void Reset() override;
    CutSetting *Copy() const override;
    bool TypedCopyFrom(const CutSetting *other) override;
    const OperationSchema &GetSchema() const override;
    float GetFrameOutlineOffset() const override;
    void CopyFrom(const Cut_Face &other);

    float faceClearancePcnt = 1.0f; // percent of the tool radius

protected:
    void resetFace();
};

// The male half of an inlay pair: a cut around the shape with an allowance
// and optional tabs.
class Cut_MaleInlay : public Cut_Cnc {
public:
    Cut_MaleInlay();
    CutType GetCutType() const override { return MaleInlay; }
    void Reset() override;
    CutSetting *Copy() const override;
    bool TypedCopyFrom(const CutSetting *other) override;
    const OperationSchema &GetSchema() const override;
    float GetFrameOutlineOffset() const override;
    void CopyFrom(const Cut_MaleInlay &other);

    float allowance = 0.25f;
    CNCTabs Tabs;
};
