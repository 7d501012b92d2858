/*
 * Writes timestamped lines to a file and rotates it when the next line would pass the size limit.
 * Log lines and plain lines both go through Put, which formats first and then takes the mutex for
 * the size check, rotation and write. If reopening fails during a rotation, the file stays null
 * and later lines are dropped.
 */
#include "engine/core/LogFile.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <cstring>

namespace Engine {

Result<std::unique_ptr<LogFile>> LogFile::Open(const std::filesystem::path& path, std::uintmax_t maxBytes)
{
    // A failure here is not reported by itself; it shows when fopen fails.
    std::error_code ignored;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ignored);
    std::FILE* file = std::fopen(path.string().c_str(), "w");
    if (!file) {
        return Failure{fmt::format("[Log] Cannot write the log file \"{}\" ({}); lines go to the terminal only.",
                                   path.string(), std::strerror(errno))};
    }
    return std::unique_ptr<LogFile>(new LogFile(path, file, maxBytes));
}

LogFile::LogFile(std::filesystem::path path, std::FILE* file, std::uintmax_t maxBytes)
    : path(std::move(path)), file(file), maxBytes(maxBytes)
{
}

LogFile::~LogFile()
{
    if (file)
        std::fclose(file);
}

void LogFile::Write(ELogLevel level, std::string_view text, const Object* context)
{
    Put(LogLevelName(level), text, context ? DescribeContext(context) : std::string(), level != ELogLevel::Info);
}

void LogFile::WriteLine(std::string_view text) { Put({}, text, {}, false); }

void LogFile::Flush()
{
    std::lock_guard lock(mutex);
    if (file)
        std::fflush(file);
}

void LogFile::Put(std::string_view tag, std::string_view text, std::string_view context, bool flush)
{
    // The time is taken before the lock, so lines from two threads may land slightly out of time
    // order.
    const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    fmt::memory_buffer line;
    fmt::format_to(std::back_inserter(line), "{:%H:%M:%S} ", now);
    if (!tag.empty())
        fmt::format_to(std::back_inserter(line), "[{}] ", tag);
    line.append(text);
    if (!context.empty())
        fmt::format_to(std::back_inserter(line), " (in {})", context);
    line.push_back('\n');

    std::lock_guard lock(mutex);
    if (!file)
        return;
    // With a limit of 100 and 90 bytes written, a line of 10 still fits and one of 11 rotates. An
    // empty file is never rotated, so a line longer than the limit is written whole.
    if (written + line.size() > maxBytes && written > 0)
        Rotate();
    if (!file)
        return;
    written += std::fwrite(line.data(), 1, line.size(), file);
    if (flush)
        std::fflush(file);
}

// The caller must hold the mutex, which is not recursive.
void LogFile::Rotate()
{
    // Closed before the rename because Windows may refuse to rename an open file.
    std::fclose(file);
    std::error_code ignored;
    std::filesystem::path previous = path;
    previous += ".1";
    std::filesystem::rename(path, previous, ignored);
    // If the rename failed, this empties the same file, so the size stays bounded.
    file = std::fopen(path.string().c_str(), "w");
    written = 0;
}

} // namespace Engine
