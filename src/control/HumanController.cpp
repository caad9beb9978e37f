// The player's controller: the stick's walk during a step, and the HUD's presses and swipes between steps as
// commands for the controlled athlete — the swipe throw with its aim projected through the game camera, the
// button throw, the catch, the swipe and stick dodges — and the incoming-ball threat the HUD warns about.
#include "control/HumanController.h"

#include "athlete/AthleteBody.h"
#include "platform/render/Camera.h"
#include "simulation/DodgeballGame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Dodgeball {

namespace {

constexpr std::string_view PickUpMessage = "MOVE TO A YELLOW BALL TO PICK IT UP";

bool Finite(glm::vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The horizontal part of a vector, normalised; zero when too short to have a direction.
glm::vec3 Flat(glm::vec3 v) {
    v.y = 0.0f;
    const float length = glm::length(v);
    return length > 0.00001f ? v / length : glm::vec3(0.0f);
}

// Whether the player's presses act on the match now (a throw or dodge also needs throwing allowed).
bool PlayAccepts(const DodgeballGame& game) {
    return game.SessionAcceptsInput() && !game.Paused && game.ControlledAthlete();
}

// A command for the controlled athlete outside a step: applied at once, as the step applies its controller's.
bool Give(DodgeballGame& game, const AthleteCommand& command) {
    AthleteTurn turn(game, *game.ControlledAthlete(), 0.0f);
    return turn.Do(command);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The stick
// ---------------------------------------------------------------------------------------------------------------

void HumanController::Act(const MatchView& match, const MatchState::Athlete& athlete, AthleteTurn& turn) {
    turn.Do(Walk(match, match.Stick()));
}

AthleteCommand HumanController::Walk(const MatchView& match, glm::vec2 m) {
    const float len = std::sqrt(m.x * m.x + m.y * m.y);
    glm::vec3 dir = len > 0.00001f ? glm::vec3(m.x / len, 0.0f, m.y / len) : glm::vec3(0.0f);
    // The stick is in the picture's frame: up is away from the camera, which sits behind Blue's end.
    dir *= std::min(len, 1.0f) * match.Direction(TeamSide::Blue);
    return AthleteCommand::MoveBy(dir);
}

// ---------------------------------------------------------------------------------------------------------------
// Throws
// ---------------------------------------------------------------------------------------------------------------

void HumanController::ThrowSwipe(DodgeballGame& game, glm::vec2 screenDirection) {
    glm::vec3 aim;
    const bool aimed = SwipeThrowAim(game, screenDirection, aim);
    ThrowAt(game, aimed ? std::optional<glm::vec3>(aim) : std::nullopt);
}

void HumanController::ThrowAt(DodgeballGame& game, std::optional<glm::vec3> swipedAim) {
    if (!PlayAccepts(game) || !game.Rules().ThrowingAllowed()) return;
    DodgeballGame::Athlete& me = *game.ControlledAthlete();
    if (!me.Held) {
        game.Say(PickUpMessage, 2.0f);
        return;
    }
    if (!swipedAim) return;
    const glm::vec3 aim = *swipedAim;
    const glm::vec3 h = game.Hand(me);
    if (!Give(game, AthleteCommand::ThrowAt(aim))) return;
    // Kept relative to the hand: the ball flies the swiped way from wherever the hand is at release.
    const glm::vec2 d(aim.x - h.x, aim.z - h.z);
    const float distance = glm::length(d);
    DodgeballGame::SwipeShot shot;
    shot.Distance = distance;
    shot.Direction = distance > 0.00001f ? glm::vec3(d.x / distance, 0.0f, d.y / distance) : glm::vec3(0.0f);
    shot.Height = aim.y;
    me.SwipeShot = shot;
}

bool HumanController::SwipeThrowAim(const DodgeballGame& game, glm::vec2 screenDirection, glm::vec3& aim) {
    aim = glm::vec3(0.0f);
    const Camera* camera = game.GameCamera();
    const DodgeballGame::Athlete* me = game.ControlledAthlete();
    if (!game.Initialized() || !me || !camera || !Finite(screenDirection)) return false;
    if (glm::dot(screenDirection, screenDirection) < 0.0001f) return false;
    const glm::vec2 n = glm::normalize(screenDirection);
    // The stroke must point upward, within about 60 degrees of straight up.
    if (n.y < 0.49999f) return false;

    const glm::vec3 h = game.Hand(*me);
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
    for (const DodgeballGame::Athlete& a : game.Players()) {
        if (a.Team == me->Team || !game.Alive(a)) continue;
        const glm::vec3 b = game.Figure(a).BodyWorldPosition();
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

void HumanController::ThrowAtTarget(DodgeballGame& game) {
    if (!PlayAccepts(game) || !game.Rules().ThrowingAllowed()) return;
    game.KeepTarget();
    if (!game.ControlledAthlete()->Held) {
        game.Say(PickUpMessage, 2.0f);
        return;
    }
    if (const DodgeballGame::Athlete* target = game.Target())
        Give(game, AthleteCommand::ThrowAt(game.Figure(*target).BodyWorldPosition() + 0.1f * target->Velocity));
}

// ---------------------------------------------------------------------------------------------------------------
// Catches and dodges
// ---------------------------------------------------------------------------------------------------------------

void HumanController::Catch(DodgeballGame& game) {
    if (!PlayAccepts(game) || game.Rules().Phase() != MatchPhase::Playing || game.Rules().BallResetPending()) return;
    Give(game, AthleteCommand::OpenCatch());
}

void HumanController::DodgeSwipe(DodgeballGame& game, float side) {
    if (!std::isfinite(side) || side == 0.0f) return;
    DodgeToward(game, SwipeDodgeDirection(game, side));
}

glm::vec3 HumanController::SwipeDodgeDirection(const DodgeballGame& game, float side) {
    // Toward the side of the screen the player swiped, whichever end his team plays from. Without a camera the
    // picture's right is the court's +x, as the camera frames the first half.
    const Camera* camera = game.GameCamera();
    const glm::vec3 right = camera ? camera->Right() : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const glm::vec3 flat = right - up * glm::dot(right, up);
    const float length = glm::length(flat);
    const glm::vec3 r = length > 0.00001f ? flat / length : glm::vec3(0.0f);
    const float sign = side >= 0.0f ? 1.0f : -1.0f;
    return sign * r;
}

void HumanController::DodgeToward(DodgeballGame& game, glm::vec3 direction) {
    if (!PlayAccepts(game) || !game.Rules().ThrowingAllowed()) return;
    Give(game, AthleteCommand::DodgeToward(direction));
}

void HumanController::DodgeByStick(DodgeballGame& game) {
    if (!PlayAccepts(game) || !game.Rules().ThrowingAllowed()) return;
    const glm::vec2 j = game.Hud().Movement();
    const float d = game.Direction(TeamSide::Blue);
    glm::vec3 w(j.x * d, 0.0f, j.y * d);
    if (w.x * w.x + w.z * w.z < 0.01f) w = {game.ControlledAthlete()->Position().x >= 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f};
    const float length = glm::length(w);
    Give(game, AthleteCommand::DodgeToward(length > 0.00001f ? w / length : glm::vec3(0.0f)));
}

// ---------------------------------------------------------------------------------------------------------------
// Incoming threat
// ---------------------------------------------------------------------------------------------------------------

bool HumanController::IncomingThreat(const DodgeballGame& game, float& screenX, float& seconds) {
    screenX = 0.5f;
    seconds = std::numeric_limits<float>::max();
    const DodgeballGame::Athlete* me = game.ControlledAthlete();
    if (!PlayAccepts(game) || !game.Alive(*me)) return false;
    const glm::vec3 p = game.Figure(*me).BodyWorldPosition();
    const glm::vec3 v = me->Velocity;
    const DodgeballGame::Ball* threat = nullptr;
    for (const DodgeballGame::Ball& b : game.Balls()) {
        if (!b.Live || b.Team == me->Team || b.IsPending(*me)) continue;
        const glm::vec3 bp = b.Position();
        const glm::vec3 u = b.Velocity;
        const float rx = u.x - v.x, rz = u.z - v.z;
        const float r2 = rx * rx + rz * rz;
        if (!(r2 >= 1.0f)) continue;
        const float t = (rx * (p.x - bp.x) + rz * (p.z - bp.z)) / r2;
        if (!(t >= 0.04f && t <= 0.9f && t < seconds)) continue;
        const float mx = bp.x + rx * t - p.x, mz = bp.z + rz * t - p.z;
        if (std::sqrt(mx * mx + mz * mz) > 0.85f) continue;
        if (std::abs(bp.y + (u.y - v.y) * t - 0.5f * DodgeballGame::Gravity * t * t - p.y) > 0.9f) continue;
        seconds = t;
        threat = &b;
    }
    if (!threat) return false;
    if (const Camera* camera = game.GameCamera()) {
        const float x = camera->WorldToViewportPoint(threat->Position()).x;
        screenX = std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : 0.5f;
    }
    return true;
}

} // namespace Dodgeball
