#pragma once

#include "engine/core/Log.h"
#include "engine/core/Result.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

namespace Engine {

// A run's log file: every line with the time it was written. Emptied when opened, and bounded while it is written:
// past maxBytes it moves to "<name>.1" (replacing the one before) and starts afresh, so that a run of any length
// leaves at most twice maxBytes. Warnings and errors reach the disk at once, so that a killed game keeps them.
class LogFile final : public ILogSink {
public:
    static constexpr std::uintmax_t kDefaultMaxBytes = 4u << 20;

    // Creates the folder if needed. Fails saying why when the file cannot be written.
    static Result<std::unique_ptr<LogFile>> Open(const std::filesystem::path& path,
                                                 std::uintmax_t maxBytes = kDefaultMaxBytes);
    ~LogFile() override;
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    void Write(ELogLevel level, std::string_view text, const Object* context) override;
    // A line that is not a log line (a progress line, the summary), without a level.
    void WriteLine(std::string_view text);
    void Flush();

    const std::filesystem::path& Path() const { return path; }

private:
    LogFile(std::filesystem::path path, std::FILE* file, std::uintmax_t maxBytes);
    void Put(std::string_view tag, std::string_view text, std::string_view context, bool flush);
    void Rotate();

    std::filesystem::path path;
    std::FILE* file = nullptr;
    std::uintmax_t maxBytes;
    std::uintmax_t written = 0;
    std::mutex mutex; // lines may come from any thread
};

} // namespace Engine
