#pragma once

#include "engine/core/Log.h"

#include <cstddef>

namespace App {

// While it lives, counts the error lines about objects that keep saved state (their node carries a state
// serializer), and passes every line on to the sink that was in place. The game's first frame, where everything
// restores, runs under one, so that problems with saved entries can be traced back to the save file.
class RestoreProblemCounter final : public Engine::ILogSink {
public:
    RestoreProblemCounter();
    ~RestoreProblemCounter() override;
    RestoreProblemCounter(const RestoreProblemCounter&) = delete;
    RestoreProblemCounter& operator=(const RestoreProblemCounter&) = delete;

    std::size_t Count() const { return count; }

    void Write(Engine::ELogLevel level, std::string_view text, const Engine::Object* context) override;

private:
    Engine::ILogSink* previous;  // as SetSink returned it: null is the default sink
    Engine::ILogSink* forwardTo; // the sink actually in place before
    std::size_t count = 0;
};

} // namespace App
