#pragma once

#include "shapes/ParametricShape.h"
#include "shapes/PathShape.h"
#include "shapes/Shape.h"

#include <cstdint>
#include <memory>
#include <vector>

// A star of N points inside the half extents Rx, Ry; the inner corners sit
// at the share Ra of the outer radius, and a non-zero bulge Bu curves the
// edges. The outline is generated on demand and kept in a private path.
class StarShape : public Shape, public ParametricShape {
public:
    StarShape();
    ~StarShape() override;

    int GetType() const override { return ShapeType::Star; }
    PathShape *GetPath() override;
    bool IsClosed() override { return true; }
    Shape *Copy(ShapeCopyCallback *callback) const override;
    void ComputeBounds() override;
    void UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                      bool includeDisabled, bool force) override;
    void GetSnapsNear(const Point2 &point, float radius, QList<UISnap> &snaps, int mask) override;
    int GetControlsCount() const override { return 7; }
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

    // Sets the handles of a bulged star outline (the dual star's too) whose
    // even vertices are tips and odd vertices inner corners: each tip's
    // handles lie across its radius, reaching bulge / 2 of the distance to
    // the next tip.
    static void SetBulgeHandles(PathShape *outline, float bulge);

    float Rx = 0.0f; // half width, project attribute "Rx"
    float Ry = 0.0f; // half height, "Ry"
    float Ra = 0.4f; // inner radius as a share of the outer, "Ra"
    float Bu = 0.0f; // bulge of the edges, "Bu"; 0 for straight edges
    int32_t N = 5; // points, "N"; none for N <= 0
    std::unique_ptr<PathShape> cachedPath;

private:
    void BuildPath();
};

// The handles of a bulged star's inner corner reach this share of the way
// towards its neighbours' handles.
inline constexpr float StarInnerHandleShare = 0.33f;
