// Strip-packing instance and solution files as the stand-alone optimizer
// reads them: the strict JSON layer and the record mapping. A document that
// reads must write and read back to the same records.
#include "FuzzSupport.h"

#include "nesting/collision/io/json/ExtJson.h"
#include "nesting/optimizer/util/io/ReadSppInput.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    auto input = pellwick::util::io::read_spp_text(text);
    if (!input.ok())
        return 0;
    quorrin::io::json::SppDocument document { input.value().instance, input.value().solution };
    auto back = pellwick::util::io::read_spp_text(quorrin::io::json::write_spp_document(document));
    if (!back.ok() || !(back.value().instance == document.instance)
        || !(back.value().solution == document.solution))
        std::abort();
    return 0;
}
