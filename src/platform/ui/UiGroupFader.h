#pragma once

namespace Dodgeball {

// Fades an element and everything under it; may also make the whole subtree transparent to touches.
struct UiGroupFader {
    float Alpha = 1;
    bool BlocksRaycasts = true;
};

} // namespace Dodgeball
