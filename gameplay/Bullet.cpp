/*
 * Destroys the bullet's own node when the other collider's node has a BulletListener; other
 * contacts change nothing.
 */
#include "gameplay/Bullet.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "gameplay/BulletListener.h"

namespace Gameplay {

void Bullet::OnContactEnter(Engine::Collider& other)
{
    if (other.GetNode().GetComponent<BulletListener>())
        GetScene().Destroy(GetNode());
}

} // namespace Gameplay
