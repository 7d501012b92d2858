#pragma once

#include "app/GameOptions.h"
#include "engine/core/Log.h"
#include "engine/core/LogFile.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace App {

// Where a run's lines go. The terminal shows warnings and errors (and the run's own progress and summary);
// --verbose adds the information lines; --quiet leaves only what the run prints itself, the summary. The log file
// beside the save gets every line: each log line with its level, and whatever the run prints on its standard
// output and error. While it lives it is the log's sink and stands behind std::cout and std::cerr; as it ends it
// closes the summary with a line naming the file and counting its errors and warnings.
class RunLog final : public Engine::ILogSink {
public:
    static constexpr const char* kFileName = "gravekeeper.log";

    RunLog(const GameOptions& options, const std::filesystem::path& folder);
    ~RunLog() override;
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    void Write(Engine::ELogLevel level, std::string_view text, const Engine::Object* context) override;

    // Empty when the file could not be written (the terminal says why).
    std::filesystem::path FilePath() const { return file ? file->Path() : std::filesystem::path(); }
    std::size_t Errors() const { return errors; }
    std::size_t Warnings() const { return warnings; }

    // The folder of the save the options name, or of the default save.
    static std::filesystem::path FolderFor(const GameOptions& options);

private:
    // Passes everything on to the stream's own buffer and copies each whole line into the file.
    class Tee final : public std::streambuf {
    public:
        Tee(std::ostream& stream, Engine::LogFile& file);
        ~Tee() override;
        Tee(const Tee&) = delete;
        Tee& operator=(const Tee&) = delete;

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override;

    private:
        void Copy(const char* text, std::streamsize count);

        std::ostream& stream;
        std::streambuf* original;
        Engine::LogFile& file;
        std::string pending;
    };

    bool OnTerminal(Engine::ELogLevel level) const;

    bool quiet;
    bool verbose;
    std::unique_ptr<Engine::LogFile> file;
    std::unique_ptr<Tee> out;
    std::unique_ptr<Tee> err;
    Engine::ILogSink* previous = nullptr;
    std::size_t errors = 0;
    std::size_t warnings = 0;
};

} // namespace App
