// The HUD's construction: element builders, the build order and layout, and the event relays
// with the conditions each event is raised under.
#include "hud/MobileHud.h"

#include "hud/ArabicUiText.h"
#include "hud/HudJoystick.h"
#include "hud/HudPointerButton.h"
#include "hud/HudSafeArea.h"
#include "hud/HudSwipeInput.h"
#include "hud/UIGraphics.h"
#include "platform/text/FontAssets.h"
#include "platform/ui/UiCanvas.h"
#include "platform/ui/UiElement.h"
#include "rules/MatchRules.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Dodgeball {

// Four steps and the closing entry, index for index with TutorialDetails; reorder both together.
// The text is in logical order and must pass through ArabicUiText::Display before it is drawn.
const std::array<std::string_view, 5> MobileHud::TutorialTitles = {"1 / 4 · الحركة", "2 / 4 · الرمي", "3 / 4 · المسك",
                                                                   "4 / 4 · المراوغة", "انتهى التدريب"};
// Each entry is two lines parted by a line feed, because shaping reverses text line by line; a
// line left to wrap by itself would be broken after the reversal.
const std::array<std::string_view, 5> MobileHud::TutorialDetails = {
    "حرّك عصا التحكم أسفل اليسار\nتحرّك داخل الملعب لإكمال الخطوة",
    "الكرة الصفراء في يدك\nاسحب لأعلى باتجاه رميتك ثم ارفع إصبعك", "راقب الكرة القادمة نحوك\nاضغط زر اليدين قبل وصولها",
    "اسحب يمينًا أو يسارًا فوق الملعب\nارفع إصبعك للمراوغة في نفس الجهة",
    "انتقل إلى المباراة لتجربة المهارات\nأو عُد إلى القائمة الرئيسية"};

// Shared by all HUDs: the first Label call fills it and later ones reuse it.
std::shared_ptr<const FontStack> MobileHud::font;

namespace {

constexpr glm::vec2 Centre{0.5f, 0.5f};
// Fully transparent: with RaycastTarget set, an image in this colour is an invisible touch area.
constexpr glm::vec4 Clear{0, 0, 0, 0};
constexpr glm::vec4 White{1, 1, 1, 1};

enum class SpriteKind { Circle, GradientDisc, Rim, SoftShadow, Rounded, RoundedGradient };
using IconKind = UIGraphics::Icon;

// Turns the local enumeration into the shared sprites, so the builders can take a kind instead of
// a sprite pointer.
std::shared_ptr<const UiSprite> SpriteFor(SpriteKind kind) {
    switch (kind) {
    case SpriteKind::Circle:
        return UIGraphics::Circle();
    case SpriteKind::GradientDisc:
        return UIGraphics::GradientDisc();
    case SpriteKind::Rim:
        return UIGraphics::Rim();
    case SpriteKind::SoftShadow:
        return UIGraphics::SoftShadow();
    case SpriteKind::Rounded:
        return UIGraphics::Rounded();
    case SpriteKind::RoundedGradient:
        return UIGraphics::RoundedGradient();
    }
    // Reached only by a value outside the enumeration.
    return nullptr;
}
std::shared_ptr<const UiSprite> IconFor(IconKind icon) {
    return UIGraphics::GetIcon(icon);
}

} // namespace

// The element builders; each element of the HUD is made by one of them.
class MobileHud::Builder {
public:
    // The base of the other builders. With equal anchors, size is the element's own size; with
    // anchors apart, it is added to the stretch between them. The control strip, for example, has
    // anchors (0, 0) and (1, 0) and size (0, 336): as wide as its parent and 336 high. The pivot
    // is the centre, so a position of 168 puts that strip's lower edge on the parent's.
    static UiElement& RectAt(const std::string& name, UiElement& parent, glm::vec2 anchorMin, glm::vec2 anchorMax,
                             glm::vec2 position, glm::vec2 size) {
        UiElement& e = parent.AddChild(name);
        e.AnchorMin = anchorMin;
        e.AnchorMax = anchorMax;
        e.Pivot = Centre;
        e.AnchoredPosition = position;
        e.SizeDelta = size;
        return e;
    }

    // Zero offset and zero extra size between the outer corners: exactly the parent's rectangle.
    static UiElement& Stretch(const std::string& name, UiElement& parent) {
        return RectAt(name, parent, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    }

    // Touches are refused by default, so decoration laid over a control does not take the press
    // meant for it. A null sprite is used for plain rectangles and touch areas.
    static UiImage& ImageAt(const std::string& name, UiElement& parent, std::shared_ptr<const UiSprite> sprite,
                            glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 position, glm::vec2 size,
                            glm::vec4 colour, bool receivesTouches = false) {
        UiElement& e = RectAt(name, parent, anchorMin, anchorMax, position, size);
        UiImage& image = e.AddImage();
        image.Sprite = std::move(sprite);
        image.Colour = colour;
        image.RaycastTarget = receivesTouches;
        return image;
    }

    static UiImage& CentredImage(const std::string& name, UiElement& parent, SpriteKind sprite, glm::vec2 position,
                                 float size, glm::vec4 colour) {
        return ImageAt(name, parent, SpriteFor(sprite), Centre, Centre, position, {size, size}, colour);
    }

    // Sliced drawing stretches the middle of the sprite and keeps its corners, so one rounded
    // sprite serves panels of any size.
    static UiElement& RoundedPanel(const std::string& name, UiElement& parent, bool shaded, glm::vec2 anchor,
                                   glm::vec2 position, glm::vec2 size, glm::vec4 colour) {
        UiImage& image = ImageAt(name, parent, SpriteFor(shaded ? SpriteKind::RoundedGradient : SpriteKind::Rounded),
                                 anchor, anchor, position, size, colour);
        image.Type = UiImage::Kind::Sliced;
        // ImageAt returns the image, while callers need the element to add children to, so it is
        // looked up again by name.
        return *Owner(parent, name);
    }

    // Builds a centred, bold, shadowed caption and throws when the font is missing. It returns the
    // text component; callers that need the element, to hide the whole line for instance, fetch it
    // through Owner.
    UiText& Label(const std::string& name, UiElement& parent, glm::vec2 position, glm::vec2 size, std::string_view text,
                  float fontSize) {
        if (!font) font = ArabicUiText::Font();
        if (!font) throw std::runtime_error(std::string(MissingFontMessage));
        UiElement& e = RectAt(name, parent, Centre, Centre, position, size);
        UiText& label = e.AddText();
        label.Font = font;
        label.FontSize = fontSize;
        label.Bold = true;
        label.AlignX = UiText::Horizontal::Centre;
        label.AlignY = UiText::Vertical::Middle;
        label.Colour = White;
        // Captions lie over their buttons; taking touches here would steal them from the touch
        // area below.
        label.RaycastTarget = false;
        label.Shadow = true;
        label.ShadowColour = {0, 0.01f, 0.03f, 0.35f};
        label.ShadowOffset = {0, -2};
        // Display translates a known English key and then shapes the result. Arabic literals are
        // not keys, so they are only shaped; both kinds can be passed in.
        label.SetText(ArabicUiText::Display(text));
        return label;
    }

    // Non-owning pointers to the pieces a caller may want to recolour, retitle, move or hide
    // later.
    struct MenuButtonParts {
        UiText* Caption;
        HudPointerButton* Button;
        UiElement* Root;
        UiImage* Face;
    };
    // A button in three layers: an invisible touch area that carries the behaviour, a visible
    // "Face" inside it and a "Caption" inside that. PlaceTutorialRow finds the last two by these
    // names and skips what it does not find, so renaming them here would silently stop the
    // resizing there.
    template <class Action>
    MenuButtonParts MenuButton(const std::string& name, UiElement& parent, glm::vec2 position, glm::vec2 size,
                               glm::vec4 colour, std::string_view caption, Action action, float fontSize) {
        ImageAt(name, parent, nullptr, Centre, Centre, position, size, Clear, true);
        UiElement& touch = *Owner(parent, name);
        UiElement& face = RoundedPanel("Face", touch, true, Centre, {0, 0}, size, colour);
        // The caption's box is 20 units smaller each way than the face; PlaceTutorialRow repeats
        // this margin when it resizes a button.
        UiText& label = Label("Caption", face, {0, 0}, size - glm::vec2(20, 20), caption, fontSize);
        auto& button = touch.AddBehaviour<HudPointerButton>();
        // The face, not the touch area, is the button's visual, so effects applied to it leave the
        // touch rectangle as it is.
        button.Visual = &face;
        button.Pressed.Subscribe(action);
        return {&label, &button, &touch, face.Image()};
    }

    struct IconButtonParts {
        HudPointerButton* Button;
        UiElement* Visual;
        UiElement* Face;
    };
    // A round button whose touch area may be larger than its picture: the pause button is drawn 96
    // wide and takes touches over 120. The picture is a stack of images in which a later child
    // covers an earlier one, so the order of the calls below is the look of the button.
    template <class Action>
    static IconButtonParts IconButton(const std::string& name, UiElement& parent, IconKind icon, Action action,
                                      glm::vec2 anchor, glm::vec2 position, float diameter, float touchSize,
                                      glm::vec4 faceColour) {
        ImageAt(name, parent, nullptr, anchor, anchor, position, {touchSize, touchSize}, Clear, true);
        UiElement& touch = *Owner(parent, name);
        UiElement& visual = RectAt("Button visual", touch, Centre, Centre, {0, 0}, {diameter, diameter});
        CentredImage("Button shadow", visual, SpriteKind::SoftShadow, {0, -10}, diameter + 42,
                     {0, 0.01f, 0.05f, 0.65f});
        CentredImage("Outer rim", visual, SpriteKind::GradientDisc, {0, 0}, diameter, {0.79f, 0.89f, 1, 0.84f});
        // Seven units smaller than the disc below it, which leaves a ring of 3.5 units showing as
        // the rim.
        CentredImage("Button face", visual, SpriteKind::GradientDisc, {0, 0}, diameter - 7, faceColour);
        CentredImage("Fine outer highlight", visual, SpriteKind::Rim, {0, 0}, diameter - 1, {1, 1, 1, 0.36f});
        UiElement& face = *visual.Find("Button face");
        // Added before the icon, so a flash brightens the face without covering the symbol. It
        // starts transparent and is handed to the button below as PressFlash.
        UiImage& flash = CentredImage("Press highlight", face, SpriteKind::Circle, {0, 0}, diameter - 9, Clear);
        ImageAt("Action icon", face, IconFor(icon), Centre, Centre, {0, 1}, glm::vec2(0.64f * diameter),
                {1, 1, 1, 0.98f});
        auto& button = touch.AddBehaviour<HudPointerButton>();
        button.Visual = &visual;
        button.PressFlash = &flash;
        button.Pressed.Subscribe(action);
        return {&button, &visual, &face};
    }

    // An icon button at the right edge with two fills for its recovery: a dark disc over the face
    // and a ring around it. Both are returned in the ActionControl, together with a fader for the
    // whole picture.
    template <class Action>
    static ActionControl RoundAction(const std::string& name, UiElement& parent, glm::vec2 position, float diameter,
                                     glm::vec4 colour, IconKind icon, Action action) {
        const IconButtonParts parts =
            IconButton(name, parent, icon, action, {1, 0.5f}, position, diameter, diameter + 26, colour);
        UiImage& cooldown = CentredImage("Cooldown", *parts.Face, SpriteKind::Circle, {0, 0}, diameter - 10,
                                         {0.025f, 0.06f, 0.14f, 0.62f});
        // Moved below the flash and the icon, which were added earlier by IconButton; otherwise
        // the dark disc would cover the symbol while it recovers.
        parts.Face->Find("Cooldown")->SetAsFirstSibling();
        // A child of the visual rather than of the face, and two units wider than the disc, so it
        // runs round the outer edge and lies over the other layers.
        UiImage& progress = CentredImage("Cooldown progress rim", *parts.Visual, SpriteKind::Rim, {0, 0}, diameter + 2,
                                         {1, 1, 1, 0.88f});
        // Both are drawn as partial fills and start at 0, which shows nothing.
        for (UiImage* fill : {&cooldown, &progress}) {
            fill->Type = UiImage::Kind::Filled;
            fill->FillClockwise = false;
            fill->FillAmount = 0;
        }
        ActionControl control;
        control.Button = parts.Button;
        control.Cooldown = &cooldown;
        control.Progress = &progress;
        // The fader sits on the visual, inside the touch area, so it covers the picture only and
        // not the element that takes the press.
        control.Group = &parts.Visual->AddGroupFader();
        return control;
    }

    // The element just added under parent with this name (builders return components, not owners).
    static UiElement* Owner(UiElement& parent, const std::string& name) {
        // Searched from the newest child backwards, so a repeated name gives the latest one. The
        // test happens before the decrement, which lets the unsigned index stop at 0 without
        // wrapping and makes an empty parent fall straight through.
        for (size_t i = parent.ChildCount(); i-- > 0;)
            if (parent.Child(i).Name == name) return &parent.Child(i);
        // Callers dereference the result at once, so they must ask for a name they have just
        // added.
        return nullptr;
    }
};

// Builds the whole HUD under the canvas root. Both fonts are checked before any element is added,
// so a missing one throws without leaving a half-built tree. The returned reference is to a
// behaviour attached to the new root element, not to an object the caller has to delete.
MobileHud& MobileHud::Create(UiCanvas& canvas) {
    canvas.SetMinimumHeight(MinimumCanvasHeight);
    if (!ArabicUiText::Font()) throw std::runtime_error(std::string(MissingFontMessage));
    if (!FontAssets::Load(FontAssets::LatinRegularPath)) throw std::runtime_error(std::string(MissingLatinFontMessage));
    UiElement& root = Builder::Stretch("Mobile HUD", canvas.Root());
    MobileHud& hud = root.AddBehaviour<MobileHud>();
    // Must follow AddBehaviour: Build reaches the tree and the canvas through Element().
    hud.Build();
    return hud;
}

MobileHud::~MobileHud() {
    // The rebuild listener captures this, so it has to go before the object does. A zero
    // subscription means Build never got as far as adding it.
    if (atlasSubscription && Element() && Element()->Canvas())
        Element()->Canvas()->Glyphs().RemoveRebuildListener(atlasSubscription);
}

// Creates the elements in the order they stack: a later sibling lies over an earlier one both for
// drawing and for touches. Many member pointers set here are used elsewhere without a null check,
// so this must run once, to its end, before the other methods are called.
void MobileHud::Build() {
    Builder b;
    UiElement& root = *Element();
    UiCanvas& canvas = *root.Canvas();
    // Capacity is set aside here so that later use within these sizes needs no reallocation.
    labels.reserve(48);
    previousMessage.reserve(128);
    compose.reserve(256);
    digits.reserve(16);

    // 1. The swipe court lies under everything else and takes every touch nothing else takes.
    UiImage& court = Builder::ImageAt("Swipe court", root, nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0}, Clear, true);
    (void)court;
    UiElement& courtElement = *root.Find("Swipe court");
    swipeInput = &courtElement.AddBehaviour<HudSwipeInput>();
    // Swipes go through RaiseThrow and RaiseDodge rather than straight to the public events,
    // because those hold the session, pause and readiness conditions.
    swipeInput->ThrowCommitted.Subscribe([this](glm::vec2 d) { RaiseThrow(d); });
    swipeInput->DodgeCommitted.Subscribe([this](float side) { RaiseDodge(side); });

    // 2. Everything but the pause overlay lies in the safe area.
    UiElement& safe = Builder::Stretch("Safe area", root);
    safe.AddBehaviour<HudSafeArea>();

    // 3. Scoreboard.
    // Every text is at least MinimumFontSize, which is what keeps the half and set line readable: the board is
    // taller than the clock and scores alone need.
    UiElement& board = Builder::RectAt("Scoreboard", safe, {0.5f, 1}, {0.5f, 1}, {-44, -92}, {686, 150});
    // Three stacked panels make the border: the rim is 686 by 150 and the face 680 by 144, so 3
    // units of rim show on each side, with the shadow 9 units lower.
    Builder::RoundedPanel("Scoreboard shadow", board, false, Centre, {0, -9}, {696, 154}, {0, 0.01f, 0.035f, 0.35f});
    Builder::RoundedPanel("Scoreboard rim", board, false, Centre, {0, 0}, {686, 150}, {0.77f, 0.86f, 1, 0.78f});
    Builder::RoundedPanel("Scoreboard face", board, true, Centre, {0, 0}, {680, 144}, Navy);
    UiElement& blueTile = Builder::RoundedPanel("Blue score tile", board, true, Centre, {-267, 0}, {110, 128}, Blue);
    UiElement& coralTile = Builder::RoundedPanel("Coral score tile", board, true, Centre, {267, 0}, {110, 128}, Coral);
    // These first texts are only starting values; the pointers are kept so that they can be
    // replaced.
    blueScoreText = &b.Label("Blue score", blueTile, {0, 14}, {98, 78}, "0", 65);
    coralScoreText = &b.Label("Coral score", coralTile, {0, 14}, {98, 78}, "0", 65);
    timerText = &b.Label("Set timer", board, {0, 20}, {290, 80}, "03:00", 58);
    matchContextText = &b.Label("Half and set context", board, {0, -46}, {420, 40}, "", MinimumFontSize);
    matchStatus = &Builder::RoundedPanel("Match status", safe, false, {0.5f, 1}, {-44, -192}, {686, 46}, Navy);
    matchStatusText = &b.Label("Match status caption", *matchStatus, {0, 0}, {660, 44}, "", MinimumFontSize);
    // Hidden at the start, like the overlays below; the label pass at the end of Build still finds
    // its caption.
    matchStatus->SetActive(false);
    // Six pips per side, 14 units apart and centred under the score: i = 0 gives -35, i = 5 gives
    // +35.
    for (int i = 0; i < 6; ++i) {
        const glm::vec2 at{(i - 2.5f) * 14, -45};
        bluePips[i] =
            &Builder::CentredImage("Blue alive " + std::to_string(i), blueTile, SpriteKind::Circle, at, 8, White);
        coralPips[i] =
            &Builder::CentredImage("Coral alive " + std::to_string(i), coralTile, SpriteKind::Circle, at, 8, White);
    }
    pauseControl = Builder::IconButton("Pause", safe, IconKind::Pause, [this] { PausePressed.Invoke(); }, {1, 1},
                                       {-78, -78}, 96, 120, {0.16f, 0.22f, 0.34f, 0.94f})
                       .Button;

    // 3. Controls: the bottom strip.
    UiElement& strip = Builder::RectAt("Floating touch controls", safe, {0, 0}, {1, 0}, {0, 168}, {0, 336});
    // One fader for the strip covers the stick, the action buttons and the hints together.
    controlsGroup = &strip.AddGroupFader();
    // The touch square is 322 wide around a face of 256, so a thumb landing slightly outside the
    // disc still takes the stick.
    Builder::ImageAt("Movement stick", strip, nullptr, {0, 0.5f}, {0, 0.5f}, {166, -5}, {322, 322}, Clear, true);
    UiElement& stick = *strip.Find("Movement stick");
    UiElement& stickFace = Builder::RectAt("Joystick face", stick, Centre, Centre, {0, 0}, {256, 256});
    Builder::CentredImage("Joystick shadow", stickFace, SpriteKind::SoftShadow, {0, -10}, 300,
                          {0, 0.02f, 0.08f, 0.42f});
    Builder::CentredImage("Joystick disc", stickFace, SpriteKind::GradientDisc, {0, 0}, 254,
                          {0.16f, 0.24f, 0.38f, 0.34f});
    Builder::CentredImage("Joystick rim", stickFace, SpriteKind::Rim, {0, 0}, 258, {0.76f, 0.87f, 1, 0.47f});
    // Four marks at radius 101, at 0°, 90°, 180° and 270°. Rounding to thousandths removes the
    // tiny remainder of a float cosine, so the second mark lies at exactly (0, 101).
    for (int k = 0; k < 4; ++k) {
        const float angle = 90.0f * k;
        const float radians = angle * 3.14159265358979f / 180.0f;
        Builder::ImageAt(
            "Direction tick", stickFace, SpriteFor(SpriteKind::Rounded), Centre, Centre,
            {std::round(101 * std::cos(radians) * 1000) / 1000, std::round(101 * std::sin(radians) * 1000) / 1000},
            {15, 5}, {0.86f, 0.94f, 1, 0.42f});
        // Turned by its own angle, so the 15 by 5 bar points outward. The four marks share one
        // name, hence the access by last index.
        stickFace.Child(stickFace.ChildCount() - 1).RotationDegrees = angle;
    }
    UiElement& thumb = Builder::RectAt("Joystick thumb", stickFace, Centre, Centre, {0, 0}, {112, 112});
    Builder::CentredImage("Thumb shadow", thumb, SpriteKind::SoftShadow, {0, -6}, 140, {0, 0.02f, 0.07f, 0.7f});
    Builder::CentredImage("Thumb rim", thumb, SpriteKind::Circle, {0, 0}, 112, {0.9f, 0.96f, 1, 0.98f});
    Builder::CentredImage("Thumb face", thumb, SpriteKind::GradientDisc, {0, 0}, 106, {0.8f, 0.89f, 1, 0.98f});
    joystick = &stick.AddBehaviour<HudJoystick>();
    joystick->Knob = &thumb;
    // Full travel puts the thumb's edge on the rim: 73 plus half the thumb's 112 is 129, which is
    // half of the rim's 258. Change the three sizes together.
    joystick->Travel = 73;
    catchControl =
        Builder::RoundAction("Catch", strip, {-135, -5}, 198, Gold, IconKind::Catch, [this] { CatchPressed.Invoke(); });
    // The tutorial's hints lie over the 3D scene: a dark backing keeps them readable over any floor or crowd.
    hintBacking = &Builder::RoundedPanel("Hint backing", strip, false, Centre, {70, -68}, {500, 180},
                                         {0.03f, 0.06f, 0.13f, 0.9f});
    hintBacking->SetActive(false);
    // Added after the backing, so it lies over it. The backing covers -158 to 22 in the strip;
    // this hint takes -144 to -48 and the dodge line below -42 to 6, so both fit inside without
    // touching.
    gestureHintText =
        &b.Label("Gesture hint", strip, {70, -96}, {470, 96}, "اسحب لأعلى للرمي\nاسحب جانبًا للمراوغة", MinimumFontSize);
    gestureHintText->Colour = {0.86f, 0.92f, 1, 1};
    // The element is kept next to the text because hiding works on the element while colour and
    // wording belong to the text.
    gestureHint = Builder::Owner(strip, "Gesture hint");
    gestureHint->SetActive(false);
    dodgeStatusText = &b.Label("Dodge readiness", strip, {70, -18}, {470, 48}, "المراوغة جاهزة", MinimumFontSize);
    dodgeReadiness = Builder::Owner(strip, "Dodge readiness");
    dodgeReadiness->SetActive(false);
    switchControl = Builder::IconButton("Switch teammate", strip, IconKind::Switch, [this] { SwitchPressed.Invoke(); },
                                        {0, 0.5f}, {422, 92}, 76, 98, {0.12f, 0.23f, 0.4f, 0.8f})
                        .Button;

    // 4. Context message: fades, never blocks touches.
    UiElement& message = Builder::RoundedPanel("Context message", safe, false, {0.5f, 1}, {0, -252}, {780, 64},
                                               {0.045f, 0.08f, 0.15f, 0.92f});
    messageGroup = &message.AddGroupFader();
    // Hidden by transparency rather than by SetActive, so that it can fade in.
    messageGroup->Alpha = 0;
    messageGroup->BlocksRaycasts = false;
    messageText = &b.Label("Message", message, {0, 0}, {744, 62}, "", MinimumFontSize);

    // 5a. Match-flow overlay, behind the scoreboard and the controls.
    Builder::ImageAt("Match flow overlay", safe, nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0},
                     {0.015f, 0.035f, 0.08f, 0.43f}, true);
    flowOverlay = Builder::Owner(safe, "Match flow overlay");
    // The overlay's image takes touches over the whole safe area. Whatever must stay usable during
    // a break, such as the pause button, has to remain a later sibling.
    flowOverlay->SetAsFirstSibling();
    UiElement& flowCard =
        Builder::RoundedPanel("Match flow card", *flowOverlay, true, Centre, {0, 70}, {780, 510}, Navy);
    flowTitle = &b.Label("Match phase title", flowCard, {0, 175}, {710, 68}, "GET READY", 46);
    flowBody = &b.Label("Match phase details", flowCard, {0, 94}, {690, 78}, "", MinimumFontSize);
    flowClock = &b.Label("Match phase countdown", flowCard, {0, 0}, {650, 90}, "3", 68);
    flowHint = &b.Label("Match phase hint", flowCard, {0, -72}, {710, 44}, "", MinimumFontSize);
    flowHint->Colour = {0.73f, 0.83f, 0.95f, 1};
    flowBodyElement = Builder::Owner(flowCard, "Match phase details");
    flowHintElement = Builder::Owner(flowCard, "Match phase hint");
    {
        // RaiseContinue checks the phase at the moment of the press, so a button still on screen
        // after a break has ended does nothing.
        auto parts = b.MenuButton(
            "Continue match", flowCard, {0, -166}, {610, 84}, ButtonBlue, "CONTINUE", [this] { RaiseContinue(); }, 32);
        continueText = parts.Caption;
        continueControl = parts.Button;
    }
    // Switched off only after its children exist; Find and Owner reach them whether or not it is
    // shown.
    flowOverlay->SetActive(false);

    // 5b. Pause overlay: over everything, the whole screen.
    Builder::ImageAt("Pause overlay", root, nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.015f, 0.035f, 0.08f, 0.76f},
                     true);
    // A child of the root rather than of the safe area, so it also darkens the strips outside that
    // area.
    pauseOverlay = root.Find("Pause overlay");
    UiElement& pauseCard = Builder::RoundedPanel("Pause card", *pauseOverlay, true, Centre, {0, 0}, {770, 880}, Navy);
    b.Label("Pause title", pauseCard, {0, 330}, {650, 90}, "PAUSED", 62);
    b.MenuButton(
        "Resume", pauseCard, {0, 195}, {610, 92}, ButtonBlue, "RESUME",
        [this] {
            // An open question is dropped first, so the next pause starts with the plain captions
            // instead of one tap away from leaving.
            CloseQuestion();
            PausePressed.Invoke();
        },
        32);
    {
        auto parts = b.MenuButton(
            "Team timeout", pauseCard, {0, 80}, {610, 82}, {0.39f, 0.31f, 0.11f, 1}, "TEAM TIMEOUT  ·  1:00",
            [this] { RaiseTimeout(); }, MinimumFontSize);
        timeoutText = parts.Caption;
        timeoutControl = parts.Button;
        // Starts hidden; a press is checked once more by RaiseTimeout, so showing the button is
        // not what grants the timeout.
        parts.Root->SetActive(false);
    }
    // The same resting colour that ShowQuestion restores on the leaving buttons.
    const glm::vec4 slate = LeaveFace;
    {
        // Both leaving buttons go through LeaveTapped, which needs two taps on the same button
        // before it raises anything. The faces are kept so that the armed one can be coloured.
        auto restart = b.MenuButton(
            "Restart", pauseCard, {0, -35}, {610, 84}, slate, RestartCaption,
            [this] { LeaveTapped(PauseQuestion::Restart); }, 32);
        restartText = restart.Caption;
        restartFace = restart.Face;
        auto menu = b.MenuButton(
            "Pause main menu", pauseCard, {0, -150}, {610, 84}, slate, PauseMenuCaption,
            [this] { LeaveTapped(PauseQuestion::MainMenu); }, 32);
        pauseMenuText = menu.Caption;
        pauseMenuFace = menu.Face;
        // The question sits between the leaving buttons and the preferences, shown only while it is asked.
        questionText = &b.Label("Pause question", pauseCard, {0, -228}, {690, 56}, LeaveQuestion, 31);
        questionText->Colour = Gold;
        questionElement = Builder::Owner(pauseCard, "Pause question");
        questionElement->SetActive(false);
    }
    const glm::vec4 preference{0.15f, 0.22f, 0.34f, 1};
    // Only the caption is kept; the button just raises the toggle and does not change its own
    // wording.
    soundPreferenceText = b.MenuButton(
                               "Sound preference", pauseCard, {-164, -300}, {286, 76}, preference, "SOUND ON",
                               [this] { SoundToggled.Invoke(); }, MinimumFontSize)
                              .Caption;
    hapticsPreferenceText = b.MenuButton(
                                 "Haptics preference", pauseCard, {164, -300}, {286, 76}, preference, "HAPTICS ON",
                                 [this] { HapticsToggled.Invoke(); }, MinimumFontSize)
                                .Caption;
    pauseOverlay->SetActive(false);

    // 5c. Session screens: the menu and results card, and the tutorial panel.
    Builder::ImageAt("Session overlay", safe, nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0.015f, 0.035f, 0.08f, 0.86f},
                     true);
    // One overlay and card serve both the menu and the results. The parts for each are separate
    // panels that can be switched on and off.
    sessionOverlay = safe.Find("Session overlay");
    UiElement& card = Builder::RoundedPanel("Session card", *sessionOverlay, true, Centre, {0, 35}, {850, 1040}, Navy);
    Builder::RoundedPanel("Session accent", card, false, Centre, {0, 475}, {210, 8}, Gold);
    sessionTitle = &b.Label("Session title", card, {0, 385}, {770, 110}, "دودج بول", 70);
    sessionSubtitle = &b.Label("Session subtitle", card, {0, 245}, {740, 140},
                               "واجه فريق الخصم في مباراة 6 ضد 6\nاختر الصعوبة وابدأ اللعب", 31);
    difficultyPanel = &Builder::RectAt("Difficulty choices", card, Centre, Centre, {0, 112}, {760, 110});
    static constexpr std::string_view DifficultyCaptions[3] = {"سهل", "عادي", "صعب"};
    // Placed from right to left for Arabic readers: i = 0 (easy) at +248, 1 at 0 and 2 at -248. A
    // width of 230 leaves gaps of 18.
    for (int i = 0; i < 3; ++i) {
        auto parts = b.MenuButton(
            "Difficulty " + std::to_string(i), *difficultyPanel, {248.0f - 248.0f * i, 0}, {230, 96}, ButtonBlue,
            DifficultyCaptions[i],
            [this, i] {
                // Valid only while the card shows the menu, that is with the session blocked and
                // no results up. The index is captured by value because the loop variable is gone
                // by the time of a press.
                if (sessionBlocked && !sessionResults) DifficultySelected.Invoke(i);
            },
            32);
        difficultyLabels[i] = parts.Caption;
        difficultyFaces[i] = parts.Face;
    }
    // The match length, regulation on the right (read first), short on the left.
    lengthPanel = &Builder::RectAt("Match length choices", card, Centre, Centre, {0, 5}, {760, 90});
    static constexpr std::string_view LengthCaptions[2] = {"REGULATION MATCH", "SHORT MATCH"};
    // Index 0 at +186 and index 1 at -186; with a width of 358 that leaves a gap of 14. The index
    // is also the value the event carries.
    for (int i = 0; i < 2; ++i) {
        auto parts = b.MenuButton(
            "Match length " + std::to_string(i), *lengthPanel, {186.0f - 372.0f * i, 0}, {358, 80}, ButtonBlue,
            LengthCaptions[i],
            [this, i] {
                if (sessionBlocked && !sessionResults) MatchLengthSelected.Invoke(i);
            },
            MinimumFontSize);
        lengthLabels[i] = parts.Caption;
        lengthFaces[i] = parts.Face;
    }
    menuActions = &Builder::RectAt("Main menu actions", card, Centre, Centre, {0, -180}, {760, 300});
    sessionResumeControl = b.MenuButton(
                                "Resume match", *menuActions, {0, 105}, {690, 96}, Gold, "RESUME THE MATCH",
                                [this] {
                                    // The offer is checked again at the press, so a resume
                                    // withdrawn in the meantime cannot be raised.
                                    if (sessionBlocked && !sessionResults && resumeOffered) ResumePressed.Invoke();
                                },
                                38)
                               .Button;
    // The layout built here is the one without a saved match; SetResumeOffered(true) shows this
    // button and moves the others. Its "not offered" positions must match those used in Build.
    sessionResumeControl->Element()->SetActive(false);
    // Height 65 is the place without a resume button. SetResumeOffered writes the same number
    // back, so change both.
    sessionStartControl = b.MenuButton(
                               "Start match", *menuActions, {0, 65}, {690, 110}, ButtonCoral, "ابدأ المباراة",
                               [this] {
                                   if (sessionBlocked && !sessionResults) MatchPressed.Invoke();
                               },
                               40)
                              .Button;
    // Full width here; PlaceTutorialRow halves it when a replay is offered beside it.
    sessionTutorialControl =
        b.MenuButton(
             "Start tutorial", *menuActions, {0, -79}, {690, 96}, {0.16f, 0.29f, 0.47f, 1}, "تدرّب على التحكم",
             [this] {
                 if (sessionBlocked && !sessionResults) TutorialPressed.Invoke();
             },
             33)
            .Button;
    // The last finished match's replay, kept across launches: beside the tutorial, which makes room for it.
    sessionMenuWatchReplayControl =
        b.MenuButton(
             "Menu watch replay", *menuActions, {-175, -79}, {340, 96}, {0.16f, 0.36f, 0.62f, 1}, "WATCH THE REPLAY",
             [this] {
                 // Same event as the button on the results card, but raised only in the menu
                 // state; the other one asks for sessionResults instead.
                 if (sessionBlocked && !sessionResults && replayOffered) WatchReplayPressed.Invoke();
             },
             28)
            .Button;
    // Shown by SetReplayOffered together with its twin on the results card.
    sessionMenuWatchReplayControl->Element()->SetActive(false);
    resultStats = &b.Label("Results statistics", card, {0, 32}, {730, 200}, "", 32);
    resultStatsElement = Builder::Owner(card, "Results statistics");
    resultStatsElement->SetActive(false);
    resultActions = &Builder::RectAt("Result actions", card, Centre, Centre, {0, -242}, {750, 250});
    sessionReplayControl = b.MenuButton(
                                "Replay match", *resultActions, {0, 65}, {690, 100}, ButtonCoral, "العب مجددًا",
                                [this] {
                                    // The mirror of the menu's condition: these buttons act only
                                    // while results are shown. Playing again raises the same
                                    // MatchPressed as the start button.
                                    if (sessionResults) MatchPressed.Invoke();
                                },
                                37)
                               .Button;
    sessionWatchReplayControl =
        b.MenuButton(
             "Watch replay", *resultActions, {0, -22}, {690, 84}, {0.16f, 0.36f, 0.62f, 1}, "WATCH THE REPLAY",
             [this] {
                 if (sessionResults && replayOffered) WatchReplayPressed.Invoke();
             },
             32)
            .Button;
    // While hidden it overlaps the main menu button below it (-22 against -65); SetReplayOffered
    // moves the neighbours apart before the two can be seen together.
    sessionWatchReplayControl->Element()->SetActive(false);
    sessionMenuControl =
        b.MenuButton(
             "Results main menu", *resultActions, {0, -65}, {690, 90}, {0.16f, 0.29f, 0.47f, 1}, "القائمة الرئيسية",
             [this] {
                 if (sessionResults) MenuPressed.Invoke();
             },
             32)
            .Button;
    resultActions->SetActive(false);
    UiText& footer = b.Label("Session footer", card, {0, -470}, {740, 44}, "بورتريه · لعب دون اتصال", MinimumFontSize);
    footer.Colour = {0.65f, 0.76f, 0.91f, 1};
    sessionOverlay->SetActive(false);

    // The lesson sits just above the controls, over Blue's own back court: the messages under the scoreboard and
    // the Coral throwers at the far end stay in view.
    tutorialPanel = &Builder::RoundedPanel("Tutorial lesson", safe, true, {0.5f, 0}, {0, TutorialPanelCentreY},
                                           {900, TutorialPanelHeight}, Navy);
    tutorialTitle = &b.Label("Tutorial title", *tutorialPanel, {0, 80}, {820, 60}, "", 34);
    tutorialBody = &b.Label("Tutorial instruction", *tutorialPanel, {100, -16}, {660, 120}, "", MinimumFontSize);
    {
        auto parts = b.MenuButton(
            "Skip lesson", *tutorialPanel, {-330, -66}, {210, 68}, slate, "تخطي الخطوة",
            [this] {
                // Skipping and moving on are the same event; it is raised only while the lesson is
                // shown.
                if (tutorialVisible) TutorialNextPressed.Invoke();
            },
            MinimumFontSize);
        tutorialSkipText = parts.Caption;
        tutorialSkipControl = parts.Button;
    }
    tutorialMenuControl = b.MenuButton(
                               "Leave tutorial", *tutorialPanel, {-330, 14}, {210, 68}, slate, "القائمة",
                               [this] {
                                   if (tutorialVisible) MenuPressed.Invoke();
                               },
                               MinimumFontSize)
                              .Button;
    tutorialPanel->SetActive(false);

    // 5d. Incoming-ball warning.
    threatPanel = &Builder::RoundedPanel("Incoming ball warning", safe, true, {0.5f, 1}, {0, -560}, {380, 70}, Coral);
    // Without text until there is something to warn of; the panel starts hidden as well.
    threatText = &b.Label("Incoming ball caption", *threatPanel, {0, 0}, {360, 66}, "", MinimumFontSize);
    threatPanel->SetActive(false);

    // 5e. Watching a replay: pause it or go on, four times as fast or real time, leave it. Above the controls
    // strip, which a replay leaves unused, and the last child of all, so it takes its touches over any card the
    // recorded match shows; its panel takes the touches between its buttons.
    {
        // Built with ImageAt because RoundedPanel cannot ask for touches; the sliced drawing is
        // therefore set by hand on the next line.
        UiImage& panel = Builder::ImageAt("Replay controls", root, SpriteFor(SpriteKind::RoundedGradient), {0.5f, 0},
                                          {0.5f, 0}, {0, ReplayControlsCentreY}, {980, 128}, Navy, true);
        panel.Type = UiImage::Kind::Sliced;
        replayControls = root.Find("Replay controls");
        // Builds one of the three buttons. The inner lambda outlives this one, which is fine
        // because raised refers to a member event of this object and not to a local.
        const auto button = [&](const char* name, float x, glm::vec4 colour, std::string_view caption,
                                UiEvent<>& raised) {
            return b.MenuButton(
                name, *replayControls, {x, 0}, {300, 100}, colour, caption,
                [this, &raised] {
                    if (replayControlsShown) raised.Invoke();
                },
                MinimumFontSize);
        };
        // Centres at 320, 0 and -320 with a width of 300 leave gaps of 20, and the outer edges at
        // 470 stay inside the panel's 490.
        auto pause = button("Replay pause", 320, ButtonCoral, ReplayPauseCaption, ReplayPausePressed);
        auto speed = button("Replay speed", 0, {0.16f, 0.36f, 0.62f, 1}, ReplayFastCaption, ReplaySpeedPressed);
        auto leave = button("Replay leave", -320, slate, "LEAVE THE REPLAY", ReplayLeavePressed);
        replayPauseText = pause.Caption;
        replaySpeedText = speed.Caption;
        replayPauseControl = pause.Button;
        replaySpeedControl = speed.Button;
        replayLeaveControl = leave.Button;
        replayControls->SetActive(false);
    }

    // 6. Every text element, inactive ones included, in tree order.
    labels.clear();
    // A lambda cannot name itself, so it receives itself as a parameter to recurse. A parent's
    // text comes before those of its children.
    auto collect = [this](auto& self, UiElement& e) -> void {
        if (e.Text()) labels.push_back(e.Text());
        for (size_t i = 0; i < e.ChildCount(); ++i)
            self(self, e.Child(i));
    };
    // Runs after the last element is built. A text added later has to be appended to labels by
    // hand, as SetKeyboardHelp does.
    collect(collect, root);

    // 7. A rebuilt glyph atlas means every text must be prepared again.
    atlasSubscription = canvas.Glyphs().AddRebuildListener([this](const GlyphAtlas&) { textWarmupNeeded = true; });

    // 8.
    swipeInput->ReferencePixelScale = std::max(canvas.ScaleFactor(), 0.01f);
}

// The canvas scale can change with the window, so it is copied every frame. At a scale of 1.5 the
// swipe's 54 units become 81 pixels, the same stroke relative to the HUD.
void MobileHud::LateUpdate(float) {
    if (swipeInput && Element() && Element()->Canvas())
        swipeInput->ReferencePixelScale = std::max(Element()->Canvas()->ScaleFactor(), 0.01f);
}

// --- Gates and relays ----------------------------------------------------------------------

void MobileHud::RaiseThrow(glm::vec2 direction) {
    // The gate for a swiped throw; KeyThrow repeats it for the keyboard, so a condition added to
    // one belongs in the other.
    if (sessionBlocked || paused || !readyThrow) return;
    // Asked only when a match context is set; without one, the checks above are enough.
    if (matchContextEnabled && (!matchControlsAllowed || inactiveHeld)) return;
    ThrowSwiped.Invoke(direction);
}

// Used by both swipes and keys, so the two cannot differ in when a dodge is accepted.
void MobileHud::RaiseDodge(float side) {
    if (sessionBlocked || paused || !readyDodge || !MatchControlsGate()) return;
    DodgeSwiped.Invoke(side);
}

// Blue may call a timeout only while play is running, no ball reset is pending and the rules still
// grant one. The null test comes before the calls on matchRules and has to stay there.
bool MobileHud::MatchTimeoutAllowed() const {
    return matchContextEnabled && matchRules && matchRules->Phase() == MatchPhase::Playing &&
           !matchRules->BallResetPending() && matchRules->TimeoutAvailable(TeamSide::Blue);
}

// The break buttons ask the rules as they stand when the finger lands, not as last refreshed.
void MobileHud::RaiseTimeout() {
    if (MatchTimeoutAllowed()) TimeoutPressed.Invoke();
}

// Passes the press on only in the phases that wait for the player: between sets, halftime, timeout
// and the end of the match. In other phases, or while paused, it is dropped without a sign.
void MobileHud::RaiseContinue() {
    if (paused || !matchContextEnabled || !matchRules) return;
    switch (matchRules->Phase()) {
    case MatchPhase::BetweenSets:
    case MatchPhase::Halftime:
    case MatchPhase::Timeout:
    case MatchPhase::Complete:
        ContinuePressed.Invoke();
        break;
    default:
        break;
    }
}

// The movement for the simulation, at most length 1 from the finger or the keys, and zero while
// play input is not allowed.
glm::vec2 MobileHud::Movement() const {
    if (!joystick || !GameplayInputAllowed()) return {0, 0};
    // A finger on the stick wins over the keys, even when it rests at the centre. Without one, a
    // held key wins over the stick's stored value.
    if (!joystick->HasPointer() && (keyStick.x != 0 || keyStick.y != 0)) return keyStick;
    return joystick->Value();
}

// --- Keyboard ------------------------------------------------------------------------------

void MobileHud::SetKeyStick(glm::vec2 value) {
    // One bad component discards the whole vector, so no NaN gets as far as Movement.
    if (!std::isfinite(value.x) || !std::isfinite(value.y)) value = {0, 0};
    const float length = std::sqrt(value.x * value.x + value.y * value.y);
    // Keeps diagonals from being faster: (1, 1) has length 1.414 and becomes about (0.707, 0.707),
    // while (0.5, 0) stays as it is.
    keyStick = length > 1 ? value / length : value;
}

// Same conditions as RaiseThrow but a different event: a key has no direction, so ThrowPressed
// carries none.
void MobileHud::KeyThrow() {
    if (sessionBlocked || paused || !readyThrow) return;
    if (matchContextEnabled && (!matchControlsAllowed || inactiveHeld)) return;
    ThrowPressed.Invoke();
}

// Needs the catch to be ready in addition to the general gate for play input.
void MobileHud::KeyCatch() {
    if (!GameplayInputAllowed() || !readyCatch) return;
    CatchPressed.Invoke();
}

void MobileHud::KeyDodge(float side) {
    // Zero and NaN name no side. Any other value is reduced to its sign, so 0.3 dodges right with
    // exactly 1.
    if (!std::isfinite(side) || side == 0) return;
    RaiseDodge(side > 0 ? 1.0f : -1.0f);
}

void MobileHud::KeySwitch() {
    if (GameplayInputAllowed()) SwitchPressed.Invoke();
}

// Steps back one level at a time: with a question open, the first press only closes it and the
// next one raises the pause event. That event serves for pausing and resuming alike, so paused is
// not tested.
void MobileHud::KeyPause() {
    if (CloseQuestion()) return;
    if (!sessionBlocked) PausePressed.Invoke();
}

// --- Leaving a match on purpose ------------------------------------------------------------

bool MobileHud::CloseQuestion() {
    // The result tells the caller whether there was a question to close; KeyPause uses it to
    // swallow the key press.
    if (pauseQuestion == PauseQuestion::None) return false;
    ShowQuestion(PauseQuestion::None);
    return true;
}

// The first tap asks and a second tap on the same button confirms. Tapping the other button moves
// the question there: Restart, Main menu, Main menu raises only MenuPressed.
void MobileHud::LeaveTapped(PauseQuestion question) {
    if (pauseQuestion != question) {
        ShowQuestion(question);
        return;
    }
    // Cleared before the event is raised, so a handler finds the pause card back in its resting
    // state.
    ShowQuestion(PauseQuestion::None);
    if (question == PauseQuestion::Restart)
        RestartPressed.Invoke();
    else
        MenuPressed.Invoke();
}

// The one place that changes pauseQuestion, so captions, colours and the question line cannot
// drift apart. At most one button is armed, and None restores both.
void MobileHud::ShowQuestion(PauseQuestion question) {
    pauseQuestion = question;
    const bool restart = question == PauseQuestion::Restart, menu = question == PauseQuestion::MainMenu;
    Show(restartText, restart ? ConfirmRestartCaption : RestartCaption);
    Show(pauseMenuText, menu ? ConfirmMenuCaption : PauseMenuCaption);
    if (restartFace) restartFace->Colour = restart ? Coral : LeaveFace;
    if (pauseMenuFace) pauseMenuFace->Colour = menu ? Coral : LeaveFace;
    const bool asked = restart || menu;
    // Touched only on a real change, so repeated calls do not switch the element again.
    if (questionElement && questionElement->ActiveSelf() != asked) questionElement->SetActive(asked);
}

// Sets the help line, or hides it for an empty text. The wish is remembered in keyboardHelpWanted,
// while visibility also depends on the session state.
void MobileHud::SetKeyboardHelp(std::string_view text) {
    keyboardHelpWanted = !text.empty();
    // Built on first use: only an entry point with a keyboard asks for it.
    UiElement* card = sessionOverlay ? sessionOverlay->Find("Session card") : nullptr;
    if (!keyboardHelp && keyboardHelpWanted && card) {
        Builder b;
        // The height is asked for here because a resume may already have been offered before this
        // line existed.
        keyboardHelp = &b.Label("Keyboard help", *card, {0, KeyboardHelpY()}, {800, 90}, "", MinimumFontSize);
        keyboardHelp->Colour = {0.78f, 0.86f, 0.97f, 1};
        keyboardHelpElement = Builder::Owner(*card, "Keyboard help");
        // Build gathered its list before this label was made, so it has to be added by hand to be
        // prepared with the others.
        labels.push_back(keyboardHelp);
    }
    Show(keyboardHelp, text);
    // Shown on the menu only, not during play and not over the results; the element is switched
    // only when that differs from its present state.
    if (keyboardHelpElement &&
        keyboardHelpElement->ActiveSelf() != (keyboardHelpWanted && sessionBlocked && !sessionResults))
        keyboardHelpElement->SetActive(keyboardHelpWanted && sessionBlocked && !sessionResults);
}

// The common gate for the stick, the catch key and the switch key.
bool MobileHud::GameplayInputAllowed() const {
    return !sessionBlocked && !paused && MatchControlsGate();
}

// Drops whatever the player is holding: the swipe, the feedback of the listed buttons and, unless
// keepStick is set, the stick. With keepStick, a finger already steering goes on steering without
// lifting.
void MobileHud::ResetInput(bool keepStick) {
    if (joystick && !keepStick) joystick->Reset();
    if (swipeInput) swipeInput->CancelGesture();
    // Null entries are skipped. A new button must be added to this list if its pressed look is to
    // be cleared here.
    for (HudPointerButton* button :
         {catchControl.Button, switchControl, pauseControl, continueControl, timeoutControl, sessionStartControl,
          sessionTutorialControl, sessionReplayControl, sessionMenuControl, tutorialSkipControl, tutorialMenuControl,
          sessionResumeControl, sessionWatchReplayControl, sessionMenuWatchReplayControl, replayPauseControl,
          replaySpeedControl, replayLeaveControl})
        if (button) button->ResetFeedback();
}

// The menu's and the results card's buttons stand where they always did until a saved match or a replay asks for
// one more; then they close up to make room.
void MobileHud::SetResumeOffered(bool offered) {
    if (offered == resumeOffered) return;
    // Set before the layout calls below, because PlaceTutorialRow and KeyboardHelpY read it.
    resumeOffered = offered;
    textWarmupNeeded = true;
    sessionResumeControl->Element()->SetActive(offered);
    // The resume button covers 57 to 153 in its panel. The start button, 110 high, moves to -10
    // and so covers -65 to 45, which leaves a gap of 12.
    sessionStartControl->Element()->AnchoredPosition = offered ? glm::vec2{0, -10} : glm::vec2{0, 65};
    PlaceTutorialRow();
    // The help line exists only if a keyboard asked for it; one built later takes its place from
    // KeyboardHelpY by itself.
    if (keyboardHelpElement) keyboardHelpElement->AnchoredPosition = {0, KeyboardHelpY()};
}

// The key help sits under the tutorial's row, which moves down when "resume" takes the top row.
float MobileHud::KeyboardHelpY() const {
    // Follows the row above. With a resume offered, that row ends at -180 - 125 - 48 = -353 in the
    // card, and the help, 90 high around -402, begins at -357. Otherwise the row ends at -307 and
    // the help begins at -327.
    return resumeOffered ? -402.0f : -372.0f;
}

// The tutorial's row: the whole width, or its right half beside "watch the replay".
void MobileHud::PlaceTutorialRow() {
    // The lower place leaves 12 units below the moved start button: its edge is at -65 and this
    // row's at -125 + 48 = -77.
    const float y = resumeOffered ? -125.0f : -79.0f;
    UiElement& tutorial = *sessionTutorialControl->Element();
    const glm::vec2 size = replayOffered ? glm::vec2{340, 96} : glm::vec2{690, 96};
    // Beside the replay, the tutorial covers 5 to 345 and the replay button at -175 covers -345 to
    // -5. Together they span the 690 of the single button with a gap of 10.
    tutorial.AnchoredPosition = replayOffered ? glm::vec2{175, y} : glm::vec2{0, y};
    // The touch area, its face (a sliced panel) and the caption inside it.
    tutorial.SizeDelta = size;
    // The face and caption have fixed sizes of their own and do not follow the touch area, so each
    // is resized in turn.
    if (UiElement* face = tutorial.Find("Face")) {
        face->SizeDelta = size;
        if (UiElement* caption = face->Find("Caption")) caption->SizeDelta = size - glm::vec2(20, 20);
    }
    // Moved even while hidden, so it already stands in the right row when it is offered.
    sessionMenuWatchReplayControl->Element()->AnchoredPosition = {-175, y};
}

void MobileHud::SetReplayOffered(bool offered) {
    if (offered == replayOffered) return;
    // Must precede PlaceTutorialRow, which chooses the row's width from it.
    replayOffered = offered;
    textWarmupNeeded = true;
    sessionWatchReplayControl->Element()->SetActive(offered);
    sessionMenuWatchReplayControl->Element()->SetActive(offered);
    PlaceTutorialRow();
    // Makes room for the middle button, which covers -64 to 20: the replay-match button then ends
    // at 30 and the menu button begins at -73. The values for "not offered" are those given in
    // Build.
    sessionReplayControl->Element()->AnchoredPosition = offered ? glm::vec2{0, 80} : glm::vec2{0, 65};
    sessionMenuControl->Element()->AnchoredPosition = offered ? glm::vec2{0, -118} : glm::vec2{0, -65};
}

// The captions change only when the playback does, so the texts are shaped again only then.
void MobileHud::ShowReplayControls(bool shown, bool replayPaused, bool fast) {
    // Safe to call repeatedly: elements and captions are touched only when something differs from
    // what was last shown.
    if (shown != replayControlsShown) {
        replayControlsShown = shown;
        replayControls->SetActive(shown);
        if (!shown) {
            // A button hidden in the middle of a press would otherwise come back still looking
            // pressed.
            for (HudPointerButton* button : {replayPauseControl, replaySpeedControl, replayLeaveControl})
                button->ResetFeedback();
        }
        textWarmupNeeded = true;
    }
    // Hidden captions are left as they are; the comparisons below bring them up to date at the
    // next showing.
    if (!shown) return;
    // Each caption names what a press will do, not the present state: a paused replay offers to
    // continue, and a fast one offers real time.
    const std::string_view pauseCaption = replayPaused ? ReplayContinueCaption : ReplayPauseCaption;
    const std::string_view speedCaption = fast ? ReplayRealTimeCaption : ReplayFastCaption;
    if (pauseCaption != replayPauseShown) {
        replayPauseShown = pauseCaption;
        replayPauseText->SetText(ArabicUiText::Display(pauseCaption));
        // New wording may need glyphs not prepared yet, so the texts are marked for another
        // warm-up.
        textWarmupNeeded = true;
    }
    if (speedCaption != replaySpeedShown) {
        replaySpeedShown = speedCaption;
        replaySpeedText->SetText(ArabicUiText::Display(speedCaption));
        textWarmupNeeded = true;
    }
}

} // namespace Dodgeball
