#include "audio/FocusSoundTexture.h"

#include <algorithm>

namespace orvane {

FocusSoundTexture FocusSoundTexture::make(std::int64_t forestIndex, const std::string& speciesID, std::int64_t treeCount) {
    // Keyed by the first world whichever world is active, so a forest keeps its sound.
    std::string key = "tannewyk:" + std::to_string(forestIndex) + ":" + speciesID;
    std::uint64_t hash = 0xcbf29ce484222325ull;   // FNV-1a, 64 bit
    for (unsigned char byte : key) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    FocusSoundTexture texture;
    texture.seed = hash;
    texture.cutoff = static_cast<double>(hash % 451) + 600;
    texture.voiceCount = treeCount < 0 ? 1 : static_cast<int>(std::min<std::int64_t>(treeCount / 125, 3)) + 1;
    return texture;
}

} // namespace orvane
