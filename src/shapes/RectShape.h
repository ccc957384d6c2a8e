#pragma once

#include "shapes/ParametricShape.h"
#include "shapes/PathShape.h"
#include "shapes/Shape.h"

#include <memory>
#include <vector>

// A rectangle of half extents W, H around the shape's origin, with corners
// rounded outward (Cr > 0) or cut in as concave arcs centred on the corners
// (Cr < 0). The outline is generated on demand and kept in a private path.
class RectShape : public Shape, public ParametricShape {
public:
    RectShape();
    ~RectShape() override;

    int GetType() const override { return ShapeType::Rect; }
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

    // A corner radius keeps its share of the width.
    Point2 GetParametersSize() const override { return Point2(W, H); }
    void SetParametersSize(const Point2 &size) override;
    // Rounded corners stay circular only under a uniform scale.
    bool AllowsNonUniformScale() const override { return Cr == 0.0f; }
    std::vector<float> SnapshotParameters() const override { return { W, H, Cr }; }
    void RestoreParameters(const std::vector<float> &values) override;

    // Stores the corner radius, limited to the half extents (sign kept).
    void SetCornerRadius(float radius);
    // True when there is no outline or it is not a rectangle of four lines.
    bool IsDegenerate();

    float W = 0.0f; // half width, project attribute "W"
    float H = 0.0f; // half height, "H"
    float Cr = 0.0f; // corner radius, "Cr"; negative for concave corners
    std::unique_ptr<PathShape> cachedPath;

private:
    void BuildPath();
};
