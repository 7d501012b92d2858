#include "gameplay/level/GraveLook.h"

#include "engine/scene/Node.h"
#include "model/item_carrying/CarryableItemDump.h"

#include <algorithm>

namespace Gameplay {

namespace {

// A node scaled to nothing is still drawn; the heap keeps a little of itself until the grave closes.
constexpr float kHeapLeft = 0.35f;

} // namespace

void GraveLook::OnStart() { Show(); }

void GraveLook::EveryFrame()
{
    const auto* target = dump.Get();
    if (target && target->AmountCanAccept() != shownAmount)
        Show();
}

bool GraveLook::Open() const
{
    const auto* target = dump.Get();
    return target && target->AmountCanAccept() != 0; // below zero: no limit
}

float GraveLook::Filled() const
{
    const auto* target = dump.Get();
    if (!target || target->AmountCanAccept() < 0)
        return 0;
    const std::int32_t whole = capacity > 0 ? capacity : std::max(mostSeen, target->AmountCanAccept());
    if (whole <= 0)
        return 1;
    return std::clamp(1.0f - static_cast<float>(target->AmountCanAccept()) / static_cast<float>(whole), 0.0f, 1.0f);
}

void GraveLook::Show()
{
    const auto* target = dump.Get();
    if (!target)
        return;
    shownAmount = target->AmountCanAccept();
    mostSeen = std::max(mostSeen, shownAmount);
    const bool isOpen = shownAmount != 0;
    if (auto* node = open.Get(); node && node->ActiveSelf() != isOpen)
        node->SetActive(isOpen);
    if (auto* node = closed.Get(); node && node->ActiveSelf() == isOpen)
        node->SetActive(!isOpen);
    const float filled = Filled();
    if (auto* node = fill.Get()) {
        Engine::Vec3 scale = node->LocalScale();
        scale.z = filled;
        node->SetLocalScale(scale);
    }
    if (auto* node = heap.Get())
        node->SetLocalScale(Engine::Vec3(kHeapLeft + (1 - kHeapLeft) * (1 - filled)));
}

} // namespace Gameplay
