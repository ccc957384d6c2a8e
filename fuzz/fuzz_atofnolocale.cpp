// Numbers as the project reader meets them in coordinate lists: the reader
// must stop at the terminating zero whatever precedes it, and agree with the
// C library on every plain number it reads.
#include "FuzzSupport.h"

#include "machine/connection/AtofNoLocale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    OstraneFuzz::Start();
    const std::string text(reinterpret_cast<const char *>(data), size);
    const double value = atof_no_locale(text.c_str());
    // A short plain decimal ("-12.5e3") must match strtod closely.
    if (size > 0 && size <= 24 && text.find_first_not_of("+-.0123456789eE") == std::string::npos) {
        char *end = nullptr;
        const double expected = std::strtod(text.c_str(), &end);
        const bool whole = end == text.c_str() + text.size();
        const int digits = int(
            std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
        if (whole && digits <= 17 && std::isfinite(expected) && std::fabs(expected) > 1e-300
            && std::fabs(value - expected) > std::fabs(expected) * 1e-14)
            std::abort();
    }
    return 0;
}
