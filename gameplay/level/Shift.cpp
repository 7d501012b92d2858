/*
 * Runs the clock, score and end of one shift and mirrors them to the record store. OnStart first
 * restores what was saved and only then subscribes to the graves and the health bar. Burials and
 * filled graves lead to AddPoints, while the clock or an empty bar leads to End. Once the outcome
 * is set, time, points and damage are ignored.
 */
#include "gameplay/level/Shift.h"

#include "engine/scene/Scene.h"
#include "model/item_carrying/CarryableItemDump.h"

#include <cmath>

namespace Gameplay {

using Model::ItemCarrying::CarryableItem;
using Model::ItemCarrying::CarryableItemDump;

// Touches only the store, so a Shift already running keeps its values. Zero is also what Restore
// assumes for a missing record, and as an outcome it means Playing.
void Shift::ClearRun(Engine::IRecordStore& store)
{
    for (std::string_view name : {kScore, kSeconds, kOutcome, kDamage})
        store.SetRecord(name, 0);
}

void Shift::OnStart()
{
    Restore();
    Subscribe(true);
}

void Shift::OnDestruction() { Subscribe(false); }

void Shift::Restore()
{
    Engine::IRecordStore* store = records.Get();
    if (!store)
        return;
    best = store->Record(kBestScore).value_or(0);
    score = store->Record(kScore).value_or(0);
    elapsed = static_cast<float>(store->Record(kSeconds).value_or(0));
    clockWritten = static_cast<std::int64_t>(elapsed);
    // Any value other than the two endings leaves the shift playing. A restored ending sets the
    // outcome directly, so OnEnded is not raised again.
    const std::int64_t ended = store->Record(kOutcome).value_or(0);
    if (ended == static_cast<std::int64_t>(EShiftOutcome::Dawn) || ended == static_cast<std::int64_t>(EShiftOutcome::Overrun))
        outcome = static_cast<EShiftOutcome>(ended);
    // Before subscribing: bringing the bar back to where it stood is no hit.
    if (Engine::Slider* bar = health.Get(); bar)
        if (const std::int64_t damage = store->Record(kDamage).value_or(0); damage > 0)
            bar->SetValue(bar->MaxValue() - static_cast<float>(damage) / 1000.0f);
}

void Shift::Subscribe(bool on)
{
    // Keeps a repeated call from adding or removing the handlers twice.
    if (on == subscribed)
        return;
    subscribed = on;
    for (const auto& grave : graves) {
        CarryableItemDump* dump = grave.Get();
        if (!dump)
            continue;
        if (on) {
            dump->OnItemDumped.Add<&Shift::OnBuried>(this);
            dump->OnFull.Add<&Shift::OnGraveFull>(this);
        } else {
            dump->OnItemDumped.Remove<&Shift::OnBuried>(this);
            dump->OnFull.Remove<&Shift::OnGraveFull>(this);
        }
    }
    if (Engine::Slider* bar = health.Get()) {
        if (on)
            bar->OnValueChanged.Add<&Shift::OnHealthChanged>(this);
        else
            bar->OnValueChanged.Remove<&Shift::OnHealthChanged>(this);
    }
}

void Shift::EveryFrame()
{
    if (Ended())
        return;
    elapsed += GetScene().DeltaTime();
    if (elapsed >= lengthSeconds) {
        elapsed = lengthSeconds;
        End(EShiftOutcome::Dawn);
        return;
    }
    const auto whole = static_cast<std::int64_t>(elapsed);
    if (whole >= clockWritten + kClockEverySeconds) {
        // Rounds down to a multiple of five. A shift restored at 7 seconds next writes at 12,
        // storing 10, and then at 15.
        clockWritten = whole - whole % kClockEverySeconds;
        Write(kSeconds, clockWritten);
    }
}

void Shift::OnBuried(CarryableItem&) { AddPoints(pointsPerCorpse); }

void Shift::OnGraveFull() { AddPoints(pointsPerGrave); }

void Shift::OnHealthChanged(float value)
{
    Engine::Slider* bar = health.Get();
    if (!bar || Ended())
        return;
    // Written before the end is checked, so the last blow is stored too. On a bar from 0 to 1, a
    // value of 0.7 is stored as 300, which Restore turns back into 0.7.
    Write(kDamage, std::lround((bar->MaxValue() - value) * 1000.0f));
    if (value <= bar->MinValue() + kEmptyBar)
        End(EShiftOutcome::Overrun);
}

void Shift::AddPoints(std::int64_t points)
{
    if (Ended() || points == 0)
        return;
    score += points;
    Write(kScore, score);
    OnScoreChanged.Raise(score);
}

void Shift::End(EShiftOutcome how)
{
    // Set first, so that Ended() is already true for whatever the writes and the event below set
    // off.
    outcome = how;
    // Rounded up, unlike the running clock: a shift lost at 123.4 seconds is stored as 124.
    Write(kSeconds, static_cast<std::int64_t>(std::ceil(elapsed)));
    // Equalling the old best does not count as a new one.
    if (score > best) {
        best = score;
        newBest = true;
        Write(kBestScore, best);
    }
    // The outcome is written after the time and the best score, so a stored ending has its final
    // figures beside it. The event comes last, when Best() and NewBest() are up to date.
    Write(kOutcome, static_cast<std::int64_t>(how));
    OnEnded.Raise(how);
}

void Shift::Write(std::string_view name, std::int64_t value)
{
    if (Engine::IRecordStore* store = records.Get())
        store->SetRecord(name, value);
}

} // namespace Gameplay
