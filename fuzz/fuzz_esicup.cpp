// ESICUP nesting instances through the stand-alone tool's converter; what
// converts is written as an instance file and read back. The text is handed
// over without a terminating NUL, so a read past its end is caught.
#include "nesting/optimizer/util/io/ReadSppInput.h"
#include "nesting/tool/EsicupConverter.h"
#include "nesting/tool/SolutionFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1024 * 1024)
        return 0;
    const std::unique_ptr<char[]> exact(new char[size ? size : 1]);
    std::copy(data, data + size, exact.get());
    const auto converted = pellwick::tool::convert_esicup_xml(std::string_view(exact.get(), size));
    if (!converted)
        return 0;
    const std::string written = pellwick::tool::solution_file_text(converted.value(), {});
    (void)pellwick::util::io::read_spp_text(written);
    return 0;
}
