#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/GridBroadphase.h"

#include <btBulletCollisionCommon.h>
#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace Engine {

namespace {

// Colliders push their own AABB when their node moves; Bullet's pass over every object each step is exactly the
// cost resting colliders must not pay.
class TriggerCollisionWorld final : public btCollisionWorld {
public:
    using btCollisionWorld::btCollisionWorld;
    void updateAabbs() override {}
};

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b)
{
    if (a > b)
        std::swap(a, b);
    return (std::uint64_t(a) << 32) | b;
}

bool KeyHas(std::uint64_t key, std::uint32_t id) { return (key >> 32) == id || std::uint32_t(key) == id; }

btVector3 ToBullet(Vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion ToBullet(Quat q) { return {q.x, q.y, q.z, q.w}; }

// The scaled dimensions a shape was built with: sphere radius; box half extents; capsule radius and the length
// of its cylinder between the caps.
struct ShapeSize {
    EColliderShape shape = EColliderShape::Sphere;
    int axis = 1;
    Vec3 dims{0};
    bool operator==(const ShapeSize&) const = default;
};

ShapeSize SizeOf(const Collider& collider, Vec3 scale)
{
    ShapeSize size;
    size.shape = collider.shape;
    switch (collider.shape) {
    case EColliderShape::Sphere:
        size.dims.x = std::abs(collider.radius) * std::max({scale.x, scale.y, scale.z});
        break;
    case EColliderShape::Box:
        size.dims = glm::abs(collider.size) * scale * 0.5f;
        break;
    case EColliderShape::Capsule: {
        size.axis = std::clamp(collider.direction, 0, 2);
        float radius = std::abs(collider.radius) * std::max(scale[(size.axis + 1) % 3], scale[(size.axis + 2) % 3]);
        float length = std::abs(collider.height) * scale[size.axis];
        size.dims = Vec3(radius, std::max(0.0f, length - 2 * radius), 0);
        break;
    }
    }
    return size;
}

std::unique_ptr<btConvexInternalShape> BuildShape(const ShapeSize& size)
{
    switch (size.shape) {
    case EColliderShape::Box: {
        auto box = std::make_unique<btBoxShape>(ToBullet(size.dims));
        // The margin lies inside the extents; a box thinner than it would turn inside out.
        box->setMargin(std::min({box->getMargin(), size.dims.x, size.dims.y, size.dims.z}));
        return box;
    }
    case EColliderShape::Capsule:
        if (size.axis == 0)
            return std::make_unique<btCapsuleShapeX>(size.dims.x, size.dims.y);
        if (size.axis == 2)
            return std::make_unique<btCapsuleShapeZ>(size.dims.x, size.dims.y);
        return std::make_unique<btCapsuleShape>(size.dims.x, size.dims.y);
    case EColliderShape::Sphere:
        break;
    }
    return std::make_unique<btSphereShape>(size.dims.x);
}

// A sphere or a capsule as a segment swept by a radius (a sphere's segment is a point).
struct Swept {
    btVector3 from, to;
    btScalar radius;
};

bool IsSwept(EColliderShape shape) { return shape == EColliderShape::Sphere || shape == EColliderShape::Capsule; }

Swept SweptOf(const ShapeSize& size, const btTransform& placement)
{
    const btVector3& centre = placement.getOrigin();
    if (size.shape == EColliderShape::Sphere)
        return {centre, centre, size.dims.x};
    const btVector3 half = placement.getBasis().getColumn(size.axis) * (size.dims.y * btScalar(0.5));
    return {centre - half, centre + half, size.dims.x};
}

// Squared distance between the segments p1q1 and p2q2 (Ericson, Real-Time Collision Detection, 5.1.9).
btScalar SegmentDistance2(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2)
{
    constexpr btScalar kTiny = btScalar(1e-12);
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
    btScalar s = 0, t = 0;
    if (a <= kTiny && e <= kTiny)
        return r.dot(r);
    if (a <= kTiny) {
        t = btClamped(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= kTiny) {
            s = btClamped(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2), denominator = a * e - b * b;
            s = denominator > kTiny ? btClamped((b * f - c * e) / denominator, btScalar(0), btScalar(1)) : 0;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = btClamped(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = btClamped((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    const btVector3 gap = (p1 + d1 * s) - (p2 + d2 * t);
    return gap.dot(gap);
}

// Least significant byte first, skipping bytes that all keys share (the high bytes of both ids): a handful of
// linear passes where a comparison sort of thousands of pairs each step cost a tenth of the physics.
template <class Item>
void SortByKey(std::vector<Item>& items, std::vector<Item>& scratch)
{
    if (items.size() < 64) {
        std::sort(items.begin(), items.end(), [](const Item& x, const Item& y) { return x.key < y.key; });
        return;
    }
    std::size_t counts[8][256] = {};
    for (const Item& item : items)
        for (int b = 0; b < 8; ++b)
            ++counts[b][(item.key >> (8 * b)) & 0xFF];
    scratch.resize(items.size());
    for (int b = 0; b < 8; ++b) {
        std::size_t* count = counts[b];
        if (count[(items.front().key >> (8 * b)) & 0xFF] == items.size())
            continue; // every key has this byte
        std::size_t offset = 0;
        for (int digit = 0; digit < 256; ++digit)
            offset += std::exchange(count[digit], offset);
        for (const Item& item : items)
            scratch[count[(item.key >> (8 * b)) & 0xFF]++] = item;
        items.swap(scratch);
    }
}

} // namespace

// Most colliders are a metre or two across: a cell holds a few, and a walker's box covers one to eight cells.
constexpr float kCellSize = 4.0f;

// A trigger that sweeps a yard (a rifleman's sight, a detector passing racks) touches this many at once.
constexpr std::size_t kListenerPartners = 64;

void PhysicsWorld::NoteHeardPhases(Collider& collider)
{
    const Node& node = collider.GetNode();
    std::uint8_t phases = 0;
    for (std::size_t i = 0; i < node.ComponentCount(); ++i)
        phases |= node.ComponentAt(i).phases & kContactPhases;
    collider.heardPhases = phases;
}

struct PhysicsWorld::Body final : ITransformWatcher {
    Body(PhysicsWorld& world, Collider& collider, std::uint32_t id) : owner(world), collider(&collider), id(id)
    {
        object.setUserPointer(this);
        object.setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Room for the partners a collider nobody hears can have (only listeners pair with it), so that new pairs
        // in a running level allocate nothing; listeners get more room when they start to listen.
        paired.reserve(8);
    }

    void OnTransformChanged() override { owner.Queue(*this); }
    void OnLayerChanged() override { owner.Queue(*this); }
    void OnComponentAdded() override
    {
        NoteHeardPhases(*collider);
        MakeRoomForPartners();
        owner.Queue(*this);
    }
    // Listeners get their room as they arrive, when the frame is building anyway.
    void MakeRoomForPartners()
    {
        if (collider->heardPhases != 0 && paired.capacity() < kListenerPartners)
            paired.reserve(kListenerPartners);
    }

    PhysicsWorld& owner;
    Collider* collider;
    std::uint32_t id;
    // What the narrow phase reads of every pair, copied at each sync and kept together, so that a pair costs a
    // few cache lines rather than a walk through the collider, its node and Bullet's object.
    bool synced = false; // this step; exactly the bodies Bullet sees as active
    bool trigger = false;
    bool swept = false; // a sphere or a capsule
    const Node* node = nullptr;
    Swept segment{};
    btCollisionObject object;
    std::unique_ptr<btConvexInternalShape> shape;
    ShapeSize built;
    int group = 0;
    int mask = 0;
    // Some component on the node overrides a contact phase. Pairs of two deaf bodies never enter Bullet's pair
    // cache, so resting colliders that nobody listens to cost nothing at all.
    bool hears = false;
    bool inWorld = false;
    bool queued = false;
    // The proxies of the pairs Bullet keeps with this one; kept by the pair cache.
    std::vector<btBroadphaseProxy*> paired;
};

PhysicsWorld::Body& PhysicsWorld::BodyOf(const btBroadphaseProxy* proxy)
{
    return *static_cast<Body*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
}

// Bullet's own test of groups and masks, and then whether anybody would hear the pair.
struct PhysicsWorld::HearingFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override
    {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
            !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        const Body& first = BodyOf(a);
        const Body& second = BodyOf(b);
        return first.hears || second.hears;
    }
};

// Spheres and capsules need no contact points to say whether they touch: their pairs are answered here from the
// distance of their segments, without Bullet's manifolds, which cost much of a step and of its memory. Pairs with
// a box go Bullet's way.
class PhysicsWorld::Dispatcher final : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration* configuration, PhysicsWorld& world)
        : btCollisionDispatcher(configuration), owner(world)
    {
        setNearCallback(&Near);
    }

private:
    static void Near(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
    {
        Body* a = &BodyOf(pair.m_pProxy0);
        Body* b = &BodyOf(pair.m_pProxy1);
        if (!a->swept || !b->swept) {
            defaultNearCallback(pair, dispatcher, info);
            return;
        }
        // The pair keeps its own last answer: a pair is new only when one side moved, and then it is measured.
        if (a->synced || b->synced) {
            const Swept& x = a->segment;
            const Swept& y = b->segment;
            const btScalar reach = x.radius + y.radius;
            pair.m_internalTmpValue = SegmentDistance2(x.from, x.to, y.from, y.to) <= reach * reach;
        }
        if (pair.m_internalTmpValue) // neither moved: last step's answer stands
            static_cast<Dispatcher&>(dispatcher).owner.NoteTouch(a, b);
    }

    PhysicsWorld& owner;
};

// Bullet's hashed pair cache finds the pairs of a collider that leaves by walking every pair in the world, twice,
// so that each departure cost as much as the whole level. This one also keeps each collider's partners and removes
// only those.
class PhysicsWorld::PairCache final : public btHashedOverlappingPairCache {
public:
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override
    {
        const int before = getNumOverlappingPairs();
        btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(a, b);
        if (pair && getNumOverlappingPairs() > before) {
            BodyOf(a).paired.push_back(b);
            BodyOf(b).paired.push_back(a);
        }
        return pair;
    }

    void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) override
    {
        const int before = getNumOverlappingPairs();
        void* info = btHashedOverlappingPairCache::removeOverlappingPair(a, b, dispatcher);
        if (getNumOverlappingPairs() < before) {
            Unlink(BodyOf(a).paired, b);
            Unlink(BodyOf(b).paired, a);
        }
        return info;
    }

    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override
    {
        for (btBroadphaseProxy* other : BodyOf(proxy).paired)
            if (btBroadphasePair* pair = findPair(proxy, other))
                cleanOverlappingPair(*pair, dispatcher);
    }

    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override
    {
        std::vector<btBroadphaseProxy*>& paired = BodyOf(proxy).paired;
        while (!paired.empty()) {
            btBroadphaseProxy* other = paired.back();
            removeOverlappingPair(proxy, other, dispatcher);
            if (!paired.empty() && paired.back() == other) // not in Bullet's cache after all
                paired.pop_back();
        }
    }

private:
    static void Unlink(std::vector<btBroadphaseProxy*>& paired, const btBroadphaseProxy* other)
    {
        if (auto found = std::find(paired.begin(), paired.end(), other); found != paired.end()) {
            *found = paired.back();
            paired.pop_back();
        }
    }
};

PhysicsWorld::PhysicsWorld(Scene& owner)
    : scene(owner),
      hearingFilter(std::make_unique<HearingFilter>()),
      configuration(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher(std::make_unique<Dispatcher>(configuration.get(), *this)),
      pairCache(std::make_unique<PairCache>()),
      broadphase(std::make_unique<GridBroadphase>(*pairCache, kCellSize)),
      world(std::make_unique<TriggerCollisionWorld>(dispatcher.get(), broadphase.get(), configuration.get()))
{
    world->setForceUpdateAllAabbs(false);
    // Exits delivered while a collider leaves make others leave: a few depths are ready before the first frame.
    endedScratch.Prepare(4);
    componentScratch.Prepare(4);
    world->getPairCache()->setOverlapFilterCallback(hearingFilter.get());
    layerMasks.fill(~0u);
}

PhysicsWorld::~PhysicsWorld()
{
    // Bullet's world still points at the objects, so they leave it before either goes.
    while (!bodies.empty())
        RemoveBody(*bodies.begin()->second);
}

void PhysicsWorld::Register(Collider& collider)
{
    if (collider.world)
        return;
    // A body that left is taken again with its map entry and its shape, so that an item going back and forth
    // between a pool and the scene allocates nothing.
    Body* reused = nullptr;
    if (!spareBodies.empty()) {
        auto entry = std::move(spareBodies.back());
        spareBodies.pop_back();
        reused = entry.mapped().get();
        reused->collider = &collider;
        reused->id = nextId++;
        entry.key() = reused->id;
        bodies.insert(std::move(entry));
    } else {
        auto owned = std::make_unique<Body>(*this, collider, nextId++);
        reused = owned.get();
        bodies.emplace(reused->id, std::move(owned));
        // Room to keep every body when it leaves, so that leaving never allocates.
        if (spareBodies.capacity() < bodies.size())
            spareBodies.reserve(bodies.size() * 2);
    }
    Body& body = *reused;
    collider.world = this;
    collider.bodyId = body.id;
    body.node = &collider.GetNode();
    NoteHeardPhases(collider);
    body.MakeRoomForPartners();
    collider.GetNode().AddTransformWatcher(&body);
    // Joins Bullet at the next sync, so fields set right after activation count.
    Queue(body);
}

void PhysicsWorld::Unregister(Collider& collider)
{
    auto found = bodies.find(collider.bodyId);
    if (collider.world != this || found == bodies.end())
        return;
    const std::uint32_t id = collider.bodyId;
    // Its overlaps end now, and are delivered after the world no longer holds it, so that handlers see it gone.
    // Most colliders that leave touch nothing anybody hears: finding that out only reads the keys. A handler of
    // these exits may make another collider leave, so each depth has a list of its own, kept for reuse.
    ScratchStack<Pair>::Lease lease(endedScratch);
    std::vector<Pair>& ended = lease.list;
    std::size_t write = collider.livePairs == 0 ? live.size() : FirstLiveOf(id);
    for (std::size_t read = write; read < live.size(); ++read) {
        Pair& pair = live[read];
        if (!KeyHas(pair.key, id)) {
            live[write++] = std::move(pair);
            continue;
        }
        EndedFor(pair, collider);
        if (pair.firstHeard || pair.secondHeard)
            ended.push_back(std::move(pair));
    }
    if (write != live.size())
        ++liveRemovals;
    live.resize(write);
    collider.livePairs = 0;
    RemoveBody(*found->second);
    for (const Pair& pair : ended)
        Deliver(pair, EPhase::Exit);
    ended.clear();
}

void PhysicsWorld::Forget(Collider& collider)
{
    auto found = bodies.find(collider.bodyId);
    if (collider.world != this || found == bodies.end())
        return;
    const std::uint32_t id = collider.bodyId;
    if (collider.livePairs != 0) {
        ++liveRemovals;
        live.erase(std::remove_if(live.begin() + static_cast<std::ptrdiff_t>(FirstLiveOf(id)), live.end(),
                                  [&](const Pair& p) {
                                      if (!KeyHas(p.key, id))
                                          return false;
                                      EndedFor(p, collider);
                                      return true;
                                  }),
                   live.end());
    }
    collider.livePairs = 0;
    RemoveBody(*found->second);
}

void PhysicsWorld::EndedFor(const Pair& pair, const Collider& leaving)
{
    // By identity: a collider being freed may already read empty through its own handle.
    Collider* other = pair.first.Identity() == &leaving ? pair.second.Get() : pair.first.Get();
    if (other && other->livePairs > 0)
        --other->livePairs;
}

std::size_t PhysicsWorld::FirstLiveOf(std::uint32_t id) const
{
    for (std::size_t i = 0; i < live.size(); ++i)
        if (KeyHas(live[i].key, id))
            return i;
    return live.size();
}

void PhysicsWorld::RemoveBody(Body& body)
{
    // Its entries in `queued` and `synced` stay, cleared flags telling them apart: searching the lists made a
    // departure cost as much as all the moves of the step. Bodies outlive the lists, so the entries stay valid.
    if (body.inWorld)
        world->removeCollisionObject(&body.object);
    body.inWorld = false;
    body.collider->GetNode().RemoveTransformWatcher(&body);
    body.collider->world = nullptr;
    body.collider->bodyId = 0;
    body.group = body.mask = 0;
    body.hears = body.queued = body.synced = false;
    const std::uint32_t id = body.id; // the entry holds the body, key included
    spareBodies.push_back(bodies.extract(id));
}

void PhysicsWorld::QueueSync(Collider& collider)
{
    if (auto found = bodies.find(collider.bodyId); collider.world == this && found != bodies.end())
        Queue(*found->second);
}

void PhysicsWorld::Queue(Body& body)
{
    if (body.queued)
        return;
    body.queued = true;
    queued.push_back(&body);
}

std::size_t PhysicsWorld::BroadphasePairCount() const
{
    return static_cast<std::size_t>(pairCache->getNumOverlappingPairs());
}

int PhysicsWorld::MaskOf(int layer) const { return static_cast<int>(layerMasks[layer]); }

void PhysicsWorld::SyncQueued()
{
    for (Body* body : queued) {
        if (!body->queued)
            continue; // left the world, or listed twice after leaving and coming back
        body->queued = false;
        Sync(*body);
    }
    queued.clear();
}

void PhysicsWorld::Sync(Body& body)
{
    ++syncCount;
    const Collider& collider = *body.collider;
    const Node& node = collider.GetNode();

    ShapeSize size = SizeOf(collider, glm::abs(node.LossyScale()));
    if (!body.shape || !(size == body.built)) {
        // Bullet caches a pair's algorithm by shape kind, so a new kind goes through a fresh insertion.
        if (body.inWorld && (size.shape != body.built.shape || size.axis != body.built.axis)) {
            world->removeCollisionObject(&body.object);
            body.inWorld = false;
        }
        body.shape = BuildShape(size);
        body.built = size;
        body.object.setCollisionShape(body.shape.get());
    }
    const btTransform placement(ToBullet(node.Rotation()), ToBullet(node.TransformPoint(collider.center)));
    body.object.setWorldTransform(placement);
    body.trigger = collider.isTrigger;
    body.swept = IsSwept(size.shape);
    if (body.swept)
        body.segment = SweptOf(size, placement);

    const int layer = node.Layer() >= 0 && node.Layer() < Layers::kCount ? node.Layer() : 0;
    const int group = static_cast<int>(1u << layer);
    const int mask = MaskOf(layer);
    const bool hears = collider.heardPhases != 0;
    // Bullet filters when a pair is first found, so a change goes through a fresh insertion.
    if (body.inWorld && (group != body.group || mask != body.mask || hears != body.hears)) {
        world->removeCollisionObject(&body.object);
        body.inWorld = false;
    }
    body.hears = hears;
    if (body.inWorld) {
        world->updateSingleAabb(&body.object);
    } else {
        world->addCollisionObject(&body.object, group, mask);
        body.inWorld = true;
        body.group = group;
        body.mask = mask;
    }
    // Bullet skips the narrow phase of pairs where neither side is active: resting pairs keep last step's answer.
    body.object.forceActivationState(ACTIVE_TAG);
    if (!body.synced) {
        body.synced = true;
        synced.push_back(&body);
    }
}

void PhysicsWorld::AfterPhysicsStep(float /*fixedDeltaTime*/)
{
    if (bodies.empty())
        return;
    SyncQueued();
    Detect();
    Compare();
    DeliverStep();
}

template <class Pairs>
static auto FindByKey(Pairs& pairs, std::uint64_t key)
{
    auto found = std::lower_bound(pairs.begin(), pairs.end(), key,
                                  [](const auto& p, std::uint64_t k) { return p.key < k; });
    return found != pairs.end() && found->key == key ? &*found : nullptr;
}

PhysicsWorld::Pair* PhysicsWorld::FindLive(std::uint64_t key) { return FindByKey(live, key); }

bool PhysicsWorld::IsLive(std::uint64_t key) const { return FindByKey(live, key) != nullptr; }

void PhysicsWorld::NoteTouch(Body* a, Body* b)
{
    if ((!a->trigger && !b->trigger) || a->node == b->node)
        return;
    if (a->id > b->id)
        std::swap(a, b);
    touching.push_back({PairKey(a->id, b->id), a, b});
}

void PhysicsWorld::Detect()
{
    touching.clear(); // the near callback fills it with the pairs of spheres and capsules
    world->performDiscreteCollisionDetection();

    const int count = dispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        auto* a = static_cast<Body*>(manifold->getBody0()->getUserPointer());
        auto* b = static_cast<Body*>(manifold->getBody1()->getUserPointer());
        const std::uint64_t key = PairKey(a->id, b->id);
        bool touches = false;
        if (manifold->getBody0()->isActive() || manifold->getBody1()->isActive()) {
            for (int c = 0; c < manifold->getNumContacts() && !touches; ++c)
                touches = manifold->getContactPoint(c).getDistance() <= 0;
            // A persistent manifold would keep this step's points into the next and report exits late.
            manifold->clearManifold();
        } else {
            touches = IsLive(key);
        }
        if (touches)
            NoteTouch(a, b);
    }
    SortByKey(touching, touchScratch);
    touching.erase(std::unique(touching.begin(), touching.end(),
                               [](const Touch& x, const Touch& y) { return x.key == y.key; }),
                   touching.end());

    for (Body* body : synced) {
        if (!body->synced)
            continue;
        body->synced = false;
        body->object.forceActivationState(ISLAND_SLEEPING);
    }
    synced.clear();
}

void PhysicsWorld::Compare()
{
    exits.clear();
    enters.clear();
    stays.clear();
    nextLive.clear();
    std::size_t i = 0, j = 0;
    while (i < live.size() || j < touching.size()) {
        if (j == touching.size() || (i < live.size() && live[i].key < touching[j].key)) {
            for (const Ref<Collider>* side : {&live[i].first, &live[i].second})
                if (Collider* collider = side->Get(); collider && collider->livePairs > 0)
                    --collider->livePairs;
            exits.push_back(std::move(live[i++]));
        } else if (i == live.size() || touching[j].key < live[i].key) {
            const Touch& touch = touching[j++];
            ++touch.first->collider->livePairs;
            ++touch.second->collider->livePairs;
            enters.push_back({touch.key, Ref<Collider>(touch.first->collider),
                              Ref<Collider>(touch.second->collider), false, false});
            nextLive.push_back(enters.back());
        } else {
            stays.push_back(live[i]);
            nextLive.push_back(std::move(live[i++]));
            ++j;
        }
    }
    live.swap(nextLive);
    removalsAtCompare = liveRemovals;
}

void PhysicsWorld::DeliverStep()
{
    // Each list is a snapshot; handlers change `live`, which every enter and stay call checks first.
    for (const Pair& pair : exits)
        Deliver(pair, EPhase::Exit);
    for (const Pair& pair : enters)
        DeliverEnter(pair.key);
    for (const Pair& pair : stays)
        Deliver(pair, EPhase::Stay);
}

void PhysicsWorld::DeliverEnter(std::uint64_t key)
{
    // The flag goes up before the calls, so that a handler ending the pair half way owes an exit to that side.
    Pair* pair = FindLive(key);
    if (!pair)
        return;
    pair->firstHeard = true;
    Pair first = *pair;
    DeliverToNode(first, EPhase::Enter, first.first, first.second);
    pair = FindLive(key);
    if (!pair)
        return;
    pair->secondHeard = true;
    Pair second = *pair;
    DeliverToNode(second, EPhase::Enter, second.second, second.first);
}

void PhysicsWorld::Deliver(const Pair& pair, EPhase phase)
{
    if (phase != EPhase::Exit || pair.firstHeard)
        DeliverToNode(pair, phase, pair.first, pair.second);
    if (phase != EPhase::Exit || pair.secondHeard)
        DeliverToNode(pair, phase, pair.second, pair.first);
}

void PhysicsWorld::DeliverToNode(const Pair& pair, EPhase phase, const Ref<Collider>& self, const Ref<Collider>& other)
{
    Collider* own = self.Get();
    if (!own || !other)
        return;
    const Node& node = own->GetNode();
    const std::uint8_t bit = PhaseBit(phase == EPhase::Enter  ? EComponentPhase::ContactEnter
                                      : phase == EPhase::Stay ? EComponentPhase::ContactStay
                                                              : EComponentPhase::ContactExit);
    if (!(own->heardPhases & bit) || node.Destroying())
        return;

    ScratchStack<Ref<Component>>::Lease lease(componentScratch);
    std::vector<Ref<Component>>& components = lease.list;
    for (std::size_t i = 0; i < node.ComponentCount(); ++i)
        if (node.ComponentAt(i).phases & bit)
            components.emplace_back(&node.ComponentAt(i));

    for (const Ref<Component>& handle : components) {
        Collider* otherCollider = other.Get();
        // Until some pair leaves, every pair of this step's lists is still live.
        if (!otherCollider ||
            (phase != EPhase::Exit && liveRemovals != removalsAtCompare && !IsLive(pair.key)))
            return;
        Component* component = handle.Get();
        if (!component || component->GetNode().Destroying())
            continue;
        switch (phase) {
        case EPhase::Enter:
            scene.Guard(*component, "contact enter", [&] { component->OnContactEnter(*otherCollider); });
            break;
        case EPhase::Stay:
            scene.Guard(*component, "contact stay", [&] { component->OnContactStay(*otherCollider); });
            break;
        case EPhase::Exit:
            scene.Guard(*component, "contact exit", [&] { component->OnContactExit(*otherCollider); });
            break;
        }
    }
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide)
{
    if (layerA < 0 || layerA >= Layers::kCount || layerB < 0 || layerB >= Layers::kCount)
        throw ArgumentException("[PhysicsWorld] LAYER OUT OF RANGE");
    if (LayersCollide(layerA, layerB) == collide)
        return; // templates state their pairs every time they are instantiated
    if (collide) {
        layerMasks[layerA] |= 1u << layerB;
        layerMasks[layerB] |= 1u << layerA;
    } else {
        layerMasks[layerA] &= ~(1u << layerB);
        layerMasks[layerB] &= ~(1u << layerA);
    }
    // Bullet filters when a pair is first found, so the colliders of both layers go through a fresh insertion.
    for (auto& [id, body] : bodies) {
        const int layer = body->collider->GetNode().Layer();
        if (layer == layerA || layer == layerB)
            Queue(*body);
    }
}

void PhysicsWorld::SetLayerCollision(std::string_view layerA, std::string_view layerB, bool collide)
{
    const Layers& layers = scene.GetLayers();
    for (std::string_view name : {layerA, layerB})
        if (layers.NameToLayer(name) < 0) {
            Log::Error(fmt::format("[PhysicsWorld] No layer is named \"{}\"", name));
            return;
        }
    SetLayerCollision(layers.NameToLayer(layerA), layers.NameToLayer(layerB), collide);
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const
{
    if (layerA < 0 || layerA >= Layers::kCount || layerB < 0 || layerB >= Layers::kCount)
        return false;
    return (layerMasks[layerA] >> layerB) & 1u;
}

void PhysicsWorld::OverlapSphere(Vec3 center, float radius, std::uint32_t layerMask, std::vector<Collider*>& out)
{
    out.clear();
    if (bodies.empty())
        return;
    SyncQueued();

    btSphereShape sphere(std::abs(radius));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(center)));

    struct Hits final : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe;
        std::uint32_t layerMask;
        std::vector<Body*> found;
        // The query names its own layers; the collision matrix is for pairs of colliders.
        bool needsCollision(btBroadphaseProxy* proxy) const override
        {
            return (static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & layerMask) != 0;
        }
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override
        {
            if (point.getDistance() <= 0) {
                const btCollisionObject* hit =
                    a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject();
                found.push_back(static_cast<Body*>(hit->getUserPointer()));
            }
            return 0;
        }
    } hits;
    hits.probe = &probe;
    hits.layerMask = layerMask;
    world->contactTest(&probe, hits);

    std::sort(hits.found.begin(), hits.found.end(), [](const Body* x, const Body* y) { return x->id < y->id; });
    hits.found.erase(std::unique(hits.found.begin(), hits.found.end()), hits.found.end());
    for (Body* body : hits.found)
        out.push_back(body->collider);
}

} // namespace Engine
