/*
 * Routes log lines to one current sink, falling back to a terminal sink on stderr when none is
 * set. The facade holds a plain pointer and never owns the sink, so whoever installs one must put
 * another in place before destroying it. Recording and scoped capture build on that swap: a
 * capture installs its own sink and later hands back the pointer it received.
 */
#include "engine/core/Log.h"

#include "engine/core/Object.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace Engine {

namespace {

class StderrSink final : public ILogSink {
public:
    // spdlog registers the logger under its name and throws on a duplicate, so only one instance
    // of this sink can exist.
    StderrSink() : logger(spdlog::stderr_color_st("gravekeeper")) { logger->set_pattern("%^[%l]%$ %v"); }

    void Write(ELogLevel level, std::string_view text, const Object* context) override
    {
        const auto spdLevel = level == ELogLevel::Error     ? spdlog::level::err
                              : level == ELogLevel::Warning ? spdlog::level::warn
                                                            : spdlog::level::info;
        // The text is passed as an argument, not as the format, so braces in it print as they
        // stand.
        if (context)
            logger->log(spdLevel, "{} (in {})", text, DescribeContext(context));
        else
            logger->log(spdLevel, "{}", text);
    }

private:
    std::shared_ptr<spdlog::logger> logger;
};

ILogSink& DefaultSink()
{
    // Built on first use, so logging works even before main has begun.
    static StderrSink sink;
    return sink;
}

ILogSink* currentSink = nullptr;

} // namespace

void Log::Error(std::string_view text, const Object* context) { Sink()->Write(ELogLevel::Error, text, context); }
void Log::Warning(std::string_view text) { Sink()->Write(ELogLevel::Warning, text, nullptr); }
void Log::Info(std::string_view text) { Sink()->Write(ELogLevel::Info, text, nullptr); }

std::string_view LogLevelName(ELogLevel level)
{
    switch (level) {
    case ELogLevel::Error: return "error";
    case ELogLevel::Warning: return "warning";
    default: return "info";
    }
}

ILogSink* Log::SetSink(ILogSink* sink)
{
    // The result is null when the default was in place; passing that null back restores the
    // default.
    ILogSink* previous = currentSink;
    currentSink = sink;
    return previous;
}

ILogSink* Log::Sink() { return currentSink ? currentSink : &DefaultSink(); }
ILogSink& Log::Terminal() { return DefaultSink(); }

void RecordingLogSink::Write(ELogLevel level, std::string_view text, const Object* context)
{
    // The context is turned into text at once, so the recorded line does not depend on the object
    // living on.
    lines.push_back({level, std::string(text), context ? DescribeContext(context) : std::string()});
}

std::vector<std::string> RecordingLogSink::Texts(ELogLevel level) const
{
    std::vector<std::string> result;
    for (const auto& line : lines)
        if (line.level == level)
            result.push_back(line.text);
    return result;
}

std::vector<std::string> RecordingLogSink::Errors() const { return Texts(ELogLevel::Error); }
std::vector<std::string> RecordingLogSink::Infos() const { return Texts(ELogLevel::Info); }
std::vector<std::string> RecordingLogSink::Warnings() const { return Texts(ELogLevel::Warning); }

ScopedLogCapture::ScopedLogCapture() : previous(Log::SetSink(&sink)) {}
// Runs before the member sink is destroyed, so the log never points at a dead one. Nested captures
// must end in reverse order.
ScopedLogCapture::~ScopedLogCapture() { Log::SetSink(previous); }

std::string DescribeContext(const Object* context)
{
    if (!context)
        return {};
    // Checked before LogName, so a destroyed object is described by its type alone.
    if (context->Destroyed())
        return "(destroyed " + std::string(context->FullTypeName()) + ")";
    return context->LogName();
}

std::string Abridged(std::string_view value, std::size_t longest)
{
    if (value.size() <= longest)
        return std::string(value);
    // 100 characters with a limit of 80 give the first 80 and "... (100 characters)"; the suffix
    // comes on top of the limit.
    return std::string(value.substr(0, longest)) + "... (" + std::to_string(value.size()) + " characters)";
}

} // namespace Engine
