#pragma once
#include "platform/scene/Behaviour.h"
#include "platform/scene/SceneObject.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Dodgeball {

// Owns the scene objects and drives their behaviours once per frame.
// Destroy is immediate outside of a dispatch (Update, Pause, Focus) and deferred to the end of it
// while one runs: the object is flagged (IsDestroyed), skipped by the remaining callbacks of the
// frame, and freed with its descendants at the end. Components get OnDestroy before freeing.
class Scene {
public:
    Scene();
    ~Scene(); // destroys every object (OnDestroy included)
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Throws ArgumentError("parent") for a parent of another scene or one already destroyed.
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    void Destroy(SceneObject& object);
    void Destroy(Component& component);

    const std::vector<SceneObject*>& Roots() const { return roots; }
    std::size_t ObjectCount() const { return objects.size(); }
    // First object with this name, depth-first over the roots, inactive ones included.
    SceneObject* FindObject(std::string_view name) const;
    // Calls f(SceneObject&) depth-first on every object, inactive ones included.
    template <class F> void Walk(F&& f) const {
        for (SceneObject* r : roots)
            r->Walk(f);
    }

    // One frame: Start on behaviours not yet started, then Update, then LateUpdate, each on the
    // enabled behaviours of objects active in the hierarchy; then the deferred destruction.
    // Behaviours added during the frame start on the next one.
    void Update(float deltaSeconds);
    void Pause(bool paused);
    void Focus(bool focused);
    // True while a dispatch runs (destruction is deferred).
    bool IsDispatching() const { return dispatchDepth > 0; }
    std::size_t FrameCount() const { return frameCount; }

private:
    friend class SceneObject;

    enum class Call { Start, Update, LateUpdate, Pause, Focus };
    void BeginDispatch();
    void EndDispatch();
    std::vector<Behaviour*>& Snapshot();
    static void Invoke(Behaviour& b, Call call, float deltaSeconds, bool flag);
    void Dispatch(Call call, float deltaSeconds, bool flag);
    void DestroyNow(SceneObject& object);
    void DestroyComponentNow(Component& component);
    void FlushDestroyed();

    std::vector<std::unique_ptr<SceneObject>> objects;
    std::vector<SceneObject*> roots;
    std::vector<SceneObject*> destroyQueue;
    std::vector<Component*> componentDestroyQueue;
    std::vector<std::vector<Behaviour*>> snapshots; // one per nesting level, reused every frame
    int dispatchDepth = 0;
    std::size_t frameCount = 0;
};

} // namespace Dodgeball
