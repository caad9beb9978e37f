// The canvas: screen and scale, layout, per-frame callbacks, the pointer event system (hit tests
// frontmost first, presses routed to the element that took them, several fingers) and drawing.
#include "platform/ui/UiCanvas.h"

#include "platform/ui/UiDrawListBuilder.h"
#include "platform/ui/UiRealtime.h"

#include <cmath>

namespace Dodgeball {

UiCanvas::UiCanvas(std::string rootName) : root(new UiElement(std::move(rootName), nullptr, this)) {
    root->AnchorMin = {0, 0};
    root->AnchorMax = {0, 0};
    root->Pivot = {0, 0};
    drawList.Vertices.reserve(4096);
    drawList.Indices.reserve(8192);
    drawList.Commands.reserve(256);
}

UiCanvas::~UiCanvas() = default;

void UiCanvas::SetScreen(int width, int height) {
    SetScreen(width, height, UiRectangle{0, 0, float(std::max(width, 0)), float(std::max(height, 0))});
}

void UiCanvas::SetScreen(int width, int height, const UiRectangle& safe) {
    screenWidth = std::max(width, 0);
    screenHeight = std::max(height, 0);
    safeArea = safe;
    scaleFactor = screenWidth > 0 ? float(screenWidth) / ReferenceWidth : 1.0f;
}

double UiCanvas::Realtime() const {
    return RealtimeSource ? RealtimeSource() : UiRealtime::Seconds();
}

template <class F> void UiCanvas::ForEachActiveBehaviour(UiElement& element, F&& f) {
    if (!element.ActiveSelf()) return;
    for (size_t i = 0; i < element.behaviours.size(); ++i)
        f(*element.behaviours[i]);
    for (size_t i = 0; i < element.children.size(); ++i)
        ForEachActiveBehaviour(*element.children[i], f);
}

void UiCanvas::Update(float dt) {
    ForEachActiveBehaviour(*root, [dt](UiBehaviour& b) { b.Update(dt); });
    ForEachActiveBehaviour(*root, [dt](UiBehaviour& b) { b.LateUpdate(dt); });
    Layout();
}

void UiCanvas::Layout() {
    // The root covers the screen in canvas units; canvas units map to pixels by the scale factor.
    root->SizeDelta = {float(screenWidth) / scaleFactor, float(screenHeight) / scaleFactor};
    root->AnchoredPosition = {0, 0};
    root->Scale = {1, 1};
    root->RotationDegrees = 0;
    root->SolveLayout(UiRectangle{}, UiAffine::Scale({scaleFactor, scaleFactor}));
}

// --- Drawing -------------------------------------------------------------------------------

namespace {
void AppendElement(UiDrawList& list, GlyphAtlas& atlas, UiElement& element, float alpha, float canvasScale) {
    if (!element.ActiveSelf()) return;
    if (const auto* group = element.GroupFader()) alpha *= std::clamp(group->Alpha, 0.0f, 1.0f);
    if (!(alpha > 0)) return;
    if (const auto* image = element.Image())
        UiDrawListBuilder::AppendImage(list, *image, element.LocalRect(), element.ToScreen(), alpha);
    if (auto* text = element.Text()) {
        // Pixels per local unit along the element's own x axis (its scale and the canvas's).
        const auto& m = element.ToScreen();
        const float pixelScale = std::sqrt(std::fabs(m.Determinant()));
        UiDrawListBuilder::AppendText(list, *text, atlas, element.LocalRect(), m, alpha,
                                      pixelScale > 0 ? pixelScale : canvasScale);
    }
    for (size_t i = 0; i < element.ChildCount(); ++i)
        AppendElement(list, atlas, element.Child(i), alpha, canvasScale);
}
} // namespace

const UiDrawList& UiCanvas::BuildDrawList() {
    Layout();
    // A text that fills the atlas empties it, voiding the quads of texts drawn before it in this
    // frame; one more pass lays them all out in the fresh atlas.
    for (int pass = 0; pass < 2; ++pass) {
        const uint32_t generation = glyphs.Generation();
        drawList.Clear();
        drawList.ScreenWidth = screenWidth;
        drawList.ScreenHeight = screenHeight;
        AppendElement(drawList, glyphs, *root, 1.0f, scaleFactor);
        if (glyphs.Generation() == generation) break;
    }
    return drawList;
}

// --- Hit testing -----------------------------------------------------------------------------

namespace {
bool TakesTouches(const UiElement& e) {
    return (e.Image() && e.Image()->RaycastTarget) || (e.Text() && e.Text()->RaycastTarget);
}

// Reverse draw order: the last child's subtree first, then the element itself.
UiElement* HitTest(UiElement& element, glm::vec2 screen) {
    if (!element.ActiveSelf()) return nullptr;
    if (const auto* group = element.GroupFader(); group && !group->BlocksRaycasts) return nullptr;
    for (size_t i = element.ChildCount(); i-- > 0;)
        if (auto* hit = HitTest(element.Child(i), screen)) return hit;
    if (TakesTouches(element) && element.ContainsScreenPoint(screen)) return &element;
    return nullptr;
}
} // namespace

UiElement* UiCanvas::Raycast(glm::vec2 screen) {
    Layout();
    return RaycastLaidOut(screen);
}

UiElement* UiCanvas::RaycastLaidOut(glm::vec2 screen) {
    if (!std::isfinite(screen.x) || !std::isfinite(screen.y)) return nullptr;
    return HitTest(*root, screen);
}

bool UiCanvas::ScreenToLocal(const UiElement& element, glm::vec2 screen, glm::vec2& local) const {
    if (element.Canvas() != this || !std::isfinite(screen.x) || !std::isfinite(screen.y)) return false;
    UiAffine inverse;
    if (!element.ToScreen().TryInverse(inverse)) return false;
    const glm::vec2 p = inverse.Apply(screen);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    local = p;
    return true;
}

// --- Pointer routing -------------------------------------------------------------------------

UiCanvas::Pointer* UiCanvas::FindPointer(int32_t id) {
    for (auto& p : pointers)
        if (p.Id == id && id != UiPointerEvent::NoPointer) return &p;
    return nullptr;
}

const UiCanvas::Pointer* UiCanvas::FindPointer(int32_t id) const {
    return const_cast<UiCanvas*>(this)->FindPointer(id);
}

UiElement* UiCanvas::PressedElement(int32_t id) const {
    const Pointer* p = FindPointer(id);
    return p ? p->Handler : nullptr;
}

UiPointerEvent UiCanvas::MakeEvent(const Pointer& p, glm::vec2 screen, UiElement* current) const {
    UiPointerEvent e;
    e.PointerId = p.Id;
    e.Button = p.Button;
    e.Position = screen;
    e.PressElement = p.PressHit;
    e.CurrentElement = current;
    e.PressCanvas = this;
    return e;
}

namespace {
// Each pointer-taking behaviour of an active element, in the order they were added.
template <class F> void Deliver(UiElement* element, F&& f) {
    if (!element || !element->ActiveInHierarchy()) return;
    for (const auto& b : element->Behaviours())
        if (b->HandlesPointer()) f(*b);
}
} // namespace

void UiCanvas::PointerDown(int32_t id, glm::vec2 screen, int button) {
    if (id == UiPointerEvent::NoPointer) return;
    if (FindPointer(id)) PointerCancel(id); // a repeated press without a release: the old one is gone
    Pointer* slot = nullptr;
    for (auto& p : pointers)
        if (p.Id == UiPointerEvent::NoPointer) {
            slot = &p;
            break;
        }
    if (!slot) return; // more fingers than anyone can use
    Layout();
    UiElement* hit = RaycastLaidOut(screen);
    // The press goes to the nearest element at or above the hit that takes pointers; a hit
    // without one (an overlay) swallows the touch.
    UiElement* handler = hit;
    while (handler && !handler->HandlesPointer())
        handler = handler->Parent();
    *slot = {id, button, handler, hit};
    const UiPointerEvent e = MakeEvent(*slot, screen, hit);
    Deliver(handler, [&](UiBehaviour& b) { b.OnPointerDown(e); });
}

void UiCanvas::PointerMove(int32_t id, glm::vec2 screen) {
    Pointer* p = FindPointer(id);
    if (!p || !p->Handler) return;
    Layout();
    const UiPointerEvent e = MakeEvent(*p, screen, RaycastLaidOut(screen));
    Deliver(p->Handler, [&](UiBehaviour& b) { b.OnDrag(e); });
}

void UiCanvas::PointerUp(int32_t id, glm::vec2 screen) {
    Pointer* p = FindPointer(id);
    if (!p) return;
    const Pointer taken = *p;
    *p = Pointer{};
    if (!taken.Handler) return;
    Layout();
    const UiPointerEvent e = MakeEvent(taken, screen, RaycastLaidOut(screen));
    Deliver(taken.Handler, [&](UiBehaviour& b) { b.OnPointerUp(e); });
}

void UiCanvas::PointerCancel(int32_t id) {
    Pointer* p = FindPointer(id);
    if (!p) return;
    const Pointer taken = *p;
    *p = Pointer{};
    const UiPointerEvent e = MakeEvent(taken, {NAN, NAN}, nullptr);
    Deliver(taken.Handler, [&](UiBehaviour& b) { b.OnPointerCancel(e); });
}

void UiCanvas::CancelAllPointers() {
    for (auto& p : pointers)
        if (p.Id != UiPointerEvent::NoPointer) PointerCancel(p.Id);
}

void UiCanvas::ApplicationFocus(bool focused) {
    ForEachActiveBehaviour(*root, [focused](UiBehaviour& b) { b.OnApplicationFocus(focused); });
}

void UiCanvas::ApplicationPause(bool paused) {
    ForEachActiveBehaviour(*root, [paused](UiBehaviour& b) { b.OnApplicationPause(paused); });
}

} // namespace Dodgeball
