#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Scene.h"

namespace Engine {

Collider::~Collider()
{
    // Normally gone already through deactivation; this only keeps the world from pointing at freed memory.
    if (world)
        world->Forget(*this);
}

void Collider::OnActivation() { GetScene().System<PhysicsWorld>().Register(*this); }

void Collider::OnDeactivation()
{
    if (world)
        world->Unregister(*this);
}

void Collider::Refresh()
{
    if (world)
        world->QueueSync(*this);
}

} // namespace Engine
