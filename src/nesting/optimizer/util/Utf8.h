#pragma once

#include <cstddef>
#include <string_view>

namespace pellwick::util {

// The offset of the first byte that does not start or continue a valid UTF-8
// sequence (overlong forms, surrogates and values past U+10FFFF included), or npos.
std::size_t invalid_utf8_offset(std::string_view text);

} // namespace pellwick::util
