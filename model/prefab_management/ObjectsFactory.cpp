/*
 * Both overloads forward to the container's Instantiate and differ only in placement: one takes a
 * parent by reference, the other a position, a rotation and a parent that may be null.
 */
#include "model/prefab_management/ObjectsFactory.h"

#include "engine/inject/Container.h"
#include "engine/scene/ObjectTemplate.h"

Engine::Node& ObjectsFactory::Create(const Engine::ObjectTemplate& prefab, Engine::Node& defaultParent) const
{
    return _diContainer->Instantiate(prefab, defaultParent);
}

Engine::Node& ObjectsFactory::Create(const Engine::ObjectTemplate& prefab, Engine::Vec3 position,
                                     Engine::Quat rotation, Engine::Node* defaultParent) const
{
    return _diContainer->Instantiate(prefab, position, rotation, defaultParent);
}
