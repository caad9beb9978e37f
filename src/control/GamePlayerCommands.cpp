// DodgeballGame player commands: the swipe throw with its aim projected through the game camera, the button throw,
// the swipe and stick dodges, and the incoming-ball threat the HUD warns about.
#include "athlete/AthleteBody.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneObject.h"
#include "simulation/DodgeballGame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Dodgeball {

namespace {

constexpr std::string_view PickUpMessage = "MOVE TO A YELLOW BALL TO PICK IT UP";

bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The horizontal part of a vector, normalised; zero when too short to have a direction.
glm::vec3 Flat(glm::vec3 v) {
    v.y = 0.0f;
    const float length = glm::length(v);
    return length > 0.00001f ? v / length : glm::vec3(0.0f);
}

} // namespace

bool DodgeballGame::FiniteSwipe(glm::vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// ---------------------------------------------------------------------------------------------------------------
// Throws
// ---------------------------------------------------------------------------------------------------------------

void DodgeballGame::PlayerThrowSwipe(glm::vec2 screenDirection) {
    glm::vec3 aim;
    const bool aimed = TryGetSwipeThrowAim(screenDirection, aim);
    PlayerThrowAt(aimed ? std::optional<glm::vec3>(aim) : std::nullopt);
}

void DodgeballGame::PlayerThrowAt(std::optional<glm::vec3> swipedAim) {
    if (!SessionAcceptsInput() || Paused || !state.Rules.ThrowingAllowed() || !ControlledAthlete()) return;
    if (!ControlledAthlete()->Held) {
        Say(PickUpMessage, 2.0f);
        return;
    }
    if (!swipedAim) return;
    const glm::vec3 aim = *swipedAim;
    const glm::vec3 h = Hand(*ControlledAthlete());
    if (!Throw(*ControlledAthlete(), aim)) return;
    // Kept relative to the hand: the ball flies the swiped way from wherever the hand is at release.
    const glm::vec2 d(aim.x - h.x, aim.z - h.z);
    const float distance = glm::length(d);
    SwipeShot shot;
    shot.Distance = distance;
    shot.Direction = distance > 0.00001f ? glm::vec3(d.x / distance, 0.0f, d.y / distance) : glm::vec3(0.0f);
    shot.Height = aim.y;
    state.Athletes[ControlledAthlete()->Slot()].SwipeShot = shot;
}

bool DodgeballGame::TryGetSwipeThrowAim(glm::vec2 screenDirection, glm::vec3& aim) const {
    aim = glm::vec3(0.0f);
    if (!initialized || !ControlledAthlete() || !camera || !FiniteSwipe(screenDirection)) return false;
    if (glm::dot(screenDirection, screenDirection) < 0.0001f) return false;
    const glm::vec2 n = glm::normalize(screenDirection);
    // The stroke must point upward, within about 60 degrees of straight up.
    if (n.y < 0.49999f) return false;

    const glm::vec3 h = Hand(*ControlledAthlete());
    const glm::vec3 s = camera->WorldToScreenPoint(h);
    if (!Finite(h) || !Finite(s) || s.z <= 0.0f) return false;
    float m = static_cast<float>(std::min(camera->PixelWidth(), camera->PixelHeight()));
    if (m < 2.0f) m = 1.0f;
    const float reach = 0.45f * m;
    const Ray ray = camera->ScreenPointToRay({s.x + n.x * reach, s.y + n.y * reach});

    // Onto the horizontal plane through the hand. A ray that runs (nearly) level with the court has no usable
    // crossing: its point would be infinite or NaN, and such an aim must never reach a throw.
    const glm::vec3 o = ray.Origin, v = ray.Direction;
    if (!Finite(o) || !Finite(v) || std::abs(v.y) < 8.0f * std::numeric_limits<float>::denorm_min()) return false;
    const float t = (h.y - o.y) / v.y;
    if (!std::isfinite(t) || t <= 0.0f) return false;
    const glm::vec3 p = o + v * t;
    const glm::vec2 d(p.x - h.x, p.z - h.z);
    const float d2 = d.x * d.x + d.y * d.y;
    if (!Finite(p) || !std::isfinite(d2) || d2 < 0.001f) return false;
    const glm::vec2 u = d / std::sqrt(d2);

    // The throw line must lead away from the camera, into the court.
    const glm::vec3 f = Flat(camera->Forward());
    if (!(u.x * f.x + u.y * f.z > 0.0f)) return false;

    // The opponent nearest the line picks the reach and the height; the line keeps the direction.
    float best = 0.95f, along = 12.0f, height = 1.1f;
    for (const Athlete& a : state.Athletes) {
        if (a.Team == ControlledAthlete()->Team || !Alive(a)) continue;
        const glm::vec3 b = Figure(a).BodyWorldPosition();
        const float k = u.x * (b.x - h.x) + u.y * (b.z - h.z);
        if (!(k >= 1.0f && k <= 20.0f)) continue;
        const float ex = b.x - (h.x + u.x * k), ez = b.z - (h.z + u.y * k);
        const float e = std::sqrt(ex * ex + ez * ez);
        if (!(e < best)) continue;
        best = e;
        along = k;
        height = b.y;
    }
    aim = {h.x + u.x * along, height, h.z + u.y * along};
    return Finite(aim);
}

void DodgeballGame::PlayerThrow() {
    if (!SessionAcceptsInput() || Paused || !state.Rules.ThrowingAllowed() || !ControlledAthlete()) return;
    KeepTarget();
    if (!ControlledAthlete()->Held) {
        Say(PickUpMessage, 2.0f);
        return;
    }
    if (Target()) Throw(*ControlledAthlete(), Figure(*Target()).BodyWorldPosition() + 0.1f * Target()->Velocity);
}

// ---------------------------------------------------------------------------------------------------------------
// Dodges
// ---------------------------------------------------------------------------------------------------------------

void DodgeballGame::PlayerDodgeSwipe(float directionSign) {
    if (!std::isfinite(directionSign) || directionSign == 0.0f) return;
    PlayerDodgeToward(SwipeDodgeDirection(directionSign));
}

glm::vec3 DodgeballGame::SwipeDodgeDirection(float directionSign) const {
    // Toward the side of the screen the player swiped, whichever end his team plays from. Without a camera the
    // picture's right is the court's +x, as the camera frames the first half.
    const glm::vec3 right = camera ? camera->Right() : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const glm::vec3 flat = right - up * glm::dot(right, up);
    const float length = glm::length(flat);
    const glm::vec3 r = length > 0.00001f ? flat / length : glm::vec3(0.0f);
    const float sign = directionSign >= 0.0f ? 1.0f : -1.0f;
    return sign * r;
}

void DodgeballGame::PlayerDodgeToward(glm::vec3 direction) {
    if (!SessionAcceptsInput() || Paused || !state.Rules.ThrowingAllowed() || !ControlledAthlete()) return;
    BeginDodge(*ControlledAthlete(), direction);
}

void DodgeballGame::PlayerDodge() {
    if (!SessionAcceptsInput() || Paused || !state.Rules.ThrowingAllowed() || !ControlledAthlete()) return;
    const glm::vec2 j = hud->Movement();
    const float d = Direction(TeamSide::Blue);
    glm::vec3 w(j.x * d, 0.0f, j.y * d);
    if (w.x * w.x + w.z * w.z < 0.01f) w = {ControlledAthlete()->Position().x >= 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f};
    const float length = glm::length(w);
    BeginDodge(*ControlledAthlete(), length > 0.00001f ? w / length : glm::vec3(0.0f));
}

// ---------------------------------------------------------------------------------------------------------------
// Incoming threat
// ---------------------------------------------------------------------------------------------------------------

bool DodgeballGame::TryGetIncomingThreat(float& screenX, float& seconds) const {
    screenX = 0.5f;
    seconds = std::numeric_limits<float>::max();
    if (!SessionAcceptsInput() || Paused || !ControlledAthlete() || !Alive(*ControlledAthlete())) return false;
    const glm::vec3 p = Figure(*ControlledAthlete()).BodyWorldPosition();
    const glm::vec3 v = ControlledAthlete()->Velocity;
    const Ball* threat = nullptr;
    for (const Ball& b : state.Balls) {
        if (!b.Live || b.Team == ControlledAthlete()->Team || b.IsPending(*ControlledAthlete())) continue;
        const glm::vec3 bp = b.Position();
        const glm::vec3 u = b.Velocity;
        const float rx = u.x - v.x, rz = u.z - v.z;
        const float r2 = rx * rx + rz * rz;
        if (!(r2 >= 1.0f)) continue;
        const float t = (rx * (p.x - bp.x) + rz * (p.z - bp.z)) / r2;
        if (!(t >= 0.04f && t <= 0.9f && t < seconds)) continue;
        const float mx = bp.x + rx * t - p.x, mz = bp.z + rz * t - p.z;
        if (std::sqrt(mx * mx + mz * mz) > 0.85f) continue;
        if (std::abs(bp.y + (u.y - v.y) * t - 0.5f * Gravity * t * t - p.y) > 0.9f) continue;
        seconds = t;
        threat = &b;
    }
    if (!threat) return false;
    if (camera) {
        const float x = camera->WorldToViewportPoint(threat->Position()).x;
        screenX = std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : 0.5f;
    }
    return true;
}

} // namespace Dodgeball
