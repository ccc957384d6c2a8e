// SVG path data, then the bounds and length of what it built.
#include "FuzzSupport.h"

#include "io/SvgPathParser.h"
#include "shapes/PathShape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    PathShape path;
    Matrix2 flip;
    flip.Scale(1.0f, -1.0f);
    if (!SvgPathParser::Parse(QString::fromUtf8(OstraneFuzz::Bytes(data, size)), flip, path))
        return 0;
    for (const PRIM &prim : std::as_const(path.prims)) {
        if (prim.p0 < 0 || prim.p0 >= path.verts.size() || prim.p1 < 0
            || prim.p1 >= path.verts.size())
            __builtin_trap(); // every primitive must name vertices of the path
    }
    path.GetBounds();
    return 0;
}
