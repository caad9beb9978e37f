#pragma once
#include <glm/glm.hpp>

#include <functional>
#include <vector>

namespace Dodgeball::CharacterGen {

// One shape of a body: a tapered capsule between two points, or an oriented ellipsoid, optionally cut by a
// plane. Shapes are joined with a smooth minimum, so neighbouring shapes flow into each other.
struct BodyShape {
    enum class Kind { Capsule, Ellipsoid };
    Kind Type = Kind::Capsule;
    // Capsule: segment A-B with radius RadiusA at A, RadiusB at B.
    glm::vec3 A{0.0f}, B{0.0f};
    float RadiusA = 0.0f, RadiusB = 0.0f;
    // Ellipsoid: centre, unit axes (columns) and radii along them.
    glm::vec3 Center{0.0f};
    glm::mat3 Axes{1.0f};
    glm::vec3 Radii{1.0f};
    // Radius of the smooth join into everything before it (0 = hard union).
    float Blend = 0.0f;
    // Optional cut: the shape keeps only points with dot(ClipNormal, p) <= ClipOffset.
    bool Clipped = false;
    glm::vec3 ClipNormal{0.0f, 1.0f, 0.0f};
    float ClipOffset = 0.0f;
    float ClipBlend = 0.0f;
    // Bone whose neighbourhood skins the vertices this shape produces.
    int Bone = 0;
    // Material slot at a surface point; t is the position along a capsule (0 at A, 1 at B), 0.5 for ellipsoids.
    std::function<int(const glm::vec3& p, float t)> Slot;

    float Distance(const glm::vec3& p, float* t = nullptr) const;
};

// Smooth union of shapes, evaluated in list order.
class BodySdf {
public:
    std::vector<BodyShape> Shapes;

    float Evaluate(const glm::vec3& p) const;
    glm::vec3 Gradient(const glm::vec3& p) const;
    // Index of the shape the surface point p lies on (the smallest distance); writes its capsule parameter.
    int Nearest(const glm::vec3& p, float* t = nullptr) const;
    // Moves p onto the zero surface with a few Newton steps, never more than maxStep away.
    glm::vec3 Project(glm::vec3 p, float maxStep) const;
    void Bounds(glm::vec3& lo, glm::vec3& hi) const;
};

float SmoothMin(float a, float b, float k);
float SmoothMax(float a, float b, float k);

} // namespace Dodgeball::CharacterGen
