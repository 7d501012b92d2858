/*
 * Checks that debug lines drawn by physics steps last for one frame.
 */
#include "engine/debug/DebugDraw.h"

#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

using Engine::Rgba;
using Engine::Vec3;

namespace {

// Draws one line per physics step, as the sway solver does.
class Drawer final : public Engine::Component {
public:
    void EveryPhysicsStep() override
    {
        // The end point counts the steps, 0, 1, 2, so a line tells which step drew it.
        GetScene().System<Engine::DebugDraw>().Line(Vec3(0), Vec3(steps++), Rgba{0, 0, 1, 1});
    }
    int steps = 0;
};

} // namespace

TEST(DebugDraw, LinesOfAFrameStayReadableUntilTheNextFrameBegins)
{
    Engine::Scene scene({.fixedDeltaTime = 0.02f});
    auto& debug = scene.System<Engine::DebugDraw>();
    scene.CreateNode("Solver").AddComponent<Drawer>();

    scene.Step(0.04f); // two physics steps
    ASSERT_EQ(debug.Lines().size(), 2u);
    EXPECT_EQ(debug.Lines()[1].end, Vec3(1));
    EXPECT_EQ(debug.Lines()[1].color, (Rgba{0, 0, 1, 1}));

    // The third step's line alone remains; the earlier two went when this frame began.
    scene.Step(0.02f);
    ASSERT_EQ(debug.Lines().size(), 1u);
    EXPECT_EQ(debug.Lines()[0].end, Vec3(2));

    // The component keeps calling Line, which now records nothing.
    debug.SetEnabled(false);
    scene.Step(0.02f);
    EXPECT_TRUE(debug.Lines().empty());
}
