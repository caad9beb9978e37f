/*
 * Keeps one mutable settings object, so a change made through the reference reaches every later
 * reader.
 */
#include "platform/render/RenderSettings.h"

namespace Dodgeball {

RenderSettings& RenderSettings::Active() {
    static RenderSettings settings;
    return settings;
}

} // namespace Dodgeball
