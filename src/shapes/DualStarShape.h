#pragma once

#include "shapes/ParametricShape.h"
#include "shapes/PathShape.h"
#include "shapes/Shape.h"

#include <cstdint>
#include <memory>
#include <vector>

// A star with two levels of tips: N main tips at the full half extents Rx,
// Ry, a secondary tip at the share Ra2 between each pair of them, and inner
// corners at the share Ra between every two tips (4·N vertices). A non-zero
// bulge Bu curves the edges. The outline is generated on demand and kept in
// a private path.
class DualStarShape : public Shape, public ParametricShape {
public:
    DualStarShape();
    ~DualStarShape() override;

    int GetType() const override { return ShapeType::DualStar; }
    PathShape *GetPath() override;
    bool IsClosed() override { return true; }
    Shape *Copy(ShapeCopyCallback *callback) const override;
    void ComputeBounds() override;
    void UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                      bool includeDisabled, bool force) override;
    void GetSnapsNear(const Point2 &point, float radius, QList<UISnap> &snaps, int mask) override;
    int GetControlsCount() const override { return 8; }
    bool GetControlInfo(int index, ShapeControlInfo &info) const override;
    bool GetControlValue(int index, int &value) const override;
    bool SetControlValue(int index, int value) override;
    bool GetControlValue(int index, float &value) const override;
    bool SetControlValue(int index, float value) override;
    bool IsWeldableShape() override { return true; }
    void MarkShapeDirty() override;

    Point2 GetParametersSize() const override { return Point2(Rx, Ry); }
    void SetParametersSize(const Point2 &size) override;
    bool AllowsNonUniformScale() const override { return true; }
    std::vector<float> SnapshotParameters() const override { return { Rx, Ry }; }
    void RestoreParameters(const std::vector<float> &values) override;

    float Rx = 0.0f; // half width, project attribute "Rx"
    float Ry = 0.0f; // half height, "Ry"
    float Ra = 0.4f; // inner corners as a share of the outer radius, "Ra"
    float Ra2 = 0.7f; // secondary tips as a share of the outer radius, "Ra2"
    float Bu = 0.0f; // bulge of the edges, "Bu"; 0 for straight edges
    int32_t N = 5; // main tips, "N"; none for N <= 0
    std::unique_ptr<PathShape> cachedPath;

private:
    void BuildPath();
};
