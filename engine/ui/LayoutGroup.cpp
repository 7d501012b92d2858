/*
 * Searches the parents for a canvas on each call, keeping no pointer, and checks on activation
 * that one exists.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"

namespace Engine {

Canvas* LayoutGroup::GetCanvas() const { return GetNode().GetComponentInParent<Canvas>(); }

void LayoutGroup::OnActivation()
{
    if (!GetCanvas())
        Log::Error("[LayoutGroup] A layout node must be under a canvas", this);
}

} // namespace Engine
