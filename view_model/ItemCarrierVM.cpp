#include "view_model/ItemCarrierVM.h"

#include "model/item_carrying/ItemCarrier.h"
#include "model/observable/IObjectObservableProperty.h"

#include <string>

namespace ViewModel {

// Initialized already: the base reports it and the views hear it again; the key stays published once.
void ItemCarrierVM::Initialize()
{
    if (Initialized()) {
        AViewModelBase::Initialize();
        return;
    }
    Model::ItemCarrying::ItemCarrier* carrier = itemCarrier.Get();
    carriesItems = carrier ? carrier->CarriesItems() : nullptr;
    PublishObservable(std::string(kCarriesItemsKey),
                      dynamic_cast<Model::Observable::IObjectObservableProperty*>(carriesItems.get()));
    AViewModelBase::Initialize();
}

void ItemCarrierVM::Cleanup()
{
    AViewModelBase::Cleanup();
    TearDownObservable(carriesItems);
}

} // namespace ViewModel
