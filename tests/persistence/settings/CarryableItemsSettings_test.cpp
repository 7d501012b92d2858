/*
 * Tests the loading of a settings document that pairs item types with the templates they are built
 * from. Problems are returned as texts that give the file name and the place inside the document,
 * such as "items.json: /Data/0/Key", and settings with a problem come back without rows. The
 * templates are real files in a temporary folder, read through a template library.
 */
#include "persistence/settings/CarryableItemsSettings.h"

#include "engine/scene_data/TemplateLibrary.h"
#include "model/item_carrying/ItemCarryingRegistration.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

using Persistence::Settings::CarryableItemsSettings;

namespace {

// The library is built from the folder's path, so assets must be declared before it.
struct SettingsFolder {
    TestSupport::TempFolder assets;
    Engine::TemplateLibrary library{assets.Path()};

    SettingsFolder()
    {
        // The template files name their components by text, such as "CarryableItem", so those
        // types have to be registered before a template is loaded.
        Model::ItemCarrying::RegisterItemCarryingComponents();
        std::filesystem::create_directories(assets.Path() / "templates");
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a test loads it.
        std::ofstream(assets.Path() / "templates/corpse.json")
            << R"({"nodes": [{"name": "Corpse", "components": [{"type": "CarryableItem", "fields": {"itemType": "Corpse"}}]}]})";
        std::ofstream(assets.Path() / "templates/stone.json") << R"({"nodes": [{"name": "Stone"}]})";
    }
};

} // namespace

TEST(CarryableItemsSettings, AFilePairsItemTypesWithTheirTemplates)
{
    SettingsFolder folder;
    std::ofstream(folder.assets.Path() / "items.json")
        << R"({"Data": [{"Key": "Corpse", "Prefab": "templates/corpse.json"}]})";

    auto result = CarryableItemsSettings::LoadFile(folder.assets.Path() / "items.json", folder.library);
    ASSERT_TRUE(result.Ok()) << testing::PrintToString(result.errors);
    ASSERT_EQ(result.settings.Data.size(), 1u);
    EXPECT_EQ(result.settings.Data[0].Key, Model::ItemCarrying::ECarryable::Corpse);
    // This is the name of the template's root node, not of the file corpse.json.
    EXPECT_EQ(result.settings.Data[0].Prefab.Name(), "Corpse");
}

TEST(CarryableItemsSettings, UnusableSettingsSayWhereAndKeepNoRow)
{
    struct Case {
        const char* document;
        const char* error;
    };
    const Case cases[] = {
        {R"({"Rows": []})", "items.json: /: expected an object with an array \"Data\""},
        {R"({"Data": [{"Key": "Ghost", "Prefab": "templates/corpse.json"}, {"Key": "Corpse", "Prefab": "templates/corpse.json"}]})",
         "items.json: /Data/0/Key: expected an item type, found the text \"Ghost\""},
        // Pools for no type, or of another template, would restore every saved corpse as nothing.
        {R"({"Data": []})", "items.json: /Data: item type Corpse has no row; give every item type a template"},
        {R"({"Data": [{"Key": "Corpse", "Prefab": "templates/stone.json"}]})",
         "items.json: /Data/0/Prefab: the template's root has no CarryableItem; give it one of type Corpse"},
        {R"({"Data": [{"Key": "Corpse", "Prefab": "templates/corpse.json"},
                      {"Key": "Corpse", "Prefab": "templates/corpse.json"}]})",
         "items.json: /Data/1/Key: item type Corpse has a row already"},
        {R"({"Data": [{"Key": "Corpse"}]})",
         "items.json: /Data/0: expected {\"Key\": an item type, \"Prefab\": a template file path}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        // A new folder and library for each case, so nothing loaded for one document can affect
        // the next.
        SettingsFolder folder;
        auto result = CarryableItemsSettings::Load(nlohmann::json::parse(c.document), "items.json", folder.library);
        // Exactly one error is expected. In the "Ghost" document the second row is good, so Corpse
        // is not reported as lacking a row, yet that good row is dropped with the bad one.
        EXPECT_EQ(result.errors, std::vector<std::string>{c.error});
        EXPECT_TRUE(result.settings.Data.empty());
    }
}

TEST(CarryableItemsSettings, AMissingTemplateIsReportedThroughTheLibrary)
{
    SettingsFolder folder;
    auto result = CarryableItemsSettings::Load(
        nlohmann::json::parse(R"({"Data": [{"Key": "Corpse", "Prefab": "templates/none.json"}]})"), "items.json",
        folder.library);
    ASSERT_EQ(result.errors.size(), 1u);
    // Only the start is compared, because the rest of the text is the library's own report.
    EXPECT_TRUE(result.errors[0].starts_with("items.json: /Data/0/Prefab: in the template: ")) << result.errors[0];
}
