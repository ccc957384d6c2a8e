#pragma once

#include <string>

namespace pellwick::util {

// A float for a log line: three significant digits on the short scale
// ("1.23 K", "45.6 M", "0.5"); "NaN", "∞", "-∞", "0"; exponent form for a
// scaled magnitude below 0.001 or of 10^12 and more.
std::string FormatLogNumber(float value);

} // namespace pellwick::util
