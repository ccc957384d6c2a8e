// RIFF containers (chunk sizes and nesting from the file).
#include "FuzzSupport.h"

#include "core/RIFFReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    RIFFReader reader;
    reader.Parse(data, size);
    return 0;
}
