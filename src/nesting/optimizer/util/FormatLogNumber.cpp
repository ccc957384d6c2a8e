#include "nesting/optimizer/util/FormatLogNumber.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pellwick::util {

namespace {

// Drops trailing zeros of a fraction ("1.50" -> "1.5", "2.00" -> "2").
std::string trimFraction(std::string text)
{
    const std::size_t exponent = text.find('e');
    std::string tail = exponent == std::string::npos ? "" : text.substr(exponent);
    std::string mantissa = text.substr(0, exponent);
    if (mantissa.find('.') != std::string::npos) {
        while (!mantissa.empty() && mantissa.back() == '0')
            mantissa.pop_back();
        if (!mantissa.empty() && mantissa.back() == '.')
            mantissa.pop_back();
    }
    return mantissa + tail;
}

} // namespace

std::string FormatLogNumber(float value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "\u221e" : "-\u221e";
    if (value == 0.0f)
        return "0";
    static const char *const suffixes[] = { "", " K", " M", " B", " T", " P", " E", " Z", " Y" };
    double magnitude = std::fabs(double(value));
    int scale = 0;
    while (magnitude >= 1000.0 && scale < 8) {
        magnitude /= 1000.0;
        ++scale;
    }
    // Rounding to three digits may carry into the next power of 1000.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3g", magnitude);
    if (std::atof(buffer) >= 1000.0 && scale < 8) {
        magnitude /= 1000.0;
        ++scale;
    }
    const char *sign = value < 0 ? "-" : "";
    if (magnitude < 0.001 || magnitude >= 1e12) {
        std::snprintf(buffer, sizeof buffer, "%.2e", magnitude);
        return sign + trimFraction(buffer) + suffixes[scale];
    }
    // Three significant digits, written without an exponent.
    const int digitsBeforePoint = magnitude >= 1 ? int(std::floor(std::log10(magnitude))) + 1 : 0;
    int decimals = 3 - digitsBeforePoint;
    if (magnitude < 1)
        decimals = 2 - int(std::floor(std::log10(magnitude)));
    if (decimals < 0)
        decimals = 0;
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, magnitude);
    return sign + trimFraction(buffer) + suffixes[scale];
}

} // namespace pellwick::util
