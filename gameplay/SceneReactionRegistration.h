#pragma once

namespace Engine {
class Container;
} // namespace Engine

namespace Gameplay {

// Declares the player-damage, scene-reaction and start-up components, their designer-set fields and the
// operations that scene events, animation events and delayed calls call by name.
void RegisterSceneReactionComponents();

// Declares the services the start-up component needs: ISocialSdk, IAnalyticsSdk and AnalyticsSettings.
// The composition root binds them and calls this before the first scene is set up.
void DeclareStartUpInjections(Engine::Container& container);

} // namespace Gameplay
