#include "model/item_carrying/DynamicStackManager.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "helpers/StringExtensionMethods.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "extensions/StringExtensions.h"
#include "extensions/Vector3Extensions.h"
#include "model/item_carrying/CarryableItem.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/DynamicStack.h"
#include "model/item_carrying/ItemCarrier.h"
#include "model/item_carrying/ItemStack.h"
#include "model/prefab_management/ObjectsFactory.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace Model::ItemCarrying {

namespace {

// The whole piece must be a decimal int; surrounding white space and a sign are allowed, as the host's integer
// parsing allows them.
bool ParseIndex(std::string_view text, std::int32_t& index)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const char* last = text.data() + text.size();
    auto [end, error] = std::from_chars(text.data(), last, index);
    return !text.empty() && error == std::errc() && end == last;
}

} // namespace

void DynamicStackManager::OnStart() { Restore(); }

// Handlers left on live stacks would call a manager that is gone.
void DynamicStackManager::OnDestruction()
{
    for (auto& [index, stack] : stackDatabase)
        if (DynamicStack* alive = stack.Get())
            alive->OnStackCollected.Remove(CollectedHandler(index));
}

// The list record is not written back here: a damaged entry is reported and skipped, and the user's save stays
// as it was until the next drop or collection writes the live stacks.
void DynamicStackManager::Restore()
{
    if (!serializer->StateSerialized())
        return;
    std::string record;
    try {
        record = serializer->GetStateGeneric<std::string>();
    } catch (const Engine::GameException& error) {
        Engine::Log::Error("[DynamicStackManager] The stack list under key \"" + serializer->Key() +
                               "\" cannot be read: " + error.what() + "; no dropped stack was restored",
                           &GetNode());
        return;
    }
    if (record.empty()) {
        serializer->RemoveState();
        return;
    }
    std::string_view rest = record;
    for (;;) {
        const std::size_t bar = rest.find('|');
        RestoreEntry(rest.substr(0, bar));
        if (bar == std::string_view::npos)
            return;
        rest.remove_prefix(bar + 1);
    }
}

void DynamicStackManager::RestoreEntry(std::string_view entry)
{
    const std::size_t at = entry.find('@');
    if (at == std::string_view::npos) {
        ReportDamagedEntry(entry, "it has no \"@\"");
        keptEntries.emplace_back(entry);
        return;
    }
    std::int32_t index = 0;
    if (!ParseIndex(entry.substr(0, at), index)) {
        ReportDamagedEntry(entry, "its index is not a whole number");
        keptEntries.emplace_back(entry);
        return;
    }
    if (stackDatabase.contains(index) || keptIndices.contains(index)) {
        ReportDamagedEntry(entry, "its index is listed before");
        keptEntries.emplace_back(entry);
        return;
    }
    const auto keep = [&] {
        keptEntries.emplace_back(entry);
        keptIndices.insert(index);
    };
    // Pieces after a second "@" carry nothing.
    std::string_view positionText = entry.substr(at + 1);
    positionText = positionText.substr(0, positionText.find('@'));
    Engine::Vec3 position;
    try {
        position = Extentions::StringExtensions::ToVector3(positionText);
    } catch (const Engine::GameException& error) {
        ReportDamagedEntry(entry, std::string("its position cannot be read (") + error.what() + ")");
        keep();
        return;
    }
    // A stack nobody can reach: the manager never writes such a position.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
        ReportDamagedEntry(entry, "its position is not finite");
        keep();
        return;
    }
    DynamicStack* stack = CreateStack(index, position);
    if (!stack || stack->SpawnFromSave(ContentsKey(index)))
        return;
    // Contents that cannot be read stay as they are, and so does the entry naming them. The stack goes without
    // its serializer, so that finding itself empty it cannot remove the record.
    stackDatabase.erase(index);
    stack->OnStackCollected.Clear();
    stack->serializer = nullptr;
    GetScene().Destroy(stack->GetNode());
    keep();
}

void DynamicStackManager::ReportDamagedEntry(std::string_view entry, const std::string& reason) const
{
    Engine::Log::Error("[DynamicStackManager] Entry \"" + Engine::Abridged(entry) +
                           "\" of the stack list under key \"" +
                           serializer->Key() + "\" was not restored: " + reason,
                       &GetNode());
}

// In this order: find the free index, create and register the stack, give it the carrier's types, empty the
// carrier, write the list.
void DynamicStackManager::SpawnStack(Engine::Vec3 coordinates, ItemCarrier* carrier)
{
    if (!carrier)
        throw Engine::ArgumentException("[DynamicStackManager] NO CARRIER TO DROP THE STACK OF");
    std::int32_t index = 0;
    while (stackDatabase.contains(index) || keptIndices.contains(index))
        ++index;
    const float height = dynamicStackPrefab.Root().Position().y;
    DynamicStack* stack = CreateStack(index, {coordinates.x, height, coordinates.z});
    if (!stack)
        return;

    // Top-most first, as many as the stack's slots take; the carrier keeps the rest rather than losing them.
    ItemStack& carried = carrier->Stack();
    std::vector<ECarryable> items;
    for (auto slot = carried.Slots().rbegin(); slot != carried.Slots().rend(); ++slot)
        if ((*slot)->Occupied())
            items.push_back((*slot)->Item()->ItemType());
    const std::size_t dropped = stack->SpawnFromCarrierInventory(ContentsKey(index), items);
    carried.EmptyTop(static_cast<std::int32_t>(dropped));
    Save();
}

DynamicStack* DynamicStackManager::CreateStack(std::int32_t index, Engine::Vec3 position)
{
    Engine::Node& root = objectsFactory->Create(dynamicStackPrefab, position, Engine::Math::Identity);
    DynamicStack* stack = root.GetComponent<DynamicStack>();
    if (!stack) {
        Engine::Log::Error("[DynamicStackManager] The dropped-stack template \"" + dynamicStackPrefab.Name() +
                               "\" has no DynamicStack on its root",
                           &GetNode());
        GetScene().Destroy(root);
        return nullptr;
    }
    stackDatabase.emplace(index, stack);
    stack->OnStackCollected.Add(CollectedHandler(index));
    return stack;
}

// The stack's whole OnStackCollected is cleared, not only this handler, so it reaches the manager once.
Engine::Delegate<> DynamicStackManager::CollectedHandler(std::int32_t index)
{
    return Engine::Delegate<>::Lambda(this, [this, index] {
        auto found = stackDatabase.find(index);
        if (found == stackDatabase.end())
            return;
        Engine::Ref<DynamicStack> stack = found->second;
        stackDatabase.erase(found);
        if (DynamicStack* alive = stack.Get())
            alive->OnStackCollected.Clear();
        Save();
    });
}

std::string DynamicStackManager::ContentsKey(std::int32_t index) const { return keyPrefix + std::to_string(index); }

void DynamicStackManager::Save()
{
    std::string record;
    for (const auto& [index, stack] : stackDatabase) {
        // A stack destroyed by other means than collection has nothing left to restore.
        if (!stack)
            continue;
        if (!record.empty())
            record += '|';
        record += std::to_string(index) + "@" +
                  Extentions::Vector3Extensions::ToSerializedString(stack->GetNode().Position());
    }
    for (const std::string& kept : keptEntries) {
        if (!record.empty())
            record += '|';
        record += kept;
    }
    serializer->SetStateGeneric<std::string>(record);
}

} // namespace Model::ItemCarrying
