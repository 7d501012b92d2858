/*
 * Mirrors a dump's state onto the open, closed, fill and heap nodes. Two dump events keep a count
 * of corpses accepted but not yet landed and a timer that holds the pit open after each landing.
 * EveryFrame runs the timer down and calls Show only when the amount, that count or the open state
 * differs from what was last shown.
 */
#include "gameplay/level/GraveLook.h"

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "model/item_carrying/CarryableItemDump.h"

#include <algorithm>

namespace Gameplay {

namespace {

// A node scaled to nothing is still drawn; the heap keeps a little of itself until the grave closes.
constexpr float kHeapLeft = 0.35f;

} // namespace

void GraveLook::OnStart()
{
    if (auto* target = dump.Get()) {
        target->OnItemAccepted().Add<&GraveLook::OnItemAccepted>(this);
        target->OnItemDumped.Add<&GraveLook::OnItemDumped>(this);
        subscribed = target;
    }
    Show();
}

void GraveLook::OnDestruction()
{
    if (auto* target = subscribed.Get()) {
        target->OnItemAccepted().Remove<&GraveLook::OnItemAccepted>(this);
        target->OnItemDumped.Remove<&GraveLook::OnItemDumped>(this);
    }
}

void GraveLook::OnItemAccepted(Model::ItemCarrying::CarryableItem&) { ++inFlight; }

void GraveLook::OnItemDumped(Model::ItemCarrying::CarryableItem&)
{
    // Stops at zero, because a corpse accepted before OnStart subscribed can land without having
    // been counted.
    inFlight = std::max(0, inFlight - 1);
    // Each landing restarts the wait, so the pit closes closeAfter seconds after the last one, not
    // the first.
    lingering = closeAfter;
}

void GraveLook::EveryFrame()
{
    const auto* target = dump.Get();
    if (!target)
        return;
    if (lingering > 0)
        lingering = std::max(0.0f, lingering - GetNode().GetScene().DeltaTime());
    // Open() is compared too, because the timer running out changes neither of the two numbers.
    if (target->AmountCanAccept() != shownAmount || inFlight != shownInFlight || Open() != shownOpen)
        Show();
}

bool GraveLook::Takes() const
{
    const auto* target = dump.Get();
    return target && target->AmountCanAccept() != 0; // below zero: no limit
}

bool GraveLook::Open() const { return Takes() || inFlight > 0 || lingering > 0; }

float GraveLook::Filled() const
{
    const auto* target = dump.Get();
    if (!target || target->AmountCanAccept() < 0)
        return 0;
    // Without a set capacity, the current amount is weighed in as well, so the result holds even
    // before Show has updated mostSeen.
    const std::int32_t whole = capacity > 0 ? capacity : std::max(mostSeen, target->AmountCanAccept());
    // Nothing set and no room ever seen: the grave counts as full, which also avoids dividing by
    // zero.
    if (whole <= 0)
        return 1;
    // Accepted corpses are already off the amount, so those still in flight are taken out again.
    // With whole 10, room for 4 and 2 in flight, taken is 4 and the share 0.4.
    const float taken = static_cast<float>(whole - target->AmountCanAccept() - inFlight);
    return std::clamp(taken / static_cast<float>(whole), 0.0f, 1.0f);
}

void GraveLook::Show()
{
    const auto* target = dump.Get();
    if (!target)
        return;
    shownAmount = target->AmountCanAccept();
    shownInFlight = inFlight;
    // Must come before Filled(), which measures against mostSeen when capacity is 0.
    mostSeen = std::max(mostSeen, shownAmount);
    shownOpen = Open();
    if (auto* node = open.Get(); node && node->ActiveSelf() != shownOpen)
        node->SetActive(shownOpen);
    // The closed node should be the opposite of shownOpen, so being equal to it means it has to be
    // switched.
    if (auto* node = closed.Get(); node && node->ActiveSelf() == shownOpen)
        node->SetActive(!shownOpen);
    const float filled = Filled();
    if (auto* node = fill.Get()) {
        Engine::Vec3 scale = node->LocalScale();
        scale.z = filled;
        node->SetLocalScale(scale);
    }
    // At a share of 0.4 the scale is 0.35 + 0.65 * 0.6 = 0.74; an empty grave gives 1 and a full
    // one 0.35.
    if (auto* node = heap.Get())
        node->SetLocalScale(Engine::Vec3(kHeapLeft + (1 - kHeapLeft) * (1 - filled)));
}

} // namespace Gameplay
