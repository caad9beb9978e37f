#pragma once
#include "platform/scene/Component.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cassert>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Dodgeball {

class Scene;

// A named node of the scene tree with a local position, rotation and scale relative to its parent.
// World transforms are cached: a change marks the object and its descendants dirty, and a query
// recomputes only what is dirty on the way up. Objects never move in memory while alive, so
// pointers and references to them stay valid until they are destroyed. Create and destroy them
// through their Scene.
class SceneObject {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    Scene& OwnerScene() const { return *scene; }
    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }

    // --- Hierarchy -------------------------------------------------------------------------
    SceneObject* Parent() const { return parent; }
    // Moves the object under parent (nullptr: to the roots), appended as the last child.
    // worldPositionStays keeps the world position, rotation and (as far as a TRS can) scale;
    // otherwise the local values are kept and the world placement follows the new parent.
    // Throws ArgumentError("parent") for the object itself, one of its descendants or an object
    // of another scene.
    void SetParent(SceneObject* newParent, bool worldPositionStays = true);
    std::size_t ChildCount() const { return children.size(); }
    // Throws ArgumentOutOfRange("index").
    SceneObject& Child(std::size_t index) const;
    const std::vector<SceneObject*>& Children() const { return children; }
    // Position among the parent's children (or among the scene's roots).
    std::size_t SiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // Direct child with this name (the first one), or a path of child names separated by '/'.
    SceneObject* Find(std::string_view childName) const;
    // First descendant with this name, depth-first, inactive ones included; not the object itself.
    SceneObject* FindDescendant(std::string_view descendantName) const;
    bool IsChildOf(const SceneObject& ancestor) const; // true for the object itself too
    // Calls f(SceneObject&) on this object, then depth-first on every descendant, inactive ones
    // included, in child order. The callback must not add, remove or reparent objects.
    template <class F> void Walk(F&& f) {
        f(*this);
        for (SceneObject* c : children)
            c->Walk(f);
    }
    template <class F> void Walk(F&& f) const {
        f(static_cast<const SceneObject&>(*this));
        for (const SceneObject* c : children)
            c->Walk(f);
    }

    // --- Activation ------------------------------------------------------------------------
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool value);
    // True from the moment destruction was requested (it may be deferred to the end of the frame).
    bool IsDestroyed() const { return destroyed; }

    // --- Local transform -------------------------------------------------------------------
    glm::vec3 LocalPosition() const { return localPosition; }
    glm::quat LocalRotation() const { return localRotation; }
    glm::vec3 LocalScale() const { return localScale; }
    void SetLocalPosition(glm::vec3 value);
    void SetLocalRotation(glm::quat value);
    void SetLocalScale(glm::vec3 value);
    void SetLocalScale(float uniform) { SetLocalScale(glm::vec3(uniform)); }
    void SetLocalPositionAndRotation(glm::vec3 position, glm::quat rotation);
    // Fast path for posing many objects of one subtree at once (a character rig every step).
    // Set stores the local position and rotation of top or one of its descendants (the rotation unit length
    // already: stored as given), and the batch invalidates top's subtree once when it ends, instead of
    // normalising and invalidating object by object. Nothing may read a world transform of the subtree while
    // the batch is open.
    class LocalPoseBatch {
    public:
        explicit LocalPoseBatch(SceneObject& root) : top(root) {}
        LocalPoseBatch(const LocalPoseBatch&) = delete;
        LocalPoseBatch& operator=(const LocalPoseBatch&) = delete;
        ~LocalPoseBatch() {
            if (written) top.MarkDirty();
        }
        void Set(SceneObject& object, glm::vec3 position, glm::quat unitRotation) {
            assert(object.IsChildOf(top));
            object.localPosition = position;
            object.localRotation = unitRotation;
            written = true;
        }
        // Asks early for the memory Set is about to write.
        static void Prefetch(const SceneObject& object) { __builtin_prefetch(&object.localPosition, 1); }

    private:
        SceneObject& top;
        bool written = false;
    };
    // Euler angles in degrees (applied z, x, y), as Math::Euler / Math::EulerAngles.
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(glm::vec3 degrees);
    // T * R * S.
    glm::mat4 LocalMatrix() const;

    // --- World transform -------------------------------------------------------------------
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    void SetPosition(glm::vec3 value);
    void SetRotation(glm::quat value);
    void SetPositionAndRotation(glm::vec3 position, glm::quat rotation);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(glm::vec3 degrees);
    // World scale as seen along the object's own axes; exact without skew, an approximation
    // when a rotated child sits under a non-uniformly scaled parent.
    glm::vec3 LossyScale() const;
    const glm::mat4& LocalToWorld() const;
    const glm::mat4& WorldToLocal() const;
    glm::vec3 Forward() const; // +z of the object in world space
    glm::vec3 Right() const;   // +x
    glm::vec3 Up() const;      // +y
    // Turns the object so that +z points at the target (nothing for a target at its position).
    void LookAt(glm::vec3 target, glm::vec3 worldUp = {0.0f, 1.0f, 0.0f});

    // Local point -> world point (translation, rotation and scale).
    glm::vec3 TransformPoint(glm::vec3 point) const;
    // Local vector -> world vector (rotation and scale, no translation).
    glm::vec3 TransformVector(glm::vec3 vector) const;
    // Local direction -> world direction (rotation only; length kept).
    glm::vec3 TransformDirection(glm::vec3 direction) const;
    glm::vec3 InverseTransformPoint(glm::vec3 point) const;
    glm::vec3 InverseTransformVector(glm::vec3 vector) const;
    glm::vec3 InverseTransformDirection(glm::vec3 direction) const;

    // Counts how often this object's world transform was recomputed; lets tests and tools see
    // that the cache works.
    std::size_t WorldRecomputeCount() const { return worldRecomputes; }

    // --- Components ------------------------------------------------------------------------
    // Constructs a T owned by this object; T's constructor already sees Owner().
    template <class T, class... A> T& AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
        OwnerGuard guard(this);
        auto component = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *component;
        components.push_back(std::move(component));
        return ref;
    }
    // First component of type T (or derived from it) not already destroyed, else nullptr.
    template <class T> T* GetComponent() const {
        for (const auto& c : components)
            if (!c->destroyed)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components)
            if (!c->destroyed)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    // First T on this object or a descendant, depth-first; inactive objects only if asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const SceneObject* c : children)
            if (T* t = c->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        Walk([&](const SceneObject& o) {
            if (includeInactive || o.ActiveInHierarchy()) o.GetComponents<T>(out);
        });
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

private:
    friend class Scene;
    friend class Component;

    // Makes the object under construction visible to Component's constructor.
    struct OwnerGuard {
        explicit OwnerGuard(SceneObject* owner);
        ~OwnerGuard();
        SceneObject* Previous;
    };
    static SceneObject*& ConstructingOwner();

    SceneObject(Scene& scene, std::string name);
    void MarkDirty();
    void EnsureWorld() const;
    void RefreshActive(bool parentActive);
    std::vector<SceneObject*>& SiblingList();
    glm::mat4 InverseLocalMatrix() const;

    Scene* scene;
    std::string name;
    SceneObject* parent = nullptr;
    std::vector<SceneObject*> children;
    std::vector<std::unique_ptr<Component>> components;

    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    // Invariant: a clean object has clean ancestors (so a dirty object has dirty descendants).
    mutable glm::mat4 localToWorld{1.0f};
    mutable glm::mat4 worldToLocal{1.0f};
    mutable glm::quat worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable bool worldDirty = true;
    mutable bool inverseDirty = true;
    mutable std::size_t worldRecomputes = 0;

    bool activeSelf = true;
    bool activeInHierarchy = true;
    bool destroyed = false;            // destruction requested (for the object or an ancestor)
    bool freeing = false;              // being torn down right now
    std::size_t sceneIndex = 0;        // slot in the scene's object list
    std::size_t destroyQueueIndex = 0; // slot + 1 in the scene's deferred-destroy queue, 0 if none
};

} // namespace Dodgeball
