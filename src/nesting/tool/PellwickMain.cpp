// The stand-alone strip-packing tool: reads an instance (or a solution to
// warm-start from), optimizes it and writes the final solution as a file the
// same reader takes back. Not part of the application.
#include "nesting/collision/io/Importer.h"
#include "nesting/collision/probs/spp/io/SPImportExport.h"
#include "nesting/collision/util/FatalError.h"
#include "nesting/collision/util/FloatText.h"
#include "nesting/collision/util/Log.h"
#include "nesting/optimizer/optimizer/Config.h"
#include "nesting/optimizer/optimizer/Optimize.h"
#include "nesting/optimizer/util/io/ReadSppInput.h"
#include "nesting/tool/CtrlCTerminator.h"
#include "nesting/tool/Logger.h"
#include "nesting/tool/MainCli.h"
#include "nesting/tool/SolutionFile.h"
#include "nesting/tool/SvgExporter.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace {

constexpr const char *MainTarget = "pellwick";

std::chrono::nanoseconds secondsF32(std::uint64_t seconds, float fraction)
{
    const double value = static_cast<double>(seconds) * static_cast<double>(fraction);
    return std::chrono::nanoseconds(static_cast<long long>(value * 1e9));
}

int run(const pellwick::tool::MainCli &cli, pellwick::tool::CtrlCTerminator &terminator)
{
    using quorrin::util::log::error;
    using quorrin::util::log::info;
    namespace optimizer = pellwick::optimizer;

    auto input = pellwick::util::io::read_spp_input(cli.input);
    if (!input) {
        error(MainTarget, "[MAIN] " + input.error().text());
        return 1;
    }
    optimizer::OptimizerConfig config;
    if (cli.global_time) {
        config.expl_cfg.time_limit = secondsF32(*cli.global_time, 0.8f);
        config.cmpr_cfg.time_limit = secondsF32(*cli.global_time, 0.2f);
    } else if (cli.exploration) {
        config.expl_cfg.time_limit = std::chrono::seconds(*cli.exploration);
        config.cmpr_cfg.time_limit = std::chrono::seconds(*cli.compression);
    } else {
        config.expl_cfg.time_limit = secondsF32(600, 0.8f);
        config.cmpr_cfg.time_limit = secondsF32(600, 0.2f);
    }
    if (cli.early_termination) {
        config.expl_cfg.failed_attempt_limit = 10;
        config.cmpr_cfg.shrink_decay = { optimizer::ShrinkDecay::Kind::FailureBased, 0.9f };
    }
    if (cli.workers) {
        config.expl_cfg.separation.worker_count = *cli.workers;
        config.cmpr_cfg.separation.worker_count = *cli.workers;
    }
    std::uint64_t seed = 0;
    if (cli.rng_seed) {
        seed = *cli.rng_seed;
    } else {
        std::random_device device;
        seed = (static_cast<std::uint64_t>(device()) << 32) | device();
        quorrin::util::log::warning(MainTarget,
                                    "[MAIN] no seed provided, using: " + std::to_string(seed));
    }

    quorrin::io::import::Importer importer;
    importer.cde_config = config.cde_config;
    importer.shape_modify_config = config.shape_modify_config();
    auto imported = quorrin::probs::spp::io::import_instance(importer, input.value().instance);
    if (!imported) {
        error(MainTarget, "[MAIN] " + imported.error().text());
        return 1;
    }
    const auto &instance = imported.value();
    info(MainTarget,
         "[MAIN] loaded instance " + input.value().instance.name + " with #"
             + std::to_string(instance.total_item_qty()) + " items");
    std::optional<quorrin::probs::spp::entities::SPSolution> warmStart;
    if (input.value().solution) {
        auto solution = quorrin::probs::spp::io::import_solution(instance, *input.value().solution);
        if (!solution) {
            error(MainTarget, "[MAIN] " + solution.error().text());
            return 1;
        }
        warmStart = solution.take();
    }

    pellwick::util::NullListener quiet;
    std::unique_ptr<pellwick::tool::SvgExporter> svg;
    if (cli.svg_dir) {
        const std::filesystem::path folder(*cli.svg_dir);
        svg = std::make_unique<pellwick::tool::SvgExporter>(
            folder / ("final_" + input.value().instance.name + ".svg"), folder, std::nullopt);
    }
    pellwick::util::SolutionListener &listener
        = svg ? static_cast<pellwick::util::SolutionListener &>(*svg) : quiet;
    pellwick::util::Rng rng(seed);
    const auto final = optimizer::optimize(instance, rng, listener, terminator, config.expl_cfg,
                                           config.cmpr_cfg, warmStart);
    const auto exported
        = quorrin::probs::spp::io::export_solution(instance, final, pellwick::util::epoch());
    const std::string output = cli.output.value_or("sol_" + input.value().instance.name + ".json");
    if (auto failure
        = pellwick::tool::write_solution_file(output, input.value().instance, exported)) {
        error(MainTarget, "[MAIN] " + failure->text());
        return 1;
    }
    info(MainTarget,
         "[MAIN] final solution: width " + quorrin::util::float_text_3(exported.strip_width)
             + ", density " + quorrin::util::float_text_3(exported.density * 100.0f)
             + "%, written to " + output);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    pellwick::tool::set_log_thread_name("main");
    std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = pellwick::tool::parse_main_cli(args);
    if (const auto *help = std::get_if<pellwick::tool::CliHelp>(&parsed)) {
        std::cout << help->text;
        return 0;
    }
    if (const auto *refused = std::get_if<pellwick::tool::CliError>(&parsed)) {
        std::cerr << refused->message;
        return 2;
    }
    const auto &cli = std::get<pellwick::tool::MainCli>(parsed);
    try {
        // Before any other thread exists, so every thread leaves the
        // interrupt to the handler thread.
        pellwick::tool::CtrlCTerminator terminator;
        const std::optional<std::filesystem::path> logFile
            = cli.log_file ? std::optional<std::filesystem::path>(*cli.log_file) : std::nullopt;
        if (auto failure = pellwick::tool::init_logger(pellwick::tool::LogFilter::Info, logFile)) {
            std::cerr << "pellwick: " << failure->text() << "\n";
            return 1;
        }
        return run(cli, terminator);
    } catch (const quorrin::util::FatalError &failure) {
        quorrin::util::log::error(MainTarget, std::string("pellwick panicked: ") + failure.what());
    } catch (const std::bad_alloc &) {
        quorrin::util::log::error(MainTarget, "pellwick panicked: memory exhausted");
    }
    return 1;
}
