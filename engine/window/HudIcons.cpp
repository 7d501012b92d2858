/*
 * Draws small HUD pictures by name, built from filled rectangles, circles, triangles and lines
 * added to an ImGui draw list. A constant table pairs names with drawing functions, and Has and
 * Draw share the lookup in Find, so a name that Has accepts is one that Draw can draw. Draw packs
 * the target corner and size into a Box, and the drawing functions place their shapes in fractions
 * of that square. Nothing is remembered between calls.
 */
#include "engine/window/HudIcons.h"

#include <imgui.h>

#include <array>

namespace Engine {

namespace {

// Icons lay a shape down in this colour first and a smaller one over it, so the edge left
// uncovered reads as an outline. ImGui paints in call order, so the order of the calls below
// matters.
constexpr ImU32 kOutline = IM_COL32(30, 26, 36, 255);
constexpr ImU32 kLinen = IM_COL32(240, 230, 205, 255);
constexpr ImU32 kTwine = IM_COL32(150, 105, 65, 255);
constexpr ImU32 kStone = IM_COL32(190, 196, 212, 255);
constexpr ImU32 kEngraving = IM_COL32(110, 116, 136, 255);
constexpr ImU32 kDirt = IM_COL32(132, 92, 56, 255);
constexpr ImU32 kWagonRed = IM_COL32(222, 96, 84, 255);
constexpr ImU32 kWood = IM_COL32(110, 72, 44, 255);
constexpr ImU32 kZombieSkin = IM_COL32(140, 200, 120, 255);
constexpr ImU32 kZombieCloth = IM_COL32(150, 100, 200, 255);

// Maps fractions of the icon's square to draw list coordinates, (0, 0) being its top left corner.
// With min (100, 50) and s 40, At(0.5, 0.25) gives (120, 60). Radii and line widths do not go
// through At and must be multiplied by s themselves.
struct Box {
    ImVec2 min;
    float s;
    ImVec2 At(float x, float y) const { return ImVec2(min.x + x * s, min.y + y * s); }
};

void Corpse(ImDrawList& d, const Box& b)
{
    // A body wrapped in linen, lying, the head to the right, tied at neck, waist and ankles.
    d.AddRectFilled(b.At(0.04f, 0.32f), b.At(0.80f, 0.74f), kOutline, b.s * 0.21f);
    // Inset by 0.04 on each side, with the corner radius also 0.04 smaller, so the outline stays
    // equally wide around the corners.
    d.AddRectFilled(b.At(0.08f, 0.36f), b.At(0.76f, 0.70f), kLinen, b.s * 0.17f);
    d.AddCircleFilled(b.At(0.78f, 0.50f), b.s * 0.19f, kOutline, 16);
    d.AddCircleFilled(b.At(0.78f, 0.50f), b.s * 0.15f, kLinen, 16);
    for (float x : {0.24f, 0.44f, 0.62f})
        d.AddLine(b.At(x, 0.35f), b.At(x, 0.71f), kTwine, b.s * 0.07f);
}

void Grave(ImDrawList& d, const Box& b)
{
    // A headstone with a cross, over a mound of earth.
    d.AddRectFilled(b.At(0.20f, 0.08f), b.At(0.80f, 0.80f), kOutline, b.s * 0.30f, ImDrawFlags_RoundCornersTop);
    d.AddRectFilled(b.At(0.25f, 0.13f), b.At(0.75f, 0.80f), kStone, b.s * 0.25f, ImDrawFlags_RoundCornersTop);
    d.AddLine(b.At(0.50f, 0.24f), b.At(0.50f, 0.62f), kEngraving, b.s * 0.08f);
    d.AddLine(b.At(0.37f, 0.36f), b.At(0.63f, 0.36f), kEngraving, b.s * 0.08f);
    // Comes after the stone to cover its foot, which reaches down to 0.80, past the mound's top at
    // 0.74.
    d.AddRectFilled(b.At(0.04f, 0.74f), b.At(0.96f, 0.94f), kOutline, b.s * 0.10f);
    d.AddRectFilled(b.At(0.08f, 0.77f), b.At(0.92f, 0.91f), kDirt, b.s * 0.07f);
}

void Memorial(ImDrawList& d, const Box& b)
{
    // A statue on a plinth: a robed figure with a round head.
    d.AddRectFilled(b.At(0.14f, 0.72f), b.At(0.86f, 0.95f), kOutline, b.s * 0.05f);
    d.AddRectFilled(b.At(0.18f, 0.75f), b.At(0.82f, 0.92f), kStone, b.s * 0.04f);
    d.AddTriangleFilled(b.At(0.50f, 0.22f), b.At(0.26f, 0.74f), b.At(0.74f, 0.74f), kOutline);
    d.AddTriangleFilled(b.At(0.50f, 0.30f), b.At(0.32f, 0.71f), b.At(0.68f, 0.71f), kStone);
    d.AddCircleFilled(b.At(0.50f, 0.20f), b.s * 0.14f, kOutline, 16);
    d.AddCircleFilled(b.At(0.50f, 0.20f), b.s * 0.10f, kStone, 16);
}

void Wagon(ImDrawList& d, const Box& b)
{
    // A cart seen from the side with two wheels and a pulling bar.
    d.AddLine(b.At(0.70f, 0.50f), b.At(0.97f, 0.38f), kOutline, b.s * 0.07f);
    // Covers the inner end of the bar, which starts at 0.70, inside the body's edge at 0.76, so no
    // gap shows between them.
    d.AddRectFilled(b.At(0.06f, 0.26f), b.At(0.76f, 0.64f), kOutline, b.s * 0.07f);
    d.AddRectFilled(b.At(0.10f, 0.30f), b.At(0.72f, 0.60f), kWagonRed, b.s * 0.05f);
    for (float x : {0.24f, 0.58f}) {
        d.AddCircleFilled(b.At(x, 0.72f), b.s * 0.15f, kOutline, 16);
        d.AddCircleFilled(b.At(x, 0.72f), b.s * 0.09f, kWood, 16);
    }
}

void Zombie(ImDrawList& d, const Box& b)
{
    // A green face with hollow eyes over purple rags.
    d.AddRectFilled(b.At(0.18f, 0.66f), b.At(0.82f, 0.98f), kOutline, b.s * 0.16f, ImDrawFlags_RoundCornersTop);
    d.AddRectFilled(b.At(0.22f, 0.70f), b.At(0.78f, 0.98f), kZombieCloth, b.s * 0.12f, ImDrawFlags_RoundCornersTop);
    d.AddCircleFilled(b.At(0.50f, 0.40f), b.s * 0.32f, kOutline, 20);
    d.AddCircleFilled(b.At(0.50f, 0.40f), b.s * 0.28f, kZombieSkin, 20);
    d.AddCircleFilled(b.At(0.39f, 0.36f), b.s * 0.07f, kOutline, 10);
    d.AddCircleFilled(b.At(0.62f, 0.38f), b.s * 0.05f, kOutline, 10);
    d.AddLine(b.At(0.38f, 0.53f), b.At(0.62f, 0.51f), kOutline, b.s * 0.05f);
}

using DrawIcon = void (*)(ImDrawList&, const Box&);
struct Named {
    std::string_view name;
    DrawIcon draw;
};
// A new icon needs a drawing function above, an entry here and a matching array size.
constexpr std::array<Named, 5> kIcons{{{"Corpse", Corpse},
                                       {"Grave", Grave},
                                       {"Memorial", Memorial},
                                       {"Wagon", Wagon},
                                       {"Zombie", Zombie}}};

// Compares names exactly, case included, so "corpse" finds nothing; null means there is no such
// icon.
DrawIcon Find(std::string_view name)
{
    for (const Named& icon : kIcons)
        if (icon.name == name)
            return icon.draw;
    return nullptr;
}

} // namespace

bool HudIcons::Has(std::string_view name) { return Find(name) != nullptr; }

bool HudIcons::Draw(ImDrawList& draw, std::string_view name, Vec2 min, float size)
{
    const DrawIcon icon = Find(name);
    if (!icon)
        return false;
    icon(draw, Box{ImVec2(min.x, min.y), size});
    return true;
}

} // namespace Engine
