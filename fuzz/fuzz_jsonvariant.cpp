// JSON variant documents, read and written back.
#include "FuzzSupport.h"

#include "core/JsonVariant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    JsonVariant variant;
    if (variant.FromJson(OstraneFuzz::Bytes(data, size))) {
        JsonVariant again;
        again.FromJson(variant.ToJson(true).toUtf8());
    }
    return 0;
}
