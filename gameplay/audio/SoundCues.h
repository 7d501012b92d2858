#pragma once

#include "engine/audio/Synth.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace Engine {
class Scene;
} // namespace Engine

namespace Gameplay {

class ZombieHP;

// GameOver ends a shift the zombies won, Dawn one the gravekeeper saw through.
enum class ECue : std::uint8_t {
    PickUp,
    Drop,
    Unload,
    WagonTakes,
    Shot,
    ZombieHit,
    ZombieDeath,
    PlayerHit,
    GameOver,
    Dawn
};
inline constexpr std::size_t kCueCount = 10;

inline constexpr std::array<ECue, kCueCount> kAllCues{ECue::PickUp,      ECue::Drop,      ECue::Unload,   ECue::WagonTakes,
                                                      ECue::Shot,        ECue::ZombieHit, ECue::ZombieDeath,
                                                      ECue::PlayerHit,   ECue::GameOver,  ECue::Dawn};

std::string_view CueName(ECue cue);
// The effect each cue plays, generated at start: no recorded sound is shipped.
Engine::SoundRecipe CueRecipe(ECue cue);

// Hears the scene's own events and notes the cues they call for; whoever plays sounds takes them once a frame.
// It only listens: no component behaves differently for it. Its handlers keep the notes they write alive, so a
// scene that outlives the cues, or raises events while it is torn down, reaches nothing freed.
class SoundCues {
public:
    using Heard = std::array<std::uint16_t, kCueCount>; // how often each cue was called for

    SoundCues();

    // Subscribes to every carrier slot, grave, drop action, shooter, health bar, zombie spawner and shift of the
    // scene, and to each zombie as it is spawned. Call once per scene, after it loaded.
    void Watch(Engine::Scene& scene);
    // What was heard since the last call.
    Heard TakeHeard();

private:
    struct Notes;
    static void WatchZombie(const std::shared_ptr<Notes>& notes, ZombieHP& zombie);

    std::shared_ptr<Notes> notes;
};

} // namespace Gameplay
