#include "nesting/optimizer/util/io/ReadSppInput.h"

#include "nesting/collision/io/json/ExtJson.h"
#include "nesting/collision/io/json/StrictJson.h"
#include "nesting/optimizer/util/Utf8.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace pellwick::util::io {

namespace {

using quorrin::util::Error;

} // namespace

quorrin::util::Result<SppInput> read_spp_text(std::string_view text)
{
    if (const std::size_t bad = pellwick::util::invalid_utf8_offset(text);
        bad != std::string_view::npos)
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
