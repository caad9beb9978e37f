#pragma once
#include "platform/ui/UiAffine.h"
#include "platform/ui/UiBehaviour.h"
#include "platform/ui/UiGroupFader.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRectangle.h"
#include "platform/ui/UiText.h"

#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Dodgeball {

class UiCanvas;

// One rectangle of the UI tree. Its placement follows the anchor model: the anchors are fractions
// of the parent's rectangle, the pivot a fraction of its own, the anchored position the offset of
// the pivot from the anchor reference point and the size delta what is added to the anchors' span.
// Children draw over their parent and later siblings over earlier ones.
class UiElement {
public:
    std::string Name;
    glm::vec2 AnchorMin{0.5f, 0.5f};
    glm::vec2 AnchorMax{0.5f, 0.5f};
    glm::vec2 Pivot{0.5f, 0.5f};
    glm::vec2 AnchoredPosition{0, 0};
    glm::vec2 SizeDelta{100, 100};
    glm::vec2 Scale{1, 1};
    float RotationDegrees = 0; // counter-clockwise about the view axis

    UiElement(const UiElement&) = delete;
    UiElement& operator=(const UiElement&) = delete;
    ~UiElement();

    // --- Tree -------------------------------------------------------------------------------
    UiElement& AddChild(std::string name);
    UiElement* Parent() const { return parent; }
    UiCanvas* Canvas() const { return canvas; }
    size_t ChildCount() const { return children.size(); }
    UiElement& Child(size_t index) const { return *children.at(index); }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(static_cast<int>(parent ? parent->children.size() : 0) - 1); }
    // Direct child by name, or any descendant (depth first, in draw order).
    UiElement* Find(std::string_view name) const;
    UiElement* FindDescendant(std::string_view name) const;
    bool IsDescendantOf(const UiElement& ancestor) const;

    // --- Activation -------------------------------------------------------------------------
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeSelf && (!parent || parent->ActiveInHierarchy()); }
    // Enabling or disabling calls OnEnable/OnDisable on every behaviour whose activity changes.
    void SetActive(bool active);

    // --- Components -------------------------------------------------------------------------
    UiImage& AddImage();
    UiText& AddText();
    UiGroupFader& AddGroupFader();
    UiImage* Image() const { return image.get(); }
    UiText* Text() const { return text.get(); }
    UiGroupFader* GroupFader() const { return group.get(); }
    template <class T, class... A> T& AddBehaviour(A&&... args) {
        auto behaviour = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *behaviour;
        behaviour->element = this;
        behaviours.push_back(std::move(behaviour));
        if (ActiveInHierarchy()) ref.OnEnable();
        return ref;
    }
    template <class T> T* GetBehaviour() const {
        for (const auto& b : behaviours)
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<UiBehaviour>>& Behaviours() const { return behaviours; }
    bool HandlesPointer() const;

    // Sets the rectangle's corners relative to its anchors (lower-left and upper-right offsets).
    void SetOffsets(glm::vec2 offsetMin, glm::vec2 offsetMax);
    glm::vec2 OffsetMin() const { return AnchoredPosition - SizeDelta * Pivot; }
    glm::vec2 OffsetMax() const { return AnchoredPosition + SizeDelta * (glm::vec2(1) - Pivot); }

    // --- Results of the last layout -----------------------------------------------------------
    // The rectangle in the element's own units, origin at its pivot.
    const UiRectangle& LocalRect() const { return localRect; }
    // Maps the element's own units to screen pixels (origin bottom-left).
    const UiAffine& ToScreen() const { return toScreen; }
    // Axis-aligned bounds of the element on screen, in pixels.
    UiRectangle ScreenRect() const;
    // True when the screen point lies inside the rectangle (rotation and scale included).
    bool ContainsScreenPoint(glm::vec2 screen) const;

private:
    friend class UiCanvas;
    UiElement(std::string name, UiElement* parent, UiCanvas* canvas);
    void PropagateActivity(bool nowActive);
    void SolveLayout(const UiRectangle& parentRect, const UiAffine& parentToScreen);

    UiElement* parent = nullptr;
    UiCanvas* canvas = nullptr;
    std::vector<std::unique_ptr<UiElement>> children;
    std::vector<std::unique_ptr<UiBehaviour>> behaviours;
    std::unique_ptr<UiImage> image;
    std::unique_ptr<UiText> text;
    std::unique_ptr<UiGroupFader> group;
    bool activeSelf = true;
    UiRectangle localRect;
    UiAffine toScreen;
};

} // namespace Dodgeball
