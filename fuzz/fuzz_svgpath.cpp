// SVG path data, read whole-or-nothing and up to the first error, then the
// bounds and indices of what it built.
#include "FuzzSupport.h"

#include "io/SvgPathParser.h"
#include "shapes/PathShape.h"

namespace {

void checkPrimitives(const PathShape &path)
{
    for (const PRIM &prim : std::as_const(path.prims)) {
        if (prim.p0 < 0 || prim.p0 >= path.verts.size() || prim.p1 < 0
            || prim.p1 >= path.verts.size())
            __builtin_trap(); // every primitive must name vertices of the path
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    const QString text = QString::fromUtf8(OstraneFuzz::Bytes(data, size));
    Matrix2 flip;
    flip.Scale(1.0f, -1.0f);
    for (const auto &subpath : SvgPathParser::ReadSubpaths(text, flip)) {
        if (subpath->prims.isEmpty())
            __builtin_trap(); // subpaths that drew nothing are dropped
        checkPrimitives(*subpath);
        subpath->GetBounds();
    }
    PathShape path;
    if (!SvgPathParser::Parse(text, flip, path))
        return 0;
    checkPrimitives(path);
    path.GetBounds();
    return 0;
}
