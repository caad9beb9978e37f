/*
 * Draws each model into one row of a shared RGB image, four views side by side, and saves it as
 * PNG. Every view projects the triangles orthographically into its own cell, drops those facing
 * away, and fills the rest pixel by pixel against a depth buffer with interpolated normals for
 * shading. Markers go on after a view's triangles, and the file is written once all rows are done.
 */
#include "PreviewRaster.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Dodgeball::CharacterGen {

void WritePreviewPng(const std::string& path, const std::vector<const CharacterModel*>& models,
                     const std::vector<glm::vec3>& markers) {
    const int viewW = 300, viewH = 400, views = 4;
    const float scale = 160.0f;
    const int width = viewW * views, height = viewH * static_cast<int>(models.size());
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3, 0);
    // Holds the distance along the view direction, smaller being nearer; it starts at the largest
    // float so that the first surface drawn at a pixel wins.
    std::vector<float> depth(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = 200;
        rgb[i + 1] = 206;
        rgb[i + 2] = 214;
    }
    std::fill(depth.begin(), depth.end(), std::numeric_limits<float>::max());
    const float yaws[views] = {180.0f, 90.0f, 0.0f, 145.0f}; // viewer direction around the model
    const glm::vec3 light = glm::normalize(glm::vec3(-0.4f, 0.8f, 0.6f));

    for (std::size_t row = 0; row < models.size(); ++row) {
        // The pointers are dereferenced unchecked, so none may be null.
        const CharacterModel& m = *models[row];
        for (int v = 0; v < views; ++v) {
            // Camera looks along d (toward the model), right = up x d in the left-handed frame.
            const float a = yaws[v] * 3.14159265f / 180.0f;
            // For a yaw of 180 degrees d is (0, 0, -1) and right is (-1, 0, 0), so the model's +x
            // side appears on the left.
            const glm::vec3 d(std::sin(a), 0.0f, std::cos(a));
            const glm::vec3 up(0, 1, 0);
            const glm::vec3 right = glm::cross(up, d);
            // The model's origin lands in the middle of the cell, 12 pixels above its bottom edge.
            // Image y grows downwards, so project subtracts the height: a point at y = 1.8 lies
            // 288 pixels above the origin.
            const int ox = v * viewW + viewW / 2, oy = static_cast<int>(row) * viewH + viewH - 12;
            auto project = [&](glm::vec3 p) {
                return glm::vec3(ox + glm::dot(p, right) * scale, oy - p.y * scale, glm::dot(p, d));
            };
            for (std::size_t s = 0; s < m.SlotTriangles.size(); ++s) {
                // SlotColors needs an entry for each list in SlotTriangles, as both share the
                // index s.
                const glm::vec3 colour = m.SlotColors[s];
                const auto& tris = m.SlotTriangles[s];
                for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
                    const glm::vec3 p0 = project(m.Positions[tris[t]]);
                    const glm::vec3 p1 = project(m.Positions[tris[t + 1]]);
                    const glm::vec3 p2 = project(m.Positions[tris[t + 2]]);
                    const glm::vec3 n0 = m.Normals[tris[t]], n1 = m.Normals[tris[t + 1]], n2 = m.Normals[tris[t + 2]];
                    // Back faces away (winding is outward by the cross product).
                    const glm::vec3 fn = glm::cross(m.Positions[tris[t + 1]] - m.Positions[tris[t]],
                                                    m.Positions[tris[t + 2]] - m.Positions[tris[t]]);
                    if (glm::dot(fn, d) > 0.0f) continue;
                    // Clamping the box to the cell keeps a wide model from spilling into the next
                    // view and keeps the pixel index inside the buffers.
                    const int x0 = std::max(v * viewW, static_cast<int>(std::floor(std::min({p0.x, p1.x, p2.x}))));
                    const int x1 =
                        std::min((v + 1) * viewW - 1, static_cast<int>(std::ceil(std::max({p0.x, p1.x, p2.x}))));
                    const int y0 = std::max(static_cast<int>(row) * viewH,
                                            static_cast<int>(std::floor(std::min({p0.y, p1.y, p2.y}))));
                    const int y1 = std::min(static_cast<int>(row + 1) * viewH - 1,
                                            static_cast<int>(std::ceil(std::max({p0.y, p1.y, p2.y}))));
                    // Twice the signed area in pixels. Its sign depends on the winding, but the
                    // weights are divided by it, so they are positive inside the triangle either
                    // way.
                    const float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
                    // A triangle seen edge-on covers no pixels and would cause a division by
                    // almost zero below.
                    if (std::abs(area) < 1e-9f) continue;
                    for (int y = y0; y <= y1; ++y)
                        for (int x = x0; x <= x1; ++x) {
                            // Coverage is tested at the pixel's centre.
                            const float px = x + 0.5f, py = y + 0.5f;
                            const float w0 = ((p1.x - px) * (p2.y - py) - (p2.x - px) * (p1.y - py)) / area;
                            const float w1 = ((p2.x - px) * (p0.y - py) - (p0.x - px) * (p2.y - py)) / area;
                            const float w2 = 1.0f - w0 - w1;
                            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                            // Without perspective, depth varies linearly across the triangle, so
                            // the screen weights can be used directly.
                            const float z = w0 * p0.z + w1 * p1.z + w2 * p2.z;
                            const std::size_t idx = static_cast<std::size_t>(y) * width + x;
                            if (z >= depth[idx]) continue;
                            depth[idx] = z;
                            // Blending unit normals shortens them, so the result is normalised
                            // again before lighting.
                            const glm::vec3 n = glm::normalize(w0 * n0 + w1 * n1 + w2 * n2);
                            // Light follows the camera so every view is lit from the front-left.
                            const glm::vec3 l = glm::normalize(-d * light.z + right * light.x + up * light.y);
                            // The 0.35 keeps unlit sides visible, and full light reaches 1.0; a
                            // cosine of 0.5 gives 0.675.
                            const float shade = 0.35f + 0.65f * std::max(glm::dot(n, l), 0.0f);
                            const glm::vec3 c = glm::clamp(colour * shade, 0.0f, 1.0f);
                            rgb[idx * 3] = static_cast<unsigned char>(c.x * 255);
                            rgb[idx * 3 + 1] = static_cast<unsigned char>(c.y * 255);
                            rgb[idx * 3 + 2] = static_cast<unsigned char>(c.z * 255);
                        }
                }
            }
            // Each marker is a 3 by 3 pixel block drawn without a depth test, so it shows through
            // the body. The same points are drawn in every view of every model.
            for (const glm::vec3& mk : markers) {
                const glm::vec3 p = project(mk);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = static_cast<int>(p.x) + dx, y = static_cast<int>(p.y) + dy;
                        if (x < v * viewW || x >= (v + 1) * viewW || y < 0 || y >= height) continue;
                        const std::size_t idx = static_cast<std::size_t>(y) * width + x;
                        rgb[idx * 3] = 230;
                        rgb[idx * 3 + 1] = 20;
                        rgb[idx * 3 + 2] = 20;
                    }
            }
        }
    }
    // The rows are tightly packed, so the stride is width * 3 bytes; stbi_write_png returns 0 on
    // failure.
    if (!stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3))
        throw std::runtime_error("cannot write " + path);
}

} // namespace Dodgeball::CharacterGen
