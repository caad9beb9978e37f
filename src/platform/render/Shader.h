#pragma once
#include "platform/render/RenderResource.h"

#include <memory>
#include <string>

namespace Dodgeball {

// A GLSL ES 3.00 program loaded by path from the asset folder: "<root>/<path>.vert" and "<root>/<path>.frag".
// The built-in lit and sprite shaders are loaded the same way ("Shaders/Lit", "Shaders/Sprite").
// A shader can still turn out unusable on the device (compile or link failure); the back end then sets
// Unsupported and skips what is drawn with it.
class Shader : public RenderResource {
public:
    Shader(std::string path, std::string vertexSource, std::string fragmentSource);

    // Null when either file is missing or empty. Never throws.
    static std::shared_ptr<Shader> Load(const std::string& path);
    // The folder shaders are read from ("assets" below the working directory unless set).
    static void SetAssetRoot(const std::string& root);
    static const std::string& AssetRoot();

    const std::string& Path() const { return path; }
    const std::string& VertexSource() const { return vertexSource; }
    const std::string& FragmentSource() const { return fragmentSource; }
    bool Unsupported = false;

private:
    std::string path;
    std::string vertexSource;
    std::string fragmentSource;
};

} // namespace Dodgeball
