#pragma once

// Small meshes for the tests of model shapes and their depth images.

#include "shapes/ModelShape.h"

#include "core/Point3.h"

namespace ModelTestMeshes {

// The twelve triangles of the box between lo and hi, counter-clockwise seen
// from outside, with the normals AddFace computes.
inline void AddBox(ModelShape &model, const Point3 &lo, const Point3 &hi, uint16_t colour = 0)
{
    const auto p = [&](int x, int y, int z) {
        return Point3(x ? hi.x : lo.x, y ? hi.y : lo.y, z ? hi.z : lo.z);
    };
    const int tris[12][3][3] = {
        { { 0, 0, 0 }, { 0, 1, 0 }, { 1, 1, 0 } }, { { 0, 0, 0 }, { 1, 1, 0 }, { 1, 0, 0 } }, // -z
        { { 0, 0, 1 }, { 1, 0, 1 }, { 1, 1, 1 } }, { { 0, 0, 1 }, { 1, 1, 1 }, { 0, 1, 1 } }, // +z
        { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 0, 1 } }, { { 0, 0, 0 }, { 1, 0, 1 }, { 0, 0, 1 } }, // -y
        { { 0, 1, 0 }, { 0, 1, 1 }, { 1, 1, 1 } }, { { 0, 1, 0 }, { 1, 1, 1 }, { 1, 1, 0 } }, // +y
        { { 0, 0, 0 }, { 0, 0, 1 }, { 0, 1, 1 } }, { { 0, 0, 0 }, { 0, 1, 1 }, { 0, 1, 0 } }, // -x
        { { 1, 0, 0 }, { 1, 1, 0 }, { 1, 1, 1 } }, { { 1, 0, 0 }, { 1, 1, 1 }, { 1, 0, 1 } }, // +x
    };
    for (const auto &t : tris)
        model.AddFace(p(t[0][0], t[0][1], t[0][2]), p(t[1][0], t[1][1], t[1][2]),
                      p(t[2][0], t[2][1], t[2][2]), Point3(), colour);
}

inline void AddUnitCube(ModelShape &model, const Point3 &lo = Point3(0, 0, 0))
{
    AddBox(model, lo, lo + Point3(1, 1, 1));
}

} // namespace ModelTestMeshes
