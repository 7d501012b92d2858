#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/ScratchStack.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

class btBroadphaseInterface;
struct btBroadphaseProxy;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btCollisionWorld;

namespace Engine {

class Collider;

// The scene's trigger physics on Bullet: collision detection only, no forces. After each physics step it copies
// the placement of the colliders whose nodes moved, finds the touching pairs and delivers contact enter, stay and
// exit to every component on both nodes.
//
// Order of one step: sync the moved colliders; detect; then deliver, in ascending pair order (pairs ordered by
// when their colliders joined the world), first every exit, then every enter, then every stay; within a pair, the
// side that joined first hears it first. Contacts are collected inside Bullet and delivered after it returns.
//
// A collider that leaves the world (its node deactivated or destroyed) ends its overlaps at once: both sides hear
// contact exit before the deactivation returns, the deactivated node too, so that nobody keeps a stale contact; only
// components whose node is being destroyed are never called. A side hears an exit only after its enter. Handlers may
// deactivate or destroy anything; every call is preceded by a check of both sides and of the pair.
//
// Only colliders whose node moved, changed layer or were refreshed are copied into Bullet, and pairs where neither
// side was copied keep last step's answer, so resting colliders cost nothing per step.
//
// Layers: all pairs of layers collide unless SetLayerCollision says otherwise. A pair is reported when at least one
// side is a trigger and the two colliders sit on different nodes.
class PhysicsWorld final : public ISceneSystem {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void AfterPhysicsStep(float fixedDeltaTime) override;

    // Takes effect from the next step; overlaps of pairs that no longer collide end with contact exit then.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    // Names as the scene's layers define them; an unknown name is logged and changes nothing.
    void SetLayerCollision(std::string_view layerA, std::string_view layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;

    // The colliders on layers of layerMask (bit n for layer n) that touch the sphere, as their nodes stand now, in
    // the order they joined the world. The pointers are for immediate use only.
    void OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask, std::vector<Collider*>& out);

    std::size_t ColliderCount() const { return bodies.size(); }
    // Touching pairs as of the last step; a pair where no component on either node overrides a contact phase is
    // never looked at, and does not count.
    std::size_t ContactCount() const { return live.size(); }
    // Pairs whose boxes overlap and that someone would hear: the narrow phase looks at each of them every step.
    std::size_t BroadphasePairCount() const;
    // How many times a collider's placement has been copied into Bullet; resting colliders add nothing.
    std::uint64_t SyncCount() const { return syncCount; }

private:
    friend class Collider;
    struct Body;
    struct HearingFilter;
    class PairCache;
    class Dispatcher;
    struct Pair {
        std::uint64_t key;
        Ref<Collider> first;
        Ref<Collider> second;
        // Each side that was handed its enter is owed an exit; the other side never hears of the pair.
        bool firstHeard;
        bool secondHeard;
    };
    struct Touch {
        std::uint64_t key;
        Body* first;
        Body* second;
    };
    enum class EPhase { Enter, Stay, Exit };

    static Body& BodyOf(const btBroadphaseProxy* proxy);
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    // Leaves without telling anyone (the collider is being freed outside the lifecycle).
    void Forget(Collider& collider);
    void QueueSync(Collider& collider);
    static void NoteHeardPhases(Collider& collider);
    void Queue(Body& body);
    void RemoveBody(Body& body);

    void SyncQueued();
    void Sync(Body& body);
    void Detect();
    // Lists a touching pair, when at least one side is a trigger and the two sit on different nodes.
    void NoteTouch(Body* a, Body* b);
    void Compare();
    void DeliverStep();
    void Deliver(const Pair& pair, EPhase phase);
    void DeliverToNode(const Pair& pair, EPhase phase, const Ref<Collider>& self, const Ref<Collider>& other);
    void DeliverEnter(std::uint64_t key);
    Pair* FindLive(std::uint64_t key);
    bool IsLive(std::uint64_t key) const;
    // The pair leaves `live` with the collider: the other side is in one touching pair fewer.
    static void EndedFor(const Pair& pair, const Collider& leaving);
    // Index of the first live pair of the collider, or the count.
    std::size_t FirstLiveOf(std::uint32_t id) const;
    int MaskOf(int layer) const;

    Scene& scene;
    // Before Bullet's parts, so that it outlives the pair cache that calls it.
    std::unique_ptr<HearingFilter> hearingFilter;
    std::unique_ptr<btCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<PairCache> pairCache; // outlives the broadphase that fills it
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btCollisionWorld> world;

    std::unordered_map<std::uint32_t, std::unique_ptr<Body>> bodies;
    std::vector<std::unordered_map<std::uint32_t, std::unique_ptr<Body>>::node_type> spareBodies;
    std::uint32_t nextId = 1;
    std::vector<Body*> queued;  // to sync before the next detection
    std::vector<Body*> synced;  // synced since the last detection; their pairs are tested again
    std::array<std::uint32_t, Layers::kCount> layerMasks;

    std::vector<Pair> live;     // touching pairs, sorted by key
    // Departures that took pairs out of `live`, and their number when the step's lists were made.
    std::uint64_t liveRemovals = 0;
    std::uint64_t removalsAtCompare = 0;
    std::vector<Pair> nextLive;
    std::vector<Touch> touching;  // this step's touching pairs, sorted by key
    std::vector<Touch> touchScratch;
    std::vector<Pair> exits, enters, stays;
    // Deliveries nest (a handler deactivates a collider), so each depth snapshots its components separately.
    ScratchStack<Ref<Component>> componentScratch{8};
    ScratchStack<Pair> endedScratch{16};
    std::uint64_t syncCount = 0;
};

} // namespace Engine
