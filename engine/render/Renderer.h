#pragma once

#include "engine/core/Enum.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace Engine {

enum class EMeshShape { Box, Sphere, Capsule, Cylinder, Plane };

template <>
struct EnumTraits<EMeshShape> {
    static constexpr std::string_view FullName = "Engine.EMeshShape";
    static constexpr std::array<std::pair<EMeshShape, std::string_view>, 5> Values{{{EMeshShape::Box, "Box"},
                                                                                  {EMeshShape::Sphere, "Sphere"},
                                                                                  {EMeshShape::Capsule, "Capsule"},
                                                                                  {EMeshShape::Cylinder, "Cylinder"},
                                                                                  {EMeshShape::Plane, "Plane"}}};
};

// What a renderer draws for a node: a primitive shape of a size (local units, before the node's scale) in one
// or more materials. Data only; drawing belongs to the application's renderer.
class Renderer : public Component {
public:
    EMeshShape Shape() const { return shape; }
    void SetShape(EMeshShape value) { shape = value; }
    Vec3 Size() const { return size; }
    void SetSize(Vec3 value) { size = value; }

    // Every renderer has at least one material; this is the first.
    Material& GetMaterial() const { return *materials.front(); }
    std::size_t MaterialCount() const { return materials.size(); }
    Material& MaterialAt(std::size_t index) const;
    Material& AddMaterial(Rgba color = {1, 1, 1, 1});

protected:
    Renderer();

private:
    EMeshShape shape = EMeshShape::Box;
    Vec3 size{1};
    // Owned one by one so that handles and references to a material survive adding another.
    std::vector<std::unique_ptr<Material>> materials;
};

} // namespace Engine
