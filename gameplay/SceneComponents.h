#pragma once

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <cstddef>
#include <vector>

namespace Gameplay {

// Every component of type T in the scene, inactive ones included, root by root in scene order.
template <class T>
std::vector<T*> AllOf(Engine::Scene& scene)
{
    std::vector<T*> found;
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
        scene.Root(i).GetComponentsInChildren<T>(found, true);
    return found;
}

} // namespace Gameplay
