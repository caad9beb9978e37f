/*
 * Reads a shader's vertex and fragment sources from the asset root and keeps them as text; nothing
 * is compiled here. The root is shared by the whole process, so changing it affects later loads
 * and leaves shaders already loaded as they are.
 */
#include "platform/render/Shader.h"

#include "platform/device/Assets.h"

#include <fstream>
#include <sstream>

namespace Dodgeball {

namespace {
std::string& RootSlot() {
    // The one asset root (DODGEBALL_ASSET_DIR or the build's assets folder) unless an entry point sets another.
    static std::string root = Assets::Root();
    return root;
}

bool ReadText(const std::string& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    // An empty file counts as a failure, so Load treats it like a missing one.
    return !out.empty();
}
} // namespace

Shader::Shader(std::string file, std::string vertex, std::string fragment)
    : path(std::move(file)), vertexSource(std::move(vertex)), fragmentSource(std::move(fragment)) {}

std::shared_ptr<Shader> Shader::Load(const std::string& path) {
    std::string vertex, fragment;
    const std::string base = AssetRoot() + "/" + path;
    // The path carries no extension, and both stages must be read or the result is null.
    if (!ReadText(base + ".vert", vertex) || !ReadText(base + ".frag", fragment)) return nullptr;
    return std::make_shared<Shader>(path, std::move(vertex), std::move(fragment));
}

void Shader::SetAssetRoot(const std::string& root) {
    RootSlot() = root;
}
const std::string& Shader::AssetRoot() {
    return RootSlot();
}

} // namespace Dodgeball
