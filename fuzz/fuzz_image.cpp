// Image files loaded as a bitmap shape: decoding limits, EXIF, the screen copies.
#include "FuzzSupport.h"

#include "shapes/BitmapShape.h"

#include <QImageReader>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    // A lower decoding limit keeps each input fast under the sanitizers; the
    // limits and budgets scale with it.
    static const bool limited = (QImageReader::setAllocationLimit(16), true);
    Q_UNUSED(limited);
    QByteArray bytes = OstraneFuzz::Bytes(data, size);
    BitmapShape shape;
    shape.cacheDisabled = true;
    if (shape.LoadFrom(bytes, true, false))
        shape.GetBounds();
    return 0;
}
