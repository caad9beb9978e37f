/*
 * Resolves asset paths to font files, loads each on first request into one process-wide map, and
 * builds UI stacks from those shared fonts.
 */
#include "platform/text/FontAssets.h"

#include "platform/device/Assets.h"

#include <map>
#include <vector>

namespace Dodgeball {
namespace {

// The transparent comparator lets Load look up a string_view without building a string.
std::map<std::string, std::shared_ptr<const Font>, std::less<>>& Loaded() {
    static std::map<std::string, std::shared_ptr<const Font>, std::less<>> fonts;
    return fonts;
}

} // namespace

void FontAssets::SetRoot(std::string root) {
    Assets::SetRoot(std::move(root));
}

std::string FontAssets::FindFile(std::string_view assetPath) {
    return Assets::Resolve(assetPath, {".ttf"});
}

std::shared_ptr<const Font> FontAssets::Load(std::string_view assetPath) {
    auto& loaded = Loaded();
    if (auto it = loaded.find(assetPath); it != loaded.end()) return it->second;
    const std::string file = FindFile(assetPath);
    // A miss is not stored, so a later call searches again, for example after SetRoot.
    if (file.empty()) return nullptr;
    std::shared_ptr<const Font> font = Font::LoadFile(file);
    loaded.emplace(std::string(assetPath), font);
    return font;
}

std::shared_ptr<const FontStack> FontAssets::LoadUiStack(std::string_view primaryAssetPath) {
    auto primary = Load(primaryAssetPath);
    if (!primary) return nullptr;
    // The primary face has no bold font, so its bold text is emboldened synthetically.
    std::vector<FontStack::Face> faces{{primary, nullptr}};
    if (auto latin = Load(LatinRegularPath)) faces.push_back({latin, Load(LatinBoldPath)});
    return std::make_shared<const FontStack>(std::move(faces));
}

} // namespace Dodgeball
