#pragma once
#include <cmath>
#include <glm/vec2.hpp>

namespace Dodgeball {

// A 2D affine map p' = (A·x + C·y + Tx, B·x + D·y + Ty): the UI's element-to-screen transforms.
struct UiAffine {
    float A = 1, B = 0, C = 0, D = 1, Tx = 0, Ty = 0;

    static UiAffine Translation(glm::vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static UiAffine Scale(glm::vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    // Counter-clockwise rotation by the given angle (degrees), as seen with y upward.
    static UiAffine Rotation(float degrees) {
        const float r = degrees * 3.14159265358979f / 180.0f;
        const float c = std::cos(r), s = std::sin(r);
        return {c, s, -s, c, 0, 0};
    }

    glm::vec2 Apply(glm::vec2 p) const { return {A * p.x + C * p.y + Tx, B * p.x + D * p.y + Ty}; }
    glm::vec2 ApplyVector(glm::vec2 v) const { return {A * v.x + C * v.y, B * v.x + D * v.y}; }

    // this ∘ other: applies other first.
    UiAffine operator*(const UiAffine& o) const {
        return {A * o.A + C * o.B, B * o.A + D * o.B,        A * o.C + C * o.D,
                B * o.C + D * o.D, A * o.Tx + C * o.Ty + Tx, B * o.Tx + D * o.Ty + Ty};
    }

    float Determinant() const { return A * D - B * C; }

    // False when the map is singular (an element scaled to nothing) or not finite.
    bool TryInverse(UiAffine& out) const {
        const float det = Determinant();
        if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return false;
        const float inv = 1.0f / det;
        out.A = D * inv;
        out.B = -B * inv;
        out.C = -C * inv;
        out.D = A * inv;
        out.Tx = -(out.A * Tx + out.C * Ty);
        out.Ty = -(out.B * Tx + out.D * Ty);
        return true;
    }
};

} // namespace Dodgeball
