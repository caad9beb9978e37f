/*
 * Plays scripted input into a PlatformInput without a window. The Push methods append events to
 * one queue, and PumpEvents hands them over in the order they were pushed, after any size still to
 * be reported. Run pumps before each frame and passes the frame function a fixed step, so timing
 * does not depend on the machine. Size, pause and held keys are plain state that changes at the
 * call, outside the queue.
 */
#include "platform/backend/headless/HeadlessPlatform.h"

#include "platform/audio/AudioMixer.h"

#include <algorithm>

namespace Dodgeball {

HeadlessPlatform::HeadlessPlatform(DrawableSize drawable) : size(drawable) {}

bool HeadlessPlatform::PumpEvents() {
    PlatformInput* target = Input();
    // The size goes out before the queued events, so pointers arrive at an input that already
    // knows its drawable. With no input attached the flag stays false and a later pump reports it.
    if (target != nullptr && !sizeReported) {
        sizeReported = true;
        target->Resize(size);
    }
    while (!queue.empty()) {
        // Taken off the queue before delivery, so a handler may push more events; the loop
        // delivers those in the same pump.
        const Event event = std::move(queue.front());
        queue.pop_front();
        if (target == nullptr) continue;
        if (const auto* pointer = std::get_if<Pointer>(&event)) {
            switch (pointer->Type) {
            case Pointer::Kind::Down:
                target->PointerDown(pointer->Id, pointer->X, pointer->Y);
                break;
            case Pointer::Kind::Move:
                target->PointerMove(pointer->Id, pointer->X, pointer->Y);
                break;
            case Pointer::Kind::Up:
                target->PointerUp(pointer->Id, pointer->X, pointer->Y);
                break;
            case Pointer::Kind::Cancel:
                target->PointerCancel(pointer->Id);
                break;
            }
        } else if (const auto* key = std::get_if<Key>(&event)) {
            if (target->KeyDown(key->Code)) usedKeys.push_back(key->Code);
        } else if (const auto* pause = std::get_if<Pause>(&event)) {
            target->ApplicationPause(pause->Paused);
        } else if (const auto* focus = std::get_if<Focus>(&event)) {
            target->ApplicationFocus(focus->Focused);
        } else if (const auto* graphics = std::get_if<Graphics>(&event)) {
            if (graphics->Lost)
                target->GraphicsLost();
            else
                target->GraphicsRestored();
        } else if (std::holds_alternative<Terminating>(event)) {
            target->ApplicationTerminating();
            // The events behind this one are still delivered. The flag is not cleared, so later
            // pumps return false too.
            terminated = true;
        }
    }
    return !QuitRequested() && !terminated;
}

bool HeadlessPlatform::KeyHeld(std::string_view code) const {
    return held.find(code) != held.end();
}

void HeadlessPlatform::Haptic(HapticPulse pulse) {
    hapticLog.push_back(pulse);
}

void HeadlessPlatform::Run(const FrameFunction& frame) {
    // The count is of turns, not of drawn frames: with framesPerRun 3 and the app paused
    // throughout, events are pumped three times and frame is not called.
    for (int i = 0; i < framesPerRun && PumpEvents(); ++i) {
        if (!CanDraw()) continue;
        frame(FixedStepSeconds);
        Present();
    }
}

void HeadlessPlatform::PushPointerDown(std::int32_t id, float x, float y) {
    queue.emplace_back(Pointer{Pointer::Kind::Down, id, x, y});
}
void HeadlessPlatform::PushPointerMove(std::int32_t id, float x, float y) {
    queue.emplace_back(Pointer{Pointer::Kind::Move, id, x, y});
}
void HeadlessPlatform::PushPointerUp(std::int32_t id, float x, float y) {
    queue.emplace_back(Pointer{Pointer::Kind::Up, id, x, y});
}
void HeadlessPlatform::PushPointerCancel(std::int32_t id) {
    queue.emplace_back(Pointer{Pointer::Kind::Cancel, id, 0, 0});
}
void HeadlessPlatform::PushKeyDown(std::string code) {
    queue.emplace_back(Key{std::move(code)});
}

void HeadlessPlatform::PushApplicationPause(bool isPaused) {
    // Reported on changes only, as the real back ends do.
    if (isPaused == paused) return;
    // Takes effect for CanDraw at once, while the input hears of it at the next pump.
    paused = isPaused;
    queue.emplace_back(Pause{isPaused});
}

void HeadlessPlatform::PushApplicationFocus(bool focused) {
    queue.emplace_back(Focus{focused});
}
void HeadlessPlatform::PushApplicationTerminating() {
    queue.emplace_back(Terminating{});
}
void HeadlessPlatform::PushGraphicsLost() {
    queue.emplace_back(Graphics{true});
}
void HeadlessPlatform::PushGraphicsRestored() {
    queue.emplace_back(Graphics{false});
}

void HeadlessPlatform::SetDrawable(const DrawableSize& drawable) {
    // Two changes before a pump give one report, with the latest size.
    if (drawable == size) return;
    size = drawable;
    sizeReported = false;
}

void HeadlessPlatform::HoldKey(const std::string& code, bool isHeld) {
    if (isHeld)
        held.insert(code);
    else
        held.erase(code);
}

void HeadlessPlatform::PullAudio(std::span<float> out) {
    if (mixer == nullptr) {
        std::fill(out.begin(), out.end(), 0.0f);
        return;
    }
    mixer->Mix(out.data(), static_cast<int>(out.size()));
}

} // namespace Dodgeball
