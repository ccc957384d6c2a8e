#include "nesting/collision/util/Log.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

namespace quorrin::util::log {

namespace {

std::mutex &sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Held through a shared pointer so a line being written survives a concurrent swap.
std::shared_ptr<const Sink> &currentSink()
{
    static std::shared_ptr<const Sink> sink;
    return sink;
}

} // namespace

const char *level_name(Level level)
{
    switch (level) {
    case Level::Error:
        return "ERROR";
    case Level::Warning:
        return "WARN";
    case Level::Info:
        return "INFO";
    }
    return "INFO";
}

Sink set_sink(Sink sink)
{
    std::shared_ptr<const Sink> next
        = sink ? std::make_shared<const Sink>(std::move(sink)) : nullptr;
    std::lock_guard<std::mutex> lock(sinkMutex());
    std::shared_ptr<const Sink> previous = std::exchange(currentSink(), std::move(next));
    return previous ? *previous : Sink();
}

void write(Level level, std::string_view target, std::string_view message)
{
    std::shared_ptr<const Sink> sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        sink = currentSink();
    }
    if (sink) {
        (*sink)(level, target, message);
        return;
    }
    std::fprintf(stderr, "%s %.*s: %.*s\n", level_name(level), static_cast<int>(target.size()),
                 target.data(), static_cast<int>(message.size()), message.data());
}

} // namespace quorrin::util::log
