/*
 * Registers both view models in the one shared registry, each with its field and its two lifecycle
 * operations. The operations are pointers to virtual methods, so a call on a further derived
 * object runs that object's own override.
 */
#include "view_model/ViewModelRegistration.h"

#include "engine/scene/ComponentRegistry.h"
#include "model/item_carrying/CarryableItem.h"
#include "view_model/CarriableItemVM.h"
#include "model/item_carrying/ItemCarrier.h"
#include "view_model/ItemCarrierVM.h"

namespace ViewModel {

void RegisterViewModelComponents()
{
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<CarriableItemVM>()
        .Field("carryableItem", &CarriableItemVM::carryableItem)
        .Operation("Initialize", &CarriableItemVM::Initialize)
        .Operation("Cleanup", &CarriableItemVM::Cleanup);
    registry.Register<ItemCarrierVM>()
        .Field("itemCarrier", &ItemCarrierVM::itemCarrier)
        .Operation("Initialize", &ItemCarrierVM::Initialize)
        .Operation("Cleanup", &ItemCarrierVM::Cleanup);
}

} // namespace ViewModel
