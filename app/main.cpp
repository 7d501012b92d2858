#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <fmt/format.h>

#include <cstdio>

int main()
{
    Engine::Scene scene;
    Engine::Node& root = scene.CreateNode("Graveyard");
    scene.CreateNode("Player", &root);
    for (int frame = 0; frame < 60; ++frame)
        scene.Step(1.0f / 60.0f);
    fmt::print("Gravekeeper: {} frames simulated, {:.2f} s of game time\n", scene.FrameCount(), scene.Time());
    return 0;
}
