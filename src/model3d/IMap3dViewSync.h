#pragma once

#include "core/Point3.h"

// The camera link between two views of one job: the software 3D view calls
// its partner's setters while its user drags there, and the partner copies
// its own camera back. Angles in degrees, positions in millimetres.
class IMap3dViewSync {
public:
    virtual ~IMap3dViewSync() = default;
    virtual Point3 ViewOriginOffset() const = 0;
    virtual void SetViewZoom(float zoom) = 0;
    virtual void SetViewRotation(float tilt, float heading) = 0;
    virtual void SetViewCentre(float x, float y, float z) = 0;
    virtual void SetViewProjection(int projection) = 0;
    virtual void SetViewTouched(bool touched) = 0;

    int projection = 1; // 1 orthographic, 0 perspective
    bool cameraSync = false; // push this view's camera changes to the partner
    bool touched = false; // the user touched this view last
};
