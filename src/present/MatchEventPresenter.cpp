/*
 * Routes recorded match events to the balls' trails and to the feedback. The constructor puts a
 * silent-until-started trail on each ball; Present then walks the events in the order recorded.
 * Trail events are dealt with first and end there, while the rest go on only if there is a
 * feedback object, each becoming one or two calls on it.
 */
#include "present/MatchEventPresenter.h"

#include "feedback/MatchFeedback.h"
#include "platform/render/Trail.h"
#include "platform/scene/SceneObject.h"

#include <algorithm>

namespace Dodgeball {

namespace {

// Caught shares the final return, so a value outside the listed reasons is reported as Caught too.
MatchFeedback::OutReason FeedbackReason(MatchEvent::OutReason reason) {
    switch (reason) {
    case MatchEvent::OutReason::Hit:
        return MatchFeedback::OutReason::Hit;
    case MatchEvent::OutReason::LineContact:
        return MatchFeedback::OutReason::LineContact;
    case MatchEvent::OutReason::Disarmed:
        return MatchFeedback::OutReason::Disarmed;
    case MatchEvent::OutReason::Caught:
        break;
    }
    return MatchFeedback::OutReason::Caught;
}

// SetStart is likewise the result for any value not listed.
MatchFeedback::Whistle FeedbackWhistle(MatchEvent::Call call) {
    switch (call) {
    case MatchEvent::Call::BallReset:
        return MatchFeedback::Whistle::BallReset;
    case MatchEvent::Call::Timeout:
        return MatchFeedback::Whistle::Timeout;
    case MatchEvent::Call::SetStart:
        break;
    }
    return MatchFeedback::Whistle::SetStart;
}

} // namespace

// Every entry of balls is dereferenced and must not be null. The trails are kept as plain pointers
// to components on those objects, so the objects have to outlive any later Present.
MatchEventPresenter::MatchEventPresenter(MatchFeedback* feedbackValue, std::span<SceneObject* const, BallCount> balls)
    : feedback(feedbackValue) {
    for (std::size_t i = 0; i < trails.size(); ++i) {
        Trail& trail = balls[i]->AddComponent<Trail>();
        trail.StartColor = {1.0f, 0.83f, 0.12f, 0.85f};
        trail.EndColor = {1.0f, 0.9f, 0.3f, 0.0f};
        trail.StartWidth = 0.15f;
        trail.EndWidth = 0.025f;
        trail.TimeSeconds = 0.14f;
        trail.Emitting = false;
        trails[i] = &trail;
    }
}

void MatchEventPresenter::Present(std::span<const MatchEvent> events) {
    for (const MatchEvent& e : events)
        Present(e);
}

void MatchEventPresenter::Present(const MatchEvent& e) {
    using Kind = MatchEvent::Kind;
    switch (e.Type) {
    case Kind::TrailStarted:
    case Kind::TrailStopped:
        // An event whose ball index is outside 0 to 5 is ignored.
        if (e.Ball >= 0 && e.Ball < BallCount) {
            Trail& trail = *trails[static_cast<unsigned char>(e.Ball)];
            // Clearing before emission changes drops the old streak first, so a new flight does
            // not start with it.
            if (e.Clear) trail.Clear();
            trail.Emitting = e.Type == Kind::TrailStarted;
        }
        return;
    default:
        break;
    }
    // Comes after the trail events, so trails work without feedback.
    if (!feedback) return;
    switch (e.Type) {
    case Kind::ThrowReleased:
        feedback->Throw(e.Position, e.Controlled);
        break;
    case Kind::Dodge:
        feedback->Dodge(e.Position, e.Controlled);
        break;
    case Kind::Catch:
        feedback->OnCatch(e.Position, e.Team, e.ReturnsTeammate);
        break;
    case Kind::Block:
        feedback->Block(e.Position, e.Controlled);
        break;
    case Kind::Landing:
        feedback->Bounce(e.Position);
        break;
    case Kind::Elimination:
        feedback->OnElimination(e.Position, e.Team, FeedbackReason(e.Out), e.Controlled);
        break;
    // One event makes two calls: the point for the team, then a whistle chosen by the phase.
    case Kind::SetWon:
        feedback->OnPoint(e.Team, true);
        feedback->OnWhistle(MatchFeedback::SetEndWhistle(e.Phase));
        break;
    case Kind::Whistle:
        feedback->OnWhistle(FeedbackWhistle(e.Whistle));
        break;
    case Kind::BurdenTick:
        feedback->BurdenCount(e.Count);
        break;
    case Kind::Footstep:
        // Only the player's own athlete is heard walking.
        if (e.Controlled) feedback->Footstep(e.Position, e.Count == 1, e.Speed);
        break;
    case Kind::Tension:
        // The clamp bounds the count before the cast: -1 becomes 0 and 7 becomes 2.
        feedback->OnTension(static_cast<MatchFeedback::Tension>(std::clamp(e.Count, 0, 2)));
        break;
    case Kind::Pause:
        feedback->SetPaused(e.On);
        break;
    default:
        // Hits before the landing and disarms have no sound of their own; messages and the ends are the HUD's
        // and the camera's.
        break;
    }
}

} // namespace Dodgeball
