#include "nesting/tool/Logger.h"

#include "nesting/collision/util/Clock.h"
#include "nesting/optimizer/util/SolutionListener.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>

namespace pellwick::tool {

namespace {

thread_local std::string t_logThreadName;

const char *levelText(quorrin::util::log::Level level)
{
    switch (level) {
    case quorrin::util::log::Level::Error:
        return "ERROR";
    case quorrin::util::log::Level::Warning:
        return "WARN";
    case quorrin::util::log::Level::Info:
        break;
    }
    return "INFO";
}

bool admits(LogFilter filter, quorrin::util::log::Level level)
{
    switch (level) {
    case quorrin::util::log::Level::Error:
        return filter >= LogFilter::Error;
    case quorrin::util::log::Level::Warning:
        return filter >= LogFilter::Warning;
    case quorrin::util::log::Level::Info:
        break;
    }
    return filter >= LogFilter::Info;
}

std::mutex &loggerMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool s_loggerInstalled = false;

} // namespace

void set_log_thread_name(std::string name) { t_logThreadName = std::move(name); }

std::string format_log_line(quorrin::util::log::Level level, std::chrono::nanoseconds sinceEpoch,
                            std::string_view thread, std::string_view message)
{
    const long long s = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
    char time[48];
    std::snprintf(time, sizeof time, "%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
    std::string line = std::string("[") + levelText(level) + "] [" + time + "] <"
        + std::string(thread.empty() ? std::string_view("-") : thread) + ">";
    if (line.size() < 25)
        line.append(25 - line.size(), ' ');
    line += message;
    return line;
}

std::optional<quorrin::util::Error> init_logger(LogFilter filter,
                                                const std::optional<std::filesystem::path> &logFile)
{
    std::lock_guard<std::mutex> lock(loggerMutex());
    if (s_loggerInstalled)
        return quorrin::util::Error("a logger is already installed");
    std::shared_ptr<std::ofstream> file;
    if (logFile) {
        std::error_code ignored;
        std::filesystem::remove(*logFile, ignored);
        file = std::make_shared<std::ofstream>(*logFile, std::ios::app);
        if (!*file)
            return quorrin::util::Error("could not open log file " + logFile->string());
    }
    auto sinkMutex = std::make_shared<std::mutex>();
    quorrin::util::log::set_sink([filter, file, sinkMutex](quorrin::util::log::Level level,
                                                           std::string_view,
                                                           std::string_view message) {
        if (!admits(filter, level))
            return;
        const auto since = quorrin::util::clock::now() - pellwick::util::epoch();
        const std::string line
            = format_log_line(level, std::chrono::duration_cast<std::chrono::nanoseconds>(since),
                              t_logThreadName, message);
        std::lock_guard<std::mutex> guard(*sinkMutex);
        std::cout << line << "\n" << std::flush;
        if (file)
            *file << line << "\n" << std::flush;
    });
    s_loggerInstalled = true;
    if (filter >= LogFilter::Info) {
        const std::time_t now = std::time(nullptr);
        std::tm utc {};
        gmtime_r(&now, &utc);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
        quorrin::util::log::info("pellwick::util::io", std::string("[EPOCH]: ") + stamp);
    }
    return std::nullopt;
}

} // namespace pellwick::tool
