#include "model/item_carrying/StackSpawner.h"

#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/CarryableItemSpawner.h"

#include <algorithm>

namespace Model::ItemCarrying {

void StackSpawner::OnStart()
{
    if (AllRecipientsInitialized()) {
        SpawnAll();
        return;
    }
    waiting = true;
    for (const auto& recepient : spawner->Recepients())
        if (CarryableItemSlot* slot = recepient.Get(); slot && !slot->Initialized())
            slot->OnInitializied().Add<&StackSpawner::OnRecipientInitialized>(this);
}

void StackSpawner::OnDestruction() { Unsubscribe(); }

void StackSpawner::OnRecipientInitialized()
{
    if (!waiting || !AllRecipientsInitialized())
        return;
    Unsubscribe();
    SpawnAll();
}

// A recipient destroyed before it started never will; it is not waited for.
bool StackSpawner::AllRecipientsInitialized() const
{
    const auto& recepients = spawner->Recepients();
    return std::all_of(recepients.begin(), recepients.end(),
                       [](const Engine::Ref<CarryableItemSlot>& slot) { return !slot || slot->Initialized(); });
}

void StackSpawner::Unsubscribe()
{
    if (!waiting)
        return;
    waiting = false;
    if (CarryableItemSpawner* owner = spawner.Get())
        for (const auto& recepient : owner->Recepients())
            if (CarryableItemSlot* slot = recepient.Get())
                slot->OnInitializied().Remove<&StackSpawner::OnRecipientInitialized>(this);
}

// One pass in recipient order, so every free recipient that takes the type gets one item. Filling until no
// recipient is free never ended for a recipient that passes each item straight on.
void StackSpawner::SpawnAll() { spawner->Spawn(0); }

} // namespace Model::ItemCarrying
