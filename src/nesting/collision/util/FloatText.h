#pragma once

#include <string>

namespace quorrin::util {

// The shortest decimal text that reads back to the same float, never with an
// exponent: "0", "1.5", "-0.001", "NaN", "inf", "-inf".
std::string float_text(float value);

// As float_text, with ".0" on finite whole numbers ("1.0"), as points print.
std::string float_text_point(float value);

// Fixed text with three decimals, rounded like printf ("16.667").
std::string float_text_3(float value);

} // namespace quorrin::util
