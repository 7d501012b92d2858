#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Object;

// In rising order of concern: a terminal that shows a level shows every level after it.
enum class ELogLevel { Info, Warning, Error };

// "info", "warning", "error": the tag a line carries on the terminal and in the log file.
std::string_view LogLevelName(ELogLevel level);

class ILogSink {
public:
    virtual ~ILogSink() = default;
    // context may be null; it names the object the line is about.
    virtual void Write(ELogLevel level, std::string_view text, const Object* context) = 0;
};

// One facade for the error and information logs. The sink is swappable so that tests read the lines back.
class Log {
public:
    static void Error(std::string_view text, const Object* context = nullptr);
    static void Warning(std::string_view text);
    static void Info(std::string_view text);

    // Returns the sink that was in place; null restores the default (stderr).
    static ILogSink* SetSink(ILogSink* sink);
    static ILogSink* Sink();
    // The default sink, whichever sink is in place: for sinks that show lines on the terminal too.
    static ILogSink& Terminal();
};

struct LogLine {
    ELogLevel level;
    std::string text;
    std::string context; // the context object's description, empty without one
};

class RecordingLogSink final : public ILogSink {
public:
    void Write(ELogLevel level, std::string_view text, const Object* context) override;

    std::vector<LogLine> lines;
    std::vector<std::string> Errors() const;
    std::vector<std::string> Infos() const;
    std::vector<std::string> Warnings() const;

private:
    std::vector<std::string> Texts(ELogLevel level) const;
};

// Captures every log line while it lives and restores the previous sink.
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    std::vector<std::string> Errors() const { return sink.Errors(); }
    std::vector<std::string> Infos() const { return sink.Infos(); }
    std::vector<std::string> Warnings() const { return sink.Warnings(); }
    const std::vector<LogLine>& Lines() const { return sink.lines; }
    void Clear() { sink.lines.clear(); }

private:
    RecordingLogSink sink;
    ILogSink* previous;
};

// "NodeName (Short.Type.Name)" for a node or component, used by sinks to show a context.
std::string DescribeContext(const Object* context);

// A value read from a file or the save, as a message quotes it: cut after `longest` characters, saying how long
// it was, so that a damaged ten-megabyte entry still gives a line a person can read.
std::string Abridged(std::string_view value, std::size_t longest = 80);

} // namespace Engine
