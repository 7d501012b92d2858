// Arbitrary bytes as a scene document, read as the game reads a level: parsed with exceptions on, loaded with
// the shipped templates at hand. Malformed JSON and load errors are expected results; a crash, a sanitizer
// report, an exception escaping the loader or one that is not the game's own is a finding.
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Scene.h"
#include "engine/scene_data/FieldCodec.h"
#include "engine/scene_data/SceneLoader.h"
#include "engine/scene_data/TemplateLibrary.h"
#include "gameplay/GameComponents.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

namespace FuzzSamples {

enum class EFlavour { Plain = 0, Spicy = 1 };

// Every kind of field the loader knows, and operations of every argument kind for scene events to call.
struct Probe : Engine::Component {
    bool flag = false;
    std::int32_t count = 0;
    float speed = 0;
    std::string label;
    EFlavour flavour = EFlavour::Plain;
    Engine::Vec2 point{0};
    Engine::Vec3 offset{0};
    Engine::Rgba tint{};
    Engine::Ref<Engine::Node> anchor;
    Engine::Ref<Probe> partner;
    std::vector<Engine::Ref<Probe>> partners;
    std::vector<std::int32_t> numbers;
    Engine::Event<> OnPoke;

    void Poke() { ++count; }
    void SetCount(std::int32_t value) { count = value; }
    void SetSpeed(float value) { speed = value; }
    void Rename(std::string text) { label = std::move(text); }
    void Toggle(bool value) { flag = value; }

    // Scene events run during a phase, where structural changes (SetActive) are the risky case.
    void OnStart() override { OnPoke.Raise(); }
};

} // namespace FuzzSamples

template <>
struct Engine::EnumTraits<FuzzSamples::EFlavour> {
    static constexpr std::string_view FullName = "FuzzSamples.EFlavour";
    static constexpr std::array<std::pair<FuzzSamples::EFlavour, std::string_view>, 2> Values{
        {{FuzzSamples::EFlavour::Plain, "Plain"}, {FuzzSamples::EFlavour::Spicy, "Spicy"}}};
};

namespace {

using FuzzSamples::Probe;

// The scene logs what a component's phase throws and goes on, as the host does. The sink is called inside the
// scene's handler, so the exception being handled is still current: a game exception is an expected result,
// anything else is a finding.
class ExceptionCheckingSink final : public Engine::ILogSink {
public:
    void Write(Engine::ELogLevel, std::string_view text, const Engine::Object*) override
    {
        std::exception_ptr current = std::current_exception();
        if (!current)
            return;
        try {
            std::rethrow_exception(current);
        } catch (const Engine::GameException&) {
        } catch (...) {
            std::fprintf(stderr, "finding: %.*s\n", static_cast<int>(text.size()), text.data());
            std::abort();
        }
    }
};

void RegisterProbe()
{
    Engine::ComponentRegistry::Instance()
        .Register<Probe>()
        .Field("flag", &Probe::flag)
        .Field("count", &Probe::count)
        .Field("speed", &Probe::speed)
        .Field("label", &Probe::label)
        .Field("flavour", &Probe::flavour)
        .Field("point", &Probe::point)
        .Field("offset", &Probe::offset)
        .Field("tint", &Probe::tint)
        .Field("anchor", &Probe::anchor)
        .Field("partner", &Probe::partner)
        .Field("partners", &Probe::partners)
        .Field("numbers", &Probe::numbers)
        .Field("OnPoke", &Probe::OnPoke)
        .Operation("Poke", &Probe::Poke)
        .Operation("SetCount", &Probe::SetCount)
        .Operation("SetSpeed", &Probe::SetSpeed)
        .Operation("Rename", &Probe::Rename)
        .Operation("Toggle", &Probe::Toggle);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static ExceptionCheckingSink sink;
    Engine::Log::SetSink(&sink);
    Gameplay::RegisterGameComponents();
    RegisterProbe();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Engine::Result<nlohmann::json> parsed =
        Engine::SceneLoader::ParseJson(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
    if (!parsed)
        return 0;
    const nlohmann::json& document = parsed.value;

    // A library of its own per input, so that what one input loaded never changes the next.
    Engine::TemplateLibrary templates(GK_ASSETS_DIR);
    Engine::Scene scene;
    Engine::SceneLoader loader(&templates);
    Engine::LoadResult result = loader.Load(scene, document, "fuzz.json");
    if (result.Ok()) {
        scene.Step(1.0f / 60.0f);
        scene.Step(1.0f / 60.0f);
    }
    return 0;
}
