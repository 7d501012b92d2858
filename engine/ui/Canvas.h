#pragma once

#include "engine/scene/Component.h"

namespace Engine {

// The root of a user interface: its node's descendants are laid out and drawn on screen, not in the world.
class Canvas final : public Component {};

} // namespace Engine
