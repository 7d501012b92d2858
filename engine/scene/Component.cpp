/*
 * Forwards a component's requests for routines, frame updates and delayed calls to its node's
 * scene, so they need an attached component: node starts out null.
 */
#include "engine/scene/Component.h"

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace Engine {

Scene& Component::GetScene() const { return node->GetScene(); }

bool Component::IsActive() const { return !Destroyed() && activated; }

std::string Component::LogName() const { return GetNode().Name() + " (" + std::string(FullTypeName()) + ")"; }

void Component::StartRoutine(Routine routine) { GetScene().Routines().Start(*this, routineCount, std::move(routine)); }

void Component::StopAllRoutines() { GetScene().Routines().StopAll(*this, routineCount); }

void Component::SetEveryFrameEnabled(bool enabled) { GetScene().SetEveryFrame(*this, enabled); }

void Component::ScheduleLater(const OperationInfo* operation, std::string_view name, float seconds)
{
    // operation is null when the lookup by name found no registration; the name goes along either
    // way.
    GetScene().ScheduleCall(*this, operation, name, seconds);
}

} // namespace Engine
