#pragma once

#include <string>
#include <vector>

namespace Testing {

// Records notifications as "name:argument" in the order they arrive, so a test asserts the exact sequence.
struct Recorder {
    std::vector<std::string> entries;
    void Add(std::string entry) { entries.push_back(std::move(entry)); }
    void Clear() { entries.clear(); }
};

} // namespace Testing
