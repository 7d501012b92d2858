/*
 * Chooses one target node per frame by distance on the ground and turns the way to it into a stick
 * direction, with a separate flag for dropping the column. Decide keeps nothing between calls: the
 * style, the frame number and the scene's present state settle the answer, and the phases of the
 * reckless style come from the frame number alone.
 */
#include "app/ScriptedPlayer.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "gameplay/ZombieHP.h"
#include "model/item_carrying/CarryableItemDump.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/DynamicStack.h"
#include "model/item_carrying/DynamicStackManager.h"
#include "model/item_carrying/ItemCarrier.h"
#include "model/item_carrying/ItemStack.h"

#include <limits>
#include <vector>

namespace App {

using namespace Model::ItemCarrying;

namespace {

constexpr std::int64_t kRecklessCycle = 600; // frames: ten seconds
constexpr std::int64_t kChase = 240;         // frames of each cycle spent walking into a zombie
// Nearer than this to the target, the stick is let go; it also keeps a zero-length direction away
// from Normalize.
constexpr float kReach = 0.6f;

float FlatDistance(Engine::Vec3 a, Engine::Vec3 b) { return glm::length(Engine::Vec2(a.x - b.x, a.z - b.z)); }

template <class T>
std::vector<T*> All(Engine::Scene& scene)
{
    std::vector<T*> found;
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
        scene.Root(i).GetComponentsInChildren<T>(found);
    return found;
}

struct Nearest {
    Engine::Vec3 from;
    const Engine::Node* best = nullptr;
    float distance = std::numeric_limits<float>::max();
    void Consider(const Engine::Node& node)
    {
        const float d = FlatDistance(from, node.Position());
        // Strictly less, so of two equally near nodes the one considered first wins.
        if (d < distance) {
            distance = d;
            best = &node;
        }
    }
};

} // namespace

bool ScriptedPlayer::StyleNamed(std::string_view name, EStyle& style)
{
    if (name == "careful")
        style = EStyle::Careful;
    else if (name == "reckless")
        style = EStyle::Reckless;
    else
        return false;
    return true;
}

ScriptedPlayer::Decision ScriptedPlayer::Decide(Engine::Scene& scene, std::int64_t frame) const
{
    Decision decision;
    Engine::Node* playerNode = scene.Find("Player");
    ItemCarrier* player = playerNode ? playerNode->GetComponent<ItemCarrier>() : nullptr;
    if (!player)
        return decision;
    ItemStack& stack = player->Stack();
    const int carried = stack.ItemsInStack();
    const int capacity = static_cast<int>(stack.Slots().size());
    const Engine::Vec3 at = playerNode->Position();
    Nearest target{at};

    const std::int64_t phase = frame % kRecklessCycle;
    if (style == EStyle::Reckless && phase >= kRecklessCycle - kChase) {
        // True on a single frame of each cycle: frame 959 has phase 359 and still collects, frame
        // 960 has phase 360 and drops, and the chase runs on to phase 599.
        decision.drop = phase == kRecklessCycle - kChase && carried > 0;
        for (const auto* zombie : All<Gameplay::ZombieHP>(scene))
            target.Consider(zombie->GetNode());
    } else {
        // A full column skips the search for pickups. One that is partly filled is delivered only
        // when no rack slot or dropped stack is left to visit.
        bool deliver = carried >= capacity;
        if (!deliver) {
            for (const auto* slot : All<CarryableItemSlot>(scene))
                if (!slot->IsItemCarrierSlot() && slot->Occupied() && slot->GetNode().GetComponent<Engine::Collider>())
                    target.Consider(slot->GetNode());
            for (const auto* manager : All<DynamicStackManager>(scene))
                for (const auto& [index, handle] : manager->Stacks())
                    if (DynamicStack* dropped = handle.Get(); dropped && dropped->Stack().HasItems())
                        target.Consider(dropped->GetNode());
            deliver = !target.best && carried > 0;
        }
        if (deliver) {
            target = Nearest{at};
            for (const auto* dump : All<CarryableItemDump>(scene))
                if (dump->AmountCanAccept() > 0)
                    target.Consider(dump->GetNode());
            // The wagon is the fallback, taken only when no dump accepts anything.
            if (!target.best)
                if (Engine::Node* wagon = scene.Find("Wagon"))
                    target.Consider(*wagon);
        }
    }
    // With no target the stick stays at rest, but a drop decided above must still be returned.
    if (!target.best)
        return decision;
    const Engine::Vec3 to = target.best->Position();
    // World x and z become the stick's x and y. An offset of (3, 4) normalizes to (0.6, 0.8),
    // scales to (9.6, 12.8), and rounds to (10, 13) / 16 = (0.625, 0.8125).
    const Engine::Vec2 direction(to.x - at.x, to.z - at.z);
    // In steps of 1/16, as a thumb holds the stick: a line in the recording only when the direction turns.
    decision.stick = glm::length(direction) < kReach ? Engine::Vec2(0)
                                                     : glm::round(Engine::Math::Normalize(direction) * 16.0f) / 16.0f;
    return decision;
}

} // namespace App
