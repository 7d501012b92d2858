#pragma once

#include "engine/render/Renderer.h"

namespace Engine {

// A rigid mesh.
class MeshRenderer final : public Renderer {};

} // namespace Engine
