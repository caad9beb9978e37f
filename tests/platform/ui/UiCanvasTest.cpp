/*
 * Checks a UI canvas from end to end: screen size to scale factor, anchors and transforms to pixel
 * rectangles, touches to handlers, and elements to vertices. Each test builds its own canvas and
 * hangs elements under its root, then lays out, touches or draws it and compares the result with
 * numbers worked out by hand. Coordinates start at the bottom left and y grows upward. Rectangles
 * are read only after a Layout call, while raycasts, pointer events and draw lists are asked for
 * directly. Recorder appends its callbacks to a log owned by the test, so their order is checked
 * too.
 */
#include "platform/ui/UiCanvas.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Dodgeball;

namespace {

// X and Y are the lower-left corner in pixels. The tolerance absorbs float rounding from scales
// such as 2/3.
void ExpectRect(const UiRectangle& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.X, x, 1e-3f);
    EXPECT_NEAR(r.Y, y, 1e-3f);
    EXPECT_NEAR(r.Width, w, 1e-3f);
    EXPECT_NEAR(r.Height, h, 1e-3f);
}

// Anchors are fractions of the parent. Where the two anchors coincide on an axis, the size there
// is the SizeDelta itself; where they differ, SizeDelta is added to the span between them, so zero
// means "fill the span". The pivot is left at its default, which the expected rectangles place at
// the element's centre.
UiElement& Child(UiElement& parent, const char* name, glm::vec2 aMin, glm::vec2 aMax, glm::vec2 pos, glm::vec2 size,
                 bool touches = false) {
    UiElement& e = parent.AddChild(name);
    e.AnchorMin = aMin;
    e.AnchorMax = aMax;
    e.AnchoredPosition = pos;
    e.SizeDelta = size;
    // Without touches the element gets no image at all, so it neither draws nor catches a press.
    // The flag has to be set because a plain image lets touches pass.
    if (touches) e.AddImage().RaycastTarget = true;
    return e;
}

// Records what reached it.
struct Recorder : UiBehaviour {
    std::vector<std::string>* log;
    explicit Recorder(std::vector<std::string>* l) : log(l) {}
    // Claims presses for this element, so one that lands on a child without a handler can climb to
    // it.
    bool HandlesPointer() const override { return true; }
    // Entries read element, event, finger: "a:down:1" is finger 1 pressing element a.
    void Note(const char* what, const UiPointerEvent& e) {
        log->push_back(Element()->Name + ":" + what + ":" + std::to_string(e.PointerId));
    }
    void OnPointerDown(const UiPointerEvent& e) override { Note("down", e); }
    void OnDrag(const UiPointerEvent& e) override { Note("drag", e); }
    void OnPointerUp(const UiPointerEvent& e) override { Note("up", e); }
    void OnPointerCancel(const UiPointerEvent& e) override { Note("cancel", e); }
    void OnDisable() override { log->push_back(Element()->Name + ":disable"); }
    void OnEnable() override { log->push_back(Element()->Name + ":enable"); }
};

} // namespace

// The reference width is 1080 units, so 720 pixels give 2/3. Height plays no part here: 1080 ×
// 2400 still gives exactly 1.
TEST(UiCanvasTest, ScaleMatchesWidth) {
    UiCanvas canvas;
    canvas.SetScreen(720, 1280);
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 720.0f / 1080.0f);
    canvas.SetScreen(1080, 2400);
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 1.0f);
}

// The scale is the smaller of width / 1080 and height / minimum. At 1280 × 720 these are about
// 1.19 and 0.6, so the height decides; at 720 × 1280 they are 0.67 and 1.07, so the width does.
TEST(UiCanvasTest, AMinimumHeightLetsAWideScreenBeDecidedByItsHeight) {
    UiCanvas canvas;
    canvas.SetMinimumHeight(1200);
    struct Case {
        int Width, Height;
        float Scale;
    };
    // Portrait phones keep the width's scale; wide windows hold at least 1200 units of height.
    const Case cases[] = {{720, 1280, 720.0f / 1080},
                          {390, 844, 390.0f / 1080},
                          {360, 640, 360.0f / 1080},
                          {1280, 720, 720.0f / 1200},
                          {700, 400, 400.0f / 1200}};
    for (const Case& c : cases) {
        canvas.SetScreen(c.Width, c.Height);
        EXPECT_FLOAT_EQ(canvas.ScaleFactor(), c.Scale) << c.Width << "x" << c.Height;
        // In the wide cases the height comes to 1200 units exactly, so the slack keeps rounding
        // from failing them.
        EXPECT_GE(c.Height / canvas.ScaleFactor(), 1200 - 0.01f);
    }
    // Zero switches the minimum off and takes effect without another SetScreen; the screen is
    // still the last case, 700 wide.
    canvas.SetMinimumHeight(0);
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 700.0f / 1080);
}

// Hand-computed rectangles: canvas 1080 × 1920 at 720 × 1280 pixels (scale 2/3).
TEST(UiCanvasTest, LayoutMatchesHandComputedRectangles) {
    UiCanvas canvas;
    canvas.SetScreen(720, 1280);
    UiElement& top = Child(canvas.Root(), "top", {0.5f, 1}, {0.5f, 1}, {-44, -79}, {686, 122});
    UiElement& strip = Child(canvas.Root(), "strip", {0, 0}, {1, 0}, {0, 168}, {0, 336});
    // Anchored to the middle of the strip's left edge, not the canvas's, which is why its centre
    // height starts from the strip's 168.
    UiElement& left = Child(strip, "left", {0, 0.5f}, {0, 0.5f}, {166, -5}, {322, 322});
    UiElement& stretch = Child(canvas.Root(), "stretch", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    UiElement& inset = Child(canvas.Root(), "inset", {0.1f, 0.2f}, {0.9f, 0.5f}, {0, 0}, {0, 0});
    // Offsets move the corners away from their anchors: x runs from 108 + 10 = 118 to 972 − 30 =
    // 942, y from 384 + 20 = 404 to 960 − 40 = 920.
    inset.SetOffsets({10, 20}, {-30, -40});
    UiElement& pivoted = Child(canvas.Root(), "pivoted", {0, 0}, {0, 0}, {100, 100}, {200, 50});
    // With the pivot on the top edge the 50-unit height hangs below y = 100, so the bottom lies at
    // 50.
    pivoted.Pivot = {0, 1};
    canvas.Layout();
    const float s = 720.0f / 1080.0f;
    // Top: centre at (540 − 44, 1920 − 79) units.
    ExpectRect(top.ScreenRect(), (496 - 343) * s, (1841 - 61) * s, 686 * s, 122 * s);
    // Strip: full width, 336 tall, centre 168 above the bottom.
    ExpectRect(strip.ScreenRect(), 0, 0, 720, 336 * s);
    // Left: centre at (166, 168 − 5) units.
    ExpectRect(left.ScreenRect(), (166 - 161) * s, (163 - 161) * s, 322 * s, 322 * s);
    ExpectRect(stretch.ScreenRect(), 0, 0, 720, 1280);
    // Inset: anchors span x 108..972 and y 384..960 units, corners moved by the offsets.
    ExpectRect(inset.ScreenRect(), 118 * s, 404 * s, (942 - 118) * s, (920 - 404) * s);
    // Pivot at the top-left corner, placed at (100, 100).
    ExpectRect(pivoted.ScreenRect(), 100 * s, 50 * s, 200 * s, 50 * s);
    // Offsets read back in canvas units, unaffected by the 2/3 scale.
    EXPECT_NEAR(inset.OffsetMin().x, 10, 1e-4f);
    EXPECT_NEAR(inset.OffsetMax().y, -40, 1e-4f);
}

TEST(UiCanvasTest, ScaleAndRotationApplyAboutThePivotAndScreenToLocalInvertsThem) {
    UiCanvas canvas;
    // A width of 1080 makes one unit one pixel, so the numbers below need no conversion.
    canvas.SetScreen(1080, 1920);
    UiElement& e = Child(canvas.Root(), "e", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 20});
    e.RotationDegrees = 90;
    e.Scale = {2, 2};
    canvas.Layout();
    // 100 × 20 scaled ×2 and turned a quarter: 40 wide, 200 tall about the screen centre.
    ExpectRect(e.ScreenRect(), 520, 860, 40, 200);
    glm::vec2 local;
    // The point is 60 pixels above the pivot; undoing the ×2 scale leaves 30 local units.
    ASSERT_TRUE(canvas.ScreenToLocal(e, {540, 960 + 60}, local));
    EXPECT_NEAR(local.x, 30, 1e-3f); // up the screen is along the element's +x after the turn
    EXPECT_NEAR(local.y, 0, 1e-3f);
    // A zero scale flattens the element to a point and has no inverse, so the conversion must
    // report failure.
    e.Scale = {0, 0};
    canvas.Layout();
    EXPECT_FALSE(canvas.ScreenToLocal(e, {540, 960}, local));
    // The root's transform is fine here; the NaN coordinate alone must cause the refusal.
    EXPECT_FALSE(canvas.ScreenToLocal(canvas.Root(), {NAN, 0}, local));
}

TEST(UiCanvasTest, RaycastFindsTheFrontmostTouchTargetAndSkipsGroupsThatLetTouchesThrough) {
    UiCanvas canvas;
    canvas.SetScreen(1080, 1920);
    UiElement& back = Child(canvas.Root(), "back", {0, 0}, {1, 1}, {0, 0}, {0, 0}, true);
    UiElement& front = Child(canvas.Root(), "front", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}, true);
    // Lies over the centre, in front of its parent, so the first raycast has to pass through it to
    // reach front.
    UiElement& decoration = Child(front, "decoration", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50});
    decoration.AddImage(); // drawn, but takes no touches
    EXPECT_EQ(canvas.Raycast({540, 960}), &front);
    EXPECT_EQ(canvas.Raycast({100, 100}), &back);
    // The fader takes the whole group out of the raycast, although front's image is still a touch
    // target.
    front.AddGroupFader().BlocksRaycasts = false;
    EXPECT_EQ(canvas.Raycast({540, 960}), &back);
    front.GroupFader()->BlocksRaycasts = true;
    front.GroupFader()->Alpha = 0; // invisible still blocks
    EXPECT_EQ(canvas.Raycast({540, 960}), &front);
    front.SetActive(false);
    EXPECT_EQ(canvas.Raycast({540, 960}), &back);
    front.SetActive(true);
    front.SetAsFirstSibling(); // now drawn first, so behind
    EXPECT_EQ(canvas.Raycast({540, 960}), &back);
}

TEST(UiCanvasTest, PressesBubbleToTheirHandlerAndFollowItsFingerWhereverItGoes) {
    UiCanvas canvas;
    canvas.SetScreen(1080, 1920);
    std::vector<std::string> log;
    // Element a fills the left half and b the right half, while the blocker covers the top tenth,
    // from y = 1728 up. The blocker is added last, so it lies in front of both.
    UiElement& a = Child(canvas.Root(), "a", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, true);
    UiElement& b = Child(canvas.Root(), "b", {0.5f, 0}, {1, 1}, {0, 0}, {0, 0});
    UiElement& bPart = Child(b, "bPart", {0, 0}, {1, 1}, {0, 0}, {0, 0}, true);
    UiElement& blocker = Child(canvas.Root(), "blocker", {0, 0.9f}, {1, 1}, {0, 0}, {0, 0}, true);
    (void)bPart;
    (void)blocker;
    a.AddBehaviour<Recorder>(&log);
    b.AddBehaviour<Recorder>(&log);
    // Adding a behaviour to an active element logs an enable at once; clearing leaves only pointer
    // events.
    log.clear();
    canvas.PointerDown(1, {100, 100});  // a
    canvas.PointerDown(2, {900, 100});  // bPart, handled by its parent b
    canvas.PointerMove(1, {900, 500});  // finger 1 wanders over b: still a's
    canvas.PointerDown(3, {540, 1900}); // the blocker swallows it
    // Finger 3 pressed where nothing handles pointers, so its press has no receiver. Moving and
    // lifting it over a must not give it one.
    canvas.PointerMove(3, {100, 100});
    canvas.PointerUp(3, {100, 100});
    // Lifted over a, yet b gets the event because b took the press.
    canvas.PointerUp(2, {100, 100});
    canvas.PointerCancel(1);
    // The cancel has already ended this press, so the late release adds nothing to the log.
    canvas.PointerUp(1, {0, 0}); // already gone
    const std::vector<std::string> expected = {"a:down:1", "b:down:2", "a:drag:1", "b:up:2", "a:cancel:1"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(canvas.PressedElement(1), nullptr);
}

// Behaviours follow the combined state of their element and its ancestors. The log's first enable
// comes from AddBehaviour under an active parent, the disable from switching the child off, and
// the last enable from the parent's return, when both are on again.
TEST(UiCanvasTest, ActivationCallsEnableAndDisableOnlyWhenTheHierarchyStateChanges) {
    UiCanvas canvas;
    std::vector<std::string> log;
    UiElement& parent = canvas.Root().AddChild("parent");
    UiElement& child = parent.AddChild("child");
    child.AddBehaviour<Recorder>(&log);
    child.SetActive(false);
    parent.SetActive(false); // child already inactive: nothing
    child.SetActive(true);   // parent inactive: still nothing
    parent.SetActive(true);
    const std::vector<std::string> expected = {"child:enable", "child:disable", "child:enable"};
    EXPECT_EQ(log, expected);
}

// --- Draw list ---------------------------------------------------------------------------------

namespace {
// An opaque white square with four bytes per pixel. The cast comes first so that the whole product
// is computed in std::size_t rather than int.
std::shared_ptr<UiSprite> TestSprite(int size, glm::vec4 border) {
    return UiSprite::FromPixels("test", size, size,
                                std::vector<uint8_t>(static_cast<std::size_t>(size) * size * 4, 255), border);
}
} // namespace

TEST(UiCanvasTest, NineSlicedImageKeepsItsBordersAndShrinksThemWhenTooSmall) {
    UiCanvas canvas;
    canvas.SetScreen(1080, 1920);
    UiElement& e = Child(canvas.Root(), "panel", {0, 0}, {0, 0}, {200, 100}, {200, 100});
    UiImage& image = e.AddImage();
    image.Sprite = TestSprite(96, {24, 24, 24, 24});
    image.Type = UiImage::Kind::Sliced;
    const UiDrawList& list = canvas.BuildDrawList();
    // A 4 × 4 grid of vertices bounds nine quads, and each quad takes two triangles: 9 × 6 = 54
    // indices. The size is asserted because the loop below indexes all sixteen.
    ASSERT_EQ(list.Vertices.size(), 16u);
    EXPECT_EQ(list.Indices.size(), 54u);
    // Column x: 100, 124, 276, 300; row y: 50, 74, 126, 150; u at 0, 0.25, 0.75, 1.
    const float xs[4] = {100, 124, 276, 300}, ys[4] = {50, 74, 126, 150}, us[4] = {0, 0.25f, 0.75f, 1};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            // Vertices run left to right within a row, rows from the bottom up. A 24-pixel border
            // of a 96-pixel sprite puts the inner u and v at 0.25 and 0.75.
            const auto& v = list.Vertices[j * 4 + i];
            EXPECT_NEAR(v.Position.x, xs[i], 1e-3f);
            EXPECT_NEAR(v.Position.y, ys[j], 1e-3f);
            EXPECT_NEAR(v.Uv.x, us[i], 1e-5f);
            EXPECT_NEAR(v.Uv.y, us[j], 1e-5f);
        }
    // 8 units tall: the 24 + 24 border shrinks to 4 + 4.
    e.SizeDelta = {200, 8};
    const UiDrawList& small = canvas.BuildDrawList();
    // Vertices 0, 4, 8 and 12 start the four rows, so these differences are the bottom and top
    // borders. Both shrink by 8 / 48, which turns 24 into 4.
    EXPECT_NEAR(small.Vertices[4].Position.y - small.Vertices[0].Position.y, 4, 1e-3f);
    EXPECT_NEAR(small.Vertices[12].Position.y - small.Vertices[8].Position.y, 4, 1e-3f);
}

TEST(UiCanvasTest, RadialFillStartsAtTheTopAndRunsCounterClockwise) {
    UiCanvas canvas;
    canvas.SetScreen(1080, 1920);
    UiElement& e = Child(canvas.Root(), "fill", {0, 0}, {0, 0}, {100, 100}, {200, 200});
    UiImage& image = e.AddImage();
    image.Type = UiImage::Kind::Filled;
    image.FillAmount = 0;
    EXPECT_TRUE(canvas.BuildDrawList().Vertices.empty());
    // The element covers 0 to 200 on both axes. A quarter turn from the top sweeps the upper-left
    // quadrant as a fan around the centre, and the fan follows the square's outline, so the corner
    // needs a vertex of its own.
    image.FillAmount = 0.25f;
    const auto& quarter = canvas.BuildDrawList().Vertices;
    // Centre, top middle, top-left corner, left middle.
    ASSERT_EQ(quarter.size(), 4u);
    EXPECT_NEAR(quarter[0].Position.x, 100, 1e-3f);
    EXPECT_NEAR(quarter[0].Position.y, 100, 1e-3f);
    EXPECT_NEAR(quarter[1].Position.x, 100, 1e-3f);
    EXPECT_NEAR(quarter[1].Position.y, 200, 1e-3f);
    EXPECT_NEAR(quarter[2].Position.x, 0, 1e-3f);
    EXPECT_NEAR(quarter[2].Position.y, 200, 1e-3f);
    EXPECT_NEAR(quarter[3].Position.x, 0, 1e-3f);
    EXPECT_NEAR(quarter[3].Position.y, 100, 1e-3f);
    image.FillAmount = 1;
    const auto& full = canvas.BuildDrawList();
    EXPECT_EQ(full.Vertices.size(), 7u); // centre, top, four corners, top again
    // Six rim vertices around the centre make five triangles, 15 indices. The top appears twice
    // because the fan has to close where it began.
    EXPECT_EQ(full.Indices.size(), 15u);
    // A NaN amount must draw nothing, like zero, rather than put NaN positions in the list.
    image.FillAmount = NAN;
    EXPECT_TRUE(canvas.BuildDrawList().Vertices.empty());
}

TEST(UiCanvasTest, GroupAlphaMultipliesDownAndHiddenElementsDrawNothing) {
    UiCanvas canvas;
    canvas.SetScreen(1080, 1920);
    UiElement& group = Child(canvas.Root(), "group", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    group.AddGroupFader().Alpha = 0.5f;
    UiElement& inner = Child(group, "inner", {0, 0}, {0, 0}, {50, 50}, {100, 100});
    inner.AddImage().Colour = {1, 0, 0, 0.8f};
    UiElement& hidden = Child(group, "hidden", {0, 0}, {0, 0}, {50, 50}, {100, 100});
    hidden.AddImage();
    hidden.SetActive(false);
    const UiDrawList& list = canvas.BuildDrawList();
    // One quad's worth: the hidden sibling adds no vertices.
    ASSERT_EQ(list.Vertices.size(), 4u);
    // The group's 0.5 times the image's own 0.8.
    EXPECT_NEAR(list.Vertices[0].Colour.a, 0.4f, 1e-6f);
    ASSERT_EQ(list.Commands.size(), 1u);
    // An image without a sprite still draws, as plain colour with no texture.
    EXPECT_EQ(list.Commands[0].Texture, nullptr);
    // A fully faded group is left out of the list altogether, though it would still block touches.
    group.GroupFader()->Alpha = 0;
    EXPECT_TRUE(canvas.BuildDrawList().Vertices.empty());
}
