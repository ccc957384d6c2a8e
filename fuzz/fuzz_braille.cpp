// Text translated to Braille cells and laid out as dots.
#include "FuzzSupport.h"

#include "shapes/BrailleShape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    if (size > 4096)
        return 0;
    BrailleShape shape;
    shape.Text = QString::fromUtf8(OstraneFuzz::Bytes(data, size));
    shape.BuildPath();
    return 0;
}
