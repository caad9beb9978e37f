#pragma once
#include "platform/assets/ModelTemplate.h"

#include <memory>
#include <string>
#include <string_view>

namespace Dodgeball {

// Loads glTF 2.0 models (.glb or .gltf) by asset path, converting them from glTF's right-handed frame (facing +z)
// into the game's left-handed one by mirroring x. A model is read once per path and the template is shared.
class ModelLoader {
public:
    // The template for an asset path below the asset root, with or without its extension. nullptr when no such
    // file exists. Throws std::runtime_error naming the file when it exists but cannot be read as glTF.
    static std::shared_ptr<const ModelTemplate> Load(std::string_view path);
    // Reads a model from a file path (no cache).
    static std::shared_ptr<ModelTemplate> LoadFile(const std::string& filePath, std::string_view name = {});
    static void ClearCache();
    static std::size_t CachedCount();
};

} // namespace Dodgeball
