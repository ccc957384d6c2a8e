#include "nesting/tool/SvgExporter.h"

#include "nesting/collision/util/FatalError.h"
#include "nesting/collision/util/FloatText.h"
#include "nesting/tool/LayoutSvg.h"

namespace pellwick::tool {

SvgExporter::SvgExporter(std::optional<std::filesystem::path> finalPath,
                         std::optional<std::filesystem::path> intermediateDir,
                         std::optional<std::filesystem::path> livePath)
    : m_finalPath(std::move(finalPath))
    , m_intermediateDir(std::move(intermediateDir))
    , m_livePath(std::move(livePath))
    , m_options(exporter_draw_options())
{
    if (!m_intermediateDir)
        return;
    std::error_code error;
    std::filesystem::directory_iterator it(*m_intermediateDir, error);
    if (error)
        return;
    std::vector<std::filesystem::path> stale;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        if (it->path().extension() == ".svg")
            stale.push_back(it->path());
    }
    for (const auto &path : stale) {
        if (!std::filesystem::remove(path, error) && error)
            quorrin::util::fatal("could not remove " + path.string() + ": " + error.message());
    }
}

void SvgExporter::report(util::ReportKind kind,
                         const quorrin::probs::spp::entities::SPSolution &solution,
                         const quorrin::probs::spp::entities::SPInstance &instance)
{
    const std::string name = std::to_string(m_fileCounter) + "_"
        + quorrin::util::float_text_3(solution.strip.width) + "_" + util::report_kind_tag(kind);
    if (m_livePath) {
        if (auto error = write_svg(solution_to_svg(solution, instance, m_options, name),
                                   *m_livePath, SvgWriteLog::Silent))
            quorrin::util::fatal("failed to write live svg: " + error->text());
    }
    if (m_intermediateDir && kind != util::ReportKind::ExplImproving) {
        if (auto error = write_svg(solution_to_svg(solution, instance, m_options, name),
                                   *m_intermediateDir / (name + ".svg"), SvgWriteLog::Silent))
            quorrin::util::fatal("failed to write intermediate svg: " + error->text());
        ++m_fileCounter;
    }
    if (kind == util::ReportKind::Final && m_finalPath) {
        const std::string title = m_finalPath->stem().string();
        if (auto error = write_svg(solution_to_svg(solution, instance, m_options, title),
                                   *m_finalPath, SvgWriteLog::Info))
            quorrin::util::fatal("failed to write final svg: " + error->text());
    }
}

} // namespace pellwick::tool
