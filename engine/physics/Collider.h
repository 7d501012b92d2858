#pragma once

#include "engine/core/Enum.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

#include <cstdint>

namespace Engine {

class PhysicsWorld;

enum class EColliderShape { Sphere, Box, Capsule };

template <>
struct EnumTraits<EColliderShape> {
    static constexpr std::string_view FullName = "Engine.EColliderShape";
    static constexpr std::array<std::pair<EColliderShape, std::string_view>, 3> Values{
        {{EColliderShape::Sphere, "Sphere"}, {EColliderShape::Box, "Box"}, {EColliderShape::Capsule, "Capsule"}}};
};

// A trigger volume on a node, kept in the scene's physics world. Every component on the two nodes of an
// overlap hears contact enter, stay and exit with the other collider.
// Sizes are in the node's local space: the node's world (lossy) scale scales them, as it scales `center`.
class Collider : public Component {
public:
    EColliderShape shape = EColliderShape::Sphere;
    Vec3 center{0};
    float radius = 0.5f;       // sphere, capsule
    Vec3 size{1};              // box
    float height = 2.0f;       // capsule, along its direction, caps included
    int direction = 1;         // capsule axis: 0 x, 1 y, 2 z
    bool isTrigger = true;     // a pair of two non-triggers reports no contact

    ~Collider() override;

    // In the world while active. Final, so that a subclass cannot leave the world holding a stale collider.
    void OnActivation() final;
    void OnDeactivation() final;

    // The fields above are read when the node moves; after changing them on a resting node, call this.
    void Refresh();

    bool InWorld() const { return world != nullptr; }

private:
    friend class PhysicsWorld;
    PhysicsWorld* world = nullptr;
    std::uint32_t bodyId = 0;
    // The contact phases some component on the node overrides, kept by the world as components arrive, so that
    // neither a sync nor a delivery to a deaf side reads the node's components. Components that go leave their
    // bits behind: a stale bit costs a look, never a missed call.
    std::uint8_t heardPhases = 0;
    // Touching pairs it is in, so that a collider that touches nothing leaves without a look at anybody's pairs.
    std::uint32_t livePairs = 0;
};

} // namespace Engine
