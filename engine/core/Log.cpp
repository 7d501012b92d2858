#include "engine/core/Log.h"

#include "engine/core/Object.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace Engine {

namespace {

class StderrSink final : public ILogSink {
public:
    StderrSink() : logger(spdlog::stderr_color_st("gravekeeper")) { logger->set_pattern("%^[%l]%$ %v"); }

    void Write(ELogLevel level, std::string_view text, const Object* context) override
    {
        if (level == ELogLevel::Error) {
            if (context)
                logger->error("{} (in {})", text, DescribeContext(context));
            else
                logger->error("{}", text);
        } else {
            logger->info("{}", text);
        }
    }

private:
    std::shared_ptr<spdlog::logger> logger;
};

ILogSink& DefaultSink()
{
    static StderrSink sink;
    return sink;
}

ILogSink* currentSink = nullptr;

} // namespace

void Log::Error(std::string_view text, const Object* context) { Sink()->Write(ELogLevel::Error, text, context); }
void Log::Info(std::string_view text) { Sink()->Write(ELogLevel::Info, text, nullptr); }

ILogSink* Log::SetSink(ILogSink* sink)
{
    ILogSink* previous = currentSink;
    currentSink = sink;
    return previous;
}

ILogSink* Log::Sink() { return currentSink ? currentSink : &DefaultSink(); }

void RecordingLogSink::Write(ELogLevel level, std::string_view text, const Object* context)
{
    lines.push_back({level, std::string(text), context ? DescribeContext(context) : std::string()});
}

std::vector<std::string> RecordingLogSink::Errors() const
{
    std::vector<std::string> result;
    for (const auto& line : lines)
        if (line.level == ELogLevel::Error)
            result.push_back(line.text);
    return result;
}

std::vector<std::string> RecordingLogSink::Infos() const
{
    std::vector<std::string> result;
    for (const auto& line : lines)
        if (line.level == ELogLevel::Info)
            result.push_back(line.text);
    return result;
}

ScopedLogCapture::ScopedLogCapture() : previous(Log::SetSink(&sink)) {}
ScopedLogCapture::~ScopedLogCapture() { Log::SetSink(previous); }

std::string DescribeContext(const Object* context)
{
    if (!context)
        return {};
    if (context->Destroyed())
        return "(destroyed " + std::string(context->FullTypeName()) + ")";
    return context->LogName();
}

} // namespace Engine
