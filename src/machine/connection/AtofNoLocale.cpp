#include "AtofNoLocale.h"

#include <cstdint>

namespace {

// 10^(2^k) for k = 0..8.
constexpr double kPowersOfTen[] = { 1e1, 1e2, 1e4, 1e8, 1e16, 1e32, 1e64, 1e128, 1e256 };

constexpr int kMaxDigits = 18;
constexpr int kMaxExponent = 511;
// Above this 10^p is no longer a finite double.
constexpr int kMaxFinitePower = 308;

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// 10^p for 0 <= p <= 511 from the set bits of p, lowest first.
double powerOfTen(int p)
{
    double scale = 1.0;
    for (int k = 0; p != 0; ++k, p >>= 1) {
        if (p & 1)
            scale *= kPowersOfTen[k];
    }
    return scale;
}

} // namespace

double atof_no_locale(const char *text)
{
    if (!text)
        return 0.0;
    const char *p = text;
    while (isAsciiSpace(*p))
        ++p;
    const char sign = *p;
    if (sign == '+' || sign == '-')
        ++p;

    // Mantissa: a run of digits with at most one '.'; the value is
    // mantissa x 10^exponent. Leading zeros carry no information, so they do
    // not use up the 18 digits kept; digits after those 18 are dropped
    // without rounding but still count for the magnitude.
    int digits = 0;
    bool afterPoint = false;
    int used = 0;
    int exponent = 0;
    uint64_t mantissa = 0;
    for (;; ++p) {
        const char c = *p;
        if (isAsciiDigit(c)) {
            ++digits;
            if (used == 0 && c == '0') {
                if (afterPoint)
                    --exponent;
            } else if (used < kMaxDigits) {
                mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
                ++used;
                if (afterPoint)
                    --exponent;
            } else if (!afterPoint) {
                ++exponent;
            }
        } else if (c == '.' && !afterPoint) {
            afterPoint = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return 0.0;

    if (*p == 'e' || *p == 'E') {
        ++p;
        const bool negative = *p == '-';
        if (*p == '+' || *p == '-')
            ++p;
        int value = 0;
        for (; isAsciiDigit(*p); ++p) {
            if (value <= kMaxExponent)
                value = value * 10 + (*p - '0');
        }
        exponent += negative ? -value : value;
    }

    // Zero stays zero whatever the exponent (0 x 10^400 is not a NaN).
    if (mantissa == 0)
        return sign == '-' ? -0.0 : 0.0;

    // Two 32-bit halves of at most nine digits each.
    const uint32_t high = static_cast<uint32_t>(mantissa / 1000000000u);
    const uint32_t low = static_cast<uint32_t>(mantissa % 1000000000u);
    double value = static_cast<double>(high) * 1e9;
    value += static_cast<double>(low);

    const int power = exponent < 0 ? (-exponent > kMaxExponent ? kMaxExponent : -exponent)
                                   : (exponent > kMaxExponent ? kMaxExponent : exponent);
    if (exponent >= 0) {
        value *= powerOfTen(power);
    } else if (power > kMaxFinitePower) {
        // Dividing by an infinite 10^p would give 0 for values such as
        // 1.5e-300 written with many digits; divide in two finite steps.
        value /= powerOfTen(power - 256);
        value /= 1e256;
    } else {
        value /= powerOfTen(power);
    }
    return sign == '-' ? -value : value;
}
