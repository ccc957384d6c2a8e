#pragma once

#include "operations/Cut_Cnc.h"

#include "core/DPoint2.h"

#include <functional>

// Cuts a groove along each path: down an entry ramp, along at full depth,
// up an exit ramp. Also builds the groove's depth profile along a path and
// the two preview outlines drawn from it.
class Cut_Flute : public Cut_Cnc {
public:
    // One ramp. shape: 0 vertical, 1 Linear, 2 Fall, 3 Arc, 4 Ogee, 5 Smooth.
    struct FLUTE {
        int32_t shape = 1;
        int32_t lengthType = 0; // 0: percent of the path; otherwise length (mm)
        float percent = 25.0f;
        float length = 25.4f;
    };

    using PointMap = std::function<DPoint2(const DPoint2 &)>;
    using ToolShape = std::function<DPoint2(double x, double y, double t, int side)>;

    Cut_Flute();
    CutType GetCutType() const override { return Flute; }
    void Reset() override;
    CutSetting *Copy() const override;
    bool TypedCopyFrom(const CutSetting *other) override;
    const OperationSchema &GetSchema() const override;
    bool HasVariableWidthPath() const override { return true; }
    void CopyFrom(const Cut_Flute &other);

    // The depth fraction of a ramp's shape at fraction t of its length (not clamped).
    static float RampDepthAt(const FLUTE &ramp, double t);
    static float RampSlopeAt(const FLUTE &ramp, double t);
    // The ramp lengths (mm) on a path of length pathLength, before scaling.
    static void RampLengths(double pathLength, const FLUTE &entry, const FLUTE &exit,
                            double &entryLength, double &exitLength);
    // Points (distance along the path, depth) of one pass at depth.
    static void GenerateFluteDepthProfile(double pathLength, float depth, const FLUTE &entry,
                                          const FLUTE &exit, QList<DPoint2> &out);
    void GenerateFluteDepthProfile(double pathLength, float depth, QList<DPoint2> &out) const;

    // The envelope of the tool swept along a profile, in s columns per mm.
    static void GenerateFlutePreview(const cncToolDef &tool, const QList<DPoint2> &profile,
                                     QList<DPoint2> &out, const PointMap &map,
                                     const ToolShape &toolShape, double s, double v);
    // Half widths of the groove seen from above.
    static void GenerateFluteWidthPreview(const cncToolDef &tool, const QList<DPoint2> &profile,
                                          QList<DPoint2> &out, double s, double v);
    // Depths of the groove in section along the path.
    static void GenerateFluteDepthPreview(const cncToolDef &tool, const QList<DPoint2> &profile,
                                          QList<DPoint2> &out, double s, double v);
    static void InsertPreviewSegment(const DPoint2 &a, const DPoint2 &b, QList<DPoint2> &columns,
                                     const ToolShape &toolShape, double v);

    // The point map and tool outline of the two previews.
    static PointMap WidthPreviewMap(const cncToolDef &tool, double s);
    static ToolShape WidthPreviewShape();
    static PointMap DepthPreviewMap(const cncToolDef &tool, double s);
    static ToolShape DepthPreviewShape(const cncToolDef &tool, double s);

    FLUTE entry;
    FLUTE exit;
};
