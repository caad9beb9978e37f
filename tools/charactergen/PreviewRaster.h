#pragma once
#include "CharacterModel.h"

#include <string>
#include <vector>

namespace Dodgeball::CharacterGen {

// A quick look at generated models without a GPU: orthographic front, side, back and three-quarter views of the
// bind pose, software-rasterised with a depth buffer and simple lighting, one row per model, written as PNG.
// Marker points (in the model frame) are drawn on top in red.
void WritePreviewPng(const std::string& path, const std::vector<const CharacterModel*>& models,
                     const std::vector<glm::vec3>& markers);

} // namespace Dodgeball::CharacterGen
