#pragma once

#include "operations/CNCTabs.h"
#include "operations/Cut_Cnc.h"

// Side of the outline a profile or chamfer cuts on.
enum CutSide : int32_t {
    CutSide_None = -1,
    CutSide_On = 0,
    CutSide_Inside = 1,
    CutSide_Outside = 2
};

struct ProfileFields {
    int32_t whichSide = CutSide_None;
    float stockToLeave = 0.0f; // mm beside the outline
    CNCTabs Tabs;
    bool useTrochoidal = false;
    float trochoidDiameter = 1.0f;
    float trochoidStepSize = 0.5f;
    bool halfCircle = true;
    float reliefDist = 0.0f;
    bool reliefPass = false;
};

// Cuts along, inside or outside the outline of its shapes, optionally
// leaving tabs.
class Cut_Profile : public Cut_Cnc, public ProfileFields {
public:
    Cut_Profile();
    CutType GetCutType() const override { return Profile; }
    void Reset() override;
    CutSetting *Copy() const override;
    bool TypedCopyFrom(const CutSetting *other) override;
    const OperationSchema &GetSchema() const override;
    float GetFrameOutlineOffset() const override;
    QStringList ValidateForGeneration() const override;
    void CopyFrom(const Cut_Profile &other);

    static QString SideTypeText(int side);

protected:
    void resetInternal();
};

// A profile fixed to the inside of its shapes and entered by a spiral. Only
// "stockToLeave" of the profile fields is stored.
class Cut_Bore : public Cut_Profile {
public:
    Cut_Bore();
    CutType GetCutType() const override { return Bore; }
    void Reset() override;
    CutSetting *Copy() const override;
    bool TypedCopyFrom(const CutSetting *other) override;
    const OperationSchema &GetSchema() const override;
    float GetFrameOutlineOffset() const override;
    void CopyFrom(const Cut_Bore &other);

protected:
    void resetInternal();
};

struct ChamferFields {
    int32_t whichSide = CutSide_Outside;
    float tipOffset = 1.0f;
    float chamferWidth = 1.0f;
    bool startFromEdge = false; // the width is measured from the bit's contact edge
};

// Bevels the edge of its shapes with a V-bit.
class Cut_Chamfer : public Cut_Cnc, public ChamferFields {
public:
    Cut_Chamfer();
    CutType GetCutType() const override { return Chamfer; }
    void Reset() override;
    CutSetting *Copy() const override;
    bool TypedCopyFrom(const CutSetting *other) override;
    const OperationSchema &GetSchema() const override;
    float GetFrameOutlineOffset() const override;
    void CopyFrom(const Cut_Chamfer &other);
};
