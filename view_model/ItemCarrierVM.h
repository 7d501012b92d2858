#pragma once

#include "engine/core/Ref.h"
#include "model/observable/IObservableProperty.h"
#include "view_model/abstract/AViewModelBase.h"

#include <memory>
#include <string_view>

namespace Model::ItemCarrying {
class ItemCarrier;
}

namespace ViewModel {

// Publishes whether a carrier currently carries items. The scene calls Initialize once the carrier has
// started (its holder exists by then).
class ItemCarrierVM : public Abstract::AViewModelBase {
public:
    static constexpr std::string_view kCarriesItemsKey = "Carries items";

    // Designer-set.
    Engine::Ref<Model::ItemCarrying::ItemCarrier> itemCarrier;

    void Initialize() override;
    // Resets the carrier's own holder (false, no subscribers, nobody told); the carrier keeps writing to it.
    void Cleanup() override;

private:
    // The carrier's own holder, not a copy.
    std::shared_ptr<Model::Observable::IObservableProperty<bool>> carriesItems;
};

} // namespace ViewModel
