/*
 * Splits a run's output between the terminal and a log file. Log lines arrive through Write, which
 * counts them and sends them to the file and, if the options allow, to the terminal. Text printed
 * on std::cout and std::cerr passes through two Tee buffers instead, which copy it to the same
 * file line by line. The file must outlive both Tees, since they hold a reference to it.
 */
#include "app/RunLog.h"

#include "engine/prefs/SqlitePreferenceStore.h"

#include <iostream>

namespace App {

RunLog::RunLog(const GameOptions& options, const std::filesystem::path& folder)
    : quiet(options.quiet), verbose(options.verbose)
{
    Engine::Result<std::unique_ptr<Engine::LogFile>> opened = Engine::LogFile::Open(folder / kFileName);
    file = std::move(opened.value);
    // Set before the warning below, so that a failed open goes through Write and is counted too.
    previous = Engine::Log::SetSink(this);
    if (!opened) {
        Engine::Log::Warning(opened.error);
        return;
    }
    out = std::make_unique<Tee>(std::cout, *file);
    err = std::make_unique<Tee>(std::cerr, *file);
}

RunLog::~RunLog()
{
    if (file)
        std::cout << "  log: " << file->Path().string() << " (" << errors << " errors, " << warnings << " warnings)\n"
                  << std::flush;
    // The Tees go after the closing line, which thus reaches the file as well, and before the last
    // flush, because their destructors may still write to it.
    err.reset();
    out.reset();
    Engine::Log::SetSink(previous);
    if (file)
        file->Flush();
}

std::filesystem::path RunLog::FolderFor(const GameOptions& options)
{
    const std::filesystem::path save = options.savePath.empty() ? Engine::SqlitePreferenceStore::DefaultSavePath()
                                                                : std::filesystem::path(options.savePath);
    return save.has_parent_path() ? save.parent_path() : std::filesystem::path(".");
}

bool RunLog::OnTerminal(Engine::ELogLevel level) const
{
    if (quiet)
        return false;
    return verbose || level != Engine::ELogLevel::Info;
}

void RunLog::Write(Engine::ELogLevel level, std::string_view text, const Engine::Object* context)
{
    if (level == Engine::ELogLevel::Error)
        ++errors;
    else if (level == Engine::ELogLevel::Warning)
        ++warnings;
    if (file)
        file->Write(level, text, context);
    if (OnTerminal(level)) {
        // The terminal's sink writes to stderr's file directly, which the copy behind std::cerr never sees.
        std::cerr.flush();
        Engine::Log::Terminal().Write(level, text, context);
    }
}

RunLog::Tee::Tee(std::ostream& stream, Engine::LogFile& file) : stream(stream), original(stream.rdbuf()), file(file)
{
    stream.flush();
    stream.rdbuf(this);
}

RunLog::Tee::~Tee()
{
    // A last line without a newline would otherwise be missing from the file.
    if (!pending.empty())
        file.WriteLine(pending);
    stream.rdbuf(original);
}

void RunLog::Tee::Copy(const char* text, std::streamsize count)
{
    // With nothing pending, "ab\ncd" writes "ab" and keeps "cd" until the next newline.
    for (std::streamsize i = 0; i < count; ++i) {
        if (text[i] != '\n') {
            pending.push_back(text[i]);
            continue;
        }
        file.WriteLine(pending);
        pending.clear();
    }
}

RunLog::Tee::int_type RunLog::Tee::overflow(int_type c)
{
    // End-of-file means there is no character to write; returning it unchanged would report a
    // failure to the stream.
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    Copy(&ch, 1);
    return original->sputc(ch);
}

std::streamsize RunLog::Tee::xsputn(const char* text, std::streamsize count)
{
    Copy(text, count);
    return original->sputn(text, count);
}

int RunLog::Tee::sync() { return original->pubsync(); }

} // namespace App
