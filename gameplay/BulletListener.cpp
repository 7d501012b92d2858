/*
 * Raises the hit event when the other collider's node has a Bullet, ignoring other contacts.
 */
#include "gameplay/BulletListener.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Node.h"
#include "gameplay/Bullet.h"

namespace Gameplay {

void BulletListener::OnContactEnter(Engine::Collider& other)
{
    if (other.GetNode().GetComponent<Bullet>())
        _onBulletHit.Raise();
}

} // namespace Gameplay
