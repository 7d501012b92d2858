/*
 * Checks that both view models can be found in the registry by type name, with their lifecycle
 * operations and the field that takes their model object.
 */
#include "view_model/ViewModelRegistration.h"

#include "engine/scene/ComponentRegistry.h"

#include <gtest/gtest.h>

TEST(ViewModelRegistration, TheLifecycleOperationsThatSceneEventsCallAreKnownByName)
{
    ViewModel::RegisterViewModelComponents();
    const auto& registry = Engine::ComponentRegistry::Instance();
    struct Case {
        const char* type;
        const char* field;
    };
    for (const Case& c : {Case{"ViewModel.CarriableItemVM", "carryableItem"}, Case{"ViewModel.ItemCarrierVM", "itemCarrier"}}) {
        SCOPED_TRACE(c.type);
        const auto* info = registry.Find(c.type);
        // Stops the test here, since the checks below go through the pointer.
        ASSERT_NE(info, nullptr);
        EXPECT_NE(info->FindOperation("Initialize"), nullptr);
        EXPECT_NE(info->FindOperation("Cleanup"), nullptr);
        EXPECT_NE(info->FindField(c.field), nullptr);
    }
}
