#pragma once

#include "operations/Cut_Cnc.h"

struct DrillFields {
    float dwellTime = 0.0f;
    int32_t drillEntryType = 0; // 0 plunge, 1 peck, 2 spot, 3 countersink
    int32_t drillRetractType = 0; // 0 above the material, 1 above the cut
    float retractRate = 600.0f; // mm/s
    float retractDistance = 5.0f; // mm
    float holeDiameter = 3.0f; // mm, the countersink's diameter at the surface
    bool useBitTip = true; // depths are measured to the bit's tip, not its shoulder
};

// Drills one hole at the centre of each of its shapes.
class Cut_Drill : public Cut_Cnc, public DrillFields {
public:
    enum DrillEntry : int32_t { Plunge = 0, Peck = 1, Spot = 2, Countersink = 3 };
    enum DrillRetract : int32_t { Full = 0, Partial = 1 };

    Cut_Drill();
    CutType GetCutType() const override { return Drill; }
    void Reset() override;
    CutSetting *Copy() const override;
    bool TypedCopyFrom(const CutSetting *other) override;
    const OperationSchema &GetSchema() const override;
    bool CutsAtShapeCenter() const override { return true; }
    QStringList ValidateForGeneration() const override;
    void CopyFrom(const Cut_Drill &other);

    static QString EntryTypeText(int entry);
    static QString RetractTypeText(int retract);
    // The depth the bit is driven to for a requested depth: with
    // depthToTip false, a drill or V-bit goes deeper by the length of its
    // conical tip, so the shoulder reaches the depth.
    static float getCutDepth(const cncToolDef &tool, float depth, bool depthToTip);

protected:
    bool UsesPassDepth() const override { return drillEntryType == Peck; }
};

struct DogBoneSlotFields {
    float stepOver = 0.5f;
    int32_t style = 0; // 0 inline, 1 side, 2 minimal
};

// Cuts slots in passes across their width, with relieved corners.
class Cut_DogBoneSlot : public Cut_Cnc, public DogBoneSlotFields {
public:
    Cut_DogBoneSlot();
    CutType GetCutType() const override { return DogBoneSlot; }
    void Reset() override;
    CutSetting *Copy() const override;
    bool TypedCopyFrom(const CutSetting *other) override;
    const OperationSchema &GetSchema() const override;
    float GetFrameOutlineOffset() const override;
    QStringList ValidateForGeneration() const override;
    void SetStepOver(float value) override { stepOver = value; }
    void CopyFrom(const Cut_DogBoneSlot &other);
};
