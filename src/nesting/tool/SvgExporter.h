#pragma once

#include "nesting/collision/io/svg/SvgDrawOptions.h"
#include "nesting/optimizer/util/SolutionListener.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace pellwick::tool {

// Draws the run's solutions while it goes: a live file rewritten on every
// report, numbered files in a folder (every kind but improving separations)
// and the final file. Creating it removes the *.svg files of its folder, so
// it is given only folders of the tool's command line.
class SvgExporter : public util::SolutionListener {
public:
    SvgExporter(std::optional<std::filesystem::path> finalPath,
                std::optional<std::filesystem::path> intermediateDir,
                std::optional<std::filesystem::path> livePath);

    void report(util::ReportKind kind, const quorrin::probs::spp::entities::SPSolution &solution,
                const quorrin::probs::spp::entities::SPInstance &instance) override;
    std::uint64_t file_counter() const { return m_fileCounter; }

private:
    std::optional<std::filesystem::path> m_finalPath;
    std::optional<std::filesystem::path> m_intermediateDir;
    std::optional<std::filesystem::path> m_livePath;
    quorrin::io::svg::SvgDrawOptions m_options;
    std::uint64_t m_fileCounter = 0;
};

} // namespace pellwick::tool
