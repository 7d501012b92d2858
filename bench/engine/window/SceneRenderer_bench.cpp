/*
 * Times the drawing of whole frames in a real window, with or without the interface on top, and
 * reports rendering and buffer swap apart. RenderFrame opens the window, builds as much of the
 * scene as the benchmark's argument asks for, places a camera, and then repeats events, scene,
 * interface, glFinish and swap. Without a display or a window the benchmark is skipped with an
 * error.
 */
#include "engine/window/SceneRenderer.h"

#include "engine/debug/DebugDraw.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/window/FrameTimes.h"
#include "engine/window/Gl.h"
#include "engine/window/Hud.h"
#include "engine/window/Window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using Engine::EMeshShape;
using Engine::Vec3;

void AddShape(Engine::Scene& scene, EMeshShape shape, Vec3 position, Vec3 size, Engine::Rgba color)
{
    Engine::Node& node = scene.CreateNode("Shape");
    node.SetPosition(position);
    auto& renderer = node.AddComponent<Engine::MeshRenderer>();
    renderer.SetShape(shape);
    renderer.SetSize(size);
    renderer.GetMaterial().mainColor = color;
}

// A play area about the size of the game's: ground, 64 crates and graves, 12 characters, a carried column's
// debug lines.
void BuildScene(Engine::Scene& scene, bool groundOnly)
{
    AddShape(scene, EMeshShape::Plane, Vec3(0), {30, 1, 30}, {0.45f, 0.75f, 0.35f, 1});
    if (groundOnly)
        return;
    // Crates stand 3 apart, x from -10.5 to 10.5 and z from -4 to 17. The colour follows the cell:
    // red rises from 0.2 to 0.9 along x, green falls from 0.9 to 0.2 along z.
    for (int x = 0; x < 8; ++x)
        for (int z = 0; z < 8; ++z)
            AddShape(scene, EMeshShape::Box, {x * 3.0f - 10.5f, 0.5f, z * 3.0f - 4}, Vec3(1),
                     {0.2f + 0.1f * x, 0.9f - 0.1f * z, 0.5f, 1});
    for (int i = 0; i < 12; ++i)
        AddShape(scene, EMeshShape::Capsule, {i * 1.5f - 8, 0.9f, -6}, {0.6f, 1.8f, 0.6f}, {0.7f, 0.35f, 0.9f, 1});
    // Twenty short red lines, one above the other: each starts 0.2 higher than the last, from 1.0
    // up to 4.8.
    auto& debug = scene.System<Engine::DebugDraw>();
    for (int i = 0; i < 20; ++i)
        debug.Line({0, 1.0f + 0.2f * i, -6}, {0.1f, 1.2f + 0.2f * i, -6}, {1, 0, 0, 1});
}

// One frame at 1280x720: the scene, optionally the interface over it, and glFinish so that the time includes
// the rasterisation a software driver does late.
// Argument: 0 the sky alone, 1 the ground, 2 the whole play area.
void RenderFrame(benchmark::State& state, bool withHud)
{
    // Either variable is enough to go on; only when both are unset does the benchmark stop before
    // trying to open a window.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display");
        return;
    }
    auto opened = Engine::Window::Open({"Renderer bench", 1280, 720, false});
    if (!opened) {
        state.SkipWithError(opened.error.c_str());
        return;
    }
    std::unique_ptr<Engine::Window> window = std::move(opened.value);
    Engine::Scene scene;
    if (state.range(0) > 0)
        BuildScene(scene, state.range(0) == 1);
    Engine::Node& camera = scene.CreateNode("Camera");
    camera.SetPosition({0, 12, -16});
    // Looks from the camera's place to (0, 0, 2), along (0, -12, 18): down and forward over the
    // play area.
    camera.SetRotation(Engine::Math::LookRotation(Vec3(0, 0, 2) - camera.Position()));
    // The renderer and the interface are declared after the window, so they are destroyed before
    // it, while it still exists.
    Engine::SceneRenderer renderer;
    std::unique_ptr<Engine::Hud> hud;
    if (withHud)
        hud = std::make_unique<Engine::Hud>(*window);
    Engine::FrameTimes times;
    double renderMs = 0, swapMs = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        window->PumpEvents();
        if (hud)
            hud->BeginFrame();
        // The size is asked for in every frame, after the events have been pumped, and not kept
        // from the opening.
        renderer.Draw(scene, camera, window->DrawableWidth(), window->DrawableHeight());
        if (hud) {
            Engine::Hud::BeginPanel("Counters", {10, 10});
            Engine::Hud::RichLabel("<sprite name=\"Corpse\">12");
            Engine::Hud::DrawFrameTimes(times);
            Engine::Hud::EndPanel();
            hud->EndFrame();
        }
        glFinish();
        // Taken after glFinish, so waiting for the drawing counts as rendering and not as swap.
        const auto drawn = Clock::now();
        window->SwapBuffers();
        const double frameRenderMs = std::chrono::duration<double, std::milli>(drawn - start).count();
        // Added after the interface has been drawn, so the panel shows the times of earlier
        // frames; in the first frame nothing has been added yet.
        times.Add(0, frameRenderMs);
        renderMs += frameRenderMs;
        swapMs += std::chrono::duration<double, std::milli>(Clock::now() - drawn).count();
    }
    const auto frames = static_cast<double>(state.iterations());
    state.counters["items"] = static_cast<double>(renderer.DrawnItems());
    state.counters["render_ms"] = renderMs / frames; // drawing up to glFinish, without the swap
    state.counters["swap_ms"] = swapMs / frames;
}

void SceneFrame720p(benchmark::State& state) { RenderFrame(state, false); }
void SceneAndHudFrame720p(benchmark::State& state) { RenderFrame(state, true); }

} // namespace

// Wall-clock time, because a wait for the driver or the swap need not use any processor time of
// this thread.
BENCHMARK(SceneFrame720p)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SceneAndHudFrame720p)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
