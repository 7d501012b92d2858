#include "view_model/CarriableItemVM.h"

#include "engine/core/Log.h"
#include "model/item_carrying/CarryableItem.h"

#include <string>

namespace ViewModel {

using Model::ItemCarrying::CarryableItem;
using Model::ItemCarrying::ISlot;

// Initialized already: the base reports it and the views hear it again, but the holders, the subscription to
// the item and the published keys stay; new holders would free what the views still use.
void CarriableItemVM::Initialize()
{
    if (Initialized()) {
        AViewModelBase::Initialize();
        return;
    }
    lastSlot = FreshHolder(spareLastSlot);
    newSlot = FreshHolder(spareNewSlot);

    CarryableItem* item = carryableItem.Get();
    delayIndex = item ? item->DelayIndex() : nullptr;
    if (!delayIndex)
        Engine::Log::Error("[CarriableItemVM] COULD NOT OBTAIN DelayIndex", this);
    if (item)
        item->OnCurrentSlotChanged.Add<&CarriableItemVM::UpdateSlotData>(this);

    PublishObservable(std::string(kLastSlotKey), lastSlot.get());
    PublishObservable(std::string(kNewSlotKey), newSlot.get());
    PublishObservable(std::string(kDelayIndexKey),
                      dynamic_cast<Model::Observable::IObjectObservableProperty*>(delayIndex.get()));
    PublishCommand(std::string(kPlacedKey), Abstract::CommandDelegate::Bind<&CarriableItemVM::Placed>(this));
    PublishCommandWithArguments(std::string(kDisplacedKey),
                                Abstract::CommandWithArgsDelegate::Bind<&CarriableItemVM::Displaced>(this));
    AViewModelBase::Initialize();
}

void CarriableItemVM::Cleanup()
{
    AViewModelBase::Cleanup();
    if (CarryableItem* item = carryableItem.Get())
        item->OnCurrentSlotChanged.Remove<&CarriableItemVM::UpdateSlotData>(this);
    if (lastSlot)
        spareLastSlot = lastSlot;
    if (newSlot)
        spareNewSlot = newSlot;
    TearDownObservable(lastSlot);
    TearDownObservable(newSlot);
    TearDownObservable(delayIndex);
}

// An item goes back and forth between its pool and the scene: the holders of its last run, cleaned up and held
// by nobody else, are as good as new ones and cost no allocation.
std::shared_ptr<CarriableItemVM::SlotHolder> CarriableItemVM::FreshHolder(std::shared_ptr<SlotHolder>& spare)
{
    std::shared_ptr<SlotHolder> holder = std::move(spare);
    if (holder && holder.use_count() == 1)
        return holder;
    return std::make_shared<SlotHolder>(nullptr);
}

void CarriableItemVM::UpdateSlotData(ISlot* currentSlot)
{
    if (!lastSlot || !newSlot)
        return; // not initialized: nobody presents the item
    if (ISlot* previous = newSlot->Value())
        lastSlot->SetValue(previous);
    newSlot->SetValue(currentSlot);
}

void CarriableItemVM::Placed()
{
    if (CarryableItem* item = carryableItem.Get())
        item->Placed();
}

void CarriableItemVM::Displaced(const std::vector<Engine::Value>& args)
{
    ISlot* previousSlot = args.empty() ? nullptr : args[0].AsObjectOf<ISlot>();
    if (CarryableItem* item = carryableItem.Get())
        item->Displaced(previousSlot);
}

} // namespace ViewModel
