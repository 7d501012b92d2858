/*
 * Turns one graveyard document into many yards by editing a JSON copy for each and loading it
 * under its own positioned node. Load reads the document once, seeds the save, then builds and
 * loads the yards in turn. The scene data and the seeded save meet only through shared helpers:
 * StackListKey and StackPrefix name the keys on both sides, and YardOrigin places both the yard
 * nodes and the stacks, so a change to one of these must serve both.
 */
#include "app/StressLevel.h"

#include "engine/core/PortableMath.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "gameplay/level/CorpseDrop.h"
#include "extensions/Vector3Extensions.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>
#include <string_view>

namespace App {

namespace {

using Json = nlohmann::json;

// Far enough apart that no trigger, zombie or flight of one yard ever reaches another.
constexpr float kYardSpacing = 80.0f;
constexpr float kSlotPitch = 0.6f;
constexpr float kRackInset = 3.0f;
constexpr float kRiflemanRing = 9.0f;
constexpr int kStackSlots = 8;

// Searches this array only, not the children of its nodes. The pointer leads into the array, so
// adding or erasing nodes can leave it dangling.
Json* FindNode(Json& nodes, std::string_view name)
{
    for (Json& node : nodes)
        if (node.value("name", "") == name)
            return &node;
    return nullptr;
}

Json* FindComponent(Json& node, std::string_view type)
{
    if (auto components = node.find("components"); components != node.end())
        for (Json& component : *components)
            if (component.value("type", "") == type)
                return &component;
    return nullptr;
}

template <class F>
void ForEachComponent(Json& node, F&& visit)
{
    if (auto components = node.find("components"); components != node.end())
        for (Json& component : *components)
            visit(component);
    if (auto children = node.find("children"); children != node.end())
        for (Json& child : *children)
            ForEachComponent(child, visit);
}

// Every text that names `from` or a node below it names the same node under `to` instead.
void RenamePaths(Json& value, const std::string& from, const std::string& to)
{
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        // The slash test keeps longer names apart: renaming "Rifleman" to "Rifleman1" turns
        // "Rifleman/Gun" into "Rifleman1/Gun" but leaves "Rifleman2/Gun" alone.
        if (text == from || (text.size() > from.size() && text.compare(0, from.size(), from) == 0 &&
                             text[from.size()] == '/'))
            value = to + text.substr(from.size());
    } else if (value.is_structured()) {
        for (Json& item : value)
            RenamePaths(item, from, to);
    }
}

Engine::Vec3 YardOrigin(int index, int yards)
{
    // The yards fill a roughly square grid: 8 yards give 3 columns, so index 5 lies in column 2,
    // row 1, at (160, 0, 80). Taking at least 1 keeps the divisor from being zero.
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(std::max(yards, 1)))));
    return {static_cast<float>(index % columns) * kYardSpacing, 0.0f,
            static_cast<float>(index / columns) * kYardSpacing};
}

// Where the seeded stacks of a yard lie, inside the yard: two rows between the start and the graves, clear of
// the path down the middle.
Engine::Vec3 StackPlace(int stack)
{
    constexpr float xs[] = {-9.0f, -6.5f, -4.0f, 4.0f, 6.5f, 9.0f};
    // Six stacks to a row, with the integer divisions intended. Stack 7 is in row 1, at x -6.5 and
    // z -6.7; stack 12 starts the next pair of rows, shifted by 0.4 and -1.0 to x -8.6 and z -5.5.
    const int row = stack / 6;
    return {xs[stack % 6] + (row / 2) * 0.4f, 0.05f, -4.5f - static_cast<float>(row % 2) * 2.2f - (row / 2) * 1.0f};
}

std::string KeyStem(const std::string& key)
{
    std::size_t end = key.size();
    // "rack_12" gives "rack_"; a key of digits alone gives an empty stem. The cast matters because
    // isdigit is undefined for negative char values.
    while (end > 0 && std::isdigit(static_cast<unsigned char>(key[end - 1])))
        --end;
    return key.substr(0, end);
}

// The rack keeps its first slot as the pattern of every slot: a grid of `columns` across, every slot saving
// under the rack's key stem and its number. The grid grows outwards, out of the riflemen's range: a resting
// corpse inside a range would be heard every physics step.
void GrowRack(Json& rack, const StressSize& size)
{
    const std::string name = rack.value("name", "");
    Json& children = rack["children"];
    Json pattern;
    Json kept = Json::array();
    for (Json& child : children) {
        if (child.value("name", "").starts_with("Slot")) {
            if (pattern.is_null())
                pattern = child;
        } else {
            kept.push_back(child);
        }
    }
    // Without a slot to copy, the rack keeps the children it has.
    if (pattern.is_null())
        return;
    const float height = pattern["position"][1].get<float>();
    const float side = rack["position"][0].get<float>() < 0 ? -1.0f : 1.0f;
    std::string stem = "rack_";
    if (Json* serializer = FindComponent(pattern, "PersistentStateSerializer"))
        stem = KeyStem((*serializer)["fields"].value("Key", "rack_0"));

    const int columns = std::max(size.rackColumns, 1);
    // Rounds up, so that a part-filled last row counts: 580 slots in 20 columns make 29 rows, 581
    // make 30.
    const int rows = (size.rackSlots + columns - 1) / columns;
    Json recipients = Json::array();
    for (int k = 0; k < size.rackSlots; ++k) {
        Json slot = pattern;
        const std::string slotName = "Slot" + std::to_string(k);
        const std::string path = name + "/" + slotName;
        slot["name"] = slotName;
        // With 20 columns, slot 25 is in column 5 of row 1: 6.0 out from the rack's origin on its
        // own side and 0.6 along z.
        slot["position"] = {side * (kRackInset + static_cast<float>(k % columns) * kSlotPitch), height,
                            static_cast<float>(k / columns) * kSlotPitch};
        if (Json* component = FindComponent(slot, "CarryableItemSlot"))
            (*component)["fields"]["serializer"] = path;
        if (Json* component = FindComponent(slot, "PersistentStateSerializer"))
            (*component)["fields"]["Key"] = stem + std::to_string(k);
        kept.push_back(std::move(slot));
        recipients.push_back(path);
    }
    // Must precede the search for the table below, whose pointer has to lead into the final array.
    children = std::move(kept);
    if (Json* spawner = FindComponent(rack, "CarryableItemSpawner"))
        (*spawner)["fields"]["recepients"] = std::move(recipients);
    // The table is stretched under the grid and centred on it: 20 columns and 29 rows give a size
    // of 12 by 17.4, centred 8.7 out and 8.4 along.
    if (Json* table = FindNode(children, "Table"))
        if (Json* mesh = FindComponent(*table, "MeshRenderer")) {
            (*mesh)["fields"]["size"] = {columns * kSlotPitch, 0.44f, rows * kSlotPitch};
            (*table)["position"] = {side * (kRackInset + (columns - 1) * kSlotPitch / 2), 0.22f,
                                    (rows - 1) * kSlotPitch / 2};
        }
}

std::string StackListKey(int yard) { return "yard" + std::to_string(yard) + "_dropped_stacks"; }
std::string StackPrefix(int yard) { return "yard" + std::to_string(yard) + "_stack_"; }

} // namespace

std::size_t StressLevel::Items() const
{
    // The default size gives 8 * (2 * 580 + 8 * 12) = 10048.
    return static_cast<std::size_t>(size.yards) *
           static_cast<std::size_t>(2 * size.rackSlots + kStackSlots * size.droppedStacks);
}

// In this order: racks grow, riflemen are copied from the first (so copies carry its settings), keys get the
// yard's prefix, and what only one yard needs (the camera, the start-up SDKs, the shift) stays in the first.
Json StressLevel::Yard(const Json& graveyard, int index) const
{
    Json yard = graveyard;
    Json& nodes = yard["nodes"];
    for (const char* rack : {"MorgueWest", "MorgueEast"})
        if (Json* node = FindNode(nodes, rack))
            GrowRack(*node, size);

    if (Json* rifleman = FindNode(nodes, "Rifleman")) {
        // Copied by value, because push_back below may move the array that rifleman points into.
        const Json original = *rifleman;
        for (int r = 1; r < size.riflemen; ++r) {
            Json copy = original;
            RenamePaths(copy, "Rifleman", "Rifleman" + std::to_string(r));
            // The first rifleman keeps its place and the copies take the other equal shares of the
            // circle. With 4 riflemen, copy 1 has angle 90 degrees, stands at x 9, z 0, and gets a
            // yaw of 270, half a turn from its bearing.
            const double angle = 2 * std::numbers::pi * r / size.riflemen;
            copy["position"] = {kRiflemanRing * Engine::Math::Sin(angle), 0.0, kRiflemanRing * Engine::Math::Cos(angle)};
            copy["rotation"] = {0.0, angle * 180 / std::numbers::pi + 180, 0.0};
            nodes.push_back(std::move(copy));
        }
    }
    for (const char* grave : {"Grave0", "Grave1", "Grave2"})
        if (Json* node = FindNode(nodes, grave)) {
            // The capacity is held by up to three components of a grave, and all must get the same
            // number.
            if (Json* dump = FindComponent(*node, "CarryableItemDump"))
                (*dump)["fields"]["amountCanAccept"] = size.graveCapacity;
            if (Json* filler = FindComponent(*node, "GraveFiller"))
                (*filler)["fields"]["capacity"] = size.graveCapacity;
            if (Json* look = FindComponent(*node, "GraveLook"))
                (*look)["fields"]["capacity"] = size.graveCapacity;
        }
    if (Json* woods = FindNode(nodes, "Woods"))
        if (Json* spawner = FindComponent(*woods, "ZombieSpawner")) {
            Json& fields = (*spawner)["fields"];
            fields["maxAlive"] = size.zombiesAlive;
            fields["interval"] = 0.25;
            fields["firstDelay"] = 0.5;
            // Each yard's corpses lie under a node of its own, where its gravekeeper looks for them.
            fields["looseItems"] = Gameplay::kLooseItemsNode;
            // Comes last here: growing nodes may leave woods, spawner and fields dangling.
            nodes.push_back({{"name", Gameplay::kLooseItemsNode}});
        }

    const std::string prefix = "yard" + std::to_string(index) + "_";
    for (Json& node : nodes)
        ForEachComponent(node, [&](Json& component) {
            auto found = component.find("fields");
            if (found == component.end())
                return;
            const std::string type = component.value("type", "");
            Json& fields = *found;
            // The walk includes child nodes, so the rack slots are reached too: in yard 2
            // "rack_17" becomes "yard2_rack_17".
            if (type == "PersistentStateSerializer" && fields.contains("Key"))
                fields["Key"] = prefix + fields["Key"].get<std::string>();
            else if (type == "DynamicStackManager")
                fields["keyPrefix"] = StackPrefix(index);
        });
    // Must follow the prefix pass, which has already changed this key. Set earlier, it would
    // become "yard2_yard2_dropped_stacks" and no longer match the key SeedSave writes.
    if (Json* world = FindNode(nodes, "World"))
        if (Json* serializer = FindComponent(*world, "PersistentStateSerializer"))
            (*serializer)["fields"]["Key"] = StackListKey(index);

    if (index > 0) {
        if (Json* world = FindNode(nodes, "World")) {
            Json& components = (*world)["components"];
            // erase returns the element after the erased one, so the iterator advances only when
            // nothing was removed.
            for (auto it = components.begin(); it != components.end();)
                it = it->value("type", "") == "MainBootstrapper" ? components.erase(it) : it + 1;
        }
        // One camera looks, and one yard's shift keeps the score: the others only add work.
        for (auto it = nodes.begin(); it != nodes.end();) {
            const std::string name = it->value("name", "");
            it = name == "Camera" || name == "Shift" ? nodes.erase(it) : it + 1;
        }
    }
    return yard;
}

void StressLevel::SeedSave(StateRepository& repository) const
{
    using Persistence::DataAccessObjects::TypeDescriptor;
    const TypeDescriptor& text = TypeDescriptor::Of<std::string>();
    std::string contents;
    for (int slot = 0; slot < kStackSlots; ++slot)
        contents += slot == 0 ? "Corpse" : ",Corpse";
    for (int yard = 0; yard < size.yards; ++yard) {
        // The list key marks a yard as seeded, so stacks saved by earlier play are not
        // overwritten. It is written last, after the stacks it names.
        if (repository.Has(StackListKey(yard)) || size.droppedStacks <= 0)
            continue;
        std::string list;
        const Engine::Vec3 origin = YardOrigin(yard, size.yards);
        for (int stack = 0; stack < size.droppedStacks; ++stack) {
            repository.AddOrUpdate(StackPrefix(yard) + std::to_string(stack), {&text, Engine::Value(contents)});
            if (!list.empty())
                list += '|';
            // Each item is the stack's number, "@" and its position, with "|" between items. The
            // yard's origin is added because these positions are not relative to the yard node.
            list += std::to_string(stack) + "@" +
                    Extentions::Vector3Extensions::ToSerializedString(origin + StackPlace(stack));
        }
        repository.AddOrUpdate(StackListKey(yard), {&text, Engine::Value(list)});
    }
}

Engine::LoadResult StressLevel::Load(Engine::Scene& scene, Engine::SceneLoader& loader,
                                     const std::filesystem::path& graveyard, StateRepository& repository) const
{
    Engine::LoadResult result;
    Engine::Result<Json> read = Engine::SceneLoader::ReadJson(graveyard);
    if (!read) {
        result.errors.push_back(read.error);
        return result;
    }
    const Json& source = read.value;
    // Comes after the read has succeeded, so an unreadable level leaves the save untouched, and
    // before any yard loads, so the stacks are already there to be found.
    SeedSave(repository);
    for (int index = 0; index < size.yards; ++index) {
        Engine::Node& yard = scene.CreateNode(YardName(index));
        yard.SetPosition(YardOrigin(index, size.yards));
        Engine::LoadResult part =
            loader.Load(scene, Yard(source, index), fmt::format("{} (stress yard {})", graveyard.string(), index), &yard);
        // The first yard that fails ends the load with its errors; yards loaded before it stay in
        // the scene and in roots.
        if (!part.Ok()) {
            result.errors = std::move(part.errors);
            return result;
        }
        result.roots.push_back(&yard);
    }
    return result;
}

} // namespace App
