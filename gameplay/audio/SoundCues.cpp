/*
 * Listens to a scene's events and counts how often each cue is called for; it plays nothing
 * itself. Watch subscribes to the objects it finds, and its spawner handler extends this to
 * zombies that arrive later. The handlers write to one shared Notes object, which TakeHeard copies
 * and clears, so counts build up between two calls. CueName and CueRecipe are plain lookups from a
 * cue to its label and its synthesised layers.
 */
#include "gameplay/audio/SoundCues.h"

#include "engine/core/Delegate.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Slider.h"
#include "gameplay/PlayerDamage.h"
#include "gameplay/SceneComponents.h"
#include "gameplay/Shooting.h"
#include "gameplay/ZombieHP.h"
#include "gameplay/level/DropStackAction.h"
#include "gameplay/level/Shift.h"
#include "gameplay/level/ZombieSpawner.h"
#include "model/item_carrying/CarryableItemDump.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/ItemCarrier.h"
#include "model/item_carrying/ItemStack.h"

#include <vector>

namespace Gameplay {

using Engine::EWaveform;

struct SoundCues::Notes {
    Heard heard{};
    void Note(ECue cue)
    {
        // The cue's enum value is the index, so kCueCount must grow with ECue or a new cue would
        // write past the array.
        auto& count = heard[static_cast<std::size_t>(cue)];
        // Stops at 65535: one more step would wrap to 0 and read as a cue that was not heard.
        if (count < UINT16_MAX)
            ++count;
    }
};

std::string_view CueName(ECue cue)
{
    switch (cue) {
    case ECue::PickUp: return "pick-up";
    case ECue::Drop: return "drop";
    case ECue::Unload: return "unload";
    case ECue::WagonTakes: return "wagon takes the column";
    case ECue::Shot: return "shot";
    case ECue::ZombieHit: return "zombie hit";
    case ECue::ZombieDeath: return "zombie death";
    case ECue::PlayerHit: return "player hit";
    case ECue::GameOver: return "game over";
    case ECue::Dawn: return "dawn";
    }
    // Reached only by a value outside the enum. The switch has no default, which lets a compiler
    // warn when a new cue is left out.
    return "?";
}

// Layers: waveform, start Hz, end Hz, start s, length s, attack s, gain.
Engine::SoundRecipe CueRecipe(ECue cue)
{
    switch (cue) {
    case ECue::PickUp: // a short rising pop
        return {{{EWaveform::Sine, 320, 960, 0, 0.07f, 0.002f, 1},
                 {EWaveform::Noise, 5000, 3000, 0, 0.012f, 0.001f, 0.25f}},
                0.45f};
    case ECue::Drop: // a soft thud on the ground
        return {{{EWaveform::Sine, 170, 55, 0, 0.2f, 0.003f, 1}, {EWaveform::Noise, 900, 200, 0, 0.14f, 0.002f, 0.7f}},
                0.6f};
    case ECue::Unload: // a body settling into earth
        return {{{EWaveform::Noise, 700, 160, 0, 0.24f, 0.004f, 1}, {EWaveform::Sine, 120, 70, 0, 0.2f, 0.004f, 0.8f}},
                0.55f};
    case ECue::WagonTakes: // two bright notes and a knock of wood
        // The second note starts at 0.09 s while the first lasts until 0.16 s, so they overlap;
        // the cue ends at 0.09 + 0.26 = 0.35 s.
        return {{{EWaveform::Triangle, 523, 523, 0, 0.16f, 0.004f, 1},
                 {EWaveform::Triangle, 784, 784, 0.09f, 0.26f, 0.004f, 1},
                 {EWaveform::Noise, 1800, 900, 0, 0.03f, 0.001f, 0.5f}},
                0.5f};
    case ECue::Shot: // a crack and a low boom
        return {{{EWaveform::Noise, 7000, 350, 0, 0.2f, 0.001f, 1}, {EWaveform::Square, 140, 45, 0, 0.09f, 0.001f, 0.35f}},
                0.75f};
    case ECue::ZombieHit: // a wet smack
        return {{{EWaveform::Square, 230, 140, 0, 0.09f, 0.002f, 0.5f},
                 {EWaveform::Noise, 2200, 600, 0, 0.07f, 0.001f, 1}},
                0.55f};
    case ECue::ZombieDeath: // a falling groan
        // The noise enters at 0.05 s and ends at 0.45 s, inside the 0.55 s of the saw.
        return {{{EWaveform::Saw, 210, 55, 0, 0.55f, 0.02f, 1}, {EWaveform::Noise, 900, 180, 0.05f, 0.4f, 0.02f, 0.35f}},
                0.55f};
    case ECue::PlayerHit: // a sharp falling buzz
        return {{{EWaveform::Square, 520, 250, 0, 0.15f, 0.002f, 0.6f}, {EWaveform::Sine, 95, 60, 0, 0.16f, 0.002f, 1}},
                0.6f};
    case ECue::GameOver: // three falling notes over a low hum
        // Notes start 0.32 s apart and last longer than that, so each runs into the next. The last
        // ends at 1.54 s, just after the hum.
        return {{{EWaveform::Triangle, 392, 392, 0, 0.38f, 0.01f, 1},
                 {EWaveform::Triangle, 311, 311, 0.32f, 0.4f, 0.01f, 1},
                 {EWaveform::Triangle, 233, 220, 0.64f, 0.9f, 0.01f, 1},
                 {EWaveform::Sine, 58, 52, 0, 1.5f, 0.05f, 0.6f}},
                0.6f};
    case ECue::Dawn: // three rising notes and a bright chord
        // The chord forms at 0.44 s, when the third note and the sine start together while the
        // second note still sounds until 0.52 s.
        return {{{EWaveform::Triangle, 392, 392, 0, 0.3f, 0.01f, 1},
                 {EWaveform::Triangle, 494, 494, 0.22f, 0.3f, 0.01f, 1},
                 {EWaveform::Triangle, 587, 587, 0.44f, 1.0f, 0.01f, 1},
                 {EWaveform::Sine, 784, 784, 0.44f, 0.9f, 0.02f, 0.4f}},
                0.55f};
    }
    // A value outside the enum gets an empty recipe.
    return {};
}

// Allocated once and kept: handlers hold this same object, so a new one would leave them writing
// where TakeHeard no longer reads.
SoundCues::SoundCues() : notes(std::make_shared<Notes>()) {}

SoundCues::Heard SoundCues::TakeHeard()
{
    const Heard heard = notes->heard;
    notes->heard = {};
    return heard;
}

// The zombie's own events go with it; nothing is left to unsubscribe when it is freed.
void SoundCues::WatchZombie(const std::shared_ptr<Notes>& shared, ZombieHP& zombie)
{
    // With hp at 2, the first bullet notes ZombieHit. The second sets dead before raising OnHit,
    // so that handler stays quiet and onDeath notes ZombieDeath later.
    Engine::Ref<ZombieHP> ref(&zombie);
    // The killing hit sounds as the death instead.
    zombie.OnHit.Add(Engine::Delegate<>::Lambda(shared.get(), [shared, ref] {
        if (ref && !ref->dead)
            shared->Note(ECue::ZombieHit);
    }));
    zombie.onDeath.Add(Engine::Delegate<>::Lambda(shared.get(), [shared] { shared->Note(ECue::ZombieDeath); }));
}

void SoundCues::Watch(Engine::Scene& scene)
{
    using namespace Model::ItemCarrying;
    // Only a reference here, but each lambda that captures it copies the pointer and so owns a
    // share of the notes.
    const std::shared_ptr<Notes>& shared = notes;
    for (ItemCarrier* carrier : AllOf<ItemCarrier>(scene)) {
        if (!carrier->stack)
            continue;
        // Chosen once, when subscribing. The cue is noted per accepted item, so three items taken
        // by the wagon count as three WagonTakes.
        const ECue cue = carrier->CarrierType() == ECarrierType::WAGON ? ECue::WagonTakes : ECue::PickUp;
        for (const auto& slot : carrier->Stack().Slots())
            if (slot)
                slot->OnItemAccepted().Add(Engine::Delegate<CarryableItem&>::Lambda(
                    shared.get(), [shared, cue](CarryableItem&) { shared->Note(cue); }));
    }
    for (CarryableItemDump* dump : AllOf<CarryableItemDump>(scene))
        dump->OnItemDumped.Add(Engine::Delegate<CarryableItem&>::Lambda(
            shared.get(), [shared](CarryableItem&) { shared->Note(ECue::Unload); }));
    for (DropStackAction* action : AllOf<DropStackAction>(scene))
        action->OnDropped.Add(Engine::Delegate<>::Lambda(shared.get(), [shared] { shared->Note(ECue::Drop); }));
    for (Shooting* shooter : AllOf<Shooting>(scene))
        shooter->OnFired.Add(Engine::Delegate<>::Lambda(shared.get(), [shared] { shared->Note(ECue::Shot); }));
    for (PlayerDamage* damage : AllOf<PlayerDamage>(scene)) {
        Engine::Slider* bar = damage->slider.Get();
        if (!bar)
            continue;
        // The bar also rises (a fresh run fills it); only a fall is a hit.
        bar->OnValueChanged.Add(Engine::Delegate<float>::Lambda(
            shared.get(), [shared, last = bar->Value()](float value) mutable {
                // Compares with the previous value, which starts as the bar's value at
                // subscription; the lambda is mutable so that it can carry this from call to call.
                if (value < last)
                    shared->Note(ECue::PlayerHit);
                // Updated on rises too. For 100, 80, 100, 90 this notes two hits; if last stayed
                // at 80 after the refill, the fall to 90 would be missed.
                last = value;
            }));
    }
    for (Shift* shift : AllOf<Shift>(scene))
        shift->OnEnded.Add(Engine::Delegate<EShiftOutcome>::Lambda(shared.get(), [shared](EShiftOutcome outcome) {
            // Any outcome other than Dawn counts as GameOver.
            shared->Note(outcome == EShiftOutcome::Dawn ? ECue::Dawn : ECue::GameOver);
        }));
    for (ZombieHP* zombie : AllOf<ZombieHP>(scene))
        WatchZombie(shared, *zombie);
    // The handler uses the shared notes and a static method instead of this, so it still works
    // after the SoundCues object is gone.
    for (ZombieSpawner* spawner : AllOf<ZombieSpawner>(scene))
        spawner->OnSpawned.Add(Engine::Delegate<ZombieHP&>::Lambda(
            shared.get(), [shared](ZombieHP& zombie) { WatchZombie(shared, zombie); }));
}

} // namespace Gameplay
