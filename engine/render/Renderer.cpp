/*
 * Keeps a renderer's material list non-empty from construction on, which lets GetMaterial take the
 * front element unchecked.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Errors.h"

#include <string>

namespace Engine {

Renderer::Renderer() { materials.push_back(std::make_unique<Material>()); }

Material& Renderer::MaterialAt(std::size_t index) const
{
    // With one material, index 0 passes and index 1 throws.
    if (index >= materials.size())
        throw IndexOutOfRangeException("[Renderer] Material index " + std::to_string(index) + " is out of range");
    return *materials[index];
}

Material& Renderer::AddMaterial(Rgba color)
{
    materials.push_back(std::make_unique<Material>(color));
    return *materials.back();
}

} // namespace Engine
