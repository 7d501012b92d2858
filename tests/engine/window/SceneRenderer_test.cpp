/*
 * Draws small scenes in a real window and checks the pixels that come out. The fixture opens the
 * window, places a camera and has helpers that add a coloured shape and find the pixel where a
 * world point lands. One test draws shapes, a debug line and a HUD panel and reads the frame back
 * through a PNG file; the other captures the frame in memory. Pixels are read after drawing and
 * before a buffer swap, because a swap leaves the back buffer's contents undefined.
 */
#include "engine/window/SceneRenderer.h"

#include "engine/debug/DebugDraw.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/window/Hud.h"
#include "engine/window/Screenshot.h"
#include "engine/window/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <stb_image.h>
#include <string>

using Engine::EMeshShape;
using Engine::Rgba;
using Engine::Vec3;

namespace {

// PixelAt computes with these two sizes, so it fits just a picture of exactly 640x360; a
// high-density display may give a larger drawable, and the pixel checks are then passed over.
constexpr int kWidth = 640;
constexpr int kHeight = 360;

// Runs only where a window can be opened (a desktop, or a virtual display such as Xvfb).
class SceneRendererFixture : public testing::Test {
protected:
    // A skip in here keeps the test body from running, so the tests can use window and camera
    // without a null check.
    void SetUp() override
    {
        // SDL would fall back to an off-screen driver, whose leaks at exit the leak checker of the headless
        // runs would report.
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            GTEST_SKIP() << "no display";
        auto opened = Engine::Window::Open({"Renderer test", kWidth, kHeight, false});
        if (!opened)
            GTEST_SKIP() << "no display: " << opened.error;
        window = std::move(opened.value);
        scene.SetRethrowExceptions(true);
        camera = &scene.CreateNode("Camera");
        camera->SetPosition({0, 7, -9});
        // The direction is (0, -7, 10): from behind and above, down towards (0, 0, 1), with +x to
        // the right of the picture.
        camera->SetRotation(Engine::Math::LookRotation(Vec3(0, 0, 1) - camera->Position()));
    }

    Engine::MeshRenderer& Shape(const char* name, EMeshShape shape, Vec3 position, Vec3 size, Rgba color)
    {
        Engine::Node& node = scene.CreateNode(name);
        node.SetPosition(position);
        auto& renderer = node.AddComponent<Engine::MeshRenderer>();
        renderer.SetShape(shape);
        renderer.SetSize(size);
        renderer.GetMaterial().mainColor = color;
        return renderer;
    }

    // The pixel (top row first) where a world point lands.
    const unsigned char* PixelAt(const unsigned char* rgb, Vec3 world, const Engine::SceneRenderer& renderer)
    {
        auto& cameraSettings = const_cast<Engine::SceneRenderer&>(renderer).GetCamera();
        // The projection comes from the renderer's own camera settings, so it matches the one the
        // frame was drawn with as long as the aspect ratio does too.
        const glm::vec4 clip = cameraSettings.ViewProjection(*camera, float(kWidth) / kHeight) * glm::vec4(world, 1);
        // x / w runs from -1 to 1 across the picture: 0 gives (0 + 1) / 2 * 640 = 320. Exactly 1
        // would give 640, one past the last column, hence the clamp.
        const int x = std::clamp(int((clip.x / clip.w + 1) / 2 * kWidth), 0, kWidth - 1);
        // Flipped, since clip space grows upwards and rows count downwards: 0.5 gives (1 - 0.5) /
        // 2 * 360 = 90.
        const int y = std::clamp(int((1 - clip.y / clip.w) / 2 * kHeight), 0, kHeight - 1);
        return rgb + (y * kWidth + x) * 3;
    }

    // Declared before scene and so destroyed after it; a test's renderer and HUD are locals and go
    // before both.
    std::unique_ptr<Engine::Window> window;
    Engine::Scene scene;
    Engine::Node* camera = nullptr;
};

} // namespace

TEST_F(SceneRendererFixture, DrawsColouredShapesFromTheCameraIntoAScreenshot)
{
    Shape("Ground", EMeshShape::Plane, {0, 0, 0}, {16, 1, 16}, {0.45f, 0.75f, 0.35f, 1});
    // Raised by 0.01 so that the path does not compete with the ground at the same depth.
    Shape("Path", EMeshShape::Plane, {0, 0.01f, 0}, {2.5f, 1, 16}, {0.85f, 0.75f, 0.55f, 1});
    Shape("Red box", EMeshShape::Box, {-3, 0.5f, 1}, Vec3(1), {0.95f, 0.25f, 0.2f, 1});
    Shape("Yellow box", EMeshShape::Box, {0, 0.75f, 3}, Vec3(1.5f), {1, 0.85f, 0.2f, 1});
    Shape("Blue box", EMeshShape::Box, {3, 0.5f, 0}, {1, 1, 2}, {0.2f, 0.45f, 1, 1});
    Shape("Player", EMeshShape::Capsule, {0, 0.9f, -1}, {0.6f, 1.8f, 0.6f}, {0.7f, 0.35f, 0.9f, 1});
    Shape("Ghost", EMeshShape::Sphere, {-1.5f, 1, -2}, Vec3(0.8f), {1, 1, 1, 0.5f});
    scene.System<Engine::DebugDraw>().Line({-4, 0.05f, -3}, {4, 0.05f, -3}, {1, 0, 0, 1});

    Engine::SceneRenderer renderer;
    Engine::Hud hud(*window);
    // The interface lays a new panel out on its first frame and shows it from the second.
    for (int frame = 0; frame < 2; ++frame) {
        // Swapping at the start of the second frame, not at the end of each, leaves that frame in
        // the back buffer for the screenshot.
        if (frame > 0)
            window->SwapBuffers();
        window->PumpEvents();
        hud.BeginFrame();
        renderer.Draw(scene, *camera, window->DrawableWidth(), window->DrawableHeight());
        Engine::Hud::BeginPanel("Counters", {10, 10});
        Engine::Hud::RichLabel("<sprite name=\"Corpse\">12");
        Engine::Hud::EndPanel();
        hud.EndFrame();
    }

    // The counts are for one frame: two were drawn, yet the seven shapes count as 7.
    EXPECT_EQ(renderer.DrawnItems(), 7u);
    // The one shadow is the upright capsule's; planes, boxes and the sphere add none.
    EXPECT_EQ(renderer.DrawnShadows(), 1u);
    EXPECT_EQ(renderer.DrawnLines(), 1u);

    const std::string path = testing::TempDir() + "SceneRenderer_shapes.png";
    const Engine::Screenshot::Result written = Engine::Screenshot::Write(path);
    ASSERT_TRUE(written.Ok()) << written.error;
    window->SwapBuffers();

    int width = 0, height = 0, channels = 0;
    // The 3 makes stb_image return RGB whatever the file holds, while channels reports the file's
    // own count.
    unsigned char* rgb = stbi_load(path.c_str(), &width, &height, &channels, 3);
    ASSERT_NE(rgb, nullptr) << stbi_failure_reason();
    ASSERT_EQ(width, window->DrawableWidth());
    ASSERT_EQ(height, window->DrawableHeight());
    std::map<std::uint32_t, int> counts;
    for (int i = 0; i < width * height; ++i)
        ++counts[std::uint32_t(rgb[i * 3]) << 16 | std::uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2]];
    int largest = 0;
    for (const auto& [color, count] : counts)
        largest = std::max(largest, count);
    EXPECT_GE(counts.size(), 20u) << "too few colours: a blank or broken frame";
    EXPECT_LT(largest, width * height / 2) << "one colour covers most of the frame: " << largest;

    // Each box shows its own colour where the camera sees it, right way up and right way round.
    if (width == kWidth && height == kHeight) {
        // The middle of the box's top face: centre height 0.5 plus half its size of 1. The margin
        // of 60 asks for a clearly red pixel, not an exact value, which would depend on the
        // shading.
        const unsigned char* red = PixelAt(rgb, {-3, 1, 1}, renderer);
        EXPECT_GT(red[0], red[1] + 60) << "no red box left of centre";
        const unsigned char* blue = PixelAt(rgb, {3, 1, 0}, renderer);
        EXPECT_GT(blue[2], blue[0] + 60) << "no blue box right of centre";
        const unsigned char* sky = rgb + (kWidth / 2) * 3; // top row
        EXPECT_GT(sky[2], sky[0]) << "the top of the frame should be sky";
    }
    stbi_image_free(rgb);
}

TEST_F(SceneRendererFixture, InactiveNodesAndAnEmptySceneDrawNothingButTheSky)
{
    Shape("Box", EMeshShape::Box, {0, 0, 1}, Vec3(2), {1, 0, 0, 1}).GetNode().SetActive(false);
    Engine::SceneRenderer renderer;
    renderer.SetClearColor({0, 0, 1, 1});
    renderer.Draw(scene, *camera, window->DrawableWidth(), window->DrawableHeight());
    EXPECT_EQ(renderer.DrawnItems(), 0u);
    const Engine::Screenshot::Image image = Engine::Screenshot::Capture();
    // An empty image would let the loop below pass without looking at a pixel.
    ASSERT_FALSE(image.rgba.empty());
    // Pure blue packs to 0 * 65536 + 0 * 256 + 255 = 255; the fourth byte, alpha, is not compared.
    for (std::size_t i = 0; i < image.rgba.size(); i += 4)
        ASSERT_EQ(image.rgba[i] * 65536 + image.rgba[i + 1] * 256 + image.rgba[i + 2], 255) << "pixel " << i / 4;
}
