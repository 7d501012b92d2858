#include "model/physics/verlet/VerletSolver.h"

#include "engine/scene/Scene.h"
#include "model/physics/verlet/VerletConnection.h"
#include "engine/debug/DebugDraw.h"
#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace Model::Physics::Verlet_integration;

// A carried column: a locked base on the walking carrier and free bodies above it, each linked to the one below
// by a spring, a fixed distance and a look-towards constraint, as slot bodies are.
void VerletColumnStep(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Engine::Scene scene;
    Engine::Node& carrier = scene.CreateNode("Carrier");
    std::vector<Engine::Ref<VerletBody>> bodies;
    VerletBody* below = &carrier.AddComponentWith<VerletBody>([](VerletBody& b) { b.Locked = true; });
    bodies.emplace_back(below);
    for (int i = 1; i < count; ++i) {
        Engine::Node& node = scene.CreateNode("Slot", &carrier);
        node.SetLocalPosition({0, 0.4f * static_cast<float>(i), 0.01f * static_cast<float>(i)});
        auto& body = node.AddComponent<VerletBody>();
        auto& connection = node.AddComponentWith<VerletConnection>([&](VerletConnection& c) {
            c.BodyA = *below;
            c.BodyB = body;
        });
        node.AddComponentWith<VerletSpringConstraint>([&](VerletSpringConstraint& s) {
            s.Connection = connection;
            s.DampeningFactor = 0.2f;
        });
        node.AddComponentWith<VerletFixedDistanceConstraint>(
            [&](VerletFixedDistanceConstraint& f) { f.Connection = connection; });
        node.AddComponentWith<VerletLookTowardsConstraint>(
            [&](VerletLookTowardsConstraint& l) { l.Connection = connection; });
        bodies.emplace_back(&body);
        below = &body;
    }
    auto& solver = scene.CreateNode("Solver").AddComponentWith<VerletSolver>(
        [&](VerletSolver& s) { s.bodies = bodies; });
    scene.Step(0); // on start
    auto& lines = scene.System<Engine::DebugDraw>();

    float t = 0;
    auto walk = [&] {
        t += 0.02f;
        carrier.SetPosition({std::cos(t) * 3.0f, 0, std::sin(t) * 3.0f}); // keeps the column swaying
        lines.BeginFrame();                                                  // as each frame does
        solver.EveryPhysicsStep();
    };
    for (int i = 0; i < 100; ++i)
        walk(); // warm the line storage up to its steady size

    std::uint64_t before = Bench::Allocations();
    for (auto _ : state) {
        walk();
        benchmark::ClobberMemory();
    }
    state.counters["allocs/step"] =
        static_cast<double>(Bench::Allocations() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(VerletColumnStep)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
