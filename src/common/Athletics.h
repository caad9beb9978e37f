#pragma once

namespace Dodgeball {

// An athlete's top running speed, m/s: the movement's step and the pose's sense of a full run share it.
constexpr float RunSpeed = 3.4f;

} // namespace Dodgeball
