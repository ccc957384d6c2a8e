#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pellwick::tool {

// The stand-alone tool's command line.
struct MainCli {
    std::string input;
    std::optional<std::uint64_t> global_time;
    std::optional<std::uint64_t> exploration;
    std::optional<std::uint64_t> compression;
    bool early_termination = false;
    std::optional<std::uint64_t> rng_seed;
    // Beyond the optimizer's own options: where the tool may write, and how
    // many separator workers it runs.
    std::optional<std::uint64_t> workers;
    std::optional<std::string> output;
    std::optional<std::string> log_file;
    std::optional<std::string> svg_dir;
};

// A help request: the listing to print.
struct CliHelp {
    std::string text;
};
// A refused command line: the reason and the usage text.
struct CliError {
    std::string message;
};

std::string cli_usage();
std::string cli_help();
// Parses argv[1..]; checks that the input is given, that the global time
// comes without the phase times, and that the phase times come together.
std::variant<MainCli, CliHelp, CliError> parse_main_cli(const std::vector<std::string> &args);

} // namespace pellwick::tool
