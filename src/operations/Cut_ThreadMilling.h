#pragma once

#include "operations/Cut_Cnc.h"

#include "core/Point2.h"
#include "core/Point3.h"

// What toolpath generation left for the simulation about one machined hole:
// positions in the generated path and the preview geometry the simulation
// computes from them.
struct ThreadMillRecord {
    Point2 center;
    int32_t finalPassStart = 0;
    int32_t passesEnd = 0;
    QList<int32_t> startLeadOut;
    QList<int32_t> startCut;
    QList<Point3> previewPoints;
    QList<QList<Point3>> previewStrips;
};

struct ThreadMillingFields {
    int32_t threadType = 0; // 0 internal, 1 external
    int32_t handedness = 0; // 0 right hand, 1 left hand
    int32_t helixDirection = 0; // 0 top down, 1 bottom up
    float majorDiameter = 4.0f;
    float minorDiameter = 3.0f;
    float pitch = 1.0f;
    int32_t numberOfStarts = 1;
    float taperAngle = 0.0f;
    float threadDepth = 8.0f; // the thread's length below the start depth
    float topClearance = 2.0f;
    float bottomClearance = 2.0f;
    int32_t millingPasses = 1;
    QList<float> passEngagements { 100.0f }; // percent of the thread height per pass
    int32_t springPasses = 0;
    float compensationOffset = 0.0f;
    float angularResolution = 0.5f; // degrees between helix points
    bool autoLinkPitchDiameter = true;
};

// Mills a screw thread along circular shapes with a thread mill.
class Cut_ThreadMilling : public Cut_Cnc, public ThreadMillingFields {
public:
    enum ThreadType : int32_t { Internal = 0, External = 1 };

    struct ThreadValidation {
        bool depthExceedsToolLength = false;
        bool deltaExceedsTool = false;
        bool internalBoreTooNarrow = false;
    };

    Cut_ThreadMilling();
    CutType GetCutType() const override { return ThreadMilling; }
    void Reset() override;
    CutSetting *Copy() const override;
    bool TypedCopyFrom(const CutSetting *other) override;
    const OperationSchema &GetSchema() const override;
    QStringList ValidateForGeneration() const override;
    void CopyFrom(const Cut_ThreadMilling &other);
    void resetInternal();

    static ThreadValidation ValidateInputs(float majorDiameter, float minorDiameter,
                                           float threadLength, ThreadType threadType,
                                           const cncToolDef &tool);
    static QString MsgDepthExceedsToolLength();
    static QString MsgDeltaExceedsTool();
    static QString MsgInternalBoreTooNarrow();

    QList<ThreadMillRecord> threadInfo; // results of the last generation, never stored

protected:
    bool UsesPassDepth() const override { return false; }
};
