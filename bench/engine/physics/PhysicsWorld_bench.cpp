/*
 * Measures the cost of a fixed physics step over many trigger spheres, once with all of them
 * swaying and once with a small group moving through a resting grid. Each benchmark fills a scene,
 * keeps its moving nodes as Mover records and hands both to Run, which moves the nodes, steps the
 * scene and reports averages per step. The random generator has a fixed seed, so repeated runs
 * start from the same layout.
 */
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// The sway is computed from base every time and not added to the last position, so the layout
// never drifts however many steps run.
struct Mover {
    Engine::Node* node;
    Engine::Vec3 base;
    float phase;
};

// Somebody listens on every trigger, so that every touching pair is found and delivered: pairs nobody hears
// cost nothing at all.
class Listener final : public Engine::Component {
public:
    void OnContactEnter(Engine::Collider&) override {}
};

Engine::Node& AddTrigger(Engine::Scene& scene, Engine::Vec3 position)
{
    Engine::Node& node = scene.CreateNode("trigger");
    node.SetPosition(position);
    node.AddComponent<Engine::Collider>();
    node.AddComponent<Listener>();
    return node;
}

// Spheres of radius 0.5 scattered at about one neighbour each; every one sways a little every step.
void Run(benchmark::State& state, Engine::Scene& scene, std::vector<Mover>& movers)
{
    const float dt = scene.FixedDeltaTime();
    float t = 0;
    auto moveAll = [&] {
        t += dt;
        for (Mover& m : movers)
            m.node->SetPosition(m.base + Engine::Vec3(0.4f * std::sin(4 * t + m.phase), 0, 0));
    };
    // Unmeasured steps, so that the cost of the first ones stays out of the timing and the
    // counters.
    for (int warm = 0; warm < 20; ++warm) {
        moveAll();
        scene.Step(dt);
    }

    auto& world = scene.System<Engine::PhysicsWorld>();
    // Both counts are running totals: the values read here are subtracted at the end, which leaves
    // out building the scene and warming up.
    const std::uint64_t syncsBefore = world.SyncCount();
    const std::uint64_t allocsBefore = Bench::Allocations();
    std::size_t contacts = 0;
    for (auto _ : state) {
        moveAll();
        scene.Step(dt);
        contacts += world.ContactCount();
    }
    const auto steps = static_cast<double>(state.iterations());
    state.counters["syncs/step"] = static_cast<double>(world.SyncCount() - syncsBefore) / steps;
    state.counters["allocs/step"] = static_cast<double>(Bench::Allocations() - allocsBefore) / steps;
    state.counters["contacts"] = static_cast<double>(contacts) / steps;
}

void PhysicsStepAllMoving(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Engine::Scene scene;
    std::mt19937 random(7);
    // Gives each sphere a volume of 1.6 cubed, about 4.1. Centres closer than 1 touch, and a ball
    // of radius 1 holds about 4.2, hence the one neighbour. For 1000 spheres the side is 16.
    const float side = std::cbrt(static_cast<float>(count)) * 1.6f;
    std::uniform_real_distribution<float> coordinate(0, side), angle(0, 6.283f);
    std::vector<Mover> movers;
    for (int i = 0; i < count; ++i) {
        Engine::Vec3 position(coordinate(random), coordinate(random), coordinate(random));
        movers.push_back({&AddTrigger(scene, position), position, angle(random)});
    }
    Run(state, scene, movers);
}
BENCHMARK(PhysicsStepAllMoving)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A grid of resting triggers 1.5 apart (none touching), with a hundred moving ones sweeping through it.
void PhysicsStepRestingAndMoving(benchmark::State& state)
{
    const int resting = static_cast<int>(state.range(0));
    const int moving = static_cast<int>(state.range(1));
    Engine::Scene scene;
    // Rounded up so that the cube has room for every trigger: 10000 gives 22 per side, 20000 gives
    // 28.
    const int perSide = static_cast<int>(std::ceil(std::cbrt(static_cast<float>(resting))));
    // Integer division turns the index into a cell: with 22 per side, 500 becomes (16, 0, 1)
    // before the spacing is applied.
    for (int i = 0; i < resting; ++i)
        AddTrigger(scene, Engine::Vec3(i % perSide, (i / perSide) % perSide, i / (perSide * perSide)) * 1.5f);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(0, perSide * 1.5f), angle(0, 6.283f);
    std::vector<Mover> movers;
    for (int i = 0; i < moving; ++i) {
        Engine::Vec3 position(coordinate(random), coordinate(random), coordinate(random));
        movers.push_back({&AddTrigger(scene, position), position, angle(random)});
    }
    Run(state, scene, movers);
}
BENCHMARK(PhysicsStepRestingAndMoving)->Args({10000, 100})->Args({20000, 100})->Unit(benchmark::kMillisecond);

} // namespace
