#pragma once

#include "operations/CutSetting.h"

#include <memory>

struct OP_INFO;

// The fields every CNC operation shares: depths below the material surface
// (mm, larger is deeper), passes, feeds (mm/s), spindle speed (rpm), ramp
// and entry settings; and the toolpath that generation cached for it.
struct CncFields {
    float startDepth = 0.0f;
    float finalDepth = 0.0f;
    float passDepth = 0.0f;
    float rampAngle = 22.5f; // degrees
    // A depth as a percentage of the stock height; outside 0 to 100.001 the
    // depth is absolute.
    float startDepth_pcnt = -1.0f;
    float finalDepth_pcnt = -1.0f;
    int32_t cutDirection = 0; // 0 climb, 1 conventional
    int32_t cutEntryType = 1; // 0 plunge, 1 zigzag ramp, 2 spiral, 3 helical
    int32_t depthOrder = 0; // 0 area by area, 1 depth by depth
    float feedRate = 100.0f;
    float plungeRate = 100.0f;
    float rampRate = 100.0f;
    float spindleSpeed = 5000.0f;
};

// The common base of every CNC operation kind. Each kind answers the same
// verbs: its constructor gives the kind's defaults, Reset restores them,
// Copy makes a new object of the kind, CopyFrom/TypedCopyFrom copy from one
// of the same kind, GetSchema lists its fields.
class Cut_Cnc : public CutSetting, public CncFields {
public:
    Cut_Cnc();
    Cut_Cnc(const Cut_Cnc &) = delete;
    Cut_Cnc &operator=(const Cut_Cnc &) = delete;
    ~Cut_Cnc() override;

    float GetFeedRate() const override { return feedRate; }
    void Reset() override;
    CutSetting *Copy() const override;
    bool TypedCopyFrom(const CutSetting *other) override;
    void UpdateStartAndFinalDepthsForStock(float stockHeight) override;
    const OperationSchema &GetSchema() const override;
    void Uncache() override;
    QStringList ValidateForGeneration() const override;

    // Stores a step-over in the kind's "stepOver" field; kinds without one ignore it.
    virtual void SetStepOver(float) { }
    // True when the cut width follows the depth along the toolpath.
    virtual bool HasVariableWidthPath() const { return false; }

    // Settings, the tool and the common fields; then drops the caches of the chain.
    void CopyFrom(const Cut_Cnc &other);
    void UncacheLinked();
    void SetSpeedsAndFeedsFromTool();

    std::shared_ptr<OP_INFO> opCache;
    // Set by toolpath generation: the operation's heading in message lists,
    // its position in the operation list, and whether the troubleshooter has
    // something to show for it. Uncache clears the heading and the mark.
    QString description;
    int32_t opIndex = -1;
    bool troubleshoot = false;

protected:
    // Whether generation steps down by "passDepth" (checked before generation).
    virtual bool UsesPassDepth() const { return true; }
    void resetCnc();
};

namespace Core_OperationFields {

// The copy verbs every kind shares.
template<class K> CutSetting *CopyKind(const K &source)
{
    K *copy = new K;
    copy->CopyFrom(source);
    return copy;
}

template<class K> bool TypedCopyKind(K &target, const CutSetting *source)
{
    if (!source || source == &target || source->GetCutType() != target.GetCutType())
        return false;
    target.CopyFrom(*static_cast<const K *>(source));
    return true;
}

// Messages of the checks before generation.
QString ZeroStepoverMessage();
QString WideStepoverMessage();
QString ZeroPassDepthMessage();
QString ZeroToolMessage();
QString BadNumberMessage(const QString &key);
// Appends the first message that a step field needs, if any: non-finite,
// 0.001 or less, or (with toolDiameter > 0) wider than the tool.
void CheckStep(QStringList &messages, float step, float toolDiameter, const QString &key);

} // namespace Core_OperationFields
