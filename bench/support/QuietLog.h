#pragma once

#include "engine/core/Log.h"

namespace Bench {

// While it lives, the game's log lines go nowhere: printing them is the console's cost, not the frame's.
class QuietLog final : public Engine::ILogSink {
public:
    QuietLog() : previous(Engine::Log::SetSink(this)) {}
    ~QuietLog() override { Engine::Log::SetSink(previous); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

    void Write(Engine::ELogLevel, std::string_view, const Engine::Object*) override {}

private:
    Engine::ILogSink* previous;
};

} // namespace Bench
