#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <string_view>

namespace Engine {
class Scene;
}

namespace App {

// A player made of rules, steering from outside the game as a person would, for recording golden sessions:
// what it decides goes through the loop's input like a finger's, so a replay needs no scripted player. It reads
// the scene and nothing random.
//  careful: fills the column at the racks and dropped stacks, unloads it into a grave that takes corpses, else
//           into the wagon.
//  reckless: the same, but every ten seconds it drops its column and walks into the nearest zombie for four.
class ScriptedPlayer {
public:
    enum class EStyle { Careful, Reckless };

    struct Decision {
        Engine::Vec2 stick{0};
        bool drop = false;
    };

    explicit ScriptedPlayer(EStyle style) : style(style) {}
    // "careful" or "reckless"; otherwise false.
    static bool StyleNamed(std::string_view name, EStyle& style);

    Decision Decide(Engine::Scene& scene, std::int64_t frame) const;

private:
    EStyle style;
};

} // namespace App
