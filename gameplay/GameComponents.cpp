#include "gameplay/GameComponents.h"

#include "engine/scene/ComponentRegistry.h"

namespace Gameplay {

void RegisterGameComponents()
{
    [[maybe_unused]] auto& registry = Engine::ComponentRegistry::Instance();
}

} // namespace Gameplay
