// The UI tree: parenting, sibling order, activation callbacks and the anchor layout of one element.
#include "platform/ui/UiElement.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>

namespace Dodgeball {

// Builds a tree in which each element owns its children and holds plain pointers back to its
// parent and canvas. Vector order is sibling order, so searches, activity changes and layout all
// walk children in that order. Layout runs from parent to child and caches a local rectangle and a
// screen transform in each element. The screen bounds and hit test read only those cached values,
// so a changed anchor, size or scale shows up there after the next layout pass.
UiElement::UiElement(std::string name, UiElement* parentElement, UiCanvas* owner)
    : Name(std::move(name)), parent(parentElement), canvas(owner) {}

UiElement::~UiElement() = default;

UiElement& UiElement::AddChild(std::string name) {
    children.push_back(std::unique_ptr<UiElement>(new UiElement(std::move(name), this, canvas)));
    return *children.back();
}

int UiElement::SiblingIndex() const {
    if (!parent) return 0;
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this) return static_cast<int>(i);
    return 0;
}

void UiElement::SetSiblingIndex(int index) {
    if (!parent) return;
    auto& list = parent->children;
    const int from = SiblingIndex();
    // Out-of-range indices land on the nearest end; the list holds at least this element, so the
    // upper bound is never negative.
    const int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (from == to) return;
    auto self = std::move(list[from]);
    list.erase(list.begin() + from);
    // The target counts positions after the removal: moving A to 2 in A, B, C, D gives B, C, A, D.
    list.insert(list.begin() + to, std::move(self));
}

UiElement* UiElement::Find(std::string_view name) const {
    for (const auto& child : children)
        if (child->Name == name) return child.get();
    return nullptr;
}

UiElement* UiElement::FindDescendant(std::string_view name) const {
    for (const auto& child : children) {
        if (child->Name == name) return child.get();
        // A child's whole subtree is searched before its next sibling, so a deep match can win
        // over a shallower one further on.
        if (auto* found = child->FindDescendant(name)) return found;
    }
    return nullptr;
}

bool UiElement::IsDescendantOf(const UiElement& ancestor) const {
    for (const UiElement* e = parent; e; e = e->parent)
        if (e == &ancestor) return true;
    return false;
}

void UiElement::SetActive(bool active) {
    if (active == activeSelf) return;
    const bool before = ActiveInHierarchy();
    activeSelf = active;
    const bool after = ActiveInHierarchy();
    // Under an inactive ancestor both values are false, so only the flag changes and no callback
    // runs.
    if (before != after) PropagateActivity(after);
}

void UiElement::PropagateActivity(bool nowActive) {
    for (const auto& b : behaviours) {
        if (nowActive)
            b->OnEnable();
        else
            b->OnDisable();
    }
    // A child switched off by its own flag was inactive before and stays so, hence its subtree
    // gets no callback.
    for (const auto& child : children)
        if (child->activeSelf) child->PropagateActivity(nowActive);
}

UiImage& UiElement::AddImage() {
    if (!image) image = std::make_unique<UiImage>();
    return *image;
}

UiText& UiElement::AddText() {
    if (!text) text = std::make_unique<UiText>();
    return *text;
}

UiGroupFader& UiElement::AddGroupFader() {
    if (!group) group = std::make_unique<UiGroupFader>();
    return *group;
}

bool UiElement::HandlesPointer() const {
    for (const auto& b : behaviours)
        if (b->HandlesPointer()) return true;
    return false;
}

void UiElement::SetOffsets(glm::vec2 offsetMin, glm::vec2 offsetMax) {
    SizeDelta = offsetMax - offsetMin;
    // Inverse of OffsetMin and OffsetMax: offsets 10 and 110 with pivot 0.5 give size 100 and
    // position 60.
    AnchoredPosition = offsetMin + SizeDelta * Pivot;
}

void UiElement::SolveLayout(const UiRectangle& parentRect, const UiAffine& parentToScreen) {
    const glm::vec2 parentMin = parentRect.Min(), parentSize = parentRect.Size();
    const glm::vec2 anchorLow = parentMin + AnchorMin * parentSize;
    const glm::vec2 anchorHigh = parentMin + AnchorMax * parentSize;
    // With anchors 0 and 1 in a parent 800 wide, a size delta of -20 gives 780; with equal anchors
    // the delta is the whole size.
    const glm::vec2 size = (anchorHigh - anchorLow) + SizeDelta;
    const glm::vec2 pivotAt = anchorLow + (anchorHigh - anchorLow) * Pivot + AnchoredPosition;
    // The origin sits at the pivot, so the rotation and scale below turn and stretch about it.
    localRect = {-Pivot.x * size.x, -Pivot.y * size.y, size.x, size.y};
    UiAffine local = UiAffine::Translation(pivotAt);
    if (RotationDegrees != 0) local = local * UiAffine::Rotation(RotationDegrees);
    if (Scale != glm::vec2(1, 1)) local = local * UiAffine::Scale(Scale);
    // Points are scaled first, then rotated, moved to the pivot and finally mapped by the parent.
    toScreen = parentToScreen * local;
    for (const auto& child : children)
        child->SolveLayout(localRect, toScreen);
}

UiRectangle UiElement::ScreenRect() const {
    // Rotation can make any corner the extreme one, so all four are mapped.
    const glm::vec2 corners[4] = {toScreen.Apply(localRect.Min()), toScreen.Apply({localRect.XMax(), localRect.Y}),
                                  toScreen.Apply({localRect.X, localRect.YMax()}), toScreen.Apply(localRect.Max())};
    glm::vec2 lo = corners[0], hi = corners[0];
    for (const auto& c : corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool UiElement::ContainsScreenPoint(glm::vec2 screen) const {
    UiAffine inverse;
    // A transform without an inverse, such as one with zero scale, contains no point.
    if (!toScreen.TryInverse(inverse)) return false;
    return localRect.Contains(inverse.Apply(screen));
}

} // namespace Dodgeball
