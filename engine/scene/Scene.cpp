/*
 * Takes components through creation, activation, start, the listed phases and destruction, and
 * drives the frame. Activation queues a component's start, and once started it enters the phase
 * lists that Step walks; a later activation puts it straight back. Deactivation empties its slots,
 * which are closed up after a pass. Work that waits (starts, destructions, delayed calls, open
 * setups) is kept in Refs and looked up again when its turn comes, since its target may be gone by
 * then. Component phases run through Guard, so by default one that throws is logged and the others
 * still run.
 */
#include "engine/scene/Scene.h"

#include "engine/core/Log.h"
#include "engine/scene/ComponentRegistry.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace Engine {

Scene::Scene(SceneSettings sceneSettings)
    : settings(sceneSettings), routines(*this), random(sceneSettings.seed)
{
    for (auto& list : lists)
        list.reserve(256);
    pendingStarts.reserve(256);
    pendingDestroys.reserve(64);
    delayedCalls.reserve(64);
}

Scene::~Scene()
{
    // Set first, so that components added or nodes switched by the handlers below start no new
    // phases.
    tearingDown = true;
    // An exception leaving a destructor would end the program, so from here on they are logged.
    rethrow = false;
    routines.StopEverything();
    while (!roots.empty())
        DestroyNow(*roots.back());
    // Systems outlive the nodes, so "on deactivation" and "on destruction" can still use them. The
    // map only points into `systems`, so it is emptied first.
    systemsByType.clear();
    systems.clear();
}

Node& Scene::CreateNode(std::string name, Node* parent)
{
    ++nodesCreated;
    auto node = std::make_unique<Node>(*this, std::move(name));
    Node& result = *node;
    result.parent = parent;
    // Until FinishSetup makes it live, CollectComponents skips the node, so switching an ancestor
    // on or off does not reach its components.
    result.live = setupDepth == 0;
    if (setupDepth > 0)
        setupNodes.emplace_back(&result);
    (parent ? parent->children : roots).push_back(std::move(node));
    return result;
}

Scene::Setup::Setup(Scene& owner) : scene(&owner) { ++scene->setupDepth; }

Scene::Setup::~Setup()
{
    if (scene)
        Finish();
}

void Scene::Setup::Finish()
{
    // Clearing the pointer makes a second call do nothing, so the destructor is harmless after an
    // explicit Finish(). With two setups open, the inner one only lowers the depth from 2 to 1;
    // the outer one brings it to 0 and releases what waits.
    Scene* owner = std::exchange(scene, nullptr);
    if (owner && --owner->setupDepth == 0)
        owner->FinishSetup();
}

void Scene::OnComponentAdded(Component& component)
{
    if (tearingDown)
        return;
    if (setupDepth > 0 || !component.node->live) {
        setupPending.emplace_back(&component);
        return;
    }
    if (injector)
        injector(component);
    // Left uncreated: CreateAndActivate catches up when the node first becomes active.
    if (!component.node->ActiveInHierarchy())
        return;
    component.created = true;
    Guard(component, "on creation", [&] { component.OnCreation(); });
    // Both conditions are tested again because "on creation" may have switched the node off, or
    // off and on, in which case the component has been activated already.
    if (component.node->ActiveInHierarchy() && !component.activated)
        ActivateOne(component);
}

void Scene::FinishSetup()
{
    for (auto& node : setupNodes)
        if (Node* alive = node.Get())
            alive->live = true;
    setupNodes.clear();

    // The waiting components move to a leased list and setupPending is emptied before outside code
    // runs, because an injector or a phase may open another setup and fill it afresh.
    ScratchStack<Component*>::Lease lease(scratch);
    std::vector<Component*>& components = lease.list;
    for (auto& pending : setupPending)
        if (Component* alive = pending.Get())
            components.push_back(alive);
    setupPending.clear();

    if (injector)
        for (Component* component : components)
            injector(*component);
    CreateAndActivate(components);
}

void Scene::CreateAndActivate(std::vector<Component*>& components)
{
    // The flag is set before the call, so "on creation" runs once in a component's life, even if
    // the handler switches its own node off and on. Components that are already created go on to
    // the second loop alone.
    for (Component* component : components)
        if (!component->created && !component->Destroyed() && component->node->ActiveInHierarchy()) {
            component->created = true;
            Guard(*component, "on creation", [&] { component->OnCreation(); });
        }
    // Tested afresh, since any "on creation" above may have deactivated, destroyed or already
    // activated a component in the list.
    for (Component* component : components)
        if (component->created && !component->activated && !component->Destroyed() &&
            component->node->ActiveInHierarchy())
            ActivateOne(*component);
}

// A few owners one by one, many (a level's worth of items) in one pass over the scheduler's lists.
void Scene::StopRoutinesOf(const std::vector<Component*>& components)
{
    constexpr std::size_t kOneByOne = 16;
    std::size_t owners = 0;
    for (const Component* component : components)
        owners += component->routineCount > 0 ? 1 : 0;
    // Components without routines do not count. With 16 owners each is stopped separately; with 17
    // the set is built and passed on in one call.
    if (owners <= kOneByOne) {
        for (Component* component : components)
            routines.StopAll(*component, component->routineCount);
        return;
    }
    std::unordered_set<const Object*> stopping;
    stopping.reserve(owners);
    for (const Component* component : components)
        if (component->routineCount > 0)
            stopping.insert(component);
    routines.StopAll(stopping);
}

void Scene::Deactivate(std::vector<Component*>& components)
{
    for (Component* component : components)
        if (component->activated)
            DeactivateOne(*component);
}

void Scene::ActivateOne(Component& component)
{
    // Set before the handler, so that if the handler switches the node off, Deactivate finds the
    // component active and undoes it.
    component.activated = true;
    Guard(component, "on activation", [&] { component.OnActivation(); });
    if (!component.activated)
        return; // deactivated again by its own activation
    // "On start" runs once, so a component activated again rejoins its lists directly.
    if (component.started)
        AddToLists(component);
    else
        QueueStart(component);
}

void Scene::DeactivateOne(Component& component)
{
    // Cleared before the handler runs, so that switching the node off again from inside it cannot
    // deactivate the component twice.
    component.activated = false;
    RemoveFromLists(component);
    Guard(component, "on deactivation", [&] { component.OnDeactivation(); });
    // During DestroyNow the stop is put off, and the whole batch is stopped together.
    if (deferredStops)
        deferredStops->push_back(&component);
    else
        routines.StopAll(component, component.routineCount);
}

void Scene::OnActiveInHierarchyChanged(Node& node, bool active)
{
    if (tearingDown)
        return;
    ScratchStack<Component*>::Lease lease(scratch);
    std::vector<Component*>& components = lease.list;
    // Takes inactive children as well: CreateAndActivate passes over those still inactive, and
    // Deactivate those never activated.
    CollectComponents(node, components, false);
    if (active)
        CreateAndActivate(components);
    else
        Deactivate(components);
}

void Scene::CollectComponents(Node& node, std::vector<Component*>& out, bool onlyActive)
{
    if (!node.live || (onlyActive && !node.ActiveInHierarchy()))
        return;
    for (auto& entry : node.components)
        out.push_back(entry.component.get());
    for (auto& child : node.children)
        CollectComponents(*child, out, onlyActive);
}

void Scene::QueueStart(Component& component)
{
    if (component.started || component.startQueued)
        return;
    component.startQueued = true;
    pendingStarts.emplace_back(&component);
}

void Scene::RunPendingStarts()
{
    // A start may create and activate more components; they start in this same pass.
    for (std::size_t i = 0; i < pendingStarts.size(); ++i) {
        // Read by index each time, as a start may add to the vector and move its storage.
        Component* component = pendingStarts[i].Get();
        if (!component)
            continue;
        // Cleared even if the start is skipped; otherwise QueueStart would think the component
        // still waiting and ignore its next activation.
        component->startQueued = false;
        if (component->started || !component->activated)
            continue; // an inactive component is queued again when it is activated
        component->started = true;
        Guard(*component, "on start", [&] { component->OnStart(); });
        if (component->activated)
            AddToLists(*component);
    }
    pendingStarts.clear();
}

void Scene::AddToLists(Component& component)
{
    // A negative listIndex means "not in list k"; otherwise lists[k][listIndex[k]] is this
    // component. The test prevents a second entry when "on start" switched the node off and on,
    // which has already listed the component.
    for (int k = 0; k < kListedPhases; ++k)
        if ((component.phases & PhaseBit(EComponentPhase(k))) && component.listIndex[k] < 0) {
            component.listIndex[k] = static_cast<std::int32_t>(lists[k].size());
            lists[k].push_back(&component);
        }
}

// Taking part again waits for the component to be active and started, as it would for the first time.
void Scene::SetEveryFrame(Component& component, bool enabled)
{
    constexpr int k = int(EComponentPhase::EveryFrame);
    if (enabled) {
        component.phases |= PhaseBit(EComponentPhase::EveryFrame);
        if (component.activated && component.started && component.listIndex[k] < 0) {
            component.listIndex[k] = static_cast<std::int32_t>(lists[k].size());
            lists[k].push_back(&component);
        }
        return;
    }
    // Without its phase bit the component also stays out of this list when it is activated again.
    component.phases &= static_cast<std::uint8_t>(~PhaseBit(EComponentPhase::EveryFrame));
    if (component.listIndex[k] >= 0) {
        lists[k][component.listIndex[k]] = nullptr;
        component.listIndex[k] = -1;
        listHoles[k] = true;
    }
}

void Scene::RemoveFromLists(Component& component)
{
    for (int k = 0; k < kListedPhases; ++k)
        if (component.listIndex[k] >= 0) {
            // The slot is emptied rather than erased, because a pass over this list may be running
            // and erasing would shift the entries it has yet to visit.
            lists[k][component.listIndex[k]] = nullptr;
            component.listIndex[k] = -1;
            listHoles[k] = true;
        }
}

// Closes the gaps and keeps the order: A, null, B becomes A, B, and B's listIndex goes from 2 to
// 1. It must not run during a pass over the same list.
void Scene::CompactList(EComponentPhase listed)
{
    const int k = int(listed);
    auto& list = lists[k];
    std::size_t write = 0;
    for (std::size_t read = 0; read < list.size(); ++read)
        if (Component* component = list[read]) {
            component->listIndex[k] = static_cast<std::int32_t>(write);
            list[write++] = component;
        }
    list.resize(write);
    listHoles[k] = false;
}

template <class F>
void Scene::RunList(EComponentPhase listed, const char* phase, F&& call)
{
    const int k = int(listed);
    // Components added during the pass take part from the next one.
    const std::size_t count = lists[k].size();
    // Each slot is read when its turn comes: an earlier call may have emptied it, or moved the
    // storage by adding to the list.
    for (std::size_t i = 0; i < count; ++i)
        if (Component* component = lists[k][i])
            Guard(*component, phase, [&] { call(*component); });
    // If a rethrown exception leaves the loop early, listHoles stays set and the next pass
    // compacts.
    if (listHoles[k])
        CompactList(listed);
}

void Scene::Step(float dt)
{
    ++frame;
    deltaTime = dt;
    time += dt;
    for (std::size_t i = 0; i < systems.size(); ++i) // a phase may create a system
        systems[i]->BeginFrame();

    RunPendingStarts();

    accumulator += dt;
    const double step = settings.fixedDeltaTime;
    int steps = 0;
    // With a step of 0.02, a frame of 0.05 runs two steps and carries about 0.01 over. The small
    // tolerance lets a sum that rounding left just short of a step still count as one.
    while (accumulator + 1e-9 >= step && steps < settings.maxPhysicsStepsPerFrame) {
        accumulator -= step;
        ++steps;
        inPhysicsStep = true;
        RunList(EComponentPhase::EveryPhysicsStep, "every physics step", [](Component& c) { c.EveryPhysicsStep(); });
        for (std::size_t i = 0; i < systems.size(); ++i) // a phase may create a system
            systems[i]->AfterPhysicsStep(settings.fixedDeltaTime);
        inPhysicsStep = false;
        // Components activated during the step start now, in time for the next physics step and
        // this frame's "every frame". The flag is already cleared, so they see the frame's delta
        // time.
        RunPendingStarts();
    }
    // With the defaults, a frame of 1 second runs 8 steps, which use 0.16; the remaining 0.84 is
    // cut to 0.02, one step for the next frame.
    if (steps == settings.maxPhysicsStepsPerFrame)
        accumulator = std::min(accumulator, step); // a long stall does not turn into a burst of steps

    // No start pass follows in this frame, so a component first activated from here on starts in
    // the next Step.
    RunList(EComponentPhase::EveryFrame, "every frame", [](Component& c) { c.EveryFrame(); });
    routines.Step();
    RunDelayedCalls();
    for (std::size_t i = 0; i < systems.size(); ++i) // a phase may create a system
        systems[i]->AfterRoutines(dt);
    RunList(EComponentPhase::AfterEveryFrame, "after every frame", [](Component& c) { c.AfterEveryFrame(); });
    ProcessDestroys();
    for (std::size_t i = 0; i < systems.size(); ++i) // a phase may create a system
        systems[i]->EndOfFrame();
}

void Scene::ScheduleCall(Component& component, const OperationInfo* operation, std::string_view name, float seconds)
{
    if (!operation) {
        Log::Error(fmt::format("[Scene] Operation \"{}\" is not registered for {}", name, component.FullTypeName()),
                   &component);
        return;
    }
    // The frame is stored so that a call with no delay still waits: scheduled in frame 10, it runs
    // in frame 11 at the earliest.
    delayedCalls.push_back({Ref<Component>(&component), operation, time + seconds, frame});
}

void Scene::RunDelayedCalls()
{
    const std::size_t count = delayedCalls.size();
    bool anyDone = false;
    for (std::size_t i = 0; i < count; ++i) {
        DelayedCall& call = delayedCalls[i];
        if (!call.operation || frame <= call.scheduledFrame || time < call.dueTime)
            continue;
        // Copied out before the call, because the operation may schedule another one and move the
        // storage that `call` refers to. A null operation marks the entry as done, even if its
        // target is gone.
        const OperationInfo* info = call.operation;
        Ref<Component> target = call.target;
        call.operation = nullptr;
        anyDone = true;
        if (Component* component = target.Get())
            Guard(*component, "delayed call", [&] { info->invoke(*component, {}); });
    }
    // Erased only after the loop, so indices hold during it. Calls added meanwhile have an
    // operation, as ScheduleCall refuses null, and are kept.
    if (anyDone)
        delayedCalls.erase(std::remove_if(delayedCalls.begin(), delayedCalls.end(),
                                          [](const DelayedCall& c) { return !c.operation; }),
                           delayedCalls.end());
}

void Scene::Destroy(Node& node)
{
    if (node.destroyQueued || node.Destroyed())
        return;
    node.destroyQueued = true;
    pendingDestroys.emplace_back(&node);
}

void Scene::DestroyImmediate(Node& node) { DestroyNow(node); }

void Scene::ProcessDestroys()
{
    // Nodes queued by handlers during this loop are destroyed in the same pass. A queued node may
    // already have gone together with an ancestor, hence the test.
    for (std::size_t i = 0; i < pendingDestroys.size(); ++i)
        if (Node* node = pendingDestroys[i].Get())
            DestroyNow(*node);
    pendingDestroys.clear();
}

void Scene::DestroyNow(Node& node)
{
    node.destroying = true;
    ScratchStack<Component*>::Lease lease(scratch);
    std::vector<Component*>& components = lease.list;
    CollectComponents(node, components, false);
    // Components of nodes still being set up were never created; they only go away. Found in the subtree rather
    // than in the list of every pending component, which made destroying a large half-built level quadratic.
    if (setupDepth > 0) {
        auto collectUnborn = [&components](auto& self, Node& n) -> void {
            if (!n.live)
                for (auto& entry : n.components)
                    components.push_back(entry.component.get());
            for (auto& child : n.children)
                self(self, *child);
        };
        collectUnborn(collectUnborn, node);
    }

    {
        // The routines of what goes stop after every deactivation rather than after each: those started on the
        // way (an item flying off its vanished slot) made stopping them one by one quadratic.
        ScratchStack<Component*>::Lease deactivatedLease(scratch);
        std::vector<Component*>& deactivated = deactivatedLease.list;
        // The outer list is saved because a handler may destroy another subtree; that nested call
        // collects into its own list and then restores this one.
        std::vector<Component*>* outer = std::exchange(deferredStops, &deactivated);
        Deactivate(components);
        deferredStops = outer;
        StopRoutinesOf(deactivated);
    }
    // A component whose node was never active was never created, so it gets no "on destruction"
    // either.
    for (Component* component : components)
        if (component->created)
            Guard(*component, "on destruction", [&] { component->OnDestruction(); });
    // A second stop, for routines started by the "on destruction" handlers or held by components
    // that were not active.
    StopRoutinesOf(components);
    for (Component* component : components)
        component->MarkDestroyed();

    auto mark = [](auto& self, Node& n) -> void {
        n.MarkDestroyed();
        for (auto& child : n.children)
            self(self, *child);
    };
    mark(mark, node);

    // Releasing the node comes last, as the steps above still use the subtree and the pointers
    // collected from it.
    std::unique_ptr<Node> holder;
    node.DetachFromParent(holder);
    holder.reset();
}

void Scene::SetApplicationPaused(bool paused)
{
    // Collected before any handler runs, so a handler that creates or removes roots does not
    // disturb the walk over them.
    ScratchStack<Component*>::Lease lease(scratch);
    std::vector<Component*>& components = lease.list;
    for (auto& root : roots)
        CollectComponents(*root, components, true);
    for (Component* component : components)
        if (component->activated)
            Guard(*component, "on application pause", [&] { component->OnApplicationPause(paused); });
}

Node* Scene::Find(std::string_view path) const
{
    std::size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Roots may share a name, so the search goes on when the first match lacks the rest of the
    // path. For "A/B/C" the head is "A" and the rest "B/C"; without a slash the rest is empty.
    for (const auto& root : roots)
        if (root->Name() == head)
            if (Node* found = root->Find(rest))
                return found;
    return nullptr;
}

void Scene::ReportException(std::exception_ptr error, const Component* component, std::string_view phase)
{
    // Guard does not catch while rethrowing is on, so this serves direct callers such as
    // ReportRoutineException.
    if (rethrow)
        std::rethrow_exception(error);
    std::string what = "unknown exception";
    // An exception_ptr can only be read by throwing it again. Anything not derived from
    // std::exception keeps the default text.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    std::string where = component ? std::string(component->FullTypeName()) : std::string("scene");
    Log::Error(fmt::format("[Scene] Exception in {} ({}): {}", where, phase, what), component);
}

// The scheduler lists only components' routines.
bool Scene::RoutinesMayRun(const Object& owner) const { return static_cast<const Component&>(owner).IsActive(); }

void Scene::ReportRoutineException(std::exception_ptr error, Object& owner)
{
    ReportException(error, &static_cast<const Component&>(owner), "routine");
}

} // namespace Engine
