#pragma once

#include "engine/render/Renderer.h"

namespace Engine {

// A mesh deformed by its node's animation controller; looked up apart from rigid meshes (a zombie flashes its
// skinned meshes only).
class SkinnedMeshRenderer final : public Renderer {};

} // namespace Engine
