#include "app/WindowedRun.h"

#include "app/FrameStats.h"
#include "app/Game.h"
#include "app/GameAudio.h"
#include "app/HeadlessRun.h"
#include "app/PlayHud.h"
#include "app/ReplayTape.h"
#include "engine/debug/DebugDraw.h"
#include "engine/scene/Node.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Slider.h"
#include "engine/window/ColliderLines.h"
#include "engine/window/EndScreen.h"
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
#include "gameplay/level/Shift.h"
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
#include <utility>
#include <vector>

namespace App {

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kStep = 1.0f / 60.0f;
// A slow frame (a window drag, a breakpoint) catches up this many steps at most and lets the rest of the time
// go, so that the game slows down instead of spiralling.
constexpr int kMaxStepsPerFrame = 4;
constexpr float kHelpOnOneLineWidth = 1000; // points: the help line with the sound's keys is about 920 wide
constexpr float kFontPoints = 22;
constexpr std::int64_t kNoticeFrames = 15 * 60; // the notices' time on screen, in drawn frames
constexpr float kFieldOfView = 36; // degrees, vertical: narrow, so that nothing leans at the corners
// Narrower windows (a phone held upright) stack the HUD's panels instead of setting them side by side.
constexpr float kNarrowWindow = 900;
constexpr float kPanelGap = 8; // points between stacked panels
constexpr float kMinHelpScale = 0.7f;
constexpr float kScoreWidthGuess = 280; // the score line's width until it has been drawn once
// An upright phone sees the yard as wide as a square window would, from further back.
constexpr float kMinHorizontalFieldOfView = 36;
constexpr Engine::Rgba kColliderColor{0.3f, 1.0f, 0.45f, 0.9f};
constexpr Engine::Rgba kHealthColor{0.95f, 0.25f, 0.3f, 1};
constexpr Engine::Rgba kDropColor{0.98f, 0.55f, 0.15f, 1};
constexpr Engine::Rgba kPauseColor{0.25f, 0.6f, 0.95f, 1};
constexpr float kHealthBarHeight = 2.9f; // above the player's feet, over the hat
// The objective shows for the first seconds of a shift, then fades.
constexpr float kObjectiveSeconds = 9;
constexpr float kObjectiveFade = 1.5f;

std::string ClockText(float seconds)
{
    const auto whole = static_cast<long>(std::ceil(seconds));
    return fmt::format("{}:{:02d}", whole / 60, whole % 60);
}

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
                 Engine::Hud& hud, Engine::Node& cameraNode, FrameHook beforeFrame);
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
    // Finds the level's parts the window shows and steers; again after a restart, on the fresh scene.
    void Bind();
    void Restart();
    void OnKey(const Engine::KeyEvent& event);
    void OnApplicationPause(bool paused);
    void TogglePause();
    void WriteReplay();
    void Simulate(Clock::duration elapsed, double& simulationMs);
    void StepOnce(double& simulationMs);
    void Render(bool captureRequested);
    void DrawHud();
    void DrawHealthBar(Engine::Vec2 screen);
    void DrawButtons(Engine::Vec2 screen);
    void DrawDebugOverlay(Engine::Vec2 screen);
    void DrawStick(Engine::Vec2 screen);
    void DrawShift(Engine::Vec2 screen);
    bool AutopilotDrives() const;
    // A person's run stops at its end; the autopilot plays on past it.
    bool StoppedAtTheEnd() const;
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
    Engine::Ref<Gameplay::Shift> shift;
    FrameHook beforeFrame;
    std::vector<Engine::Ref<Model::ItemCarrying::CarryableItemDump>> dumps;
    PlayHud playHud;
    Engine::JoystickInput input;
    Engine::FrameTimes frameTimes;
    GameAudio audio;
    FrameStats simulationStats;
    FrameStats commitStats;
    FrameStats renderStats;

    Clock::time_point started = Clock::now();
    Clock::time_point last = started;
    bool wroteThisFrame = false;
    std::int64_t framesDrawn = 0;
    bool saveLossShown = false;
    std::int64_t frameBound = 0;
    std::int64_t simulatedFrames = 0;
    // Frames drawn while a person's run stood at its end: a bounded run counts them, so that it still ends.
    std::int64_t framesAtTheEnd = 0;
    Clock::duration accumulated{0};
    bool userPaused = false;
    Engine::Vec2 recordedSize{0};
    std::uint64_t restartsBound = 0;
    bool overlay = false;
    bool screenshotKey = false;
    bool restartRequested = false;
    // Where the last frame's panels ended, so that the score line and the objective keep clear of them.
    Engine::Vec2 pauseCorner{0};
    Engine::Vec2 scoreSize{0};
    Engine::Vec2 scoreUnderFor{0}; // the window size at which the score line went under the counters
    float helpScale = 1;
    bool audioWatching = false; // false again on a fresh level
    bool autopilotOn = false;
    int stepsLastFrame = 0;
    double lastStepMs = 0;
};

WindowedPlay::WindowedPlay(Game& game, const GameOptions& options, Engine::Window& window,
                           Engine::SceneRenderer& renderer, Engine::Hud& hud, Engine::Node& cameraNode,
                           FrameHook beforeFrame)
    : game(game), options(options), window(window), renderer(renderer), hud(hud), cameraNode(&cameraNode),
      beforeFrame(std::move(beforeFrame)), playHud(game), audio(options.volume), frameBound(FrameBound(options))
{
    Bind();
    autopilotOn = AutopilotDrives();
    simulationStats = FrameStats(static_cast<std::size_t>(frameBound));
    renderStats = FrameStats(static_cast<std::size_t>(frameBound));

    input.SetPressFilter([](Engine::Vec2) { return !Engine::Hud::WantsPointer(); });
    input.Connect(window);
    window.OnKey.Add<&WindowedPlay::OnKey>(this);
    window.OnApplicationPause.Add<&WindowedPlay::OnApplicationPause>(this);
}

void WindowedPlay::Bind()
{
    Engine::Scene& scene = game.GetScene();
    player = scene.Find("Player");
    joystick = nullptr;
    health = nullptr;
    carrier = nullptr;
    autopilot = nullptr;
    if (Engine::Node* node = scene.Find("UI/Joystick"))
        joystick = node->GetComponent<Engine::Joystick>();
    if (Engine::Node* node = scene.Find("UI/Health"))
        health = node->GetComponent<Engine::Slider>();
    if (player) {
        carrier = player->GetComponent<Model::ItemCarrying::ItemCarrier>();
        autopilot = player->GetComponent<Gameplay::Autopilot>();
    }
    shift = game.GetShift();
    playHud.Bind();
    dumps.clear();
    std::vector<Model::ItemCarrying::CarryableItemDump*> found;
    for (std::size_t i = 0; i < scene.RootCount(); ++i)
        scene.Root(i).GetComponentsInChildren<Model::ItemCarrying::CarryableItemDump>(found, true);
    for (auto* dump : found)
        dumps.emplace_back(dump);
    if (Engine::Node* node = scene.Find("Camera"))
        cameraNode = node;
    // The trigger volumes and the sway's lines cost time every step: drawn only while someone looks.
    SetOverlay(overlay);
}

// Between frames: the old scene goes with everything that pointed into it.
void WindowedPlay::Restart()
{
    restartRequested = false;
    if (Engine::Result<> restarted = game.Restart(); !restarted) {
        std::cerr << "Could not restart: " << restarted.error << "\n";
        return;
    }
    if (autopilotOn)
        EnableAutopilot(game);
    audioWatching = false; // heard from the fresh level's second frame
    Bind();
    accumulated = Clock::duration::zero();
}

// A replay goes on: its recording says whether the player restarted.
bool WindowedPlay::StoppedAtTheEnd() const
{
    const ReplayTape* tape = game.Tape();
    return shift && shift->Ended() && !AutopilotDrives() && !(tape && tape->Replaying());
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
    case SDLK_r:
        if (shift && shift->Ended())
            restartRequested = true;
        break;
    case SDLK_m: audio.ToggleMute(); break;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: audio.ChangeVolume(-GameAudio::kVolumeStep); break;
    case SDLK_EQUALS:
    case SDLK_PLUS:
    case SDLK_KP_PLUS: audio.ChangeVolume(GameAudio::kVolumeStep); break;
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
    const std::string path =
        fmt::format("gravekeeper-{:%Y%m%d-%H%M%S}.replay.jsonl", fmt::localtime(std::time(nullptr)));
    if (Engine::Result<> written = tape->WriteRing(path); !written)
        std::cerr << written.error << "\n";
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
    // From the second frame of a level: the first restores the save, which is no news to the ear.
    if (!audioWatching) {
        audio.Watch(game.GetScene());
        audioWatching = true;
    } else {
        audio.Update();
    }
    simulationStats.Add(ms);
    if (tape && tape->Replaying() && game.Stats().restarts != restartsBound) {
        restartsBound = game.Stats().restarts;
        Bind(); // the recording restarted the game
    }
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
    if (StoppedAtTheEnd())
        ++framesAtTheEnd;
    if (window.Paused() || userPaused || StoppedAtTheEnd()) {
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
    wroteThisFrame = false;
    if (beforeFrame)
        beforeFrame(simulatedFrames);
    window.PumpEvents();
    if (restartRequested) {
        Restart();
        wroteThisFrame = true; // the fresh save
    }
    const auto now = Clock::now();
    const auto elapsed = now - last;
    last = now;
    bool finished = window.QuitRequested();

    double simulationMs = 0;
    if (!finished)
        Simulate(elapsed, simulationMs);
    if (wroteThisFrame)
        Engine::Platform::SaveWritten();
    if (frameBound > 0 && simulatedFrames + framesAtTheEnd >= frameBound)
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
    if (userPaused || window.Paused())
        Engine::Hud::DimScreen(screen, 0.35f);
    // Once the shift is over only the counters stay, under the end screen.
    const bool playing = !shift || !shift->Ended();
    DrawHealthBar(screen);
    if (playing)
        DrawStick(screen);
    if (cameraNode) {
        const float aspect = screen.y > 0 ? screen.x / screen.y : 1;
        // Game time, so that a bounded run shows the same toasts on any machine.
        playHud.Draw(screen, renderer.GetCamera().ViewProjection(*cameraNode, aspect),
                     static_cast<float>(stepsLastFrame) * kStep, playing);
    }
    if (playing)
        DrawButtons(screen);
    if (overlay)
        DrawDebugOverlay(screen);
    DrawShift(screen);
    // A save that could not be used, and the like: on screen for the first seconds, where a phone's player sees
    // them (the desktop also prints them).
    if (game.SaveLost() && !saveLossShown) {
        saveLossShown = true;
        framesDrawn = 0; // the notices again, now with the lost save's
    }
    if (framesDrawn < kNoticeFrames)
        Engine::Hud::DrawNotices(game.Notices(), screen);
    ++framesDrawn;
}

void WindowedPlay::DrawShift(Engine::Vec2 screen)
{
    if (!shift)
        return;
    const Gameplay::Shift& rules = *shift;
    if (!rules.Ended()) {
        // The score line, between the counters and Pause where there is room, else under Pause, else under the
        // counters; the objective below all of them on a narrow window.
        const bool narrow = screen.x < kNarrowWindow;
        const Engine::Vec2 counters = playHud.CountersCorner();
        const float scoreWidth = scoreSize.x > 0 ? scoreSize.x : kScoreWidthGuess;
        Engine::Vec2 at(std::max(screen.x / 2 - 110, counters.x + kPanelGap), 16);
        if (narrow || at.x + scoreWidth > screen.x - 150 - kPanelGap) {
            at = Engine::Vec2(screen.x - 16 - scoreWidth, pauseCorner.y + kPanelGap);
            // Once under the counters it stays there for this window's size, rather than jumping back and forth
            // as the counters' lines grow and shrink.
            if (scoreUnderFor != screen && at.x < counters.x + kPanelGap)
                scoreUnderFor = screen;
            if (scoreUnderFor == screen)
                at = Engine::Vec2(16, counters.y + kPanelGap);
        }
        Engine::Hud::BeginPanel("Score", at);
        Engine::Hud::RichLabel(fmt::format("Score {}   Dawn in {}", rules.Score(), ClockText(rules.Remaining())));
        const Engine::Vec2 scoreCorner = Engine::Hud::EndPanel();
        scoreSize = scoreCorner - at;
        const float left = kObjectiveSeconds - rules.Elapsed();
        Engine::EndScreen::DrawObjective(
            screen, "Tonight's shift",
            fmt::format("Bury the dead before dawn ({}): walk into a rack to pick corpses up, into an open grave to "
                        "bury them. {} points a corpse, {} a full grave. Keep clear of the zombies: when your health "
                        "runs out, the yard is overrun.",
                        ClockText(rules.lengthSeconds), rules.pointsPerCorpse, rules.pointsPerGrave),
            left / kObjectiveFade, narrow ? std::max(counters.y, scoreCorner.y) + kPanelGap : -1.0f);
        return;
    }
    const GameStats& stats = game.Stats();
    const std::string detail = fmt::format("{} corpses buried, {} graves filled", stats.itemsDelivered, stats.gravesFilled);
    const bool dawn = rules.Outcome() == Gameplay::EShiftOutcome::Dawn;
    const Engine::EndScreenText text{dawn ? "Dawn: the shift is done" : "Overrun: the zombies got you", detail,
                                     rules.Score(), rules.Best(), rules.NewBest(), dawn ? "Grave" : "Zombie"};
    if (Engine::EndScreen::Draw(screen, text))
        restartRequested = true;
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
    pauseCorner = Engine::Hud::EndPanel();

    Engine::Hud::BeginPanel("Drop", {screen.x - 170, screen.y - 110});
    if (Engine::Hud::BigButton("DROP", {138, 78}, kDropColor))
        game.DropStack();
    Engine::Hud::EndPanel();

    // Below the gravekeeper, who stands in the middle of the screen; the top holds the shift's objective at first.
    if (userPaused || window.Paused())
        Engine::Hud::DrawToast({screen.x / 2, screen.y * 0.57f}, "Paused", kPauseColor, 1);
    if (!overlay) {
        const ReplayTape* tape = game.Tape();
        // A narrow (upright) window has the keys' help on two short lines, clear of DROP.
        const bool narrow = screen.x < kHelpOnOneLineWidth;
        Engine::Hud::BeginPanel("Help", {16, screen.y - (narrow ? 72.0f : 44.0f)});
        Engine::Hud::ScalePanelText(helpScale);
        if (tape && tape->Replaying())
            Engine::Hud::RichLabel(fmt::format("Replay: frame {} of {}  |  P pause  F1 debug", tape->Frame(), tape->Frames()));
        else if (narrow) {
            Engine::Hud::RichLabel(AutopilotDrives() ? "Autopilot  |  F1 debug" : "Drag or WASD to walk");
            Engine::Hud::RichLabel(audio.HelpText());
        } else
            Engine::Hud::RichLabel((AutopilotDrives() ? std::string("Autopilot  |  F1 debug  F12 screenshot")
                                                      : std::string("Drag or WASD to walk  |  Space drop  P pause  F1 debug")) +
                                   "  |  " + audio.HelpText());
        // A phone's narrowest windows shrink the help until it keeps clear of DROP; the unscaled width is the
        // last frame's, so that the scale settles.
        const float helpWidth = (Engine::Hud::EndPanel().x - 16) / helpScale;
        if (helpWidth > 0)
            helpScale = std::clamp((screen.x - 170 - kPanelGap - 16) / helpWidth, kMinHelpScale, 1.0f);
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

int RunWindowed(Game& game, const GameOptions& options, FrameHook beforeFrame)
{
    std::string error;
    Engine::Node* cameraNode = game.GetScene().Find("Camera");
    auto session = std::make_shared<WindowedSession>();
    if (!cameraNode)
        error = "the level has no node \"Camera\" to look through";
    else {
        Engine::WindowSettings settings;
        if (options.windowWidth > 0 && options.windowHeight > 0) {
            settings.width = options.windowWidth;
            settings.height = options.windowHeight;
        }
        Engine::Result<std::unique_ptr<Engine::Window>> opened = Engine::Window::Open(settings);
        session->window = std::move(opened.value);
        error = opened.error;
    }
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
    renderer.GetCamera().minHorizontalFieldOfView = kMinHorizontalFieldOfView;

    session->play = std::make_unique<WindowedPlay>(game, options, *session->window, renderer, hud, *cameraNode,
                                                   std::move(beforeFrame));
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
