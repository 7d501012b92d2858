#pragma once

#include <array>
#include <string>
#include <string_view>

namespace Engine {

// Physics layers by name. Layer 0 is "Default"; the level names the others ("trigger").
class Layers {
public:
    static constexpr int kCount = 32;

    Layers() { names[0] = "Default"; }

    // -1 for a name no layer has, as the usual host does.
    int NameToLayer(std::string_view name) const
    {
        for (int i = 0; i < kCount; ++i)
            if (!names[i].empty() && names[i] == name)
                return i;
        return -1;
    }
    const std::string& LayerToName(int layer) const { return names[layer]; }
    // The layer of that name, given the first free number if it is new.
    int Define(std::string_view name)
    {
        if (int existing = NameToLayer(name); existing >= 0)
            return existing;
        for (int i = 1; i < kCount; ++i)
            if (names[i].empty()) {
                names[i] = std::string(name);
                return i;
            }
        return -1;
    }

private:
    std::array<std::string, kCount> names;
};

} // namespace Engine
