#pragma once

#include "engine/core/Enum.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/inject/Inject.h"
#include "engine/prefs/IRecordStore.h"
#include "engine/scene/Component.h"
#include "engine/ui/Slider.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Model::ItemCarrying {
class CarryableItem;
class CarryableItemDump;
} // namespace Model::ItemCarrying

namespace Gameplay {

// How a night's shift stands: still on, done at dawn, or lost when the zombies brought the gravekeeper down.
enum class EShiftOutcome { Playing = 0, Dawn = 1, Overrun = 2 };

// The rules of a run. The gravekeeper works one night of `lengthSeconds`: every corpse buried in one of the
// graves scores `pointsPerCorpse`, every grave filled `pointsPerGrave`. The shift ends at dawn, or earlier when
// the health bar reaches its minimum. The score stops at the end; the best score is kept across runs.
//
// Everything a run has is written to the record store the moment it changes (the clock every few seconds), so a
// killed game comes back to the same shift, and to its end when it had ended. A fresh run begins only through
// ClearRun, which keeps the best score.
class Shift : public Engine::Component {
public:
    Engine::Ref<Engine::Slider> health;
    std::vector<Engine::Ref<Model::ItemCarrying::CarryableItemDump>> graves;
    float lengthSeconds = 300;
    std::int32_t pointsPerCorpse = 10;
    std::int32_t pointsPerGrave = 50;

    // Filled by the dependency container.
    Engine::Inject<Engine::IRecordStore> records;

    // Record names.
    static constexpr std::string_view kBestScore = "best_score";
    static constexpr std::string_view kScore = "shift_score";
    static constexpr std::string_view kSeconds = "shift_seconds";
    static constexpr std::string_view kOutcome = "shift_outcome";
    static constexpr std::string_view kDamage = "shift_damage"; // thousandths of the bar lost
    // How often the clock is written.
    static constexpr int kClockEverySeconds = 5;
    // A bar this close to its minimum counts as empty: ten hits of 0.1 need not add up to exactly 1.
    static constexpr float kEmptyBar = 1e-4f;

    // Makes the next start a fresh run; the best score stays.
    static void ClearRun(Engine::IRecordStore& store);

    void OnStart() override;
    void EveryFrame() override;
    void OnDestruction() override;

    EShiftOutcome Outcome() const { return outcome; }
    bool Ended() const { return outcome != EShiftOutcome::Playing; }
    std::int64_t Score() const { return score; }
    // The best of every run that ended, this one included once it has.
    std::int64_t Best() const { return best; }
    // This run's score beat the best that stood before it.
    bool NewBest() const { return newBest; }
    float Elapsed() const { return elapsed; }
    float Remaining() const { return elapsed < lengthSeconds ? lengthSeconds - elapsed : 0; }

    // Raised once, when the shift ends.
    Engine::Event<EShiftOutcome> OnEnded;
    Engine::Event<std::int64_t> OnScoreChanged;

private:
    void Restore();
    void Subscribe(bool on);
    void OnBuried(Model::ItemCarrying::CarryableItem& item);
    void OnGraveFull();
    void OnHealthChanged(float value);
    void AddPoints(std::int64_t points);
    void End(EShiftOutcome how);
    void Write(std::string_view name, std::int64_t value);

    EShiftOutcome outcome = EShiftOutcome::Playing;
    std::int64_t score = 0;
    std::int64_t best = 0;
    bool newBest = false;
    float elapsed = 0;
    std::int64_t clockWritten = 0;
    bool subscribed = false;
};

} // namespace Gameplay

template <>
struct Engine::EnumTraits<Gameplay::EShiftOutcome> {
    static constexpr std::string_view FullName = "Gameplay.EShiftOutcome";
    static constexpr std::array<std::pair<Gameplay::EShiftOutcome, std::string_view>, 3> Values{
        {{Gameplay::EShiftOutcome::Playing, "Playing"},
         {Gameplay::EShiftOutcome::Dawn, "Dawn"},
         {Gameplay::EShiftOutcome::Overrun, "Overrun"}}};
};
