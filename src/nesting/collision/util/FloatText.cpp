#include "nesting/collision/util/FloatText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace quorrin::util {

std::string float_text(float value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // The shortest round-trip digits come from the scientific form; they are
    // then written out positionally, padded with zeros, never with an exponent.
    char buffer[64];
    const auto result
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const std::size_t ePos = scientific.find('e');
    const int exponent = std::stoi(scientific.substr(ePos + 1));
    std::string mantissa = scientific.substr(0, ePos);
    const bool negative = mantissa[0] == '-';
    if (negative)
        mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa) {
        if (c != '.')
            digits += c;
    }
    // value = 0.digits x 10^(exponent + 1)
    const int pointPos = exponent + 1;
    std::string out;
    if (pointPos <= 0) {
        out = "0." + std::string(static_cast<std::size_t>(-pointPos), '0') + digits;
    } else if (pointPos >= static_cast<int>(digits.size())) {
        out = digits + std::string(static_cast<std::size_t>(pointPos) - digits.size(), '0');
    } else {
        out = digits.substr(0, static_cast<std::size_t>(pointPos)) + "."
            + digits.substr(static_cast<std::size_t>(pointPos));
    }
    return negative ? "-" + out : out;
}

std::string float_text_point(float value)
{
    std::string text = float_text(value);
    if (std::isfinite(value) && text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

std::string float_text_3(float value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(value));
    return buffer;
}

} // namespace quorrin::util
