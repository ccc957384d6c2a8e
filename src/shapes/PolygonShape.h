#pragma once

#include "shapes/ParametricShape.h"
#include "shapes/PathShape.h"
#include "shapes/Shape.h"

#include <cstdint>
#include <memory>
#include <vector>

// A regular polygon of N sides inscribed in the ellipse of half extents Rx,
// Ry around the shape's origin, with a horizontal top edge. The outline is
// generated on demand and kept in a private path.
class PolygonShape : public Shape, public ParametricShape {
public:
    PolygonShape();
    ~PolygonShape() override;

    int GetType() const override { return ShapeType::Polygon; }
    PathShape *GetPath() override;
    bool IsClosed() override { return true; }
    Shape *Copy(ShapeCopyCallback *callback) const override;
    void ComputeBounds() override;
    void UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                      bool includeDisabled, bool force) override;
    void GetSnapsNear(const Point2 &point, float radius, QList<UISnap> &snaps, int mask) override;
    int GetControlsCount() const override { return 5; }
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

    // Corner i of the outline in shape coordinates.
    Point2 Vertex(int i) const;

    float Rx = 0.0f; // half width, project attribute "Rx"
    float Ry = 0.0f; // half height, "Ry"
    int32_t N = 6; // sides, "N"; none for N <= 0
    std::unique_ptr<PathShape> cachedPath;

private:
    void BuildPath();
};
