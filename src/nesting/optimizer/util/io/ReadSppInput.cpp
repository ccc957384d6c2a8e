#include "nesting/optimizer/util/io/ReadSppInput.h"

#include "nesting/collision/io/json/ExtJson.h"
#include "nesting/collision/io/json/StrictJson.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace pellwick::util::io {

namespace {

using quorrin::util::Error;

// The offset of the first byte that does not start or continue a valid UTF-8
// sequence (overlong forms, surrogates and values past U+10FFFF included), or npos.
std::size_t invalidUtf8At(std::string_view text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            if (c == 0xF4)
                high = 0x8F;
        } else {
            return i;
        }
        if (i + length > n)
            return i;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char d = static_cast<unsigned char>(text[i + k]);
            const unsigned char lo = k == 1 ? low : 0x80;
            const unsigned char hi = k == 1 ? high : 0xBF;
            if (d < lo || d > hi)
                return i;
        }
        i += length;
    }
    return std::string_view::npos;
}

} // namespace

quorrin::util::Result<SppInput> read_spp_text(std::string_view text)
{
    if (const std::size_t bad = invalidUtf8At(text); bad != std::string_view::npos)
        return Error("input is not valid UTF-8 at byte " + std::to_string(bad))
            .context("could not read input file");
    auto document = quorrin::io::json::read_spp_document(text);
    if (!document)
        return document.take_error().context("could not parse instance from input file");
    return SppInput { std::move(document.value().instance), std::move(document.value().solution) };
}

quorrin::util::Result<SppInput> read_spp_input(const std::filesystem::path &path)
{
    std::error_code code;
    const auto size = std::filesystem::file_size(path, code);
    if (code)
        return Error(path.string() + ": " + code.message()).context("could not read input file");
    if (size > quorrin::io::json::MaxDocumentBytes)
        return Error(path.string() + ": " + std::to_string(size)
                     + " bytes is larger than the limit of "
                     + std::to_string(quorrin::io::json::MaxDocumentBytes) + " bytes")
            .context("could not read input file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Error(path.string() + ": " + std::strerror(errno))
            .context("could not read input file");
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    if (in.gcount() != static_cast<std::streamsize>(size))
        return Error(path.string() + ": the file changed while it was read")
            .context("could not read input file");
    return read_spp_text(text);
}

} // namespace pellwick::util::io
