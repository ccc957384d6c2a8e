// SVG documents read into shapes (paths and text).
#include "FuzzSupport.h"

#include "io/SvgShapeReader.h"
#include "shapes/GroupShape.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    std::unique_ptr<GroupShape> group(SvgShapeReader::Read(OstraneFuzz::Bytes(data, size)));
    if (group)
        group->GetBounds();
    return 0;
}
