#pragma once

#include "shapes/ParametricShape.h"
#include "shapes/PathShape.h"
#include "shapes/Shape.h"

#include <memory>
#include <vector>

// An ellipse of radii Rx, Ry around the shape's origin, drawn as four cubic
// quarter arcs that start at the right-most point and run clockwise (y up).
// The outline is generated on demand and kept in a private path.
class EllipseShape : public Shape, public ParametricShape {
public:
    EllipseShape();
    ~EllipseShape() override;

    int GetType() const override { return ShapeType::Ellipse; }
    PathShape *GetPath() override;
    bool IsClosed() override { return true; }
    Shape *Copy(ShapeCopyCallback *callback) const override;
    void ComputeBounds() override;
    void UpdateTransformedFrameBounds(const Matrix2 &matrix, Rect2 &rect, bool &initialised,
                                      bool includeDisabled, bool force) override;
    void GetSnapsNear(const Point2 &point, float radius, QList<UISnap> &snaps, int mask) override;
    int GetControlsCount() const override { return 4; }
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

    // Whether the ellipse shows as a circle on the page: equal radii under a
    // world transform with equal axis scales and no shear.
    bool IsCircle() const;

    float Rx = 0.0f; // half width, project attribute "Rx"
    float Ry = 0.0f; // half height, "Ry"
    std::unique_ptr<PathShape> cachedPath;

private:
    void BuildPath();
};
