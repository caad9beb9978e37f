#include "platform/text/FontAssets.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

namespace Dodgeball {
namespace {

std::string& RootOverride() {
    static std::string root;
    return root;
}

std::vector<std::filesystem::path> Roots() {
    std::vector<std::filesystem::path> roots;
    if (!RootOverride().empty()) roots.emplace_back(RootOverride());
    roots.emplace_back("assets");
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        auto dir = exe.parent_path();
        for (int up = 0; up < 3 && !dir.empty(); ++up, dir = dir.parent_path())
            roots.push_back(dir / "assets");
    }
    return roots;
}

std::map<std::string, std::shared_ptr<const Font>, std::less<>>& Loaded() {
    static std::map<std::string, std::shared_ptr<const Font>, std::less<>> fonts;
    return fonts;
}

} // namespace

void FontAssets::SetRoot(std::string root) {
    RootOverride() = std::move(root);
}

std::string FontAssets::FindFile(std::string_view assetPath) {
    const std::string relative = std::string(assetPath) + ".ttf";
    for (const auto& root : Roots()) {
        std::error_code error;
        const auto file = root / relative;
        if (std::filesystem::is_regular_file(file, error)) return file.string();
    }
    return {};
}

std::shared_ptr<const Font> FontAssets::Load(std::string_view assetPath) {
    auto& loaded = Loaded();
    if (auto it = loaded.find(assetPath); it != loaded.end()) return it->second;
    const std::string file = FindFile(assetPath);
    if (file.empty()) return nullptr;
    std::shared_ptr<const Font> font = Font::LoadFile(file);
    loaded.emplace(std::string(assetPath), font);
    return font;
}

std::shared_ptr<const FontStack> FontAssets::LoadUiStack(std::string_view primaryAssetPath) {
    auto primary = Load(primaryAssetPath);
    if (!primary) return nullptr;
    std::vector<FontStack::Face> faces{{primary, nullptr}};
    if (auto latin = Load(LatinRegularPath)) faces.push_back({latin, Load(LatinBoldPath)});
    return std::make_shared<const FontStack>(std::move(faces));
}

} // namespace Dodgeball
