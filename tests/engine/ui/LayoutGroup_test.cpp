/*
 * Checks that a layout group finds the canvas among its node's ancestors, and logs an error and
 * holds null when there is none.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"

#include <gtest/gtest.h>

TEST(LayoutGroup, FindsItsCanvasAboveAndReportsBeingOutsideOne)
{
    Engine::Scene scene;
    Engine::ScopedLogCapture capture;
    Engine::Node& ui = scene.CreateNode("UI");
    auto& canvas = ui.AddComponent<Engine::Canvas>();
    // The canvas is two levels up, from Bars through Panel to UI, so looking at the direct parent
    // alone would miss it.
    auto& inside = scene.CreateNode("Bars", &scene.CreateNode("Panel", &ui)).AddComponent<Engine::LayoutGroup>();
    EXPECT_EQ(inside.GetCanvas(), &canvas);
    EXPECT_TRUE(capture.Errors().empty());

    auto& stray = scene.CreateNode("Stray").AddComponent<Engine::LayoutGroup>();
    EXPECT_EQ(stray.GetCanvas(), nullptr);
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"[LayoutGroup] A layout node must be under a canvas"}));
}
