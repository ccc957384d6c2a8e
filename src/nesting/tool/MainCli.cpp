#include "nesting/tool/MainCli.h"

#include <algorithm>
#include <charconv>

namespace pellwick::tool {

namespace {

struct CliOption {
    const char *longName;
    char shortName;
    const char *valueName; // nullptr: a flag
    const char *help;
};

constexpr CliOption CliOptions[] = {
    { "input", 'i', "INPUT",
      "Path to the input JSON file, or a solution JSON file for warm starting" },
    { "global-time", 't', "GLOBAL_TIME", "Set a global time limit (in seconds)" },
    { "exploration", 'e', "EXPLORATION", "Set the exploration phase time limit (in seconds)" },
    { "compression", 'c', "COMPRESSION", "Set the compression phase time limit (in seconds)" },
    { "early-termination", 'x', nullptr, "Enable early termination of the optimization process" },
    { "rng-seed", 's', "RNG_SEED", "Fixed seed for the random number generator" },
    { "workers", 'w', "WORKERS", "Number of separator worker threads (default 3)" },
    { "output", 'o', "OUTPUT", "Where to write the final solution JSON file" },
    { "log-file", 'l', "LOG_FILE", "Write the log to this file as well (replacing it)" },
    { "svg-dir", 'd', "SVG_DIR",
      "Folder for SVG drawings of the run (its *.svg files are removed first)" },
};

bool parseU64(const std::string &text, std::uint64_t &out)
{
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

CliError cliError(const std::string &message)
{
    return { "error: " + message + "\n\n" + cli_usage() };
}

} // namespace

std::string cli_usage()
{
    return "Usage: pellwick [OPTIONS] --input <INPUT>\n\nFor more information, try '--help'.\n";
}

std::string cli_help()
{
    std::string text = "Usage: pellwick [OPTIONS] --input <INPUT>\n\nOptions:\n";
    for (const CliOption &option : CliOptions) {
        std::string flags = std::string("  -") + option.shortName + ", --" + option.longName;
        if (option.valueName)
            flags += std::string(" <") + option.valueName + ">";
        text += flags + "\n          " + option.help + "\n";
    }
    text += "  -h, --help\n          Print help\n";
    return text;
}

std::variant<MainCli, CliHelp, CliError> parse_main_cli(const std::vector<std::string> &args)
{
    MainCli cli;
    bool haveInput = false;
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg == "-h" || arg == "--help")
            return CliHelp { cli_help() };
        const CliOption *option = nullptr;
        std::optional<std::string> inlineValue;
        if (arg.rfind("--", 0) == 0) {
            std::string name = arg.substr(2);
            if (const auto eq = name.find('='); eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name.resize(eq);
            }
            for (const CliOption &candidate : CliOptions) {
                if (name == candidate.longName)
                    option = &candidate;
            }
        } else if (arg.size() >= 2 && arg[0] == '-') {
            for (const CliOption &candidate : CliOptions) {
                if (arg[1] == candidate.shortName)
                    option = &candidate;
            }
            if (option && arg.size() > 2)
                inlineValue = arg.substr(2);
        }
        if (!option)
            return cliError("unexpected argument '" + arg + "' found");
        if (std::find(seen.begin(), seen.end(), option->longName) != seen.end())
            return cliError(std::string("the argument '--") + option->longName
                            + "' cannot be used multiple times");
        seen.emplace_back(option->longName);
        if (!option->valueName) {
            if (inlineValue)
                return cliError(std::string("unexpected value for '--") + option->longName + "'");
            cli.early_termination = true;
            continue;
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return cliError(std::string("a value is required for '--") + option->longName + " <"
                            + option->valueName + ">' but none was supplied");
        }
        const std::string name = option->longName;
        if (name == "input") {
            cli.input = value;
            haveInput = true;
        } else if (name == "output") {
            cli.output = value;
        } else if (name == "log-file") {
            cli.log_file = value;
        } else if (name == "svg-dir") {
            cli.svg_dir = value;
        } else {
            std::uint64_t number = 0;
            if (!parseU64(value, number))
                return cliError("invalid value '" + value + "' for '--" + name + " <"
                                + option->valueName + ">': invalid digit found in string");
            if (name == "global-time")
                cli.global_time = number;
            else if (name == "exploration")
                cli.exploration = number;
            else if (name == "compression")
                cli.compression = number;
            else if (name == "rng-seed")
                cli.rng_seed = number;
            else if (name == "workers")
                cli.workers = number;
        }
    }
    if (!haveInput)
        return cliError("the following required arguments were not provided:\n  --input <INPUT>");
    if (cli.global_time && (cli.exploration || cli.compression))
        return cliError(
            std::string("the argument '--global-time <GLOBAL_TIME>' cannot be used with '")
            + (cli.exploration ? "--exploration <EXPLORATION>" : "--compression <COMPRESSION>")
            + "'");
    if (cli.exploration && !cli.compression)
        return cliError("the following required arguments were not provided:\n"
                        "  --compression <COMPRESSION>");
    if (cli.compression && !cli.exploration)
        return cliError("the following required arguments were not provided:\n"
                        "  --exploration <EXPLORATION>");
    if (cli.workers && *cli.workers == 0)
        return cliError(
            "invalid value '0' for '--workers <WORKERS>': at least one worker is needed");
    return cli;
}

} // namespace pellwick::tool
