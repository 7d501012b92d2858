#include "app/WindowedRun.h"

#include "app/FrameStats.h"
#include "app/Game.h"
#include "app/HeadlessRun.h"
#include "app/ReplayTape.h"
#include "engine/debug/DebugDraw.h"
#include "engine/scene/Node.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Slider.h"
#include "engine/window/ColliderLines.h"
#include "engine/window/FrameTimes.h"
#include "engine/window/Gl.h"
#include "engine/window/Hud.h"
#include "engine/window/JoystickInput.h"
#include "engine/window/Platform.h"
#include "engine/window/SceneRenderer.h"
#include "engine/window/Screenshot.h"
#include "engine/window/Window.h"
#include "extensions/NumbersExtensions.h"
#include "gameplay/level/Autopilot.h"
#include "model/item_carrying/CarryableItemDump.h"
#include "model/item_carrying/CarryableItemSlot.h"
#include "model/item_carrying/ItemCarrier.h"
#include "model/item_carrying/ItemStack.h"

#include <SDL.h>
#include <fmt/chrono.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace App {

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kStep = 1.0f / 60.0f;
// A slow frame (a window drag, a breakpoint) catches up this many steps at most and lets the rest of the time
// go, so that the game slows down instead of spiralling.
constexpr int kMaxStepsPerFrame = 4;
constexpr float kFontPoints = 22;
constexpr float kFullTextSide = 560; // points: screens whose short side is smaller get smaller type
constexpr float kSmallestText = 0.65f;
constexpr float kFieldOfView = 46; // degrees, vertical: close enough to see the column sway
constexpr Engine::Rgba kColliderColor{0.3f, 1.0f, 0.45f, 0.9f};
constexpr Engine::Rgba kHealthColor{0.95f, 0.25f, 0.3f, 1};
constexpr Engine::Rgba kDropColor{0.98f, 0.55f, 0.15f, 1};
constexpr Engine::Rgba kPauseColor{0.25f, 0.6f, 0.95f, 1};
constexpr float kHealthBarHeight = 2.9f; // above the player's feet, over the hat

// Debian's fonts first; without any of them the interface keeps the library's built-in font.
const char* const kFontFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                  "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                  "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf"};

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

std::int64_t FrameBound(const GameOptions& options)
{
    if (options.frames > 0)
        return options.frames;
    if (options.seconds > 0)
        return static_cast<std::int64_t>(std::llround(options.seconds / kStep));
    return 0;
}

std::string ScreenshotName()
{
    return fmt::format("gravekeeper-{:%Y%m%d-%H%M%S}.png", fmt::localtime(std::time(nullptr)));
}

// One game in a window: the loop, the input wiring and the HUD. Rendering only reads the scene; the scene
// changes through Step, the joystick widget and the drop action, between frames.
class WindowedPlay {
public:
    WindowedPlay(Game& game, const GameOptions& options, Engine::Window& window, Engine::SceneRenderer& renderer,
                 Engine::Hud& hud, Engine::Node& cameraNode);
    ~WindowedPlay();
    WindowedPlay(const WindowedPlay&) = delete;
    WindowedPlay& operator=(const WindowedPlay&) = delete;

    // One displayed frame: events, the steps due, drawing. False once the run is over.
    bool Frame();
    // Prints the summary; returns the exit code.
    int Finish();
    // How many steps this frame's run loop took (zero while paused).
    int StepsLastFrame() const { return stepsLastFrame; }

private:
    void OnKey(const Engine::KeyEvent& event);
    void OnApplicationPause(bool paused);
    void TogglePause();
    void WriteReplay();
    void Simulate(Clock::duration elapsed, double& simulationMs);
    void StepOnce(double& simulationMs);
    void Render(bool captureRequested);
    void DrawHud();
    void DrawCounters(Engine::Vec2 screen);
    void DrawHealthBar(Engine::Vec2 screen);
    void DrawButtons(Engine::Vec2 screen);
    void DrawDebugOverlay(Engine::Vec2 screen);
    void DrawStick(Engine::Vec2 screen);
    bool AutopilotDrives() const;
    void SetOverlay(bool on);
    void WriteScreenshot(const std::string& path);

    Game& game;
    const GameOptions& options;
    Engine::Window& window;
    Engine::SceneRenderer& renderer;
    Engine::Hud& hud;
    Engine::Ref<Engine::Node> cameraNode;
    Engine::Ref<Engine::Node> player;
    Engine::Ref<Engine::Joystick> joystick;
    Engine::Ref<Engine::Slider> health;
    Engine::Ref<Model::ItemCarrying::ItemCarrier> carrier;
    Engine::Ref<Gameplay::Autopilot> autopilot;
    std::vector<Engine::Ref<Model::ItemCarrying::CarryableItemDump>> dumps;
    Engine::JoystickInput input;
    Engine::FrameTimes frameTimes;
    FrameStats simulationStats;
    FrameStats commitStats;
    FrameStats renderStats;

    Clock::time_point started = Clock::now();
    Clock::time_point last = started;
    bool wroteThisFrame = false;
    std::int64_t frameBound = 0;
    std::int64_t simulatedFrames = 0;
    Clock::duration accumulated{0};
    bool userPaused = false;
    Engine::Vec2 recordedSize{0};
    bool overlay = false;
    bool screenshotKey = false;
    int stepsLastFrame = 0;
    double lastStepMs = 0;
};

WindowedPlay::WindowedPlay(Game& game, const GameOptions& options, Engine::Window& window,
                           Engine::SceneRenderer& renderer, Engine::Hud& hud, Engine::Node& cameraNode)
    : game(game), options(options), window(window), renderer(renderer), hud(hud), cameraNode(&cameraNode),
      frameBound(FrameBound(options))
{
    Engine::Scene& scene = game.GetScene();
    player = scene.Find("Player");
    if (Engine::Node* node = scene.Find("UI/Joystick"))
        joystick = node->GetComponent<Engine::Joystick>();
    if (Engine::Node* node = scene.Find("UI/Health"))
        health = node->GetComponent<Engine::Slider>();
    if (player) {
        carrier = player->GetComponent<Model::ItemCarrying::ItemCarrier>();
        autopilot = player->GetComponent<Gameplay::Autopilot>();
    }
    std::vector<Model::ItemCarrying::CarryableItemDump*> found;
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
        scene.Root(i).GetComponentsInChildren<Model::ItemCarrying::CarryableItemDump>(found, true);
    for (auto* dump : found)
        dumps.emplace_back(dump);

    simulationStats = FrameStats(static_cast<std::size_t>(frameBound));
    renderStats = FrameStats(static_cast<std::size_t>(frameBound));
    // The trigger volumes and the sway's lines cost time every step: drawn only while someone looks.
    SetOverlay(false);

    input.SetPressFilter([](Engine::Vec2) { return !Engine::Hud::WantsPointer(); });
    input.Connect(window);
    window.OnKey.Add<&WindowedPlay::OnKey>(this);
    window.OnApplicationPause.Add<&WindowedPlay::OnApplicationPause>(this);
}

WindowedPlay::~WindowedPlay()
{
    window.OnApplicationPause.Remove<&WindowedPlay::OnApplicationPause>(this);
    window.OnKey.Remove<&WindowedPlay::OnKey>(this);
    input.Disconnect(window);
}

void WindowedPlay::OnKey(const Engine::KeyEvent& event)
{
    if (!event.pressed || event.repeat)
        return;
    switch (event.key) {
    case SDLK_F1: SetOverlay(!overlay); break;
    case SDLK_F12: screenshotKey = true; break;
    case SDLK_F9: WriteReplay(); break;
    case SDLK_p:
    case SDLK_ESCAPE: TogglePause(); break;
    case SDLK_SPACE: game.DropStack(); break;
    default: break;
    }
}

void WindowedPlay::OnApplicationPause(bool paused)
{
    if (ReplayTape* tape = game.Tape()) {
        if (tape->Replaying())
            return; // the recording's own pauses reach the scene
        tape->AppPause(paused);
    }
    game.GetScene().SetApplicationPaused(paused);
}

void WindowedPlay::TogglePause()
{
    userPaused = !userPaused;
    if (ReplayTape* tape = game.Tape())
        tape->UserPause(userPaused);
}

void WindowedPlay::WriteReplay()
{
    ReplayTape* tape = game.Tape();
    if (!tape)
        return;
    const std::string path = fmt::format("gravekeeper-{:%Y%m%d-%H%M%S}.replay.jsonl", fmt::localtime(std::time(nullptr)));
    std::string error;
    if (!tape->WriteRing(path, error))
        std::cerr << error << "\n";
    else
        std::cerr << "Replay of the last minutes written to " << path << "\n";
}

void WindowedPlay::SetOverlay(bool on)
{
    overlay = on;
    game.GetScene().System<Engine::DebugDraw>().SetEnabled(on);
}

bool WindowedPlay::AutopilotDrives() const { return static_cast<bool>(autopilot); }

void WindowedPlay::StepOnce(double& simulationMs)
{
    ReplayTape* tape = game.Tape();
    if (tape && !tape->Replaying()) {
        const Engine::Vec2 size = window.SizeInPoints();
        if (size != recordedSize) {
            recordedSize = size;
            tape->ViewSize(static_cast<int>(std::lround(size.x)), static_cast<int>(std::lround(size.y)));
        }
    }
    if (joystick && !AutopilotDrives() && !(tape && tape->Replaying())) {
        input.ApplyTo(*joystick);
        if (tape)
            tape->Stick(input.Direction());
    }
    const auto before = Clock::now();
    game.Step(kStep);
    const auto after = Clock::now();
    const double ms = Milliseconds(after - before);
    simulationStats.Add(ms);
    if (game.Commit().wrote) {
        commitStats.Add(Milliseconds(Clock::now() - after));
        wroteThisFrame = true;
    }
    simulationMs += ms;
    ++simulatedFrames;
    ++stepsLastFrame;
}

void WindowedPlay::Simulate(Clock::duration elapsed, double& simulationMs)
{
    stepsLastFrame = 0;
    if (window.Paused() || userPaused) {
        accumulated = Clock::duration::zero();
        return;
    }
    // A bounded run steps once a frame, so that it simulates the frames the headless run would and its
    // screenshot does not depend on the machine's speed.
    if (frameBound > 0) {
        StepOnce(simulationMs);
        return;
    }
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kStep));
    accumulated += elapsed;
    while (accumulated >= step && stepsLastFrame < kMaxStepsPerFrame) {
        StepOnce(simulationMs);
        accumulated -= step;
    }
    if (stepsLastFrame == kMaxStepsPerFrame)
        accumulated = std::min(accumulated, step);
}

bool WindowedPlay::Frame()
{
    window.PumpEvents();
    const auto now = Clock::now();
    const auto elapsed = now - last;
    last = now;
    bool finished = window.QuitRequested();

    double simulationMs = 0;
    wroteThisFrame = false;
    if (!finished)
        Simulate(elapsed, simulationMs);
    if (wroteThisFrame)
        Engine::Platform::SaveWritten();
    if (frameBound > 0 && simulatedFrames >= frameBound)
        finished = true;

    if (window.Minimized() && !finished) {
        Engine::Platform::IdleWhileHidden();
        return true;
    }
    const auto renderStart = Clock::now();
    Render(finished && !options.screenshotPath.empty());
    const double renderMs = Milliseconds(Clock::now() - renderStart);
    renderStats.Add(renderMs);
    // Per step, so that frames drawn between two steps do not pull the figure to zero.
    if (stepsLastFrame > 0)
        lastStepMs = simulationMs / stepsLastFrame;
    frameTimes.Add(lastStepMs, renderMs);
    window.SwapBuffers();
    return !finished;
}

int WindowedPlay::Finish()
{
    const double wall = std::chrono::duration<double>(Clock::now() - started).count();
    PrintSummary(std::cout, game, options, {"windowed", simulatedFrames, wall, &simulationStats, &renderStats, &commitStats,
                                      std::nullopt});
    return 0;
}

void WindowedPlay::Render(bool captureRequested)
{
    Engine::Scene& scene = game.GetScene();
    auto& lines = renderer.OverlayLines();
    lines.clear();
    if (overlay)
        Engine::GatherColliderLines(scene, kColliderColor, lines);
    if (cameraNode)
        renderer.Draw(scene, *cameraNode, window.DrawableWidth(), window.DrawableHeight());
    hud.BeginFrame();
    DrawHud();
    hud.EndFrame();
    // Waits for the frame to be drawn, so that the render time is the drawing's and not only its submission.
    glFinish();
    if (screenshotKey) {
        screenshotKey = false;
        WriteScreenshot(ScreenshotName());
    }
    if (captureRequested)
        WriteScreenshot(options.screenshotPath);
}

void WindowedPlay::WriteScreenshot(const std::string& path)
{
    const Engine::Screenshot::Result result = Engine::Screenshot::Write(path);
    if (!result.Ok())
        std::cerr << result.error << "\n";
    else if (!options.quiet)
        std::cerr << "Screenshot written to " << path << "\n";
}

void WindowedPlay::DrawHud()
{
    const Engine::Vec2 screen = window.SizeInPoints();
    // Smaller type on a phone, whichever way it is held.
    hud.SetTextScale(std::clamp(std::min(screen.x, screen.y) / kFullTextSide, kSmallestText, 1.0f));
    DrawHealthBar(screen);
    DrawStick(screen);
    DrawCounters(screen);
    DrawButtons(screen);
    if (overlay)
        DrawDebugOverlay(screen);
}

void WindowedPlay::DrawCounters(Engine::Vec2)
{
    using Extentions::NumbersExtensions;
    Engine::Hud::BeginPanel("Counters", {16, 16});
    if (carrier) {
        int carried = 0;
        const auto& slots = carrier->Stack().Slots();
        for (const auto& slot : slots)
            if (slot && slot->Occupied())
                ++carried;
        Engine::Hud::RichLabel(NumbersExtensions::ToStringSpriteWithAmount(carried, "Corpse", 0) + " / " +
                               std::to_string(slots.size()) + " carried");
    }
    for (const auto& dump : dumps)
        if (dump)
            Engine::Hud::RichLabel(NumbersExtensions::ToStringSpriteWithAmount(dump->AmountCanAccept(), "Grave", 0) +
                                   " to fill at " + dump->GetNode().Name());
    Engine::Hud::EndPanel();
}

void WindowedPlay::DrawHealthBar(Engine::Vec2 screen)
{
    // The slider is the level's; PlayerDamage shows its node for a moment after each hit.
    if (!health || !health->GetNode().ActiveInHierarchy() || !player || !cameraNode)
        return;
    const float aspect = screen.y > 0 ? screen.x / screen.y : 1;
    const glm::vec4 clip = renderer.GetCamera().ViewProjection(*cameraNode, aspect) *
                           glm::vec4(player->Position() + Engine::Vec3(0, kHealthBarHeight, 0), 1);
    if (clip.w <= 0)
        return;
    const Engine::Vec2 ndc(clip.x / clip.w, clip.y / clip.w);
    const Engine::Vec2 point((ndc.x * 0.5f + 0.5f) * screen.x, (0.5f - ndc.y * 0.5f) * screen.y);
    const float range = health->MaxValue() - health->MinValue();
    const float fraction = range > 0 ? (health->Value() - health->MinValue()) / range : 0;
    Engine::Hud::DrawBar(point, {110, 14}, fraction, kHealthColor);
}

void WindowedPlay::DrawButtons(Engine::Vec2 screen)
{
    Engine::Hud::BeginPanel("Pause", {screen.x - 150, 16});
    if (Engine::Hud::BigButton(userPaused ? "Resume" : "Pause", {118, 48}, kPauseColor))
        TogglePause();
    Engine::Hud::EndPanel();

    Engine::Hud::BeginPanel("Drop", {screen.x - 170, screen.y - 110});
    if (Engine::Hud::BigButton("DROP", {138, 78}, kDropColor))
        game.DropStack();
    Engine::Hud::EndPanel();

    if (userPaused || window.Paused()) {
        Engine::Hud::BeginPanel("Paused", {screen.x / 2 - 70, screen.y / 2 - 30});
        Engine::Hud::RichLabel("  Paused  ");
        Engine::Hud::EndPanel();
    }
    // The keys' help, where there is room beside the drop button.
    if (!overlay && screen.x >= kFullTextSide) {
        Engine::Hud::BeginPanel("Help", {16, screen.y - 44});
        Engine::Hud::RichLabel(AutopilotDrives() ? "Autopilot  |  F1 debug  F12 screenshot"
                                                 : "Drag or WASD to walk  |  Space drop  P pause  F1 debug");
        Engine::Hud::EndPanel();
    }
}

void WindowedPlay::DrawDebugOverlay(Engine::Vec2 screen)
{
    Engine::Hud::BeginPanel("Debug", {screen.x - 330, 96});
    Engine::Hud::DrawFrameTimes(frameTimes);
    Engine::Hud::RichLabel(fmt::format("steps this frame {}", stepsLastFrame));
    Engine::Hud::RichLabel(fmt::format("{} shapes, {} lines", renderer.DrawnItems(), renderer.DrawnLines()));
    Engine::Hud::RichLabel(fmt::format("{} x {} px, scale {:.1f}", window.DrawableWidth(), window.DrawableHeight(),
                                       window.PixelScale()));
    Engine::Hud::EndPanel();
}

void WindowedPlay::DrawStick(Engine::Vec2 screen)
{
    if (!AutopilotDrives()) {
        Engine::Hud::DrawJoystick(input);
        return;
    }
    // The bot's stick, where a thumb would hold it.
    if (!joystick)
        return;
    const Engine::Vec2 direction = joystick->Direction();
    const Engine::Vec2 center(screen.x / 2, screen.y - 120);
    const float radius = Engine::JoystickInput::kRadius;
    Engine::Hud::DrawStick(center, center + Engine::Vec2(direction.x, -direction.y) * radius, radius);
}

} // namespace

bool DisplayAvailable() { return Engine::Platform::DisplayAvailable(); }

namespace {

// What a windowed run owns, kept together so that the frames can run after RunWindowed returned (the browser
// calls them from its animation frames).
struct WindowedSession {
    std::unique_ptr<Engine::Window> window;
    std::unique_ptr<Engine::SceneRenderer> renderer;
    std::unique_ptr<Engine::Hud> hud;
    std::unique_ptr<WindowedPlay> play;
    int exitCode = 0;
};

} // namespace

int RunWindowed(Game& game, const GameOptions& options)
{
    std::string error;
    Engine::Node* cameraNode = game.GetScene().Find("Camera");
    auto session = std::make_shared<WindowedSession>();
    if (!cameraNode)
        error = "the level has no node \"Camera\" to look through";
    else
        session->window = Engine::Window::Open({}, error);
    if (session->window) {
        try {
            session->renderer = std::make_unique<Engine::SceneRenderer>();
            session->hud = std::make_unique<Engine::Hud>(*session->window);
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    if (!session->hud) {
        session->renderer.reset();
        session->window.reset();
        std::cerr << "No window: " << error << ". Playing headless with the autopilot.\n";
        if (!options.autoplay && !EnableAutopilot(game))
            std::cerr << "The level has no player and joystick for the autopilot; it stays off.\n";
        return RunHeadless(game, options, std::cout, std::cerr);
    }

    Engine::Hud& hud = *session->hud;
    Engine::SceneRenderer& renderer = *session->renderer;
    for (const char* font : kFontFiles)
        if (hud.UseFont(font, kFontPoints))
            break;
    Engine::Hud::UseGameStyle();
    // Bright and soft, as phone games look: a sky-blue clear, a warm sun from behind the camera, a high ambient.
    renderer.SetClearColor({0.53f, 0.81f, 0.98f, 1});
    renderer.SetLight({0.7f, -1.0f, 0.35f}, {0.62f, 0.6f, 0.55f, 1}, {0.5f, 0.53f, 0.62f, 1});
    renderer.SetFog({0.62f, 0.84f, 0.98f, 0.55f}, 12, 48);
    renderer.GetCamera().fieldOfView = kFieldOfView;

    session->play = std::make_unique<WindowedPlay>(game, options, *session->window, renderer, hud, *cameraNode);
    Engine::Platform::RunFrames([session] { return session->play->Frame(); },
                                [session] {
                                    session->exitCode = session->play->Finish();
                                    session->play.reset();
                                    session->hud.reset();
                                    session->renderer.reset();
                                });
    return session->exitCode;
}

} // namespace App
