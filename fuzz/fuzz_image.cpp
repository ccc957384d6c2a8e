// Image files loaded as a bitmap shape: decoding limits, EXIF, the screen copies.
#include "FuzzSupport.h"

#include "shapes/BitmapShape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    QByteArray bytes = OstraneFuzz::Bytes(data, size);
    BitmapShape shape;
    shape.cacheDisabled = true;
    if (shape.LoadFrom(bytes, true, false))
        shape.GetBounds();
    return 0;
}
