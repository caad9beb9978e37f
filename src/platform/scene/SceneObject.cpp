/*
 * Implements a scene node's tree links, active state and transforms. Local position, rotation and
 * scale are the stored truth; world matrices and rotation are caches that MarkDirty invalidates
 * down the tree and EnsureWorld refills from the ancestors on the next query. World-space setters
 * convert their argument into the parent's space and hand it to the local setters. Tree edits must
 * keep the parent pointer, the sibling list, the dirty flags and the inherited active state in
 * step, which is why reparenting follows a fixed order.
 */
#include "platform/scene/SceneObject.h"

#include "common/Errors.h"
#include "common/Math.h"
#include "platform/scene/Scene.h"

#include <algorithm>

namespace Dodgeball {

namespace {

// Scale of a local frame whose linear part is m and rotation is r: the diagonal of r^-1 * m.
glm::vec3 ScaleAlong(glm::quat r, const glm::mat3& m) {
    // Undoing the rotation leaves the scale on the diagonal. With a 90 degree turn about z and
    // scale (2, 3, 1), the columns of m are (0, 2, 0), (-3, 0, 0), (0, 0, 1), and s becomes
    // diag(2, 3, 1). Skew lands off the diagonal and is dropped.
    const glm::mat3 s = glm::mat3_cast(glm::inverse(r)) * m;
    return {s[0][0], s[1][1], s[2][2]};
}

float SafeReciprocal(float v) {
    return std::abs(v) > 1e-12f ? 1.0f / v : 0.0f;
}

// Rotations are kept unit length so that matrices built from them never pick up a scale.
glm::quat Unit(glm::quat q) {
    const float len = glm::length(q);
    // A zero quaternion has no direction to keep, so it becomes the identity; a NaN length fails
    // the comparison and ends up there too.
    return len > 1e-12f ? q / len : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

} // namespace

SceneObject*& SceneObject::ConstructingOwner() {
    // One slot per thread, so objects built on different threads don't see each other's owner. It
    // is null outside AddComponent, which is how Component's constructor detects a stray creation.
    thread_local SceneObject* owner = nullptr;
    return owner;
}

// Saving the previous owner lets a component's constructor call AddComponent itself: the outer
// owner comes back when the inner guard ends, also when a constructor throws.
SceneObject::OwnerGuard::OwnerGuard(SceneObject* owner) : Previous(ConstructingOwner()) {
    ConstructingOwner() = owner;
}

SceneObject::OwnerGuard::~OwnerGuard() {
    ConstructingOwner() = Previous;
}

SceneObject::SceneObject(Scene& owner, std::string objectName) : scene(&owner), name(std::move(objectName)) {}

// The child pointers don't own anything, so descendants are not freed here; Scene frees them
// before their parent.
SceneObject::~SceneObject() = default;

// --- Hierarchy ---------------------------------------------------------------------------------

std::vector<SceneObject*>& SceneObject::SiblingList() {
    // The result follows the current parent, so code that changes parent must take the old list
    // before the assignment.
    return parent ? parent->children : scene->roots;
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
    // Setting the same parent again also keeps the sibling position; the object is not moved to
    // the end.
    if (newParent == parent) return;
    // An object waiting for destruction stays where it is, so that it is freed with its subtree.
    if (destroyed) return;
    if (newParent != nullptr) {
        // The argument checks come before the first write, so a throw leaves the tree as it was.
        if (newParent->scene != scene) throw ArgumentError("The new parent belongs to another scene.", "parent");
        if (newParent->IsChildOf(*this))
            throw ArgumentError("An object cannot be parented to itself or one of its descendants.", "parent");
        if (newParent->destroyed) throw ArgumentError("The new parent has been destroyed.", "parent");
    }

    glm::mat4 oldWorld{1.0f};
    glm::quat oldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    if (worldPositionStays) {
        // Must be read while the old parent is still linked. LocalToWorld also refreshes
        // worldRotation, which the next line reads directly.
        oldWorld = LocalToWorld();
        oldRotation = worldRotation;
    }

    auto& oldSiblings = SiblingList();
    oldSiblings.erase(std::find(oldSiblings.begin(), oldSiblings.end(), this));
    parent = newParent;
    SiblingList().push_back(this);

    if (worldPositionStays) {
        // Since world = parent * local, local = inverse(parent) * world. Under a parent of scale
        // 2, an object of world scale 1 gets local scale 0.5.
        const glm::mat4 local = newParent ? newParent->WorldToLocal() * oldWorld : oldWorld;
        localPosition = glm::vec3(local[3]);
        localRotation = newParent ? glm::normalize(glm::inverse(newParent->Rotation()) * oldRotation) : oldRotation;
        localScale = ScaleAlong(localRotation, glm::mat3(local));
    }
    // Needed even when the world placement is kept: the cached matrices came from the old parent
    // chain, and a clean object must not sit below a dirty one.
    MarkDirty();
    RefreshActive(newParent ? newParent->activeInHierarchy : true);
}

SceneObject& SceneObject::Child(std::size_t index) const {
    if (index >= children.size()) throw ArgumentOutOfRange("index");
    return *children[index];
}

std::size_t SceneObject::SiblingIndex() const {
    const auto& siblings = const_cast<SceneObject*>(this)->SiblingList();
    return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void SceneObject::SetSiblingIndex(std::size_t index) {
    auto& siblings = SiblingList();
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    // Clamped after the removal, so the index refers to the list without this object. In [a, b,
    // c], moving a to 1 gives [b, a, c], and moving it to 3 clamps to 2 and gives [b, c, a].
    index = std::min(index, siblings.size());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), this);
}

void SceneObject::SetAsLastSibling() {
    SetSiblingIndex(SiblingList().size());
}

SceneObject* SceneObject::Find(std::string_view childName) const {
    // The whole string is tried as a name first, so a child whose own name contains '/' wins over
    // a path.
    for (SceneObject* c : children)
        if (c->name == childName) return c;
    const auto slash = childName.find('/');
    if (slash == std::string_view::npos) return nullptr;
    // Follows just the first child matching the segment; a later sibling of the same name is not
    // tried if the rest of the path fails.
    SceneObject* first = Find(childName.substr(0, slash));
    return first ? first->Find(childName.substr(slash + 1)) : nullptr;
}

SceneObject* SceneObject::FindDescendant(std::string_view descendantName) const {
    for (SceneObject* c : children) {
        if (c->name == descendantName) return c;
        if (SceneObject* found = c->FindDescendant(descendantName)) return found;
    }
    return nullptr;
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
    for (const SceneObject* o = this; o != nullptr; o = o->parent)
        if (o == &ancestor) return true;
    return false;
}

// --- Activation --------------------------------------------------------------------------------

void SceneObject::SetActive(bool value) {
    activeSelf = value;
    // Below an inactive parent only activeSelf changes; it takes effect once the parent becomes
    // active and refreshes its children.
    RefreshActive(parent ? parent->activeInHierarchy : true);
}

void SceneObject::RefreshActive(bool parentActive) {
    const bool now = activeSelf && parentActive;
    if (now == activeInHierarchy) return; // descendants already agree with this object
    activeInHierarchy = now;
    for (SceneObject* c : children)
        c->RefreshActive(now);
}

// --- Local transform ---------------------------------------------------------------------------

void SceneObject::MarkDirty() {
    if (worldDirty) return; // a dirty object's descendants are dirty already
    // The inverse needs no flag here, because WorldToLocal calls EnsureWorld first and that sets
    // inverseDirty.
    worldDirty = true;
    for (SceneObject* c : children)
        c->MarkDirty();
}

void SceneObject::SetLocalPosition(glm::vec3 value) {
    localPosition = value;
    MarkDirty();
}

void SceneObject::SetLocalRotation(glm::quat value) {
    localRotation = Unit(value);
    MarkDirty();
}

void SceneObject::SetLocalScale(glm::vec3 value) {
    localScale = value;
    MarkDirty();
}

void SceneObject::SetLocalPositionAndRotation(glm::vec3 position, glm::quat rotation) {
    localPosition = position;
    localRotation = Unit(rotation);
    MarkDirty();
}

glm::vec3 SceneObject::LocalEulerAngles() const {
    return Math::EulerAngles(localRotation);
}

void SceneObject::SetLocalEulerAngles(glm::vec3 degrees) {
    SetLocalRotation(Math::Euler(degrees));
}

glm::mat4 SceneObject::LocalMatrix() const {
    const glm::mat3 r = glm::mat3_cast(localRotation);
    glm::mat4 m{1.0f};
    // Scaling the columns of R gives R * S without a full matrix product.
    m[0] = glm::vec4(r[0] * localScale.x, 0.0f);
    m[1] = glm::vec4(r[1] * localScale.y, 0.0f);
    m[2] = glm::vec4(r[2] * localScale.z, 0.0f);
    m[3] = glm::vec4(localPosition, 1.0f);
    return m;
}

// S^-1 * R^-1 * T^-1, with a zero scale mapping to zero instead of infinity.
glm::mat4 SceneObject::InverseLocalMatrix() const {
    // The transpose equals the inverse only for a unit rotation, so localRotation has to stay
    // normalised.
    const glm::mat3 rt = glm::transpose(glm::mat3_cast(localRotation));
    const glm::vec3 inv{SafeReciprocal(localScale.x), SafeReciprocal(localScale.y), SafeReciprocal(localScale.z)};
    glm::mat3 l;
    // S^-1 stands on the left, so it scales rows, not columns. With scale 2, no rotation and
    // position x = 6, l is 0.5 and the translation -3: a parent-space x of 10 maps to 2, and 2 * 2
    // + 6 = 10.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            l[c][r] = rt[c][r] * inv[r];
    glm::mat4 m{l};
    m[3] = glm::vec4(-(l * localPosition), 1.0f);
    return m;
}

// --- World transform ---------------------------------------------------------------------------

void SceneObject::EnsureWorld() const {
    if (!worldDirty) return;
    if (parent != nullptr) {
        // Refreshing the parent first keeps the rule that a clean object has clean ancestors; the
        // recursion stops at the first clean one.
        parent->EnsureWorld();
        localToWorld = parent->localToWorld * LocalMatrix();
        // Composed from rotations alone, so scale and skew in the matrix never leak into it.
        worldRotation = parent->worldRotation * localRotation;
    } else {
        localToWorld = LocalMatrix();
        worldRotation = localRotation;
    }
    worldDirty = false;
    inverseDirty = true;
    ++worldRecomputes;
}

const glm::mat4& SceneObject::LocalToWorld() const {
    EnsureWorld();
    return localToWorld;
}

const glm::mat4& SceneObject::WorldToLocal() const {
    EnsureWorld();
    if (inverseDirty) {
        // The inverse of parent * local is inverse(local) * inverse(parent), built from the
        // parent's own cached inverse.
        worldToLocal = parent ? InverseLocalMatrix() * parent->WorldToLocal() : InverseLocalMatrix();
        inverseDirty = false;
    }
    return worldToLocal;
}

glm::vec3 SceneObject::Position() const {
    EnsureWorld();
    return glm::vec3(localToWorld[3]);
}

glm::quat SceneObject::Rotation() const {
    EnsureWorld();
    return worldRotation;
}

void SceneObject::SetPosition(glm::vec3 value) {
    SetLocalPosition(parent ? glm::vec3(parent->WorldToLocal() * glm::vec4(value, 1.0f)) : value);
}

void SceneObject::SetRotation(glm::quat value) {
    // World rotation is parent * local, so the parent's inverse goes on the left.
    SetLocalRotation(parent ? glm::normalize(glm::inverse(parent->Rotation()) * value) : value);
}

void SceneObject::SetPositionAndRotation(glm::vec3 position, glm::quat rotation) {
    if (parent != nullptr) {
        position = glm::vec3(parent->WorldToLocal() * glm::vec4(position, 1.0f));
        rotation = glm::normalize(glm::inverse(parent->Rotation()) * rotation);
    }
    SetLocalPositionAndRotation(position, rotation);
}

glm::vec3 SceneObject::EulerAngles() const {
    return Math::EulerAngles(Rotation());
}

void SceneObject::SetEulerAngles(glm::vec3 degrees) {
    SetRotation(Math::Euler(degrees));
}

glm::vec3 SceneObject::LossyScale() const {
    EnsureWorld();
    // Measured against the composed rotation, so skew from the ancestors is left out.
    return ScaleAlong(worldRotation, glm::mat3(localToWorld));
}

glm::vec3 SceneObject::Forward() const {
    return Rotation() * Math::Forward();
}
glm::vec3 SceneObject::Right() const {
    return Rotation() * Math::Right();
}
glm::vec3 SceneObject::Up() const {
    return Rotation() * Math::Up();
}

void SceneObject::LookAt(glm::vec3 target, glm::vec3 worldUp) {
    const glm::vec3 forward = target - Position();
    if (Math::Normalize(forward) == glm::vec3(0.0f)) return;
    SetRotation(Math::LookRotation(forward, worldUp));
}

glm::vec3 SceneObject::TransformPoint(glm::vec3 point) const {
    return glm::vec3(LocalToWorld() * glm::vec4(point, 1.0f));
}

glm::vec3 SceneObject::TransformVector(glm::vec3 vector) const {
    // The 3x3 part drops the translation. With world scale 2 and no rotation, (1, 0, 0) becomes
    // (2, 0, 0), while TransformDirection returns it unchanged.
    return glm::mat3(LocalToWorld()) * vector;
}

glm::vec3 SceneObject::TransformDirection(glm::vec3 direction) const {
    return Rotation() * direction;
}

glm::vec3 SceneObject::InverseTransformPoint(glm::vec3 point) const {
    return glm::vec3(WorldToLocal() * glm::vec4(point, 1.0f));
}

glm::vec3 SceneObject::InverseTransformVector(glm::vec3 vector) const {
    return glm::mat3(WorldToLocal()) * vector;
}

glm::vec3 SceneObject::InverseTransformDirection(glm::vec3 direction) const {
    return glm::inverse(Rotation()) * direction;
}

} // namespace Dodgeball
