#include "platform/scene/Scene.h"

#include "common/Errors.h"
#include "platform/device/Log.h"

#include <algorithm>
#include <exception>
#include <string>

namespace Dodgeball {

namespace {

// Keeps a dispatch balanced when a callback throws.
struct DispatchScope {
    explicit DispatchScope(int& depth) : Depth(depth) { ++Depth; }
    ~DispatchScope() { --Depth; }
    int& Depth;
};

} // namespace

Scene::Scene() = default;

Scene::~Scene() {
    // OnDestroy may create objects while the scene goes away; keep going until none is left. A callback that throws
    // here cannot be reported to anyone: it is logged, and the objects left are freed without their callbacks.
    try {
        for (int round = 0; round < 16 && !objects.empty(); ++round) {
            {
                DispatchScope scope(dispatchDepth);
                const std::vector<SceneObject*> all = roots;
                for (SceneObject* r : all)
                    Destroy(*r);
            }
            FlushDestroyed();
        }
    } catch (const std::exception& error) {
        Log::Warning(std::string("A scene object failed while the scene was destroyed: ") + error.what());
    } catch (...) {
        Log::Warning("A scene object failed while the scene was destroyed.");
    }
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
    if (parent != nullptr) {
        if (parent->scene != this) throw ArgumentError("The parent belongs to another scene.", "parent");
        if (parent->destroyed) throw ArgumentError("The parent has been destroyed.", "parent");
    }
    std::unique_ptr<SceneObject> object(new SceneObject(*this, std::move(name)));
    SceneObject& ref = *object;
    // Remembers the slot in the flat array so that freeing the object later needs no search.
    ref.sceneIndex = objects.size();
    objects.push_back(std::move(object));
    ref.parent = parent;
    if (parent != nullptr) {
        parent->children.push_back(&ref);
        ref.activeInHierarchy = parent->activeInHierarchy;
    } else {
        roots.push_back(&ref);
    }
    return ref;
}

void Scene::Destroy(SceneObject& object) {
    if (object.scene != this) throw ArgumentError("The object belongs to another scene.", "object");
    if (object.destroyed) return;
    // The whole subtree is flagged, but only its top is queued, because DestroyNow frees the
    // descendants with it.
    object.Walk([](SceneObject& o) { o.destroyed = true; });
    destroyQueue.push_back(&object);
    // Taken after the push, so it is the slot plus one: the first entry stores 1, and 0 keeps
    // meaning "not queued".
    object.destroyQueueIndex = destroyQueue.size();
    if (dispatchDepth == 0) FlushDestroyed();
}

void Scene::Destroy(Component& component) {
    if (component.owner->scene != this) throw ArgumentError("The component belongs to another scene.", "component");
    if (component.destroyed) return;
    component.destroyed = true;
    // A component of an object on its way out goes with the object.
    if (!component.owner->destroyed) {
        componentDestroyQueue.push_back(&component);
        component.destroyQueueIndex = componentDestroyQueue.size();
    }
    if (dispatchDepth == 0) FlushDestroyed();
}

SceneObject* Scene::FindObject(std::string_view name) const {
    for (SceneObject* r : roots) {
        if (r->name == name) return r;
        if (SceneObject* found = r->FindDescendant(name)) return found;
    }
    return nullptr;
}

// --- Dispatch ----------------------------------------------------------------------------------

std::vector<Behaviour*>& Scene::Snapshot() {
    if (snapshots.size() < static_cast<std::size_t>(dispatchDepth))
        snapshots.resize(static_cast<std::size_t>(dispatchDepth));
    auto& list = snapshots[static_cast<std::size_t>(dispatchDepth - 1)];
    list.clear();
    // The list is taken before any callback runs, so callbacks may change the tree freely.
    // Inactive subtrees are skipped whole: nothing below an inactive object is active.
    struct Collector {
        std::vector<Behaviour*>& Found;
        void Visit(SceneObject& o) {
            if (!o.ActiveInHierarchy() || o.IsDestroyed()) return;
            for (const auto& c : o.Components())
                if (auto* b = dynamic_cast<Behaviour*>(c.get())) Found.push_back(b);
            for (SceneObject* child : o.Children())
                Visit(*child);
        }
    } collector{list};
    for (SceneObject* r : roots)
        collector.Visit(*r);
    return list;
}

// Serves the single-pass calls, Pause and Focus; the Update dispatch makes its three passes
// itself.
void Scene::Invoke(Behaviour& b, Call call, float deltaSeconds, bool flag) {
    switch (call) {
    case Call::Start:
        b.Start();
        break;
    case Call::Update:
        b.Update(deltaSeconds);
        break;
    case Call::LateUpdate:
        b.LateUpdate(deltaSeconds);
        break;
    case Call::Pause:
        b.OnApplicationPause(flag);
        break;
    case Call::Focus:
        b.OnApplicationFocus(flag);
        break;
    }
}

void Scene::Dispatch(Call call, float deltaSeconds, bool flag) {
    try {
        // Lives inside the try block so that unwinding lowers the depth before the handler runs.
        // Otherwise the handler's test for depth 0 would fail even for the outermost dispatch.
        DispatchScope scope(dispatchDepth);
        const auto& list = Snapshot();
        // Index loop: a nested dispatch may grow the snapshot pool, but never this list.
        const std::size_t count = list.size();
        if (call == Call::Update) {
            // Three separate passes: every Start in the list runs before the first Update, and
            // every Update before the first LateUpdate.
            for (std::size_t i = 0; i < count; ++i) {
                Behaviour& b = *list[i];
                if (!b.started && b.IsActiveAndEnabled()) {
                    // Set before the call, so a Start that throws or that triggers a nested Update
                    // is not run a second time.
                    b.started = true;
                    b.Start();
                }
            }
            for (std::size_t i = 0; i < count; ++i) {
                Behaviour& b = *list[i];
                // State is tested again because an earlier callback may have disabled or destroyed
                // this behaviour. Requiring started also holds back one that became active after
                // the Start pass; it starts and updates next frame.
                if (b.started && b.IsActiveAndEnabled()) b.Update(deltaSeconds);
            }
            for (std::size_t i = 0; i < count; ++i) {
                Behaviour& b = *list[i];
                if (b.started && b.IsActiveAndEnabled()) b.LateUpdate(deltaSeconds);
            }
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                Behaviour& b = *list[i];
                // Does not look at started, so Pause and Focus can reach a behaviour before its
                // Start has run.
                if (b.IsActiveAndEnabled()) Invoke(b, call, deltaSeconds, flag);
            }
        }
    } catch (...) {
        // A failing callback must not leave doomed objects half alive.
        if (dispatchDepth == 0) FlushDestroyed();
        throw;
    }
    if (dispatchDepth == 0) FlushDestroyed();
}

void Scene::Update(float deltaSeconds) {
    Dispatch(Call::Update, deltaSeconds, false);
    // Counted after the dispatch, so callbacks in the first frame read 0, and a frame that throws
    // is not counted.
    ++frameCount;
}

void Scene::Pause(bool paused) {
    Dispatch(Call::Pause, 0.0f, paused);
}

void Scene::Focus(bool focused) {
    Dispatch(Call::Focus, 0.0f, focused);
}

// --- Destruction -------------------------------------------------------------------------------

void Scene::DestroyComponentNow(Component& component) {
    if (!component.notified) {
        // Set before the call so that OnDestroy cannot be entered twice for the same component.
        component.notified = true;
        component.OnDestroy();
    }
    auto& list = component.owner->components;
    // Searched for after OnDestroy, since that callback may add components and so move the list's
    // storage. Erasing the entry frees the component.
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &component; });
    if (it != list.end()) list.erase(it);
}

void Scene::DestroyNow(SceneObject& object) {
    // Flag the whole subtree first, so that queued entries for it are dropped and requests made
    // from OnDestroy for objects inside it are no-ops.
    object.Walk([this](SceneObject& o) {
        o.destroyed = true;
        o.freeing = true;
        if (o.destroyQueueIndex != 0) destroyQueue[o.destroyQueueIndex - 1] = nullptr;
        o.destroyQueueIndex = 0;
        for (const auto& c : o.components) {
            if (c->destroyQueueIndex != 0) componentDestroyQueue[c->destroyQueueIndex - 1] = nullptr;
            c->destroyQueueIndex = 0;
        }
    });
    // OnDestroy with the hierarchy still intact. Index loops: OnDestroy may add components.
    object.Walk([](SceneObject& o) {
        for (std::size_t i = 0; i < o.components.size(); ++i) {
            Component& c = *o.components[i];
            if (!c.notified) {
                c.notified = true;
                c.destroyed = true;
                c.OnDestroy();
            }
        }
    });
    auto& siblings = object.SiblingList();
    siblings.erase(std::find(siblings.begin(), siblings.end(), &object));
    object.parent = nullptr;

    struct Freer {
        Scene& Owner;
        void Free(SceneObject& o) {
            for (SceneObject* c : o.children)
                Free(*c);
            const std::size_t index = o.sceneIndex;
            auto& all = Owner.objects;
            if (index + 1 != all.size()) {
                std::swap(all[index], all.back());
                all[index]->sceneIndex = index;
            }
            all.pop_back(); // frees o and its components
        }
    } freer{*this};
    freer.Free(object);
}

void Scene::FlushDestroyed() {
    if (destroyQueue.empty() && componentDestroyQueue.empty()) return;
    {
        // Requests made from OnDestroy join the queues and are handled in this same loop.
        DispatchScope scope(dispatchDepth);
        // Positions rather than iterators, because OnDestroy may append to either queue and make
        // it reallocate.
        std::size_t ci = 0;
        std::size_t oi = 0;
        while (ci < componentDestroyQueue.size() || oi < destroyQueue.size()) {
            // Waiting components are drained before each object, so component requests made while
            // one object is being destroyed are served before the next object.
            while (ci < componentDestroyQueue.size()) {
                Component* c = componentDestroyQueue[ci++];
                if (c != nullptr) {
                    c->destroyQueueIndex = 0;
                    DestroyComponentNow(*c);
                }
            }
            if (oi < destroyQueue.size()) {
                SceneObject* o = destroyQueue[oi++];
                if (o != nullptr) DestroyNow(*o);
            }
        }
        // Cleared only once both cursors reach the end; until then the stored queue indices must
        // keep pointing at the same slots.
        componentDestroyQueue.clear();
        destroyQueue.clear();
    }
}

} // namespace Dodgeball
