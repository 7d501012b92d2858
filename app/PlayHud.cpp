/*
 * Draws what the player sees over the running game: the counters, the markers that point to the
 * next goal, the badge over the gravekeeper's head and the wagon's toast. Bind looks up the
 * scene's nodes and components once and keeps them, so it has to run again whenever another scene
 * is loaded. Draw then works from those references each frame, testing them before use. The
 * wagon's load is compared with the last one seen, which is how a hand-over is noticed without any
 * event. Counters are drawn at all times, the rest only during play.
 */
#include "app/PlayHud.h"

#include "app/Game.h"
#include "engine/scene/Node.h"
#include "engine/window/Hud.h"
#include "engine/window/ScreenMarker.h"
#include "extensions/NumbersExtensions.h"
#include "gameplay/level/GraveLook.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/CarryableItemSpawner.h"
#include "model/item_carrying/ItemCarrier.h"
#include "model/item_carrying/ItemStack.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace App {

namespace {

constexpr Engine::Rgba kGraveColor{0.2f, 0.68f, 0.42f, 1};
constexpr Engine::Rgba kWagonColor{0.86f, 0.36f, 0.32f, 1};
constexpr Engine::Rgba kRackColor{0.35f, 0.5f, 0.85f, 1};
constexpr Engine::Rgba kBadgeColor{0.12f, 0.16f, 0.32f, 0.85f};
constexpr Engine::Rgba kFullColor{0.95f, 0.5f, 0.12f, 1};
constexpr Engine::Rgba kToastColor{0.86f, 0.36f, 0.32f, 0.95f};
constexpr float kToastSeconds = 2.5f;
// Hand-overs this close together are one toast: the wagon takes a column item by item.
constexpr float kToastJoinSeconds = 1.0f;
// Clear of the panels: the score and Pause along the top, help and DROP below.
constexpr Engine::ScreenInset kMarkerInset{56, 100, 56, 140};
constexpr float kBadgeLift = 26; // points above the health bar's place
constexpr float kHeadHeight = 2.9f; // above the player's feet, over the hat
constexpr float kCountersLeft = 16;
constexpr float kPauseWidth = 150; // the Pause panel's room at the top right, its margin included
constexpr float kPanelGap = 8;
constexpr float kMinCountersScale = 0.7f;

// The result is left undivided, so that callers can still tell from w whether the point lies
// behind the camera.
glm::vec4 Clip(const glm::mat4& viewProjection, Engine::Vec3 world) { return viewProjection * glm::vec4(world, 1); }

// Needs a clip.w above 0, which the caller must check. Y is flipped because it grows upwards in
// normalised coordinates and downwards on the screen: (-1, 1) becomes the top left corner (0, 0),
// and (0, 0) the middle.
Engine::Vec2 ToScreen(const glm::vec4& clip, Engine::Vec2 screen)
{
    const Engine::Vec2 ndc(clip.x / clip.w, clip.y / clip.w);
    return {(ndc.x * 0.5f + 0.5f) * screen.x, (0.5f - ndc.y * 0.5f) * screen.y};
}

// Height is ignored, so a corpse high on a rack is no farther away than one at its foot.
float FlatDistance(Engine::Vec3 a, Engine::Vec3 b) { return glm::length(Engine::Vec2(a.x - b.x, a.z - b.z)); }

} // namespace

// Null counts as nothing carried, so callers may pass a carrier that was never found. Slots that
// are themselves null are skipped.
int PlayHud::Occupied(const Model::ItemCarrying::ItemCarrier* of)
{
    if (!of)
        return 0;
    const auto& slots = of->Stack().Slots();
    return static_cast<int>(std::count_if(slots.begin(), slots.end(), [](const auto& slot) {
        return slot && slot->Occupied();
    }));
}

void PlayHud::Bind()
{
    Engine::Scene& scene = game.GetScene();
    graves.clear();
    rackSlots.clear();
    carrier = nullptr;
    wagon = nullptr;
    // Marks the load as unknown. The first FollowWagon then only records what is on the wagon, and
    // corpses already there are not announced as a hand-over.
    wagonSeen = -1;
    // Far past the toast's lifetime, so that a toast from the previous scene is not shown in this
    // one.
    toastAge = 1e9f;
    player = scene.Find("Player");
    badge = scene.Find("Player/CarryBadge");
    if (player)
        carrier = player->GetComponent<Model::ItemCarrying::ItemCarrier>();
    if (Engine::Node* node = scene.Find("Wagon"))
        wagon = node->GetComponent<Model::ItemCarrying::ItemCarrier>();
    std::vector<Gameplay::GraveLook*> looks;
    std::vector<Model::ItemCarrying::CarryableItemSpawner*> spawners;
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        scene.Root(i).GetComponentsInChildren<Gameplay::GraveLook>(looks, true);
        scene.Root(i).GetComponentsInChildren<Model::ItemCarrying::CarryableItemSpawner>(spawners, true);
    }
    for (auto* look : looks)
        graves.emplace_back(look);
    // The slots of all spawners go into one flat list, which DrawMarkers can search for the
    // nearest corpse without visiting the racks.
    for (auto* spawner : spawners)
        for (const auto& slot : spawner->Recepients())
            if (slot)
                rackSlots.push_back(slot);
}

void PlayHud::Draw(Engine::Vec2 screen, const glm::mat4& viewProjection, float seconds, bool playing)
{
    // Runs outside play too, so that the toast keeps ageing and the last load seen stays current.
    FollowWagon(seconds);
    if (playing) {
        DrawMarkers(screen, viewProjection);
        DrawBadge(viewProjection, screen);
    }
    DrawCounters(screen);
    if (playing)
        DrawToast(screen);
}

void PlayHud::DrawCounters(Engine::Vec2 screen)
{
    using Extentions::NumbersExtensions;
    Engine::Hud::BeginPanel("Counters", {kCountersLeft, 16});
    // Uses the scale worked out at the end of the previous call, as this frame's width is not
    // known until the panel is closed.
    Engine::Hud::ScalePanelText(countersScale);
    if (carrier) {
        const int carried = Occupied(carrier.Get());
        const int room = static_cast<int>(carrier->Stack().Slots().size());
        // The test for room above 0 keeps a carrier without slots from being reported as a full
        // column.
        Engine::Hud::RichLabel(carried >= room && room > 0
                                   ? NumbersExtensions::ToStringSpriteWithAmount(carried, "Corpse", 0) +
                                         " carried: column full"
                                   : NumbersExtensions::ToStringSpriteWithAmount(carried, "Corpse", 0) + " / " +
                                         std::to_string(room) + " carried");
    }
    if (wagon)
        Engine::Hud::RichLabel(NumbersExtensions::ToStringSpriteWithAmount(Occupied(wagon.Get()), "Wagon", 0) + " / " +
                               std::to_string(wagon->Stack().Slots().size()) + " on the wagon");
    Engine::Hud::RichLabel(
        NumbersExtensions::ToStringSpriteWithAmount(static_cast<int>(game.Stats().zombiesKilled), "Zombie", 0) +
        " zombies killed");
    // A narrow portrait screen keeps the list short: the graves' names give way to their counts.
    const bool narrow = screen.x < 560;
    for (const auto& look : graves) {
        if (!look)
            continue;
        const std::string icon = fmt::format("<sprite name={}>", look->Icon());
        const std::string name = narrow ? "" : look->Title() + "  ";
        // A capacity of 0 or less is treated as 1, so the line never shows a count out of nothing.
        const int capacity = std::max(1, look->capacity);
        // Filled() is a fraction of the capacity, turned back into a count. Rounding matters, as a
        // product of 6.9999 has to read 7 and not 6.
        const int taken = static_cast<int>(std::lround(look->Filled() * static_cast<float>(capacity)));
        Engine::Hud::RichLabel(look->Takes() ? fmt::format("{}{}{} / {}", icon, name, taken, capacity)
                                            : fmt::format("{}{}full", icon, name));
    }
    countersCorner = Engine::Hud::EndPanel();
    // On a phone held upright the list's text shrinks until it keeps clear of Pause at the top right. The
    // unscaled width comes from the last frame, so that the scale settles instead of swinging.
    const float width = (countersCorner.x - kCountersLeft) / countersScale;
    // What is left between the list's left edge and the Pause panel. On a screen 390 wide this is
    // 390 - 150 - 8 - 16 = 216, so a list 270 wide at full size gets a scale of 0.8, and one 400
    // wide stops at the minimum of 0.7.
    const float room = screen.x - kPauseWidth - kPanelGap - kCountersLeft;
    // An empty panel would divide by zero here, so the old scale is kept.
    if (width > 0)
        countersScale = std::clamp(room / width, kMinCountersScale, 1.0f);
}

void PlayHud::DrawMarkers(Engine::Vec2 screen, const glm::mat4& viewProjection)
{
    if (!player)
        return;
    const Engine::Vec3 from = player->Position();
    const int carried = Occupied(carrier.Get());
    // A missing carrier is never full, which also keeps the wagon's marker away below.
    const bool full = carrier && carried >= static_cast<int>(carrier->Stack().Slots().size());

    // With a load the goal is a grave that still takes corpses. Its marker is drawn on screen as
    // well as off, unlike the other two.
    if (carried > 0) {
        const Gameplay::GraveLook* nearest = nullptr;
        float best = std::numeric_limits<float>::max();
        // Starting from the largest float lets any grave win the first comparison. On equal
        // distances the earlier one in the list stays.
        for (const auto& look : graves)
            if (look && look->Takes())
                if (const float d = FlatDistance(from, look->GetNode().Position()); d < best) {
                    best = d;
                    nearest = look.Get();
                }
        if (nearest) {
            const Engine::ScreenMarker marker = Engine::PlaceScreenMarker(
                Clip(viewProjection, nearest->GetNode().Position() + Engine::Vec3(0, 1.6f, 0)), screen, kMarkerInset);
            Engine::Hud::DrawMarker(marker, nearest->Icon(), kGraveColor);
        }
    } else {
        // Nothing carried: the nearest corpse on a rack, while it is off screen.
        const Model::ItemCarrying::CarryableItemSlot* nearest = nullptr;
        float best = std::numeric_limits<float>::max();
        for (const auto& slot : rackSlots)
            if (slot && slot->Occupied())
                if (const float d = FlatDistance(from, slot->GetNode().Position()); d < best) {
                    best = d;
                    nearest = slot.Get();
                }
        // With every rack empty there is nothing to point at, and no marker is drawn.
        if (nearest) {
            const Engine::ScreenMarker marker =
                Engine::PlaceScreenMarker(Clip(viewProjection, nearest->GetNode().Position()), screen, kMarkerInset);
            if (!marker.onScreen)
                Engine::Hud::DrawMarker(marker, "Corpse", kRackColor);
        }
    }
    // Comes on top of the grave's marker, not instead of it: a full column may also be unloaded on
    // the wagon, as long as the wagon has a free slot.
    if (full && wagon && Occupied(wagon.Get()) < static_cast<int>(wagon->Stack().Slots().size())) {
        const Engine::ScreenMarker marker = Engine::PlaceScreenMarker(
            Clip(viewProjection, wagon->GetNode().Position() + Engine::Vec3(0, 1.2f, 0)), screen, kMarkerInset);
        if (!marker.onScreen)
            Engine::Hud::DrawMarker(marker, "Wagon", kWagonColor);
    }
}

void PlayHud::DrawBadge(const glm::mat4& viewProjection, Engine::Vec2 screen)
{
    // The badge node pops in and out with the column (its view scales it); the HUD draws what it stands for.
    if (!badge || !player || !carrier)
        return;
    const float scale = badge->LocalScale().x;
    const glm::vec4 clip = Clip(viewProjection, player->Position() + Engine::Vec3(0, kHeadHeight, 0));
    // A point behind the camera has w at or below 0, and dividing by it would mirror the badge
    // onto the screen or fail outright. A scale near 0 means the badge is popped out.
    if (scale <= 0.01f || clip.w <= 0)
        return;
    // The lift is taken off after projection, so it is the same number of points at any camera
    // distance.
    const Engine::Vec2 point = ToScreen(clip, screen) - Engine::Vec2(0, kBadgeLift);
    const int carried = Occupied(carrier.Get());
    const int room = static_cast<int>(carrier->Stack().Slots().size());
    if (carried >= room)
        Engine::Hud::DrawBadge(point, "FULL", kFullColor, scale);
    else
        Engine::Hud::DrawBadge(point, fmt::format("{} / {}", carried, room), kBadgeColor, scale);
}

void PlayHud::FollowWagon(float seconds)
{
    // Aged before the load is compared, so the age tested below is the full time since the last
    // hand-over.
    toastAge += seconds;
    if (!wagon)
        return;
    const int load = Occupied(wagon.Get());
    if (wagonSeen >= 0 && load > wagonSeen) {
        // Reads the age before it is reset. If the load goes from 3 to 4 and half a second later
        // to 5, the toast says 1 and then 2; after a pause of a second or more the count starts
        // again.
        toastCount = toastAge < kToastJoinSeconds ? toastCount + (load - wagonSeen) : load - wagonSeen;
        toastAge = 0;
        toastText = load >= static_cast<int>(wagon->Stack().Slots().size())
                        ? fmt::format("The wagon took {}: the wagon is full", toastCount)
                        : fmt::format("The wagon took {} {}", toastCount, toastCount == 1 ? "corpse" : "corpses");
    }
    // Updated when the load falls as well. After a drop from 5 to 2, the next corpse counts as one
    // taken.
    wagonSeen = load;
}

void PlayHud::DrawToast(Engine::Vec2 screen)
{
    if (toastAge >= kToastSeconds || toastText.empty())
        return;
    // Fades in fast and out slowly, below the gravekeeper and above a thumb on the stick: the top of the screen
    // holds the shift's objective at first.
    const float alpha = std::min({1.0f, toastAge * 8, (kToastSeconds - toastAge) * 2});
    // The alpha rises to 1 within 0.125 s, holds until 2 s and reaches 0 at 2.5 s: at an age of
    // 0.05 s it is 0.4, at 2.25 s it is 0.5.
    Engine::Hud::DrawToast({screen.x / 2, screen.y * 0.67f}, toastText, kToastColor, alpha);
}

} // namespace App
