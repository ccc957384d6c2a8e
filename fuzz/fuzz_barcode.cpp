// Bar-code content and options from a project: the first bytes choose the
// symbology and options, the rest is the content.
#include "FuzzSupport.h"

#include "shapes/BarCodeShape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    if (size < 3 || size > 4096)
        return 0;
    const QList<int> types = BarCodeShape::Barcodes().keys();
    if (types.isEmpty())
        return 0;
    BarCodeShape shape;
    shape.SetCodeType(types.at(data[0] % types.size()));
    shape.Option_1 = int(data[1]) - 2;
    shape.Option_2 = int(data[2]) - 2;
    shape.Content = OstraneFuzz::Bytes(data + 3, size - 3);
    shape.BuildPath();
    shape.GetBounds();
    return 0;
}
